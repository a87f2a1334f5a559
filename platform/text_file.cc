/*
 * Reads lines or raw bytes from a descriptor or from memory, and buffers output to a descriptor or
 * into memory. In the reader, begin_ and end_ bound the unread bytes and stop_ marks the first
 * byte 26 among them; ReadLine and ReadRaw share these, so calls to the two can be mixed. Fill
 * tops up the buffer for ReadLine, while ReadRaw drains it and then reads straight into the
 * caller's room. In the writer, Put and Reserve gather bytes until Flush writes them out; after a
 * first failure nothing more reaches the descriptor, and Close reports it.
 */
#include "platform/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qrfx {
namespace {

constexpr std::size_t kReadBlock = 1 << 18;
constexpr std::size_t kWriteBlock = 1 << 18;
constexpr char kEndOfFile = 26;

}  // namespace

TextFileReader::~TextFileReader() { Close(); }

bool TextFileReader::Open(const std::string& real_path) {
  Close();
  int fd = ::open(real_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error_ = errno;
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    // Opening a directory read-only succeeds, hence the check. If fstat itself failed, st is still
    // zeroed and errno is taken, before close can change it.
    error_ = S_ISDIR(st.st_mode) ? EISDIR : errno;
    ::close(fd);
    return false;
  }
  error_ = 0;
  fd_ = fd;
  file_bytes_ = S_ISREG(st.st_mode) ? static_cast<std::size_t>(st.st_size) : 0;
  if (!buffer_) buffer_ = std::make_unique_for_overwrite<char[]>(kReadBlock);
  // OpenMemory may have left data_ on the caller's bytes.
  data_ = buffer_.get();
  begin_ = end_ = 0;
  stop_ = kNoStop;
  at_end_ = false;
  return true;
}

void TextFileReader::OpenMemory(const char* data, std::size_t size) {
  Close();
  memory_ = true;
  data_ = data;
  begin_ = 0;
  end_ = size;
  stop_ = kNoStop;
  if (const void* stop = std::memchr(data, kEndOfFile, size))
    stop_ = static_cast<std::size_t>(static_cast<const char*>(stop) - data);
  at_end_ = true;  // nothing more to fill
}

void TextFileReader::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  memory_ = false;
  file_bytes_ = 0;
  begin_ = end_ = 0;
  stop_ = kNoStop;
  at_end_ = true;
}

void TextFileReader::Rewind() {
  if (memory_) {
    begin_ = 0;
    return;
  }
  if (fd_ < 0) return;
  ::lseek(fd_, 0, SEEK_SET);
  // The buffered bytes and the stop mark belong to the old position, and Fill would refuse to read
  // while at_end_ is set.
  begin_ = end_ = 0;
  stop_ = kNoStop;
  at_end_ = false;
}

bool TextFileReader::Fill() {
  if (at_end_ || fd_ < 0) return false;
  // Keep an unread byte (a "\r" waiting for its "\n") at the front.
  std::size_t keep = end_ - begin_;
  if (keep > 0 && begin_ > 0) std::memmove(buffer_.get(), buffer_.get() + begin_, keep);
  // stop_ is an index into the buffer, so it moves down with the kept bytes; this needs the old
  // begin_.
  if (stop_ != kNoStop) stop_ -= begin_;
  begin_ = 0;
  end_ = keep;
  for (;;) {
    // ReadLine calls only with less than half a block unread, so the size asked for is never 0 and
    // a result of 0 does mean the end.
    ssize_t n = ::read(fd_, buffer_.get() + end_, kReadBlock - end_);
    if (n > 0) {
      // Byte 26 is looked for once per block, not once per line.
      if (stop_ == kNoStop) {
        if (const void* stop = std::memchr(buffer_.get() + end_, kEndOfFile, static_cast<std::size_t>(n)))
          stop_ = static_cast<std::size_t>(static_cast<const char*>(stop) - buffer_.get());
      }
      end_ += static_cast<std::size_t>(n);
      return true;
    }
    if (n < 0 && errno == EINTR) continue;
    at_end_ = true;
    return false;
  }
}

