// ReadInputLine and SplitFields on a downloaded file. The first bytes choose
// the field table (comma or fixed columns, count, kinds, columns) and the
// reference date; the rest is the file.

#include "core/field_splitter.h"
#include "core/line_reader.h"
#include "fuzz_support.h"

namespace {

using namespace qrfx;

// An empty date fails, so every date field must hold a date after each line, even a line too short
// to reach that field.
bool IsDateText(std::string_view date) {
  if (date.empty() || date.size() > 11) return false;
  for (char c : date)
    if (!(c == '/' || (c >= '0' && c <= '9'))) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qrfx::fuzz;
  static const char* const kReferences[] = {"", "03/15/96", "01/01/93", "12/31/99", "1/5/00", "960315"};
  static const std::string path = ScratchPath("DNLD.TXT");

  ByteReader in(data, size);
  FuzzConversion run;
  FieldTable& t = run.conv.fields;
  const std::uint8_t mode = in.Take();
  t.CommaSeparated = (mode & 1) != 0;
  // Mostly 1 to 50 fields; sometimes any 16-bit count, which must be clamped.
  t.FieldCount = (mode & 2) ? in.TakeInt16() : static_cast<std::int16_t>(in.Take() % 50 + 1);
  // The count the splitter should work with: 0 or -5 becomes 1, and anything above kMaxFields
  // becomes kMaxFields. The loops below use it to index the table.
  const int configured = t.FieldCount < 1 ? 1 : (t.FieldCount > kMaxFields ? kMaxFields : t.FieldCount);
  const bool signed_columns = (mode & 4) != 0;
  for (int i = 0; i < configured; ++i) {
    auto at = static_cast<std::size_t>(i);
    t.Kind[at] = static_cast<std::int16_t>(in.Take() % 6);
    std::uint8_t start = in.Take();
    std::uint8_t end = in.Take();
    // With signed columns the byte 0xFF gives column -1 instead of 255, so negative positions and
    // ends before starts are tried too.
    t.StartColumn[at] = signed_columns ? static_cast<std::int8_t>(start) : start;
    t.EndColumn[at] = signed_columns ? static_cast<std::int8_t>(end) : end;
  }
  // SplitFields takes BegDate as its reference date, so it is set and normalized before the first
  // line is read.
  run.conv.params.BegDate = kReferences[(mode >> 3) % (sizeof kReferences / sizeof *kReferences)];
  NormalizeDate(run.conv.params.BegDate, "", run.clock);
  const std::string_view file = in.Rest();
  WriteBytes(path, file);

  FUZZ_CHECK(OpenDownloadFile(run.conv.download, run.conv.paths, "C:\\DNLD.TXT"));
  FileLines lines(run.conv.download.file);
  InputLine line;
  std::size_t delivered = 0;
  while (ReadInputLine(lines, line) == LineRead::kLine) {
    FUZZ_CHECK(line.size <= 253);
    FUZZ_CHECK(line.data[line.size] == '\0');
    FUZZ_CHECK(line.view().find('\n') == std::string_view::npos);
    // As a signed char, a byte from 0x80 up is negative, so a line may end only in 0x20 to 0x7F.
    FUZZ_CHECK(line.empty() || static_cast<signed char>(line.data[line.size - 1]) >= 32);
    // The lines together cannot hold more bytes than the file, which catches a reader that
    // delivers the same bytes twice.
    delivered += line.size;
    FUZZ_CHECK(delivered <= file.size());
    SplitFields(t, run.conv.params.BegDate.view(), run.clock, line.view());
    for (int i = 0; i < configured; ++i) {
      const FieldValue& v = t.Value[static_cast<std::size_t>(i)];
      switch (t.Kind[static_cast<std::size_t>(i)]) {
        case kDate:
          FUZZ_CHECK(IsDateText(v.date.view()));
          break;
        case kInteger:
          FUZZ_CHECK(v.integer >= 0);
          break;
        case kPrice:
          break;
        default:
          FUZZ_CHECK(v.text.size() <= kMaxFieldChars);
          break;
      }
    }
  }
  CloseDownloadFile(run.conv.download);
  return 0;
}
