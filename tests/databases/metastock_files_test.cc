/*
 * Tests the MetaStock reader from single fields up to whole directories, over generated files that
 * some cases then damage byte by byte. The usual path opens MASTER or reads the directory, opens
 * an issue, which sets its number of records, reads price records from it and closes it. A failure
 * arrives as a MetaStockError, which Capture turns into a code, a text and the printed window text
 * for comparison.
 */
#include "databases/metastock_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "databases/database_context.h"
#include "databases/metastock_conversion.h"
#include "databases/metastock_listing.h"
#include "test_support.h"
#include "testing/metastock_writer.h"

namespace qrfx {
namespace {

using test::TestConversion;
using test::WriteFile;

SamplePrice Price(long date, float open, float high, float low, float close, float volume, float oi = 0.0f) {
  return {date, open, high, low, close, volume, oi, 0.0f};
}

// The entries are chosen to catch mix-ups: ABCD stands before ABC, so a match on the first letters
// alone finds the wrong one, and the second issue has file number 12, so its place in MASTER
// cannot pass for its file number. They also differ in record layout and period.
std::vector<SampleIssue> TwoIssues() {
  return {
      {"ABCD", "FIRST ISSUE", 1, 7, 'D', {Price(960314, 10.5f, 11.0f, 10.25f, 10.75f, 1200.0f, 7.0f)}},
      {"ABC", "SECOND", 12, 5, 'W', {Price(960315, 0.0f, 21.0f, 20.0f, 20.5f, 300.0f)}},
  };
}

// Runs an operation and returns the code of the MetaStockError it raises (0
// for none) and what it printed.
struct Raised {
  int code = 0;
  std::string text;
  std::string window;
};

Raised Capture(TestConversion& t, const std::function<void()>& operation) {
  // The console is cleared first, so window holds the text of this operation alone. Exceptions of
  // other types are not caught here and fail the test.
  t.console.ClearText();
  Raised r;
  try {
    operation();
  } catch (const MetaStockError& e) {
    r.code = e.code;
    r.text = e.text;
  }
  r.window = t.console.text();
  return r;
}

// The reader's context over the test's conversion, for one call; its
// folders are listed afresh.
struct Ctx {
  explicit Ctx(TestConversion& t) : reading(t.conv) {}
  // The conversion lets Ctx(t) stand where a DatabaseContext& is wanted. The temporary lives until
  // the end of the full expression, so the reference must not be kept after the call.
  operator DatabaseContext&() { return reading.context(); }  // NOLINT(google-explicit-constructor)
  ConversionDatabaseContext reading;
};

std::string Dir(const TestConversion& t) { return t.dir.path() + "\\"; }

TEST(MetaStockFiles, StoredTextEndsAtNulAndLosesTrailingWhiteSpace) {
  // Fields are 15 bytes and need not hold a NUL, as the one with 15 letters shows. Text after the
  // first NUL is ignored, and blanks at the front stay. Strings with NULs inside are built with an
  // explicit length, since a plain literal would stop at the first one.
  struct Case {
    std::string field;
    std::string expected;
  } cases[] = {
      {std::string("IBM") + std::string(12, ' '), "IBM"},
      {std::string("TU2__1990U\0\0\0\0\0", 15), "TU2__1990U"},
      {std::string("HSM__2000V\0   X", 15), "HSM__2000V"},
      {" A \t\r\n\v\f" + std::string(7, ' '), " A"},
      {"ABCDEFGHIJKLMNO", "ABCDEFGHIJKLMNO"},
      {std::string(15, ' '), ""},
      {"ms ft" + std::string(10, ' '), "ms ft"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StoredText(reinterpret_cast<const std::uint8_t*>(c.field.data()), 15), c.expected);
  }
}

TEST(MetaStockFiles, IssueRecordFields) {
  TestConversion t;
  auto issues = TwoIssues();
  issues[0].ticker = "X";  // one character padded with blanks
  std::string master = MasterFileBytes(issues);
  // A record is 53 bytes and the header takes the first, so issue n starts at n * 53. Byte 51
  // carries the auto-select mark, and byte 50 is the last of the 15 ticker bytes.
  master[53 + 51] = '*';
  master[2 * 53 + 51] = '*';
  master[2 * 53 + 50] = 'Q';  // the last ticker byte is part of the ticker
  WriteFile(t.Path("MASTER"), master);
  const auto file = OpenMasterFile(Ctx(t), Dir(t));
  EXPECT_EQ(ReadIssueCount(Ctx(t), *file), 2);
  IssueInfo info;
  ReadIssueRecord(Ctx(t), *file, 1, info);
  EXPECT_EQ(info.issue_number, 1);
  EXPECT_EQ(info.file_number, 1);
  EXPECT_EQ(info.number_of_fields, 7);
  EXPECT_EQ(info.ticker.view(), "X");
  EXPECT_EQ(info.name.view(), "FIRST ISSUE");
  EXPECT_EQ(info.start_date, 960314.0f);
  EXPECT_EQ(info.end_date, 960314.0f);
  EXPECT_EQ(info.date_code, 0);
  EXPECT_TRUE(info.auto_select);
  // The same info is filled again, so the second read has to replace what the first left.
  // number_of_records is 0 here, because the count comes from the price file and not from MASTER.
  ReadIssueRecord(Ctx(t), *file, 2, info);
  EXPECT_EQ(info.file_number, 12);
  EXPECT_EQ(info.ticker.view(), std::string("ABC") + std::string(11, ' ') + "Q");
  EXPECT_EQ(info.date_code, 1);
  EXPECT_EQ(info.number_of_records, 0);
}

TEST(MetaStockFiles, FindsIssuesByTicker) {
  TestConversion t;
  auto issues = TwoIssues();
  issues.push_back({"msft", "STORED LOWER", 3, 5, 'D', {}});
  issues.push_back({"ABC", "SAME TICKER", 4, 5, 'D', {}});
  WriteMetaStockDirectory(t.dir.path(), issues);
  const auto file = OpenMasterFile(Ctx(t), Dir(t));
  // The guess is tried before the search from the first issue: guess 4 finds the second ABC, while
  // guess 1 is ABCD, so the search goes on to issue 2. 0 means no guess. Case is ignored on both
  // sides, and AB must not match ABC.
  struct Case {
    const char* ticker;
    int first_guess;
    int found;  // issue number, 0 for none
  } cases[] = {
      {"ABC", 0, 2}, {"ABCD", 0, 1}, {"abc", 0, 2}, {"MSFT", 0, 3},
      {"ABC", 4, 4}, {"ABC", 1, 2},  {"AB", 0, 0},  {"XYZ", 3, 0},
  };
  for (const Case& c : cases) {
    IssueInfo info;
    EXPECT_EQ(FindIssueByTicker(Ctx(t), *file, c.ticker, info, c.first_guess), c.found != 0) << c.ticker;
    if (c.found) {
      EXPECT_EQ(info.issue_number, c.found) << c.ticker;
    }
  }
}

TEST(MetaStockFiles, PriceRecordLayouts) {
  // 5 fields: date, high, low, close, volume; 6 add open before high; 7 add
  // open interest after volume.
  TestConversion t;
  // Open and open interest are set in the price written to each of the three files, so a value the
  // layout leaves out has to come back as 0 and not as a neighbour's.
  SamplePrice p = Price(1261221, 9.5f, 10.0f, 9.0f, 9.75f, 12345.0f, 66.0f);
  std::vector<SampleIssue> issues = {
      {"FIVE", "", 1, 5, 'D', {p}}, {"SIX", "", 2, 6, 'D', {p}}, {"SEVEN", "", 3, 7, 'D', {p}}};
  WriteMetaStockDirectory(t.dir.path(), issues);
  struct Case {
    const char* ticker;
    float open;
    float open_interest;
  } cases[] = {{"FIVE", 0.0f, 0.0f}, {"SIX", 9.5f, 0.0f}, {"SEVEN", 9.5f, 66.0f}};
  for (const Case& c : cases) {
    IssueInfo info;
    OpenIssue(Ctx(t), Dir(t), c.ticker, info);
    ASSERT_EQ(info.number_of_records, 1);
    DatRecord r;
    ReadNextPriceRecord(Ctx(t), info, r);
    EXPECT_EQ(r.date, 1261221.0f) << c.ticker;
    EXPECT_EQ(r.open, c.open) << c.ticker;
    EXPECT_EQ(r.high, 10.0f) << c.ticker;
    EXPECT_EQ(r.low, 9.0f) << c.ticker;
    EXPECT_EQ(r.close, 9.75f) << c.ticker;
    EXPECT_EQ(r.volume, 12345.0f) << c.ticker;
    EXPECT_EQ(r.open_interest, c.open_interest) << c.ticker;
    CloseIssue(info);
  }
}

TEST(MetaStockFiles, ReadOnlyPriceFileOpens) {
  TestConversion t;
  WriteMetaStockDirectory(t.dir.path(), TwoIssues());
  ::chmod(t.Path("F1.DAT").c_str(), 0444);
  ::chmod(t.Path("MASTER").c_str(), 0444);
  // MASTER and F1.DAT are read-only by now, so opening them for writing as well would be refused
  // to an ordinary user.
  IssueInfo info;
  Raised r = Capture(t, [&] { OpenIssue(Ctx(t), Dir(t), "ABCD", info); });
  EXPECT_EQ(r.code, 0) << r.window;
  EXPECT_EQ(info.number_of_records, 1);
}

TEST(MetaStockFiles, HeaderOfNoRecordsStandsAtTheEnd) {
  for (int last : {0, 1}) {
    TestConversion t;
    auto issues = TwoIssues();
    WriteMetaStockDirectory(t.dir.path(), issues);
    std::string dat = PriceFileBytes(issues[0]);
    // Byte 2 holds the number of the last record, with the header counted as record 1. One price
    // gives 2, so both 1 and 0 mean no records, and 0 must not turn into a count of -1. The price
    // itself is still in the file, but the header decides.
    dat[2] = static_cast<char>(last);
    WriteFile(t.Path("F1.DAT"), dat);
    IssueInfo info;
    OpenIssue(Ctx(t), Dir(t), "ABCD", info);
    EXPECT_EQ(info.number_of_records, 0);
    Raised r = Capture(t, [&] {
      DatRecord rec;
      ReadNextPriceRecord(Ctx(t), info, rec);
    });
    EXPECT_EQ(r.code, 14);
  }
}

TEST(MetaStockFiles, ErrorsPrintTheirLinesAndCarryTheirCodes) {
  struct Case {
    const char* what;
    std::function<void(TestConversion&)> prepare;
    std::function<void(TestConversion&)> operation;
    int code;
    std::string window;  // @ stands for the directory
  };
  auto open_abc = [](TestConversion& t) {
    IssueInfo info;
    OpenIssue(Ctx(t), Dir(t), "abc", info);
  };
  // Returns an operation for the table, so ticker is captured by value: the inner function runs
  // after this call has ended.
  auto read_all = [](const char* ticker) {
    return [ticker](TestConversion& t) {
      IssueInfo info;
      OpenIssue(Ctx(t), Dir(t), ticker, info);
      DatRecord rec;
      for (int k = 0; k < info.number_of_records; ++k) ReadNextPriceRecord(Ctx(t), info, rec);
    };
  };
  auto write_two = [](TestConversion& t) { WriteMetaStockDirectory(t.dir.path(), TwoIssues()); };
  Case cases[] = {
      {"no MASTER", [](TestConversion&) {}, open_abc, 8, "ERROR: can't open MASTER file\n"},
      {"MASTER of one byte", [](TestConversion& t) { WriteFile(t.Path("MASTER"), "\x02"); },
       [](TestConversion& t) { ReadIssueCount(Ctx(t), *OpenMasterFile(Ctx(t), Dir(t))); }, 6,
       "ERROR: can't read MASTER file number data\n"},
      {"count beyond the records",
       [](TestConversion& t) {
         std::string m = MasterFileBytes(TwoIssues());
         // With three issues announced and two present, the search for NONE runs on to record 3
         // and stops with code 3 before it can report an unknown ticker.
         m[0] = 3;
         WriteFile(t.Path("MASTER"), m);
       },
       [](TestConversion& t) {
         IssueInfo info;
         OpenIssue(Ctx(t), Dir(t), "NONE", info);
       },
       3, "ERROR: can't read issue record\n"},
      {"record past the end", write_two,
       [](TestConversion& t) {
         IssueInfo info;
         ReadIssueRecord(Ctx(t), *OpenMasterFile(Ctx(t), Dir(t)), 3, info);
       },
       3, "ERROR: can't read issue record\n"},
      {"unknown ticker", write_two,
       [](TestConversion& t) {
         IssueInfo info;
         OpenIssue(Ctx(t), Dir(t), "xyz", info);
       },
       9, "Ticker: XYZ\nERROR: can't find ticker in directory\n"},
      {"file number 0",
       [](TestConversion& t) {
         auto issues = TwoIssues();
         issues[1].file_number = 0;
         WriteFile(t.Path("MASTER"), MasterFileBytes(issues));
       },
       open_abc, 7, "File number: 0\nERROR: invalid file number\n"},
      {"missing price file",
       [](TestConversion& t) { WriteFile(t.Path("MASTER"), MasterFileBytes(TwoIssues())); }, open_abc, 16,
       "File: @F12.DAT\nERROR: can't find DAT file\n"},
      {"price file of 3 bytes",
       [](TestConversion& t) {
         WriteMetaStockDirectory(t.dir.path(), TwoIssues());
         // The record count starts at byte 2 and takes two bytes, so a file of 3 bytes ends in the
         // middle of it.
         WriteFile(t.Path("F12.DAT"), std::string("\0\0\x02", 3));
       },
       open_abc, 12, "ERROR: can't read number of records\n"},
      {"header count beyond the records",
       [](TestConversion& t) {
         auto issues = TwoIssues();
         WriteMetaStockDirectory(t.dir.path(), issues);
         std::string dat = PriceFileBytes(issues[1]);
         dat[2] = 3;  // two records announced, one present
         WriteFile(t.Path("F12.DAT"), dat);
       },
       read_all("ABC"), 14, "ERROR: attempt to read past end of file\n"},
      {"half a record at the end",
       [](TestConversion& t) {
         auto issues = TwoIssues();
         WriteMetaStockDirectory(t.dir.path(), issues);
         std::string dat = PriceFileBytes(issues[0]);
         // A 7-field record takes 28 bytes, so 18 are left of the last one while the header still
         // announces it. A partial record is an error and not a shorter price.
         WriteFile(t.Path("F1.DAT"), dat.substr(0, dat.size() - 10));
       },
       read_all("ABCD"), 14, "ERROR: attempt to read past end of file\n"},
      {"record number out of range", write_two,
       [](TestConversion& t) {
         IssueInfo info;
         OpenIssue(Ctx(t), Dir(t), "ABC", info);
         SeekPriceRecord(Ctx(t), info, 3);
       },
       17, "Record number: 3\nERROR: record number is out of range\n"},
  };
  for (const Case& c : cases) {
    TestConversion t;
    c.prepare(t);
    Raised r = Capture(t, [&] { c.operation(t); });
    std::string window = c.window;
    // The directory differs from run to run, so its path is put in here. One replacement is
    // enough, as no expected text holds more than one @.
    if (std::size_t at = window.find('@'); at != std::string::npos) window.replace(at, 1, Dir(t));
    EXPECT_EQ(r.code, c.code) << c.what;
    EXPECT_EQ(r.text, MetaStockErrorText(c.code)) << c.what;
    EXPECT_EQ(r.window, window) << c.what;
  }
}

TEST(MetaStockFiles, ErrorTexts) {
  // Codes 1 and 23 are the ends of the known range, 0 and 24 the first values outside it.
  EXPECT_STREQ(MetaStockErrorText(1), "can't write record to file");
  EXPECT_STREQ(MetaStockErrorText(23), "can't read from file");
  EXPECT_STREQ(MetaStockErrorText(0), "Unknown error code");
  EXPECT_STREQ(MetaStockErrorText(24), "Unknown error code");
}

TEST(MetaStockFiles, FieldBitsOfACountOutsideTheLayouts) {
  // A count no record layout has gives no values; one intraday value is the date.
  EXPECT_EQ(FieldBitsOf(0, 'D'), 0);
  EXPECT_EQ(FieldBitsOf(9, 'I'), 0);
  EXPECT_EQ(FieldBitsOf(1, 'I'), kDateField);
}

// The value bits of letters in their stored order: Date, Time, Open, High,
// Low, Close, Volume, open Interest.
std::uint8_t BitsOf(std::string_view letters) {
  static constexpr std::string_view kLetters = "DTOHLCVI";
  std::uint8_t bits = 0;
  // kLetters and kStoredOrder must run in the same order, since a letter's position picks its bit.
  // Callers have to keep to these letters: for others find gives npos, which is no valid index. An
  // empty text gives 0, used for entries that store no bits.
  for (char c : letters) bits |= metastock::kStoredOrder[kLetters.find(c)];
  return bits;
}

TEST(MetaStockFiles, EveryStoredLayoutThroughTheReader) {
  // Where an issue is listed, what its entry stores (number of values,
  // period, value bits: "" for none), and the values its records hold.
  enum class Listed { kMaster, kMasterAndEMaster, kEMasterAlone, kXMaster };
  // EMASTER's bits count when their number matches fields and they include the date; otherwise the
  // layout follows from fields and period. DHLCV with 7 fields is five values, so DOHLCVI is used,
  // and THLCV with 5 fields lacks the date, so DHLCV is used.
  struct Case {
    Listed listed;
    int fields;
    char period;
    const char* stored_bits;
    const char* expected;
  } cases[] = {
      // MASTER alone: the number and the period.
      {Listed::kMaster, 5, 'D', "", "DHLCV"},
      {Listed::kMaster, 6, 'D', "", "DOHLCV"},
      {Listed::kMaster, 7, 'D', "", "DOHLCVI"},
      {Listed::kMaster, 8, 'D', "", "DTOHLCVI"},
      {Listed::kMaster, 7, 'W', "", "DOHLCVI"},
      {Listed::kMaster, 5, 'I', "", "DTHLC"},
      {Listed::kMaster, 6, 'I', "", "DTHLCV"},
      {Listed::kMaster, 7, 'I', "", "DTOHLCV"},
      {Listed::kMaster, 8, 'I', "", "DTOHLCVI"},
      // EMASTER's bits for MASTER's entry when they agree with its number.
      {Listed::kMasterAndEMaster, 5, 'D', "DOHLC", "DOHLC"},
      {Listed::kMasterAndEMaster, 7, 'D', "DTOHLCV", "DTOHLCV"},
      {Listed::kMasterAndEMaster, 6, 'I', "DTOHLC", "DTOHLC"},
      {Listed::kMasterAndEMaster, 8, 'I', "DTOHLCVI", "DTOHLCVI"},
      {Listed::kMasterAndEMaster, 7, 'I', "DOHLCVI", "DOHLCVI"},
      {Listed::kMasterAndEMaster, 7, 'I', "", "DTOHLCV"},
      {Listed::kMasterAndEMaster, 7, 'D', "DHLCV", "DOHLCVI"},
      {Listed::kMasterAndEMaster, 5, 'D', "THLCV", "DHLCV"},
      // EMASTER in place of a missing MASTER: the same rule.
      {Listed::kEMasterAlone, 6, 'D', "DTHLCV", "DTHLCV"},
      {Listed::kEMasterAlone, 7, 'I', "", "DTOHLCV"},
      {Listed::kEMasterAlone, 5, 'I', "DTOHLCV", "DTHLC"},
      // XMASTER stores the bits alone.
      {Listed::kXMaster, 5, 'I', "DHLCV", "DHLCV"},
      {Listed::kXMaster, 6, 'D', "DTOHLC", "DTOHLC"},
      {Listed::kXMaster, 8, 'I', "DTOHLCVI", "DTOHLCVI"},
  };
  // The values are nonzero and differ from each other, so one read from the wrong place or left
  // out shows up. 1131115 is 11/15/2013 and 90500 is 09:05:00.
  const SamplePrice stored{1131115, 8.585f, 8.65f, 8.5f, 8.625f, 1713.0f, 7.0f, 90500.0f};
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.fields) + c.period + " stored " + c.stored_bits;
    SCOPED_TRACE(what);
    TestConversion t;
    SampleIssue issue{"SYM", "NAME", 1, c.fields, c.period, {stored}};
    issue.field_bits = BitsOf(c.expected);  // the layout the price file is written in
    if (c.listed == Listed::kXMaster) {
      issue.extended = true;
      issue.file_number = 256;
      issue.field_bits = BitsOf(c.stored_bits);
    }
    WriteMetaStockDirectory(t.dir.path(), {issue});
    if (c.listed == Listed::kMasterAndEMaster || c.listed == Listed::kEMasterAlone) {
      std::string emaster = EMasterFileBytes({issue});
      // The entry's bits are overwritten after the price file has been written, so EMASTER can
      // disagree with the true layout. The header takes one record size, which puts the first
      // entry right behind it.
      emaster[metastock::kEMasterRecordSize + metastock::kEMasterFieldBits] =
          static_cast<char>(BitsOf(c.stored_bits));
      WriteFile(t.Path("EMASTER"), emaster);
    }
    if (c.listed == Listed::kEMasterAlone) std::filesystem::remove(t.Path("MASTER"));

