/*
 * Reads a regular file through one owned descriptor, fd_, where -1 stands for closed. Close gives
 * it back, and runs before Open or a move assignment replaces it and again in the destructor.
 * Read, Seek and SeekToEnd share the descriptor's position, while ReadAt passes its own offset and
 * leaves that position alone.
 */
#include "platform/binary_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace qrfx {

BinaryFile& BinaryFile::operator=(BinaryFile&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    // Leaves other closed, so that its destructor does not close the descriptor now owned here.
    other.fd_ = -1;
  }
  return *this;
}

bool BinaryFile::Open(const std::string& real_path) {
  Close();
  int fd = ::open(real_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  // The type is asked of the open descriptor, not of the path, so it is that of the file opened
  // even when the path is renamed meanwhile.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

void BinaryFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

std::size_t BinaryFile::ReadAt(std::uint64_t offset, void* out, std::size_t size) const {
  std::size_t done = 0;
  auto* bytes = static_cast<unsigned char*>(out);
  while (fd_ >= 0 && done < size) {
    const std::size_t wanted = size - done;
    ssize_t n = ::pread(fd_, bytes + done, wanted, static_cast<off_t>(offset + done));
    // A signal came before any byte was read: the same range is asked for again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
    // As in Read: a regular file reads short only at its end.
    if (static_cast<std::size_t>(n) < wanted) break;
  }
  return done;
}

std::size_t BinaryFile::Read(void* out, std::size_t size) {
  std::size_t done = 0;
  auto* bytes = static_cast<unsigned char*>(out);
  while (fd_ >= 0 && done < size) {
    const std::size_t wanted = size - done;
    ssize_t n = ::read(fd_, bytes + done, wanted);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
    // A regular file reads short only at its end: no second call to learn that.
    if (static_cast<std::size_t>(n) < wanted) break;
  }
  return done;
}

bool BinaryFile::Seek(std::uint64_t offset) {
  return fd_ >= 0 && ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset);
}

bool BinaryFile::SeekToEnd() { return fd_ >= 0 && ::lseek(fd_, 0, SEEK_END) >= 0; }

std::uint64_t BinaryFile::Size() const {
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return 0;
  return static_cast<std::uint64_t>(st.st_size);
}

}  // namespace qrfx
