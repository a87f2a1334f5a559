#pragma once
// A database file read in binary: opened read-only and without blocking, so
// that a FIFO or a device in the way is refused instead of waited on; only
// regular files open. Reads retry on EINTR and return how much they got.
#include <cstddef>
#include <cstdint>
#include <string>

namespace qrfx {

class BinaryFile {
 public:
  BinaryFile() = default;
  BinaryFile(const BinaryFile&) = delete;
  BinaryFile& operator=(const BinaryFile&) = delete;
  BinaryFile(BinaryFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  BinaryFile& operator=(BinaryFile&& other) noexcept;
  ~BinaryFile() { Close(); }

  /// Opens a real path; false when it names no regular file that can be read.
  bool Open(const std::string& real_path);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  /// Reads up to size bytes at offset; the count read (short at the end or on an error).
  std::size_t ReadAt(std::uint64_t offset, void* out, std::size_t size) const;
  /// Reads up to size bytes at the current position, which moves on; a short
  /// count means the end of the file.
  std::size_t Read(void* out, std::size_t size);
  /// Moves the current position; false when the system refuses.
  bool Seek(std::uint64_t offset);
  bool SeekToEnd();
  /// The file's size in bytes (0 when closed).
  std::uint64_t Size() const;

 private:
  int fd_ = -1;
};

}  // namespace qrfx