    MetaStockDirectory dir;
    ReadMetaStockDirectory(Ctx(t), Dir(t), dir);
    ASSERT_EQ(dir.issues.size(), 1u);
    IssueInfo& entry = dir.issues[0];
    EXPECT_EQ(entry.field_bits, BitsOf(c.expected));
    ASSERT_TRUE(LocatePriceFile(Ctx(t).reading.context().files, dir, entry));
    OpenDirectoryIssue(Ctx(t), dir, entry);
    ASSERT_EQ(entry.number_of_records, 1);
    DatRecord r;
    ReadNextPriceRecord(Ctx(t), entry, r);
    CloseIssue(entry);
    const std::string_view has = c.expected;
    // A value outside the layout has to read as 0. The date is compared without this, as all the
    // expected layouts contain it.
    auto held = [&](char letter, float value) { return has.find(letter) != has.npos ? value : 0.0f; };
    EXPECT_EQ(r.date, 1131115.0f);
    EXPECT_EQ(r.time, held('T', stored.time));
    EXPECT_EQ(r.open, held('O', stored.open));
    EXPECT_EQ(r.high, held('H', stored.high));
    EXPECT_EQ(r.low, held('L', stored.low));
    EXPECT_EQ(r.close, held('C', stored.close));
    EXPECT_EQ(r.volume, held('V', stored.volume));
    EXPECT_EQ(r.open_interest, held('I', stored.open_interest));

