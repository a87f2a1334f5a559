#pragma once
// The split-field table: a line cut into up to 50 typed fields, by commas
// or by fixed columns.

#include <array>
#include <cstdint>
#include <string_view>

#include "core/bounded_text.h"
#include "core/dates.h"

namespace qrfx {

enum FieldKind : std::int16_t { kText = 1, kPrice = 2, kInteger = 3, kDate = 4 };

constexpr int kMaxFields = 50;
constexpr std::size_t kMaxFieldChars = 20;

/// The converted value of one field; the member that Kind names is set.
struct FieldValue {
  BoundedText<kMaxFieldChars> text;  ///< Text kind (and any unknown kind).
  float price = 0.0f;                ///< Price kind.
  std::int32_t integer = 0;          ///< Integer kind.
  DateText date;                     ///< Date kind.
};

struct FieldTable {
  std::int16_t FieldCount = 0;
  bool CommaSeparated = true;
  std::array<std::int16_t, kMaxFields> Kind{};
  std::array<std::int16_t, kMaxFields> StartColumn{};
  std::array<std::int16_t, kMaxFields> EndColumn{};
  std::array<FieldValue, kMaxFields> Value{};

  /// The date reference last resolved from this BegDate text, reused while
  /// BegDate stays the same (never when it came from the clock).
  DateText reference_text;
  DateReference reference;
  bool has_reference = false;

  /// Comma mode with the kinds given in order.
  void ConfigureComma(std::initializer_list<std::int16_t> kinds);
  /// Comma mode with count fields of one kind.
  void ConfigureComma(int count, std::int16_t kind);
  /// One fixed-column field: kind and inclusive columns.
  struct Column {
    std::int16_t kind;
    std::int16_t start;
    std::int16_t end;
  };
  /// Fixed-column mode with the fields given in order.
  void ConfigureFixed(std::initializer_list<Column> columns);
};

/// Converts one field's text as SplitFields does: its first 20 characters,
/// trimmed and unquoted, converted by kind (dates against begin_date, the
/// run's BegDate). The table keeps the date reference last resolved.
void ConvertField(FieldTable& t, std::string_view begin_date, const Clock& clock, std::int16_t kind,
                  std::string_view raw, FieldValue& value);

/// Splits a line by the table's configuration and converts every field
/// (dates against begin_date).
void SplitFields(FieldTable& t, std::string_view begin_date, const Clock& clock, std::string_view line);

}  // namespace qrfx
