#pragma once
// A text of at most N characters held in place: assigning a longer text
// cuts it, so an over-long value never spills into a neighbouring field.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/ascii.h"

namespace qrfx {

/// Copies n bytes from in to out, which may overlap. Short texts, the most
/// common, are copied without a library call: every load comes before the
/// first store, so overlapping is safe here too.
inline void CopyText(char* out, const char* in, std::size_t n) {
  if (n >= 8 && n <= 16) {
    std::uint64_t head, tail;
    std::memcpy(&head, in, 8);
    std::memcpy(&tail, in + n - 8, 8);
    std::memcpy(out, &head, 8);
    std::memcpy(out + n - 8, &tail, 8);
  } else if (n >= 4 && n < 8) {
    std::uint32_t head, tail;
    std::memcpy(&head, in, 4);
    std::memcpy(&tail, in + n - 4, 4);
    std::memcpy(out, &head, 4);
    std::memcpy(out + n - 4, &tail, 4);
  } else if (n > 0 && n < 4) {
    char first = in[0], middle = in[n / 2], last = in[n - 1];
    out[0] = first;
    out[n / 2] = middle;
    out[n - 1] = last;
  } else if (n > 16) {
    std::memmove(out, in, n);
  }
}

/// a == b, short texts compared without a library call.
inline bool SameText(std::string_view a, std::string_view b) {
  std::size_t n = a.size();
  if (n != b.size()) return false;
  if (n > 16) return a == b;
  // Up to 16 bytes as two words that may overlap.
  auto same = [&](auto word) {
    constexpr std::size_t w = sizeof word;
    auto load = [](const char* p) {
      decltype(word) v;
      std::memcpy(&v, p, w);
      return v;
    };
    return load(a.data()) == load(b.data()) && load(a.data() + n - w) == load(b.data() + n - w);
  };
  if (n >= 8) return same(std::uint64_t{});
  if (n >= 4) return same(std::uint32_t{});
  return n == 0 || (a[0] == b[0] && a[n / 2] == b[n / 2] && a[n - 1] == b[n - 1]);
}

template <std::size_t N>
class BoundedText {
  static_assert(N < 65535, "length is held in 16 bits");

 public:
  static constexpr std::size_t kCapacity = N;

  BoundedText() = default;
  BoundedText(std::string_view text) { assign(text); }  // NOLINT: implicit by design

  BoundedText& operator=(std::string_view text) {
    assign(text);
    return *this;
  }

  /// Replaces the text with at most N characters of text.
  void assign(std::string_view text) {
    len_ = static_cast<std::uint16_t>(std::min(text.size(), N));
    CopyText(buf_, text.data(), len_);
    buf_[len_] = '\0';
  }
  /// Appends what fits.
  void append(std::string_view text) {
    std::size_t n = std::min(text.size(), N - len_);
    CopyText(buf_ + len_, text.data(), n);
    len_ = static_cast<std::uint16_t>(len_ + n);
    buf_[len_] = '\0';
  }
  void push_back(char c) {
    if (len_ < N) {
      buf_[len_++] = c;
      buf_[len_] = '\0';
    }
  }
  void clear() {
    len_ = 0;
    buf_[0] = '\0';
  }
  /// Keeps the first n characters.
  void truncate(std::size_t n) {
    if (n < len_) {
      len_ = static_cast<std::uint16_t>(n);
      buf_[len_] = '\0';
    }
  }

  bool empty() const { return len_ == 0; }
  std::size_t size() const { return len_; }
  const char* c_str() const { return buf_; }
  char* data() { return buf_; }
  std::string_view view() const { return {buf_, len_}; }
  operator std::string_view() const { return view(); }  // NOLINT: implicit by design
  char operator[](std::size_t i) const { return i < len_ ? buf_[i] : '\0'; }
  char& at(std::size_t i) { return buf_[i]; }

  friend bool operator==(const BoundedText& a, std::string_view b) { return a.view() == b; }

 private:
  char buf_[N + 1] = {};
  std::uint16_t len_ = 0;
};

/// Upper-cases the letters a to z, and nothing else.
template <std::size_t N>
void UpperCaseInPlace(BoundedText<N>& text) {
  for (std::size_t i = 0; i < text.size(); ++i) text.at(i) = ToUpperAscii(text.at(i));
}

}  // namespace qrfx
