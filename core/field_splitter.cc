#include "core/field_splitter.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "core/value_parsers.h"

namespace qrfx {

void FieldTable::ConfigureComma(std::initializer_list<std::int16_t> kinds) {
  CommaSeparated = true;
  std::size_t count = std::min<std::size_t>(kinds.size(), kMaxFields);
  FieldCount = static_cast<std::int16_t>(count);
  std::copy_n(kinds.begin(), count, Kind.begin());
}

void FieldTable::ConfigureComma(int count, std::int16_t kind) {
  CommaSeparated = true;
  FieldCount = static_cast<std::int16_t>(count < 1 ? 1 : (count > kMaxFields ? kMaxFields : count));
  for (int i = 0; i < FieldCount; ++i) Kind[static_cast<std::size_t>(i)] = kind;
}

void FieldTable::ConfigureFixed(std::initializer_list<Column> columns) {
  CommaSeparated = false;
  FieldCount = 0;
  for (const Column& c : columns) {
    if (FieldCount >= kMaxFields) break;
    auto i = static_cast<std::size_t>(FieldCount++);
    Kind[i] = c.kind;
    StartColumn[i] = c.start;
    EndColumn[i] = c.end;
  }
}

namespace {

void UpdateDateReference(FieldTable& t, std::string_view begin_date, const Clock& clock) {
  if (t.has_reference && SameText(t.reference_text.view(), begin_date)) return;
  t.reference = ResolveDateReference(begin_date, clock);
  t.reference_text = begin_date;
  t.has_reference = !t.reference.today;
}

// False for the many fields that TrimAndUnquote would return unchanged.
bool NeedsTrimming(std::string_view raw) {
  return !raw.empty() &&
         (IsTrimmed(raw.front()) || IsTrimmed(raw.back()) || raw.front() == '"' || raw.front() == '\'');
}

// Trims one field's text and converts it by its kind into Value.
class FieldConverter {
 public:
  FieldConverter(FieldTable& t, std::string_view begin_date, const Clock& clock)
      : t_(t), begin_date_(begin_date), clock_(clock) {}

  void Convert(int i, std::string_view raw) {
    Convert(t_.Kind[static_cast<std::size_t>(i)], raw, t_.Value[static_cast<std::size_t>(i)]);
  }

  void Convert(std::int16_t kind, std::string_view raw, FieldValue& v) {
    std::string_view text = NeedsTrimming(raw) ? TrimAndUnquote(raw) : raw;
    switch (kind) {
      case kPrice:
        v.price = ParsePrice(text);
        break;
      case kInteger:
        v.integer = ParseInteger(text);
        break;
      case kDate:
        if (!have_reference_) {
          UpdateDateReference(t_, begin_date_, clock_);
          have_reference_ = true;
        }
        NormalizeDate(text, v.date, t_.reference);
        break;
      default:
        v.text.assign(text);
        break;
    }
  }

