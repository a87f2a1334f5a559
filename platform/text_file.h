#pragma once
// Text files as the data's home platform wrote them: a line ends at "\n",
// a "\r" directly before it is dropped, byte 26 ends the file; lines written
// end in "\r\n". Both classes buffer in large blocks and never allocate per line.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace qrfx {

class TextFileReader {
 public:
  TextFileReader() = default;
  ~TextFileReader();
  TextFileReader(const TextFileReader&) = delete;
  TextFileReader& operator=(const TextFileReader&) = delete;

  /// Opens a file (not a directory) for reading; false when it cannot, with
  /// the system's error number in error().
  bool Open(const std::string& real_path);
  /// Reads lines from bytes in memory, which must outlive the reading, as
  /// from a file of these bytes.
  void OpenMemory(const char* data, std::size_t size);
  int error() const { return error_; }
  /// The size of the regular file opened, 0 for anything else (a pipe, memory).
  std::size_t FileBytes() const { return file_bytes_; }
  void Close();
  bool IsOpen() const { return fd_ >= 0 || memory_; }
  /// Back to the first byte.
  void Rewind();

  /// Reads the next piece of a line: at most max_chars characters including
  /// the line feed if it fits (the "\r" of a "\r\n" not counted), into out.
  /// Returns the count, or -1 at the end of the file or on a read error.
  long ReadLine(char* out, std::size_t max_chars);

  /// Reads the bytes after the last line read, as they are, up to the end
  /// or byte 26: at most max_bytes into out. Returns the count, 0 at the end.
  std::size_t ReadRaw(char* out, std::size_t max_bytes);

 private:
  bool Fill();  // refills the buffer; false at the end

  int fd_ = -1;
  bool memory_ = false;  // reading the bytes that data_ points to
  int error_ = 0;
  std::size_t file_bytes_ = 0;
  bool at_end_ = false;  // byte 26 seen, end of file or error
  std::unique_ptr<char[]> buffer_;
  const char* data_ = nullptr;  // the buffer, or the bytes in memory
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  std::size_t stop_ = kNoStop;  // where the first byte 26 in the buffer is
  static constexpr std::size_t kNoStop = ~std::size_t{0};
};

/// Binary or text output through a large buffer; remembers the first failure.
class FileWriter {
 public:
  FileWriter() = default;
  ~FileWriter();
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

  /// Creates or empties a file for writing; false when it cannot.
  bool Create(const std::string& real_path);
  /// The system's error number of the first failure (0 when none).
  int error() const { return error_; }
  /// Uses a descriptor that someone else owns (standard output).
  void Attach(int fd, std::size_t buffer_size);
  /// Collects what is written in memory instead of a file: the buffer grows
  /// instead of being written out, until Close.
  void CollectInMemory();
  bool IsOpen() const { return fd_ >= 0 || memory_; }
  /// True when the open file is a regular file (not a device or a pipe).
  bool IsRegularFile() const;

  /// Writes bytes as they are.
  void Write(std::string_view bytes);
  /// Room for size bytes at the end of the buffer (written out first when
  /// it is too full), to be filled in place and then handed to Commit;
  /// nullptr when the file is not open or the buffer is smaller than size.
  char* Reserve(std::size_t size);
  /// Takes the first size bytes of the room that Reserve gave.
  void Commit(std::size_t size) { used_ += size; }
  /// Writes text with every "\n" as "\r\n".
  void WriteText(std::string_view text);
  /// Writes out the buffer; false when any write so far failed.
  bool Flush();
  /// Flushes and closes; false when any write or the close failed.
  bool Close();
  bool Failed() const { return failed_; }

  /// Free bytes in the buffer before it must be written out.
  std::size_t Room() const { return capacity_ - used_; }
  /// What has been collected in memory (see CollectInMemory).
  std::string_view Collected() const { return {buffer_.get(), memory_ ? used_ : 0}; }
  /// Forgets what has been collected in memory, keeping the room.
  void ClearCollected() {
    if (memory_) used_ = 0;
  }

 protected:
  /// Takes over a descriptor opened for writing, closed with the writer.
  void Adopt(int fd);
  /// The open descriptor, -1 when none.
  int descriptor() const { return fd_; }
  /// Makes Close wait until the data is on the disk.
  void SyncOnClose(bool sync) { sync_on_close_ = sync; }
  void Fail(int error);

 private:
  void Put(const char* data, std::size_t size);
  void Grow(std::size_t size);  // in memory: room for size more bytes
  // Counts bytes written; a writer that syncs on close starts the disk's
  // writeback of every few megabytes as they go, so the final sync waits
  // only for the last of them.
  void Wrote(std::size_t size);

  int fd_ = -1;
  bool memory_ = false;
  bool owned_ = false;
  bool failed_ = false;
  bool sync_on_close_ = false;
  int error_ = 0;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_ = 0;
  std::size_t used_ = 0;
  std::uint64_t written_ = 0;
  std::uint64_t written_back_ = 0;
};

}  // namespace qrfx
