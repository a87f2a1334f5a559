#include "run/block_pipeline.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include "core/conversion.h"
#include "core/output_form.h"
#include "platform/cores.h"
#include "platform/stream_console.h"
#include "platform/thread_annotations.h"

namespace qrfx {
namespace {

// The longest piece of a line that ReadInputLine delivers.
constexpr std::size_t kPiece = 253;
// How ShowSymbolProgress begins its line.
constexpr std::string_view kProgressStart = "Processing: ";

// A "Processing:" line of a block, with the end of the price line after
// which it was printed (in the block's output).
struct ProgressLine {
  std::size_t output_end;
  std::size_t text_end;
};

// The window of a block's conversion. With output to the window it collects
// the price lines; with an output file, the "Processing:" lines.
class BlockWindow final : public HeadlessConsole {
 public:
  void PrintText(std::string_view text) override {
    text_.append(text);
    if (output_ != nullptr) progress_.push_back({output_->Collected().size(), text_.size()});
  }
  void Start(const FileWriter* output) {
    output_ = output;
    text_.clear();
    progress_.clear();
  }
  const std::string& text() const { return text_; }
  const std::vector<ProgressLine>& progress() const { return progress_; }

 private:
  const FileWriter* output_ = nullptr;
  std::string text_;
  std::vector<ProgressLine> progress_;
};

// One block of input and the conversion that reads it.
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
  SecurityTask task;        // a security to convert instead of input to read
  SecurityWritten written;  // and what follows its writing
  bool read = false;        // the reader ran on at least one line
  bool done = false;
  std::exception_ptr failure;
};

}  // namespace

class BlockPipeline final : public BlockReader, public SecurityReader {
 public:
  BlockPipeline(int jobs, std::size_t block_bytes) : jobs_(jobs), block_bytes_(block_bytes) {}
  ~BlockPipeline() override { Stop(); }
  std::int16_t ReadInBlocks(Conversion& conv, InputLine& first, LayoutReader read,
                            LayoutSettler settle) override;
  std::int16_t Convert(Conversion& conv, SecurityTask task, SecurityWritten written) override;
  std::int16_t Finish(Conversion& conv) override;
  bool Idle() const override { return ended_ == 0 && (!started_ || written_ == filled_); }

 private:
  void Start(const Conversion& conv);
  Block& Slot(std::size_t n);
  void AddWorkerIfBehind();
  void Work();
  void StartBlock(Block& block);
  void ReadBlock(Block& block);
  Block& WaitFor(std::size_t n);
  bool FillBlock(Conversion& conv, Block& block);
  bool CutBlock(Block& block);
  bool IsDone(const Block& block);
  std::int16_t WriteBlock(Conversion& conv, Block& block);
  std::int16_t WriteOut(Conversion& conv, Block& block);
  void ShowProgress(Conversion& conv, const Block& block, std::size_t output_end);
  void Stop();

  const int jobs_;
  const std::size_t block_bytes_;
  LayoutReader read_ = nullptr;
  LayoutSettler settle_ = nullptr;
  std::vector<std::unique_ptr<Block>> blocks_;  // block n is blocks_[n % size], built when first used
  const Conversion* run_ = nullptr;             // what a new block copies its settings from
  bool started_ = false;
  std::vector<char> carry_;  // input after the last cut
  bool input_left_ = true;
  bool pipe_waits_ = false;  // the last read gave less than it asked for
  std::size_t written_ = 0;  // blocks written out
  long lines_ended_ = 0;     // line ends of the input before the next block, for line numbers
  std::int16_t ended_ = 0;   // the result that ended the run (a failed write)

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
      if (block->task) {
        block->read = true;
        static_cast<void>(block->task(block->conv));  // a failed write is found when the block is written
      } else {
        ReadBlock(*block);
      }
    } catch (...) {
      block->failure = std::current_exception();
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
  const bool to_file = c.output.file.IsOpen();
  c.output.file.ClearCollected();
  block.window.Start(to_file ? &c.output.file : nullptr);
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
  } else if (ReadInputLine(c, block.line) != 0) {
    return;
  }
  block.read = true;
  read_(c, block.line);
}

// Ends the block after its last line end, or, in a line longer than the
// block, after a whole number of pieces (where a reader on one core starts a
// new piece as well); the rest is kept for the next block. False when the
// block holds no such place yet.
bool BlockPipeline::CutBlock(Block& block) {
  std::size_t cut = 0;
  if (const void* nl = ::memrchr(block.input.get(), '\n', block.size)) {
    cut = static_cast<std::size_t>(static_cast<const char*>(nl) - block.input.get()) + 1;
  } else if (block.size > kPiece) {
    // The byte after the cut is no line end, so the piece before it is whole.
    cut = (block.size - 1) / kPiece * kPiece;
  }
  if (cut == 0) return false;
  carry_.assign(block.input.get() + cut, block.input.get() + block.size);
  block.size = cut;
  return true;
}

