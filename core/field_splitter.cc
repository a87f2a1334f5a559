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
  // Each field's text is a run of the line of at most 20 characters.
  std::string_view raw[kMaxFields];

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
    int field = 0;
    std::size_t begin = 0;
    std::size_t length = 0;
    for (std::size_t p = 0; p < line.size(); ++p) {
      if (static_cast<long>(p) < t.StartColumn[static_cast<std::size_t>(field)]) continue;
      bool past_last = false;
      while (t.EndColumn[static_cast<std::size_t>(field)] < static_cast<long>(p)) {
        raw[field] = line.substr(begin, length);
        length = 0;
        if (++field >= count) {
          past_last = true;
          break;
        }
      }
      if (past_last) break;
      if (length == 0) begin = p;
      if (length < kMaxFieldChars) ++length;
    }
    if (field < count) raw[field] = line.substr(begin, length);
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
