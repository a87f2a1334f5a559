#include "run/block_pipeline.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include "console/stream_console.h"
#include "core/conversion.h"
#include "core/output_form.h"
#include "core/run_report.h"
#include "platform/cores.h"
#include "platform/thread_annotations.h"
#include "run/run_reader_context.h"

namespace qrfx {
namespace {

using Stopwatch = std::chrono::steady_clock;
// The securities of a run are converted on its own thread for this long
// first: a directory converted in that time gains nothing from threads.
constexpr Stopwatch::duration kOwnThreadTime = std::chrono::milliseconds(2);
// The work that pays for one more thread.
constexpr Stopwatch::duration kThreadTime = std::chrono::milliseconds(2);
// The work of one batch of securities handed to a worker.
constexpr Stopwatch::duration kBatchTime = std::chrono::milliseconds(1);
constexpr std::size_t kMaxBatch = 256;

// What a block's conversion showed, in order: a piece of text, or a
// progress event (its name kept in the window's names), each with the mark
// of the block's output it came after.
struct WindowEntry {
  std::size_t output_end = 0;
  std::size_t text_end = 0;  // the end of the text (an event adds none)
  bool is_event = false;
  ProgressKind kind = ProgressKind::kSecurity;
  std::size_t name_begin = 0;
  std::size_t name_size = 0;
  long position = 0;
  long total = 0;
  std::int64_t lines = 0;
};

// The window of a block's conversion: it keeps the text and the events,
// which the run's thread shows in order as it writes the block out.
class BlockWindow final : public HeadlessConsole {
 public:
  void PrintText(std::string_view text) override {
    text_.append(text);
    entries_.push_back({.output_end = Mark(), .text_end = text_.size(), .is_event = false});
  }
  void ShowProgress(const ProgressEvent& e) override {
    entries_.push_back({.output_end = Mark(),
                        .text_end = text_.size(),
                        .is_event = true,
                        .kind = e.kind,
                        .name_begin = names_.size(),
                        .name_size = e.name.size(),
                        .position = e.position,
                        .total = e.total,
                        .lines = e.lines});
    names_.append(e.name);
  }
  void Start(const PriceSink* output) {
    output_ = output;
    text_.clear();
    names_.clear();
    entries_.clear();
  }
  const std::string& text() const { return text_; }
  const std::vector<WindowEntry>& entries() const { return entries_; }
  ProgressEvent Event(const WindowEntry& e) const {
    return {.kind = e.kind,
            .name = std::string_view(names_).substr(e.name_begin, e.name_size),
            .position = e.position,
            .total = e.total,
            .lines = e.lines};
  }

 private:
  std::size_t Mark() const { return output_ != nullptr ? output_->PartEnd() : 0; }

