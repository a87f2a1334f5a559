#pragma once
// What the fuzz targets share: a scratch folder of this process for the files
// an input becomes, a Conversion wired to a recording console and a fixed
// date, and a reader of the bytes that configure a run.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/stream_console.h"
#include "core/conversion.h"
#include "platform/clock.h"

namespace qrfx::fuzz {

/// This process's scratch folder, created on first use and removed at exit;
/// it becomes the current folder. Every FuzzConversion maps drive C: to it.
const std::string& ScratchDir();
/// ScratchDir()/name
std::string ScratchPath(std::string_view name);

void WriteBytes(const std::string& path, std::string_view bytes);
/// The file's bytes; empty when it cannot be read.
std::string ReadBytes(const std::string& path);
bool PathExists(const std::string& path);
/// Removes a file or a folder tree; missing is fine.
void RemovePath(const std::string& path);

/// One conversion per input: a new one starts from the program's start state.
struct FuzzConversion {
  explicit FuzzConversion(CivilDate today = {1996, 3, 15});
  RecordingConsole console;
  FixedClock clock;
  Conversion conv;
};

/// Checks that a conversion ended cleanly: files closed, the status file (when
/// one was named) holding exactly the status line, the completion box last.
void CheckRunEnded(const FuzzConversion& run, const std::string& status_path);

/// Takes configuration bytes from the front of the input; past its end every
/// byte reads as 0.
class ByteReader {
 public:
  ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t Take() { return pos_ < size_ ? data_[pos_++] : 0; }
  std::int16_t TakeInt16() {
    unsigned low = Take();
    unsigned high = Take();
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8)));
  }
  /// Up to n bytes, fewer at the end.
  std::string_view TakeBytes(std::size_t n) {
    std::size_t count = n < size_ - pos_ ? n : size_ - pos_;
    std::string_view out(reinterpret_cast<const char*>(data_ + pos_), count);
    pos_ += count;
    return out;
  }
  std::string_view Rest() { return TakeBytes(size_ - pos_); }
  bool AtEnd() const { return pos_ >= size_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

[[noreturn]] void CheckFailed(const char* what, const char* file, int line);

}  // namespace qrfx::fuzz

/// A property the code promises; a failure aborts, and libFuzzer keeps the input.
#define FUZZ_CHECK(cond)                                               \
  do {                                                                 \
    if (!(cond)) ::qrfx::fuzz::CheckFailed(#cond, __FILE__, __LINE__); \
  } while (0)