// Reads the next block of input; false when the input has ended with it.
bool BlockPipeline::FillBlock(Conversion& conv, Block& block) {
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
    std::size_t n = conv.download.file.ReadRaw(block.input.get() + block.size, asked);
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

// Shows what the block printed after price lines ending at or before
// output_end: its messages, and its "Processing:" lines, each only when its
// symbol is not the one last shown.
void BlockPipeline::ShowProgress(Conversion& conv, const Block& block, std::size_t output_end) {
  std::string_view text = block.window.text();
  std::size_t begin = 0;
  std::size_t from = 0;  // the lines from here to begin are to be shown
  for (const ProgressLine& p : block.window.progress()) {
    if (p.output_end > output_end) break;
    std::string_view line = text.substr(begin, p.text_end - begin);
    if (!line.starts_with(kProgressStart)) {  // a message: always shown
      begin = p.text_end;
      continue;
    }
    std::size_t colon = line.find(": ");
    std::string_view symbol = line.substr(colon + 2, line.size() - colon - 3);
    if (SameText(symbol, conv.report.LastShownSymbol.view())) {
      if (begin > from) conv.PrintText(text.substr(from, begin - from));
      from = p.text_end;
    } else {
      conv.report.LastShownSymbol = symbol;
    }
    begin = p.text_end;
  }
  if (begin > from) conv.PrintText(text.substr(from, begin - from));
}

// Writes a block's price lines through the run's output file as a run on one
// core writes them line by line: the buffer is written out whenever it has
// less room than the longest line before a line, so a failed write is found
// at the same line, with the same lines shown and counted before it.
std::int16_t BlockPipeline::WriteBlock(Conversion& conv, Block& block) {
  std::int16_t result = WriteOut(conv, block);
  // What the block's conversion threw ends the run after what came before it,
  // as on one thread.
  if (block.failure && result == 0) std::rethrow_exception(block.failure);
  if (block.written) block.written(result != 0);
  return result;
}

std::int16_t BlockPipeline::WriteOut(Conversion& conv, Block& block) {
  if (block.read && !block.task && settle_ != nullptr) settle_(conv.price, block.conv);
  if (block.read) conv.price = block.conv.price;
  // A security's notes come with its messages, before its price lines.
  for (std::string& note : block.conv.report.notes) conv.report.notes.push_back(std::move(note));
  if (!conv.output.file.IsOpen()) {
    if (!block.window.text().empty()) conv.PrintText(block.window.text());
    conv.emitted_count += block.conv.emitted_count;
    return 0;
  }
  FileWriter& file = conv.output.file;
  std::string_view out = block.conv.output.file.Collected();
  std::size_t written = 0;
  while (written < out.size()) {
    if (file.Room() < kMaxOutputLine && !file.Flush()) {
      ShowProgress(conv, block, written);
      conv.emitted_count += std::count(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(written), '\n');
      file.Close();
      ReportLostOutput(conv);
      return kFileError;
    }
    // Every line that starts within limit fits without writing out first.
    std::size_t limit = written + (file.Room() - kMaxOutputLine);
    std::size_t end = out.size();
    if (limit < out.size()) {
      const void* nl = std::memchr(out.data() + limit, '\n', out.size() - limit);
      if (nl != nullptr) end = static_cast<std::size_t>(static_cast<const char*>(nl) - out.data()) + 1;
    }
    file.Write(out.substr(written, end - written));
    written = end;
  }
  ShowProgress(conv, block, out.size());
  conv.emitted_count += block.conv.emitted_count;
  return 0;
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
  carry_.clear();
  input_left_ = true;
  pipe_waits_ = false;
  ended_ = 0;
  MutexLock lock(mutex_);
  filled_ = taken_ = written_ = 0;
  stopping_ = false;
}

Block& BlockPipeline::Slot(std::size_t n) {
  std::unique_ptr<Block>& slot = blocks_[n % blocks_.size()];
  if (!slot) {
    slot = std::make_unique<Block>(run_->clock);
    slot->conv.params = run_->params;
    slot->conv.paths = run_->paths;
    if (run_->output.file.IsOpen()) slot->conv.output.file.CollectInMemory();
  }
  return *slot;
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

std::int16_t BlockPipeline::Convert(Conversion& conv, SecurityTask task, SecurityWritten written) {
  if (ended_ != 0) return ended_;
  if (!started_) Start(conv);
  // What is ready goes out; a full ring waits for its oldest block.
  while (written_ < filled_ &&
         (filled_ - written_ == blocks_.size() || IsDone(*blocks_[written_ % blocks_.size()]))) {
    ended_ = WriteBlock(conv, WaitFor(written_++));
    if (ended_ != 0) {
      Stop();
      return ended_;
    }
  }
  Block& block = Slot(filled_);
  block.task = std::move(task);
  block.written = std::move(written);
  block.has_first = false;
  block.done = false;
  block.failure = nullptr;
  block.conv.price = conv.price;
  {
    MutexLock lock(mutex_);
    ++filled_;
  }
  work_ready_.notify_one();
  AddWorkerIfBehind();
  return 0;
}

std::int16_t BlockPipeline::Finish(Conversion& conv) {
  while (ended_ == 0 && written_ < filled_) ended_ = WriteBlock(conv, WaitFor(written_++));
  std::int16_t ended = ended_;
  Stop();
  ended_ = 0;
  return ended;
}

std::int16_t BlockPipeline::ReadInBlocks(Conversion& conv, InputLine& first, LayoutReader read,
                                         LayoutSettler settle) {
  read_ = read;
  settle_ = settle;
  // Joins the workers however this ends, an exception of the window included.
  struct Joiner {
    BlockPipeline& pipeline;
    ~Joiner() { pipeline.Stop(); }
  } joiner{*this};
  Start(conv);
  lines_ended_ = conv.download.lines_ended;

  const PriceRecord start = conv.price;
  std::int16_t result = 0;
  for (;;) {
    // Blocks that are ready go out first, so that a slow input (a pipe) does
    // not hold back what has come.
    while (written_ < filled_ && IsDone(*blocks_[written_ % blocks_.size()])) {
      result = WriteBlock(conv, *blocks_[written_++ % blocks_.size()]);
      if (result != 0) return result;
    }
    if (input_left_ && filled_ - written_ < blocks_.size()) {
      if (pipe_waits_ && written_ < filled_) {
        // The next read may wait for the pipe: what it gave so far is shown first.
        result = WriteBlock(conv, WaitFor(written_++));
        if (result != 0) return result;
        continue;
      }
      // A free block takes the next piece of input.
      Block& block = Slot(filled_);
      block.task = nullptr;
      block.written = nullptr;
      block.conv.price = start;
      block.has_first = filled_ == 0;
      if (block.has_first) block.first = first;
      block.done = false;
      block.failure = nullptr;
      block.conv.download.line_number = conv.download.line_number;
      block.conv.download.lines_ended = lines_ended_;
      FillBlock(conv, block);
      lines_ended_ += std::count(block.input.get(), block.input.get() + block.size, '\n');
      {
        MutexLock lock(mutex_);
        ++filled_;
      }
      work_ready_.notify_one();
      AddWorkerIfBehind();
      continue;
    }
    if (written_ == filled_) break;
    result = WriteBlock(conv, WaitFor(written_++));
    if (result != 0) break;
  }
  return result;
}

// Not into a database or a file per security, without a header that the
// window owes its first line, and without a naming rule that notes each
// renamed symbol once a run.
bool TakesBlocks(const Conversion& conv) {
  const OutputStream& out = conv.output;
  const OutputForm& form = conv.params.Form;
  if (out.database || out.per_security || out.header_due) return false;
  if (form.sink != OutputSink::kText || form.per_security || form.symbols != SymbolRule::kAsIs) return false;
  return out.file.IsOpen() || conv.params.OutputData.empty();
}

int RunJobs(const Conversion& conv) {
  int jobs = conv.jobs > 0 ? conv.jobs : conv.params.Jobs > 0 ? conv.params.Jobs : AvailableCores();
  return std::clamp(jobs, 1, kMaxJobs);
}

ParallelReading::ParallelReading(Conversion& conv) : conv_(conv) {
  if (RunJobs(conv) < 2 || !TakesBlocks(conv)) return;
  const int jobs = RunJobs(conv);
  pipeline_ =
      std::make_unique<BlockPipeline>(jobs, conv.block_bytes > 0 ? conv.block_bytes : kDefaultBlockBytes);
  conv.block_reader = pipeline_.get();
  conv.security_reader = pipeline_.get();
}

ParallelReading::~ParallelReading() {
  conv_.block_reader = nullptr;
  conv_.security_reader = nullptr;
}

}  // namespace qrfx