  const PriceSink* output_ = nullptr;
  std::string text_;
  std::string names_;
  std::vector<WindowEntry> entries_;
};

// A security of a block, and where its part of the block's conversion ends.
struct BlockSecurity {
  SecurityTask task;
  SecurityWritten written;  // and what follows its writing
};

// Where one part of a block (its input, or one of its securities) ends in
// what the block's conversion collected.
struct BlockPart {
  std::size_t output_end = 0;
  std::size_t text_end = 0;
  std::size_t notes_end = 0;
  std::int64_t emitted_end = 0;
};

// One block of input, or a batch of securities, and the conversion that reads it.
struct Block {
  explicit Block(const Clock& clock) : conv(window, clock) {}
  BlockWindow window;
  Conversion conv;
  std::unique_ptr<char[]> input;
  std::size_t capacity = 0;
  std::size_t size = 0;
  bool has_first = false;  // the first block starts with the line the reader already read
  InputLine first;
  InputLine line;
  std::vector<BlockSecurity> securities;  // securities to convert instead of input to read
  std::vector<BlockPart> parts;           // one per security converted, or one for the input
  BlockStart start;                       // the first price of a layout reader that settles it
  bool read = false;                      // the reader ran on at least one line
  bool done = false;
  std::exception_ptr failure;
};

// How far the writer has shown a block's window text.
struct ShownText {
  std::size_t entry = 0;  // the next text or event of the block's window
  std::size_t text = 0;   // where the text not yet shown begins
};

}  // namespace

class BlockPipeline final : public BlockReader, public SecurityReader {
 public:
  // batch 0: the securities are converted on the run's thread until they
  // have taken kOwnThreadTime, which then sets the threads and batches for
  // the rest; else only the first is, and the rest go out in batches of batch.
  // run: the conversion the blocks are written out into.
  BlockPipeline(Conversion& run, int jobs, std::size_t block_bytes, std::size_t batch)
      : run_conv_(run), jobs_(jobs), block_bytes_(block_bytes), timed_(batch == 0), batch_(batch) {}
  ~BlockPipeline() override { Stop(); }
  Status ReadInBlocks(ReaderContext& ctx, InputLine& first, LayoutReader read, const LayoutCut* cut,
                      LayoutSettler settle) override;
  Status Convert(Conversion& conv, SecurityTask task, SecurityWritten written) override;
  void Plan(std::size_t securities) override { securities_ = securities; }
  Status Finish(Conversion& conv) override;
  bool Idle() const override {
    return ended_.ok() && (!started_ || (written_ == filled_ && open_ == nullptr));
  }

 private:
  void Start(const Conversion& conv);
  Block& Slot(std::size_t n);
  void HandOut(Block& block);
  void AddWorkerIfBehind();
  void Work();
  void StartBlock(Block& block);
  void ReadBlock(Block& block);
  void ConvertSecurities(Block& block);
  Block& WaitFor(std::size_t n);
  bool FillBlock(LineSource& input, Block& block);
  bool CutBlock(Block& block);
  std::size_t LayoutCutIn(const Block& block) const;
  bool IsDone(const Block& block);
  Status ReadAll(LineSource& input, InputLine& first);
  void Settle(Conversion& conv, Block& block);
  Status ConvertHere(Conversion& conv, SecurityTask& task, SecurityWritten& written);
  Status WriteBlock(Conversion& conv, Block& block);
  Status WriteOut(Conversion& conv, Block& block);
  Status WritePart(Conversion& conv, Block& block, const BlockPart& from, const BlockPart& to,
                   ShownText& shown);
  void ShowWindow(Conversion& conv, const Block& block, std::size_t output_end, std::size_t text_end,
                  ShownText& shown);
  void Stop();

  Conversion& run_conv_;
  int jobs_;
  const std::size_t block_bytes_;
  const bool timed_;            // the threads and batches are chosen from the first securities' time
  bool own_thread_ = true;      // securities are converted on the run's thread
  std::size_t batch_;           // securities in one block
  std::size_t securities_ = 0;  // the securities the run may convert
  std::size_t converted_here_ = 0;
  Stopwatch::duration time_here_{};  // what those took
  LayoutReader read_ = nullptr;      // the reader of the blocks
  const LayoutCut* cut_ = nullptr;
  LayoutSettler settle_ = nullptr;
  const RunParameters* params_ = nullptr;       // those the blocks are read with
  std::vector<std::unique_ptr<Block>> blocks_;  // block n is blocks_[n % size], built when first used
  const Conversion* run_ = nullptr;             // what a new block copies its settings from
  bool started_ = false;
  Block* open_ = nullptr;    // the batch of securities not yet handed out
  std::vector<char> carry_;  // input after the last cut
  bool input_left_ = true;
  bool pipe_waits_ = false;  // the last read gave less than it asked for
  std::size_t written_ = 0;  // blocks written out
  long line_number_ = 0;     // the line of the reader's first line, for line numbers
  long lines_ended_ = 0;     // line ends of the input before the next block
  Status ended_;             // the error that ended the run (a failed write)

  Mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable block_done_;
  // Blocks handed to the workers: written with mutex_ held, by the run's
  // thread only, which alone reads it without.
  std::size_t filled_ = 0;
  std::size_t taken_ QRFX_GUARDED_BY(mutex_) = 0;  // blocks a worker has taken
  bool stopping_ QRFX_GUARDED_BY(mutex_) = false;
  std::vector<std::thread> workers_;
};

void BlockPipeline::Work() {
  for (;;) {
    Block* block;
    {
      MutexLock lock(mutex_);
      lock.Wait(work_ready_, [this]() QRFX_REQUIRES(mutex_) { return stopping_ || taken_ < filled_; });
      if (stopping_) return;
      block = blocks_[taken_++ % blocks_.size()].get();
    }
    try {
      StartBlock(*block);
      if (!block->securities.empty()) {
        ConvertSecurities(*block);
      } else {
        ReadBlock(*block);
      }
    } catch (...) {
      block->failure = std::current_exception();
    }
    if (block->securities.empty() || block->failure) {
      // The input read, or the security that threw, ends here.
      Conversion& c = block->conv;
      block->parts.push_back(
          {c.output.sink->PartEnd(), block->window.text().size(), c.report.notes.size(), c.emitted_count});
    }
    {
      MutexLock lock(mutex_);
      block->done = true;
    }
    block_done_.notify_one();
  }
}

void BlockPipeline::StartBlock(Block& block) {
  Conversion& c = block.conv;
  c.output.sink->ClearPart();
  block.window.Start(c.output.sink.get());
  block.parts.clear();
  c.emitted_count = 0;
  c.report.notes.clear();
  // Emitted symbols are upper-cased, so the block's first price line always
  // differs from this and leaves its "Processing:" line for the writer to judge.
  c.report.LastShownSymbol = "a";
}

void BlockPipeline::ReadBlock(Block& block) {
  Conversion& c = block.conv;
  c.download.file.OpenMemory(block.input.get(), block.size);
  block.read = false;
  if (block.has_first) {
    block.line = block.first;
  } else if (ReadInputLine(c.download, block.line) == LineRead::kEnd) {
    return;
  }
  block.read = true;
  block.start = {};
  RunReaderContext reading(c);
  if (settle_ != nullptr) reading.context().block_start = &block.start;
  // A failed write is found when the block is written.
  static_cast<void>(read_(reading.context(), block.line));
}

// Converts the batch's securities one after the other into the block's
// conversion, each ending a part; one that throws ends the batch.
void BlockPipeline::ConvertSecurities(Block& block) {
  Conversion& c = block.conv;
  block.read = true;
  for (BlockSecurity& security : block.securities) {
    static_cast<void>(security.task(c));  // a failed write is found when the block is written
    block.parts.push_back(
        {c.output.sink->PartEnd(), block.window.text().size(), c.report.notes.size(), c.emitted_count});
  }
}

// Where a block of a layout with a cut rule may end: after the last line end
// that follows cut_->lines short lines of which none holds state; 0 when
// there is no such place.
std::size_t BlockPipeline::LayoutCutIn(const Block& block) const {
  const char* data = block.input.get();
  std::size_t end = block.size;
  while (end > 0) {
    const void* nl = ::memrchr(data, '\n', end);
    if (nl == nullptr) return 0;
    const std::size_t cut = static_cast<std::size_t>(static_cast<const char*>(nl) - data) + 1;
    // The lines before the cut, latest first; a line that starts the block
    // may be the rest of one before it, and does not count.
    std::size_t line_end = cut - 1;
    int good = 0;
    while (good < cut_->lines) {
      std::size_t begin = line_end;
      while (begin > 0 && data[begin - 1] != '\n') --begin;
      if (begin == 0) break;
      std::string_view line(data + begin, line_end - begin);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      if (line.size() >= kMaxLinePiece || cut_->holds_state(line)) break;
      ++good;
      line_end = begin - 1;
    }
    if (good == cut_->lines) return cut;
    end = cut - 1;
  }
  return 0;
}

// Ends the block after its last line end, or, in a line longer than the
// block, after a whole number of pieces (where a reader on one core starts a
// new piece as well); the rest is kept for the next block. A layout with a
// cut rule ends only where the rule allows. False when the block holds no
// such place yet.
bool BlockPipeline::CutBlock(Block& block) {
  std::size_t cut = 0;
  if (cut_ != nullptr) {
    cut = LayoutCutIn(block);
  } else if (const void* nl = ::memrchr(block.input.get(), '\n', block.size)) {
    cut = static_cast<std::size_t>(static_cast<const char*>(nl) - block.input.get()) + 1;
  } else if (block.size > kMaxLinePiece) {
    // The byte after the cut is no line end, so the piece before it is whole.
    cut = (block.size - 1) / kMaxLinePiece * kMaxLinePiece;
  }
  if (cut == 0) return false;
  carry_.assign(block.input.get() + cut, block.input.get() + block.size);
  block.size = cut;
  return true;
}

// Reads the next block of input; false when the input has ended with it.
bool BlockPipeline::FillBlock(LineSource& input, Block& block) {
  if (block.capacity < block_bytes_ || block.capacity < carry_.size()) {
    block.capacity = std::max(block_bytes_, carry_.size());
    block.input = std::make_unique_for_overwrite<char[]>(block.capacity);
  }
  std::copy(carry_.begin(), carry_.end(), block.input.get());
  block.size = carry_.size();
  carry_.clear();
  for (;;) {
    if (block.size == block.capacity) {
      if (CutBlock(block)) return true;
      // Not one whole piece yet: the block grows.
      auto bigger = std::make_unique_for_overwrite<char[]>(block.capacity * 2);
      std::memcpy(bigger.get(), block.input.get(), block.size);
      block.input = std::move(bigger);
      block.capacity *= 2;
    }
    std::size_t asked = block.capacity - block.size;
    std::size_t n = input.ReadRaw(block.input.get() + block.size, asked);
    if (n == 0) {
      input_left_ = false;
      return false;
    }
    block.size += n;
    // A pipe that has no more for now: what has come goes on without waiting.
    pipe_waits_ = n < asked;
    if (pipe_waits_ && CutBlock(block)) return true;
  }
}

// Shows what the block's window took after output up to the mark
// output_end and before text_end, from where it was shown up to: its text,
// and its events, a security's only when its symbol is not the one last
// shown.
void BlockPipeline::ShowWindow(Conversion& conv, const Block& block, std::size_t output_end,
                               std::size_t text_end, ShownText& shown) {
  const std::string_view text = block.window.text();
  const std::vector<WindowEntry>& entries = block.window.entries();
  std::size_t from = shown.text;  // the text from here to reached is to be shown
  std::size_t reached = from;
  std::size_t i = shown.entry;
  for (; i < entries.size(); ++i) {
    const WindowEntry& e = entries[i];
    if (e.output_end > output_end || e.text_end > text_end) break;
    reached = e.text_end;
    if (!e.is_event) continue;
    if (reached > from) conv.PrintText(text.substr(from, reached - from));
    from = reached;
    const ProgressEvent event = block.window.Event(e);
    if (event.kind == ProgressKind::kSecurity) {
      if (SameText(event.name, conv.report.LastShownSymbol.view())) continue;
      conv.report.LastShownSymbol = event.name;
    }
    conv.window.ShowProgress(event);
  }
  if (reached > from) conv.PrintText(text.substr(from, reached - from));
  shown = {i, reached};
}

// Writes a block's parts in order; then what a security's conversion threw
// ends the run after what came before it, as on one thread.
Status BlockPipeline::WriteBlock(Conversion& conv, Block& block) {
  Status result = WriteOut(conv, block);
  if (block.failure && result.ok()) std::rethrow_exception(block.failure);
  return result;
}

// Checks the first price of a block against the last one written before it;
// the note of a failed check goes before the notes from that price on. A
// block without a price leaves the one before it the last.
void BlockPipeline::Settle(Conversion& conv, Block& block) {
  if (!block.start.priced) {
    block.conv.price = conv.price;
    return;
  }
  if (!settle_(conv.price, block.start.first)) return;
  std::vector<std::string>& notes = block.conv.report.notes;
  notes.insert(notes.begin() + static_cast<std::ptrdiff_t>(block.start.notes), std::move(block.start.note));
  // The note belongs to the block's one part.
  if (!block.parts.empty()) ++block.parts.back().notes_end;
}

Status BlockPipeline::WriteOut(Conversion& conv, Block& block) {
  if (block.read && block.securities.empty() && settle_ != nullptr) Settle(conv, block);
  if (block.read) conv.price = block.conv.price;
  BlockPart from;
  ShownText shown;
  for (std::size_t n = 0; n < block.parts.size(); ++n) {
    const BlockPart& to = block.parts[n];
    Status result = WritePart(conv, block, from, to, shown);
    // A security that threw has no call after its writing.
    const bool threw = block.failure && n + 1 == block.parts.size();
    if (n < block.securities.size() && !threw && block.securities[n].written)
      block.securities[n].written(!result.ok());
    if (!result.ok()) return result;
    from = to;
  }
  return {};
}

// Writes one part of a block into the run's output as a run on one core
// writes it price by price, so that a failed write is found at the same
// line, with the same text shown and lines counted before it.
Status BlockPipeline::WritePart(Conversion& conv, Block& block, const BlockPart& from, const BlockPart& to,
                                ShownText& shown) {
  // A security's notes come with its messages, before its price lines.
  std::vector<std::string>& notes = block.conv.report.notes;
  for (std::size_t n = from.notes_end; n < to.notes_end; ++n)
    conv.report.notes.push_back(std::move(notes[n]));
  const PartWritten written =
      conv.output.sink->AppendPart(*block.conv.output.sink, from.output_end, to.output_end);
  ShowWindow(conv, block, written.end, to.text_end, shown);
  if (written.failed) {
    conv.emitted_count += written.lines;
    ReportLostOutput(conv);
    return Status::Error(kFileError);
  }
  conv.emitted_count += to.emitted_end - from.emitted_end;
  return {};
}

bool BlockPipeline::IsDone(const Block& block) {
  MutexLock lock(mutex_);
  return block.done;
}

void BlockPipeline::Stop() {
  {
    MutexLock lock(mutex_);
    stopping_ = true;
  }
  work_ready_.notify_all();
  for (std::thread& t : workers_) t.join();
  workers_.clear();
  // What was not written out is dropped with its blocks.
  blocks_.clear();
  open_ = nullptr;
  started_ = false;
  // No worker is left, but taken_ and stopping_ are read and written with the lock held only.
  MutexLock lock(mutex_);
  filled_ = taken_ = written_ = 0;
}

// Blocks of conversions like the run's, and the workers.
void BlockPipeline::Start(const Conversion& conv) {
  // Twice as many blocks as workers, so that one slow block does not leave
  // the others idle; past 24 workers only two more, for the memory. Blocks
  // and workers come as the work needs them: a small input starts few.
  const auto jobs = static_cast<std::size_t>(jobs_);
  const std::size_t count = std::max(jobs + 2, std::min(jobs * 2, std::size_t{48}));
  blocks_.clear();
  blocks_.resize(count);
  run_ = &conv;
  started_ = true;
  open_ = nullptr;
  carry_.clear();
  input_left_ = true;
  pipe_waits_ = false;
  ended_ = {};
  MutexLock lock(mutex_);
  filled_ = taken_ = written_ = 0;
  stopping_ = false;
}

Block& BlockPipeline::Slot(std::size_t n) {
  std::unique_ptr<Block>& slot = blocks_[n % blocks_.size()];
  if (!slot) {
    slot = std::make_unique<Block>(run_->clock);
    static_cast<RunSettings&>(slot->conv) = *run_;
    if (params_ != nullptr) slot->conv.params = *params_;
    slot->conv.output.sink = run_->output.sink->NewPart();
  }
  return *slot;
}

// Gives the block at filled_ to the workers.
void BlockPipeline::HandOut(Block& block) {
  if (&block == open_) open_ = nullptr;
  {
    MutexLock lock(mutex_);
    ++filled_;
  }
  work_ready_.notify_one();
  AddWorkerIfBehind();
}

// One more worker while blocks wait for one and there are fewer than asked for.
void BlockPipeline::AddWorkerIfBehind() {
  if (workers_.size() < static_cast<std::size_t>(jobs_) && workers_.size() < filled_ - written_)
    workers_.emplace_back([this] { Work(); });
}

Block& BlockPipeline::WaitFor(std::size_t n) {
  Block& block = *blocks_[n % blocks_.size()];
  MutexLock lock(mutex_);
  lock.Wait(block_done_, [&block] { return block.done; });
  return block;
}

// Converts a security on the run's thread, and once the securities so far
// have taken kOwnThreadTime, chooses from what they took the threads and the
// batches for the rest, if the rest is worth more than one thread.
Status BlockPipeline::ConvertHere(Conversion& conv, SecurityTask& task, SecurityWritten& written) {
  const Stopwatch::time_point start = Stopwatch::now();
  Status result = task(conv);
  written(!result.ok());
  time_here_ += Stopwatch::now() - start;
  ++converted_here_;
  if (!timed_) {
    own_thread_ = false;
  } else if (time_here_ >= kOwnThreadTime && securities_ > converted_here_) {
    const Stopwatch::duration each = time_here_ / static_cast<long>(converted_here_);
    const Stopwatch::duration rest = each * static_cast<long>(securities_ - converted_here_);
    const auto threads = static_cast<std::size_t>(rest / kThreadTime);
    if (threads >= 2) {
      own_thread_ = false;
      jobs_ = static_cast<int>(std::min(threads, static_cast<std::size_t>(jobs_)));
      batch_ = each.count() > 0 ? static_cast<std::size_t>(kBatchTime / each) : kMaxBatch;
      batch_ = std::clamp<std::size_t>(batch_, 1, kMaxBatch);
    }
  }
  return result;
}

Status BlockPipeline::Convert(Conversion& conv, SecurityTask task, SecurityWritten written) {
  if (!ended_.ok()) return ended_;
  if (own_thread_) return ConvertHere(conv, task, written);
  if (!started_) Start(conv);
  if (open_ == nullptr) {
    // What is ready goes out; a full ring waits for its oldest block.
    while (written_ < filled_ &&
           (filled_ - written_ == blocks_.size() || IsDone(*blocks_[written_ % blocks_.size()]))) {
      ended_ = WriteBlock(conv, WaitFor(written_++));
      if (!ended_.ok()) {
        Stop();
        return ended_;
      }
    }
    Block& block = Slot(filled_);
    block.securities.clear();
    block.has_first = false;
    block.done = false;
    block.failure = nullptr;
    block.conv.price = conv.price;
    open_ = &block;
  }
  // Securities go out in batches, so that a directory of many small issues
  // does not wake a worker for each.
  open_->securities.push_back({std::move(task), std::move(written)});
  if (open_->securities.size() >= batch_) HandOut(*open_);
  return {};
}

Status BlockPipeline::Finish(Conversion& conv) {
  if (open_ != nullptr) HandOut(*open_);
  while (ended_.ok() && written_ < filled_) ended_ = WriteBlock(conv, WaitFor(written_++));
  Status ended = std::move(ended_);
  Stop();
  ended_ = {};
  return ended;
}

Status BlockPipeline::ReadInBlocks(ReaderContext& ctx, InputLine& first, LayoutReader read,
                                   const LayoutCut* cut, LayoutSettler settle) {
  // An input of less than two blocks gains nothing from the threads.
  const std::size_t bytes = ctx.lines.Bytes();
  if (bytes > 0 && bytes < 2 * block_bytes_) return read(ctx, first);
  read_ = read;
  cut_ = cut;
  settle_ = settle;
  params_ = &ctx.params;
  line_number_ = ctx.lines.line_number();
  lines_ended_ = ctx.lines.lines_ended();
  Status result = ReadAll(ctx.lines, first);
  params_ = nullptr;
  return result;
}

// Reads the input in blocks with read_, and writes them out.
Status BlockPipeline::ReadAll(LineSource& input, InputLine& first) {
  Conversion& conv = run_conv_;
  // Joins the workers however this ends, an exception of the window included.
  struct Joiner {
    BlockPipeline& pipeline;
    ~Joiner() { pipeline.Stop(); }
  } joiner{*this};
  Start(conv);

  const PriceRecord start = conv.price;
  Status result;
  for (;;) {
    // Blocks that are ready go out first, so that a slow input (a pipe) does
    // not hold back what has come.
    while (written_ < filled_ && IsDone(*blocks_[written_ % blocks_.size()])) {
      result = WriteBlock(conv, *blocks_[written_++ % blocks_.size()]);
      if (!result.ok()) return result;
    }
    if (input_left_ && filled_ - written_ < blocks_.size()) {
      if (pipe_waits_ && written_ < filled_) {
        // The next read may wait for the pipe: what it gave so far is shown first.
        result = WriteBlock(conv, WaitFor(written_++));
        if (!result.ok()) return result;
        continue;
      }
      // A free block takes the next piece of input.
      Block& block = Slot(filled_);
      block.securities.clear();
      block.conv.price = start;
      block.has_first = filled_ == 0;
      if (block.has_first) block.first = first;
      block.done = false;
      block.failure = nullptr;
      block.conv.download.line_number = line_number_;
      block.conv.download.lines_ended = lines_ended_;
      FillBlock(input, block);
      lines_ended_ += std::count(block.input.get(), block.input.get() + block.size, '\n');
      input.StartCount(line_number_, lines_ended_);  // for the input's progress
      HandOut(block);
      continue;
    }
    if (written_ == filled_) break;
    result = WriteBlock(conv, WaitFor(written_++));
    if (!result.ok()) break;
  }
  return result;
}

// Into a sink that takes blocks (not a database or a file per security, nor
// the window while it owes its first line the header), and without a
// naming rule that notes each renamed symbol once a run.
bool TakesBlocks(const Conversion& conv) {
  const OutputForm& form = conv.params.form;
  if (form.sink != OutputSink::kText || form.per_security || form.symbols != SymbolRule::kAsIs) return false;
  return conv.output.sink->TakesBlocks();
}

int RunJobs(const Conversion& conv) {
  int jobs = conv.jobs > 0 ? conv.jobs : conv.params.Jobs > 0 ? conv.params.Jobs : AvailableCores();
  return std::clamp(jobs, 1, kMaxJobs);
}

ParallelReading::ParallelReading(Conversion& conv) : conv_(conv) {
  if (RunJobs(conv) < 2 || !TakesBlocks(conv)) return;
  const int jobs = RunJobs(conv);
  // A block size of the run's own (the tests and benchmarks give one) also
  // sets the batches of securities, one for every 8 KB of it, which then go
  // to the threads from the second security on, whatever the machine's speed.
  const bool own_size = conv.block_bytes > 0;
  pipeline_ =
      std::make_unique<BlockPipeline>(conv, jobs, own_size ? conv.block_bytes : kDefaultBlockBytes,
                                      own_size ? std::max<std::size_t>(conv.block_bytes / 8192, 1) : 0);
  conv.block_reader = pipeline_.get();
  conv.security_reader = pipeline_.get();
}

ParallelReading::~ParallelReading() {
  conv_.block_reader = nullptr;
  conv_.security_reader = nullptr;
}

}  // namespace qrfx
