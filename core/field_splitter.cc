#include "core/field_splitter.h"

#include <algorithm>
#include <cstring>

#include "core/conversion.h"
#include "core/value_parsers.h"

namespace qrfx {

void FieldTable::ConfigureComma(std::initializer_list<std::int16_t> kinds) {
  CommaSeparated = true;
  FieldCount = 0;
  for (std::int16_t k : kinds) {
    if (FieldCount >= kMaxFields) break;
    Kind[static_cast<std::size_t>(FieldCount++)] = k;
  }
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

std::int16_t SplitFields(Conversion& conv, std::string_view line) {
  FieldTable& t = conv.fields;
  int count = t.FieldCount < 1 ? 1 : (t.FieldCount > kMaxFields ? kMaxFields : t.FieldCount);
  // Each field's text, at most 20 characters; fields the line does not reach stay empty.
  std::string_view raw[kMaxFields];
  char fixed_text[kMaxFields][kMaxFieldChars];

  if (t.CommaSeparated) {
    const char* p = line.data();
    const char* end = p + line.size();
    for (int field = 0; field < count; ++field) {
      const char* comma = static_cast<const char*>(std::memchr(p, ',', static_cast<std::size_t>(end - p)));
      const char* stop = comma ? comma : end;
      raw[field] = std::string_view(p, std::min(static_cast<std::size_t>(stop - p), kMaxFieldChars));
      if (!comma) break;
      p = comma + 1;
    }
  } else {
    // A field's characters need not be adjacent in the line (the first one
    // may come before the field's start column), so they are gathered. The
    // walk goes by runs of positions that one rule covers.
    std::size_t fixed_length[kMaxFields] = {};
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
      std::size_t& length = fixed_length[field];
      std::size_t take = std::min(run, kMaxFieldChars - length);
      std::memcpy(fixed_text[field] + length, line.data() + p, take);
      length += take;
      p = last + 1;
    }
    for (int i = 0; i < count; ++i) raw[i] = std::string_view(fixed_text[i], fixed_length[i]);
  }

  DateReference reference;
  bool have_reference = false;
  for (int i = 0; i < count; ++i) {
    FieldValue& v = t.Value[static_cast<std::size_t>(i)];
    std::string_view text = TrimAndUnquote(raw[i]);
    switch (t.Kind[static_cast<std::size_t>(i)]) {
      case kPrice:
        v.price = ParsePrice(text);
        break;
      case kInteger:
        v.integer = ParseInteger(text);
        break;
      case kDate:
        if (!have_reference) {
          reference = ResolveDateReference(conv.params.BegDate.view(), conv.clock);
          have_reference = true;
        }
        v.date.assign(text);
        NormalizeDate(v.date, reference);
        break;
      default:
        v.text.assign(text);
        break;
    }
  }
  return 0;
}

}  // namespace qrfx