long TextFileReader::ReadLine(char* out, std::size_t max_chars) {
  if (!IsOpen() || max_chars == 0) return -1;
  // One more byte than a piece can hold, so that a "\r" at the end of the
  // piece can be seen with what follows it.
  while (end_ - begin_ <= max_chars && end_ - begin_ < kReadBlock / 2 && Fill()) {
  }
  std::size_t avail = end_ - begin_;
  if (avail == 0) return -1;
  const char* p = data_ + begin_;
  std::size_t scan = avail < max_chars + 1 ? avail : max_chars + 1;
  const char* newline = static_cast<const char*>(std::memchr(p, '\n', scan));
  std::size_t length = newline ? static_cast<std::size_t>(newline - p) : scan;
  // Byte 26 before the line end finishes the file: what precedes it is returned as a last piece
  // without a line feed, or -1 if there is nothing. kNoStop is the largest size, so without a mark
  // this is false.
  if (stop_ < begin_ + length) {
    std::size_t n = stop_ - begin_;
    std::memcpy(out, p, n);
    at_end_ = true;
    begin_ = end_ = 0;
    stop_ = kNoStop;
    return n > 0 ? static_cast<long>(n) : -1;
  }
  if (newline) {
    std::size_t text = (length > 0 && p[length - 1] == '\r') ? length - 1 : length;
    // The line feed needs a place too. With max_chars 4, "abc\r\n" gives "abc\n" and returns 4,
    // using up 5 bytes; "abcd\n" gives "abcd" now and "\n" on the next call.
    if (text < max_chars) {
      std::memcpy(out, p, text);
      out[text] = '\n';
      begin_ += length + 1;
      return static_cast<long>(text + 1);
    }
  }
  // No line end in this piece: a "\r" here is an ordinary character.
  std::size_t n = length < max_chars ? length : max_chars;
  std::memcpy(out, p, n);
  begin_ += n;
  return static_cast<long>(n);
}

std::size_t TextFileReader::ReadRaw(char* out, std::size_t max_bytes) {
  if (!IsOpen() || max_bytes == 0) return 0;
  if (begin_ < end_) {
    // What the line reader has buffered comes first, up to a byte 26 in it.
    std::size_t limit = stop_ < end_ ? stop_ : end_;
    std::size_t n = limit - begin_ < max_bytes ? limit - begin_ : max_bytes;
    std::memcpy(out, data_ + begin_, n);
    begin_ += n;
    // The stop is reached, possibly with nothing copied; emptying the buffer keeps the bytes
    // behind it from being read.
    if (begin_ == stop_) {
      at_end_ = true;
      begin_ = end_ = 0;
      stop_ = kNoStop;
    }
    return n;
  }
  if (at_end_ || memory_) return 0;
  for (;;) {
    // With the buffer empty, the descriptor stands just after the last byte handed out, so reading
    // past the buffer loses nothing.
    ssize_t n = ::read(fd_, out, max_bytes);
    if (n > 0) {
      std::size_t got = static_cast<std::size_t>(n);
      if (const void* stop = std::memchr(out, kEndOfFile, got)) {
        got = static_cast<std::size_t>(static_cast<const char*>(stop) - out);
        at_end_ = true;
      }
      return got;
    }
    if (n < 0 && errno == EINTR) continue;
    at_end_ = true;
    return 0;
  }
}

// The result of Close is lost here; a caller that must know whether the data was written calls
// Close itself first.
FileWriter::~FileWriter() { Close(); }

bool FileWriter::Create(const std::string& real_path) {
  Close();
  int fd = ::open(real_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    error_ = errno;
    return false;
  }
  Adopt(fd);
  return true;
}

void FileWriter::Adopt(int fd) {
  Close();
  fd_ = fd;
  owned_ = true;
  failed_ = false;
  // Reset for each descriptor, so SyncOnClose has to be called after this.
  sync_on_close_ = false;
  error_ = 0;
  written_ = written_back_ = 0;
  capacity_ = kWriteBlock;
  if (!buffer_) buffer_ = std::make_unique_for_overwrite<char[]>(capacity_);
  used_ = 0;
}

void FileWriter::Fail(int error) {
  // Later errors are often consequences of the first, so error_ keeps that one.
  if (!failed_) error_ = error;
  failed_ = true;
}

void FileWriter::Attach(int fd, std::size_t buffer_size) {
  Close();
  fd_ = fd;
  owned_ = false;
  failed_ = false;
  sync_on_close_ = false;
  error_ = 0;
  written_ = written_back_ = 0;
  capacity_ = buffer_size < 1 ? 1 : buffer_size;
  buffer_ = std::make_unique_for_overwrite<char[]>(capacity_);
  used_ = 0;
}

