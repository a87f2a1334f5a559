#include "core/field_splitter.h"

#include <algorithm>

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
  // Each field's text, at most 20 characters.
  std::string_view raw[kMaxFields];
  char fixed_text[kMaxFields][kMaxFieldChars];
  std::size_t fixed_length[kMaxFields];

  if (t.CommaSeparated) {
    int field = 0;
    std::size_t begin = 0;
    for (std::size_t i = 0; i <= line.size(); ++i) {
      if (i == line.size() || line[i] == ',') {
        raw[field] = line.substr(begin, std::min(i - begin, kMaxFieldChars));
        if (i == line.size()) break;
        if (++field >= count) break;
        begin = i + 1;
      }
    }
  } else {
    // A field's characters need not be adjacent in the line (the first one
    // may come before the field's start column), so they are gathered.
    for (int i = 0; i < count; ++i) fixed_length[i] = 0;
    int field = 0;
    for (std::size_t p = 0; p < line.size(); ++p) {
      if (static_cast<long>(p) < t.StartColumn[static_cast<std::size_t>(field)]) continue;
      bool past_last = false;
      while (t.EndColumn[static_cast<std::size_t>(field)] < static_cast<long>(p)) {
        if (++field >= count) {
          past_last = true;
          break;
        }
      }
      if (past_last) break;
      if (fixed_length[field] < kMaxFieldChars) fixed_text[field][fixed_length[field]++] = line[p];
    }
    for (int i = 0; i < count; ++i) raw[i] = std::string_view(fixed_text[i], fixed_length[i]);
  }

  const std::string_view reference = conv.params.BegDate.view();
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
        v.date.assign(text);
        NormalizeDate(v.date, reference, conv.clock);
        break;
      default:
        v.text.assign(text);
        break;
    }
  }
  return 0;
}

}  // namespace qrfx