    // The listing shows the same values.
    t.console.ClearText();
    ListMetaStockDatabase(t.conv, t.dir.path());
    // The blanks around the letters make the match whole, so DHLCV is not found inside a longer
    // group.
    EXPECT_NE(t.console.text().find(std::string(" ") + c.period + " " + c.expected + " "), std::string::npos)
        << t.console.text();
  }
}

TEST(MetaStockFiles, EMasterEntryOfTheSameFileNumberAndTicker) {
  // A damaged EMASTER lists file number 1 twice: the entry whose ticker is
  // MASTER's gives the long name and the values, before or after the other.
  SampleIssue issue{"IBM", "INTL BUS MACHINES", 1, 7, 'I', {{1131115, 1, 2, 0.5f, 1.5f, 10, 0, 93000}}};
  SampleIssue other = issue;
  other.ticker = "XYZ";
  other.name = "SOMETHING ELSE";
  // These are 7 values with the date among them, which would suit a 7-field entry, so the ticker
  // XYZ is what has to rule this one out.
  other.field_bits = BitsOf("DOHLCVI");
  SampleIssue extended = issue;
  extended.name = "INTERNATIONAL BUSINESS MACHINES";
  extended.field_bits = BitsOf("DTOHLCV");
  // Both orders are tried, so that taking simply the first or the last entry with the file number
  // fails in one of them.
  for (bool matching_first : {false, true}) {
    SCOPED_TRACE(matching_first ? "matching entry first" : "matching entry second");
    TestConversion t;
    WriteMetaStockDirectory(t.dir.path(), {issue});
    WriteFile(t.Path("EMASTER"),
              EMasterFileBytes(matching_first ? std::vector{extended, other} : std::vector{other, extended}));
    MetaStockDirectory dir;
    ReadMetaStockDirectory(Ctx(t), Dir(t), dir);
    ASSERT_EQ(dir.issues.size(), 1u);
    // An intraday issue of 7 fields gets DTOHLCV even without EMASTER's bits, so the long name is
    // what shows that the matching entry was used.
    EXPECT_EQ(dir.issues[0].long_name.view(), "INTERNATIONAL BUSINESS MACHINES");
    EXPECT_EQ(dir.issues[0].field_bits, BitsOf("DTOHLCV"));
  }
}

}  // namespace
}  // namespace qrfx