void FileWriter::CollectInMemory() {
  Close();
  memory_ = true;
  failed_ = false;
  if (!buffer_ || capacity_ == 0) {
    capacity_ = kWriteBlock;
    buffer_ = std::make_unique_for_overwrite<char[]>(capacity_);
  }
  used_ = 0;
}

// Doubles until the bytes fit: from 262144 with 262000 used, 1000000 more need 1262000 and give
// 2097152. The capacity must not be 0, or the doubling would never end. Moving the buffer
// invalidates pointers from Reserve and views from Collected.
void FileWriter::Grow(std::size_t size) {
  if (used_ + size <= capacity_) return;
  std::size_t capacity = capacity_ * 2;
  while (capacity < used_ + size) capacity *= 2;
  auto bigger = std::make_unique_for_overwrite<char[]>(capacity);
  std::memcpy(bigger.get(), buffer_.get(), used_);
  buffer_ = std::move(bigger);
  capacity_ = capacity;
}

bool FileWriter::IsRegularFile() const {
  struct stat st {};
  return fd_ >= 0 && ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
}

void FileWriter::Put(const char* data, std::size_t size) {
  if (!IsOpen() || size == 0) return;
  if (memory_) Grow(size);
  if (used_ + size > capacity_) {
    Flush();
    if (size >= capacity_) {
      // Large writes go straight out.
      while (size > 0 && !failed_) {
        ssize_t n = ::write(fd_, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
          // A write that takes nothing counts as a full disk; otherwise the loop could spin
          // forever.
          Fail(n < 0 ? errno : ENOSPC);
          break;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
        Wrote(static_cast<std::size_t>(n));
      }
      return;
    }
  }
  std::memcpy(buffer_.get() + used_, data, size);
  used_ += size;
}

char* FileWriter::Reserve(std::size_t size) {
  if (memory_) Grow(size);
  if (!IsOpen() || size > capacity_) return nullptr;
  // Flushing empties the buffer, so size bytes now fit. used_ does not advance until Commit, so
  // another write in between would overwrite the room.
  if (used_ + size > capacity_) Flush();
  return buffer_.get() + used_;
}

void FileWriter::Write(std::string_view bytes) { Put(bytes.data(), bytes.size()); }

void FileWriter::WriteText(std::string_view text) {
  while (!text.empty()) {
    std::size_t nl = text.find('\n');
    if (nl == std::string_view::npos) {
      Put(text.data(), text.size());
      return;
    }
    // Each "\n" gains a "\r" whatever stands before it, so lines should come with a bare "\n"; a
    // last line without one gets no line end.
    Put(text.data(), nl);
    Put("\r\n", 2);
    text.remove_prefix(nl + 1);
  }
}

bool FileWriter::Flush() {
  if (fd_ < 0) return !failed_;  // also in memory: the bytes stay collected
  std::size_t done = 0;
  while (done < used_ && !failed_) {
    ssize_t n = ::write(fd_, buffer_.get() + done, used_ - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      Fail(n < 0 ? errno : ENOSPC);
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  Wrote(done);
  // After a failure the unwritten rest is dropped as well, which lets Put and Reserve go on using
  // the buffer without overrunning it.
  used_ = 0;
  return !failed_;
}

void FileWriter::Wrote(std::size_t size) {
  constexpr std::uint64_t kWritebackBytes = 8u << 20;
  written_ += size;
  // 8 MiB is 32 full buffers of 262144 bytes, so the 32nd such flush starts writeback for the
  // range since the last hint. Offsets count from 0 at Adopt, matching a file written from its
  // start.
  if (!sync_on_close_ || written_ - written_back_ < kWritebackBytes) return;
  // Only a hint: a refusal leaves all of it to the sync at close.
  static_cast<void>(::sync_file_range(fd_, static_cast<off_t>(written_back_),
                                      static_cast<off_t>(written_ - written_back_), SYNC_FILE_RANGE_WRITE));
  written_back_ = written_;
}

bool FileWriter::Close() {
  if (memory_) {
    memory_ = false;
    used_ = 0;
  }
  if (fd_ < 0) return !failed_;
  Flush();
  // The sync comes after Flush, so that it covers the last buffer, and before close, while the
  // descriptor is still valid. An attached descriptor is flushed but neither synced nor closed.
  if (owned_ && sync_on_close_ && !failed_ && ::fsync(fd_) != 0) Fail(errno);
  if (owned_ && ::close(fd_) != 0) Fail(errno);
  fd_ = -1;
  owned_ = false;
  used_ = 0;
  return !failed_;
}

}  // namespace qrfx
