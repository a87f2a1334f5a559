// A run whose prices go to a receiver hands it every record the output file
// would have got, in the same order, on one thread or many.

#include "core/price_receiver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/conversion.h"
#include "test_support.h"
#include "testing/metastock_writer.h"

namespace qrfx {
namespace {

// Keeps each record as the line the run's output would have written, in
// the column order of conv.
class LineReceiver final : public PriceReceiver {
 public:
  explicit LineReceiver(const Conversion& conv) : conv_(conv) {}
  void Receive(const PriceRecord& record) override {
    char line[kMaxOutputLine];
    text_.append(line, FormatOutputLine(conv_.params, conv_.output, record, line));
    text_ += "\r\n";
  }
  std::unique_ptr<PriceReceiver> NewPart() const override { return std::make_unique<LineReceiver>(conv_); }
  void Append(PriceReceiver& part) override {
    auto& lines = static_cast<LineReceiver&>(part);
    text_ += lines.text_;
    lines.text_.clear();
  }
  const std::string& text() const { return text_; }

 private:
  const Conversion& conv_;
  std::string text_;
};

struct Received {
  std::string lines;  // what the receiver got
  test::RunOutcome outcome;
  std::int64_t emitted = 0;
};

// The run of par_text with the directory or download that prepare writes,
// into a receiver when to_receiver, else into OUT.CSV.
Received RunInto(void (*prepare)(const test::TestConversion&), const std::string& par_text, int jobs,
                 bool to_receiver) {
  test::TestConversion t;
  prepare(t);
  t.conv.jobs = jobs;
  t.conv.block_bytes = 4096;
  LineReceiver receiver(t.conv);
  if (to_receiver) t.conv.output.receiver = &receiver;
  Received r;
  r.outcome = test::RunParameterText(t, par_text + (to_receiver ? "" : "OutputData=C:\\OUT.CSV\n"));
  r.lines = receiver.text();
  r.emitted = t.conv.emitted_count;
  return r;
}

// 30 issues, one price file cut in the middle (its prices up to there and an
// error), one missing.
void WriteMetaStock(const test::TestConversion& t) {
  std::filesystem::create_directories(t.dir / "MS");
  WriteMetaStockDirectory(t.dir / "MS", LargeDatabase(30, 200));
  std::string cut = test::ReadFile(t.dir / "MS/F8.DAT");
  test::WriteFile(t.dir / "MS/F8.DAT", cut.substr(0, cut.size() / 2 + 3));
  std::filesystem::remove(t.dir / "MS/F20.DAT");
}

// A closing-price download of many blocks.
void WriteProdigy(const test::TestConversion& t) {
  std::string text = "SYMBOL,CLOSE PRICE,DATE\r\n";
  const char* symbols[] = {"CCBF", "intc", "CPL", "T"};
  for (int i = 0; i < 4000; ++i)
    text += std::string(symbols[i / 7 % 4]) + "," + std::to_string(10 + i % 50) + " 1/4,06/" +
            std::to_string(10 + i % 18) + "/96\r\n";
  test::WriteFile(t.Path("IN.CSV"), text);
}

TEST(PriceReceiver, TakesEveryRecordTheOutputFileWouldGetInOrder) {
  struct Case {
    const char* name;
    void (*prepare)(const test::TestConversion&);
    std::string par;
  } cases[] = {
      {"MetaStock, damaged", WriteMetaStock,
       "Service=METASTOCK\nServiceDir=C:\\MS\nBegDate=01/01/70\nEndDate=12/31/99\n"
       "OutputFmt=Symbol,Date,Open,High,Low,Close,Volume\n"},
      {"MetaStock, weekly", WriteMetaStock,
       "Service=METASTOCK\nServiceDir=C:\\MS\nBegDate=01/01/70\nEndDate=12/31/99\nFrequency=W\n"},
      {"Prodigy in blocks", WriteProdigy, "Service=PRODIGY\nDnldData=C:\\IN.CSV\nBegDate=01/01/96\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Received file = RunInto(c.prepare, c.par, 1, false);
    ASSERT_GT(file.emitted, 100);
    for (int jobs : {1, 6}) {
      SCOPED_TRACE(jobs);
      const Received taken = RunInto(c.prepare, c.par, jobs, true);
      EXPECT_EQ(taken.lines, file.outcome.output);
      EXPECT_EQ(taken.emitted, file.emitted);
      EXPECT_EQ(taken.outcome.exit_code, file.outcome.exit_code);
      // No price line reaches the window.
      EXPECT_EQ(taken.outcome.window.find(",PRC,"), std::string::npos);
      EXPECT_EQ(taken.outcome.window.find("06/1"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace qrfx