 private:
  FieldTable& t_;
  std::string_view begin_date_;
  const Clock& clock_;
  bool have_reference_ = false;
};

// High bit set in each byte of w that holds a comma, and in no other.
std::uint64_t CommaBytes(std::uint64_t w) {
  constexpr std::uint64_t kCommas = 0x2C2C2C2C2C2C2C2Cull;
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  std::uint64_t x = w ^ kCommas;  // 0 where the comma is
  return ~(((x & kLow7) + kLow7) | x | kLow7);
}

// The first comma from p on, or end; eight bytes at a time.
const char* FindComma(const char* p, const char* end) {
  if constexpr (std::endian::native == std::endian::little) {
    for (; end - p >= 8; p += 8) {
      std::uint64_t w;
      std::memcpy(&w, p, sizeof w);
      if (std::uint64_t commas = CommaBytes(w)) return p + std::countr_zero(commas) / 8;
    }
  }
  while (p < end && *p != ',') ++p;
  return p;
}

// A price or integer field that is a plain decimal or plain digits up to a
// comma or the end of the line is converted as it is read. Such a field
// holds no character that trimming or unquoting touches and, being at most
// 16 (price) or 20 (integer) characters long, is not cut, so the general
// conversion would read exactly the same text. Returns the field's end, or
// nullptr when the field is of another form.
const char* ScanPlainField(FieldValue& v, std::int16_t kind, const char* p, const char* end) {
  const char* stop = nullptr;
  if (kind == kPrice) {
    stop = ScanPlainPrice(p, end, &v.price);
  } else if (kind == kInteger) {
    stop = ScanDigits(p, end, &v.integer);
    if (stop && stop - p > static_cast<long>(kMaxFieldChars)) return nullptr;
  }
  return stop && (stop == end || *stop == ',') ? stop : nullptr;
}

// Comma mode: each field is converted as soon as its end is found.
void SplitCommas(FieldConverter& convert, FieldTable& t, std::string_view line, int count) {
  const char* p = line.data();
  const char* const end = p + line.size();
  int field = 0;
  for (; field < count; ++field) {
    auto i = static_cast<std::size_t>(field);
    const char* stop = ScanPlainField(t.Value[i], t.Kind[i], p, end);
    if (!stop) {
      stop = FindComma(p, end);
      convert.Convert(field,
                      std::string_view(p, std::min(static_cast<std::size_t>(stop - p), kMaxFieldChars)));
    }
    if (stop == end) break;
    p = stop + 1;
  }
  // Fields the line did not reach convert from the empty text.
  for (++field; field < count; ++field) convert.Convert(field, {});
}

// Fixed-column mode. A field's characters need not be adjacent in the line
// (the first one may come before the field's start column), so they are
// gathered. The walk goes by runs of positions that one rule covers.
void SplitColumns(FieldConverter& convert, const FieldTable& t, std::string_view line, int count) {
  char text[kMaxFields][kMaxFieldChars];
  std::size_t length[kMaxFields];
  for (int i = 0; i < count; ++i) length[i] = 0;
  int field = 0;
  long size = static_cast<long>(line.size());
  for (long p = 0; p < size;) {
    long start = t.StartColumn[static_cast<std::size_t>(field)];
    if (p < start) {  // dropped up to the start column
      p = start;
      continue;
    }
    bool past_last = false;
    while (t.EndColumn[static_cast<std::size_t>(field)] < p) {
      if (++field >= count) {
        past_last = true;
        break;
      }
    }
    if (past_last) break;
    // Position p joins this field; the positions after it join too from
    // the field's start column on, up to its end column.
    long last = p;
    if (p >= t.StartColumn[static_cast<std::size_t>(field)])
      last = std::min<long>(t.EndColumn[static_cast<std::size_t>(field)], size - 1);
    std::size_t run = static_cast<std::size_t>(last - p + 1);
    std::size_t take = std::min(run, kMaxFieldChars - length[field]);
    CopyText(text[field] + length[field], line.data() + p, take);
    length[field] += take;
    p = last + 1;
  }
  for (int i = 0; i < count; ++i) convert.Convert(i, std::string_view(text[i], length[i]));
}

}  // namespace

void ConvertField(FieldTable& t, std::string_view begin_date, const Clock& clock, std::int16_t kind,
                  std::string_view raw, FieldValue& value) {
  FieldConverter convert(t, begin_date, clock);
  convert.Convert(kind, raw.substr(0, kMaxFieldChars), value);
}

void SplitFields(FieldTable& t, std::string_view begin_date, const Clock& clock, std::string_view line) {
  int count = t.FieldCount < 1 ? 1 : (t.FieldCount > kMaxFields ? kMaxFields : t.FieldCount);
  FieldConverter convert(t, begin_date, clock);
  if (t.CommaSeparated) {
    SplitCommas(convert, t, line, count);
  } else {
    SplitColumns(convert, t, line, count);
  }
}

}  // namespace qrfx
