/*
 * Checks how one input line is split into fields, by commas or by fixed columns, and converted to
 * text, prices, integers and dates. Each test sets up a FieldTable, calls Split() and reads the
 * converted values back from the same table. Worked examples come first; the random tests then
 * compare SplitFields() with ModelSplit(), a plain version that applies the rules one character at
 * a time. A change to the splitting rules therefore has to be made in both.
 */
#include "core/field_splitter.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <iterator>
#include <random>

#include "core/value_parsers.h"
#include "test_support.h"

namespace qrfx {
namespace {

class SplitFieldsTest : public ::testing::Test {
 protected:
  test::TestConversion t;
  FieldTable& table() { return t.conv.fields; }
  void Split(std::string_view line) {
    // BegDate is read at each call as the reference that completes and normalises date fields, so
    // a test that has date fields must set it before it splits.
    SplitFields(t.conv.fields, t.conv.params.BegDate.view(), t.clock, line);
  }
  std::string Text(int i) { return std::string(table().Value[static_cast<std::size_t>(i)].text.view()); }
};

TEST_F(SplitFieldsTest, CommaMode) {
  table().ConfigureComma(4, kText);
  // The fifth value has no field to go to and is dropped; it does not join the fourth.
  Split("A,B,C,D,E");
  EXPECT_EQ(Text(0) + Text(1) + Text(2) + Text(3), "ABCD");

  table().ConfigureComma(3, kText);
  Split("A,,C");
  EXPECT_EQ(Text(1), "");
  EXPECT_EQ(Text(2), "C");

  // Over-long fields keep 20 characters; quotes do not protect commas.
  Split("abcdefghijklmnopqrstuvwxy,\"x,y\"");
  EXPECT_EQ(Text(0), "abcdefghijklmnopqrst");
  EXPECT_EQ(Text(1), "");  // "\"x" unquoted: its first and last character go
  EXPECT_EQ(Text(2), "y\"");
}

TEST_F(SplitFieldsTest, UnreachedFieldsConvertFromEmptyText) {
  t.conv.params.BegDate = "03/15/96";
  table().ConfigureComma({kText, kPrice, kInteger, kDate});
  // One value for four fields: the other three are still converted, as if their text were empty,
  // so nothing from an earlier line can remain in them. An empty date becomes the reference date.
  Split("X");
  EXPECT_EQ(Text(0), "X");
  EXPECT_EQ(table().Value[1].price, 0.0f);
  EXPECT_EQ(table().Value[2].integer, 0);
  EXPECT_EQ(table().Value[3].date.view(), "03/15/96");
}

TEST_F(SplitFieldsTest, KindsConvert) {
  t.conv.params.BegDate = "03/15/96";
  table().ConfigureComma({kText, kDate, kPrice, kInteger, kDate});
  Split(" \"ccbf\" ,\"03/26\", 29 7/8 ,21854,19930319");
  EXPECT_EQ(Text(0), "ccbf");
  EXPECT_EQ(table().Value[1].date.view(), "03/26/96");
  // 29 7/8 is 29.875, which a float holds exactly, so comparing with == is sound here.
  EXPECT_EQ(table().Value[2].price, 29.875f);
  EXPECT_EQ(table().Value[3].integer, 21854);
  EXPECT_EQ(table().Value[4].date.view(), "03/19/93");
}

TEST_F(SplitFieldsTest, DateFieldsAreReadWhole) {
  // A date field's text may be longer than the 11 characters of the date it
  // becomes: blanks inside the quotes, a four-digit year, a word before it.
  t.conv.params.BegDate = "03/15/96";
  table().ConfigureComma({kDate, kDate, kDate});
  // Cut to 11 characters before it is read, the second field would be "Date 04/01/" and lose its
  // year.
  Split("\"  12/29/1993\",Date 04/01/1993,\" 19930413 \"");
  EXPECT_EQ(table().Value[0].date.view(), "12/29/93");
  EXPECT_EQ(table().Value[1].date.view(), "04/01/93");
  EXPECT_EQ(table().Value[2].date.view(), "04/13/93");
}

TEST_F(SplitFieldsTest, FixedColumns) {
  // Each column entry is kind, first column and last column, counted from 0 with the last one
  // included.
  table().ConfigureFixed({{kText, 0, 5}, {kText, 7, 9}});
  // The character right after a field's end joins the next field even before its start column.
  Split("abcdefXhij");
  EXPECT_EQ(Text(0), "abcdef");
  EXPECT_EQ(Text(1), "Xhij");

  table().ConfigureFixed({{kText, 2, 4}, {kText, 8, 9}});
  Split("01234567890123");
  EXPECT_EQ(Text(0), "234");
  EXPECT_EQ(Text(1), "589");  // 5 joins, 6 and 7 are dropped, 10 on is past the last field

  // Short lines leave later fields empty; a field of more than 20 columns keeps 20.
  table().ConfigureFixed({{kText, 0, 29}, {kText, 30, 35}});
  Split("abcdefghijklmnopqrstuvwxyz");
  EXPECT_EQ(Text(0), "abcdefghijklmnopqrst");
  EXPECT_EQ(Text(1), "");
}

// The splitting rules one character at a time, for comparison.
std::vector<std::string> ModelSplit(const FieldTable& t, const std::string& line) {
  int count = t.FieldCount;
  std::vector<std::string> fields(static_cast<std::size_t>(count));
  auto put = [&](int f, char c) {
    // The limit applies to the raw characters, before blanks and quotes are trimmed, so those use
    // up part of the 20 as well.
    if (fields[static_cast<std::size_t>(f)].size() < kMaxFieldChars) fields[static_cast<std::size_t>(f)] += c;
  };
  int field = 0;
  for (std::size_t p = 0; p < line.size(); ++p) {
    if (t.CommaSeparated) {
      if (line[p] == ',') {
        if (++field >= count) break;
      } else {
        put(field, line[p]);
      }
      continue;
    }
    // A lambda rather than a stored index, because field changes between the start check and the
    // end check below.
    auto i = [&] { return static_cast<std::size_t>(field); };
    // The start is checked against the field reached so far, before moving on. That is why a
    // character just after a field joins the next one: with columns 0-5 and 7-9, character 6
    // passes the start of the first field, then moves to the second and is put there. The cast to
    // long keeps the comparison signed, as the random columns can be negative.
    if (static_cast<long>(p) < t.StartColumn[i()]) continue;
    while (field < count && t.EndColumn[i()] < static_cast<long>(p)) ++field;
    // Leaving here also keeps the index in range for the start check of the next character.
    if (field >= count) break;
    put(field, line[p]);
  }
  for (std::string& f : fields) f = std::string(TrimAndUnquote(f));
  return fields;
}

TEST_F(SplitFieldsTest, AgreesWithTheCharacterRules) {
  // The fixed seed repeats the same rounds on each run, so a failure can be reproduced.
  std::mt19937 random(77);
  const char alphabet[] = "ab ,\"'x7 ";
  for (int round = 0; round < 20000; ++round) {
    std::string line;
    std::size_t length = random() % 90;
    // The - 1 leaves out the string's terminating null. The blank is listed twice to make trimming
    // more frequent.
    for (std::size_t i = 0; i < length; ++i) line += alphabet[random() % (sizeof alphabet - 1)];
    int count = 1 + static_cast<int>(random() % 12);
    if (round % 2 == 0) {
      table().ConfigureComma(count, kText);
    } else {
      // Columns mostly in order with gaps, now and then overlapping or reversed.
      table().CommaSeparated = false;
      table().FieldCount = static_cast<std::int16_t>(count);
      int column = static_cast<int>(random() % 4);
      for (int f = 0; f < count; ++f) {
        int start = column + static_cast<int>(random() % 4);
        // One end in eight is pulled back by 10. With start 5 and a width of 3 the end is -2,
        // before its own start, and the next field is then placed from column -1 on, overlapping
        // this one.
        int end = start + static_cast<int>(random() % 30) - (random() % 8 == 0 ? 10 : 0);
        table().Kind[static_cast<std::size_t>(f)] = kText;
        table().StartColumn[static_cast<std::size_t>(f)] = static_cast<std::int16_t>(start);
        table().EndColumn[static_cast<std::size_t>(f)] = static_cast<std::int16_t>(end);
        column = end + 1;
      }
    }
    Split(line);
    std::vector<std::string> expected = ModelSplit(table(), line);
    for (int f = 0; f < count; ++f)
      ASSERT_EQ(Text(f), expected[static_cast<std::size_t>(f)]) << "[" << line << "] field " << f;
  }
}

// Prices and integers that are plain digits are converted while the comma
// splitter looks for their end; every field must still convert as its text
// by the character rules converts.
TEST_F(SplitFieldsTest, TypedFieldsAgreeWithTheCharacterRules) {
  t.conv.params.BegDate = "03/15/96";
  std::mt19937 random(78);
  // Pieces are joined without a separator, so "12", "." and "345" make 12.345, and a quote or
  // blank can land inside a number. The comma is listed three times so that lines split into more
  // fields. The 23-digit piece is longer than a field may be.
  const char* pieces[] = {
      "0",        "7",    "12", "345",     "99999", "1234567",    "123456789",  "12345678901234567890123",
      ".",        ".5",   "1.", "132.500", "0.125", "12345678.5", "1.23456789", "29 7/8",
      "e",        "1e5",  " ",  "\"",      ",",     ",",          ",",          "x",
      "19930319", "03/26"};
  const std::int16_t kinds[] = {kText, kPrice, kInteger, kDate};
  for (int round = 0; round < 30000; ++round) {
    std::string line;
    int parts = static_cast<int>(random() % 14);
    for (int i = 0; i < parts; ++i) line += pieces[random() % std::size(pieces)];
    int count = 1 + static_cast<int>(random() % 9);
    // One round in four uses the fixed columns set below; the others ignore them and split at
    // commas.
    table().CommaSeparated = round % 4 != 0;
    table().FieldCount = static_cast<std::int16_t>(count);
    for (int f = 0; f < count; ++f) {
      auto i = static_cast<std::size_t>(f);
      table().Kind[i] = kinds[random() % 4];
      // Fields are five columns wide with one column between them, and the character in that gap
      // joins the field after it.
      table().StartColumn[i] = static_cast<std::int16_t>(f * 6);
      table().EndColumn[i] = static_cast<std::int16_t>(f * 6 + 4);
    }
    Split(line);
    std::vector<std::string> texts = ModelSplit(table(), line);
    for (int f = 0; f < count; ++f) {
      const FieldValue& v = table().Value[static_cast<std::size_t>(f)];
      const std::string& text = texts[static_cast<std::size_t>(f)];
      switch (table().Kind[static_cast<std::size_t>(f)]) {
        case kPrice: {
          // The expected value comes from the model's text, already cut to 20 characters, so a
          // splitter that converts digits as it scans must stop at the same place.
          float expected = ParsePrice(text);
          // Comparing the bits also tells 0.0 from -0.0, which == treats as equal.
          ASSERT_EQ(std::bit_cast<std::uint32_t>(v.price), std::bit_cast<std::uint32_t>(expected))
              << "[" << line << "] field " << f;
          break;
        }
        case kInteger:
          ASSERT_EQ(v.integer, ParseInteger(text)) << "[" << line << "] field " << f;
          break;
        case kDate: {
          DateText expected;
          // The reference must be the same date as BegDate above, or dates without a year would
          // differ.
          NormalizeDate(text, expected, ResolveDateReference("03/15/96", t.clock));
          ASSERT_EQ(v.date.view(), expected.view()) << "[" << line << "] field " << f;
          break;
        }
        default:
          ASSERT_EQ(v.text.view(), text) << "[" << line << "] field " << f;
          break;
      }
    }
  }
}

}  // namespace
}  // namespace qrfx
