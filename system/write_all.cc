// system/write_all.cc
#include "system/write_all.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

int write_all(int fd, const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    p += n;
    size -= std::size_t(n);
  }
  return 0;
}

// A megabyte at a time: each call looks through the file's pages.
void write_back::written(int fd, std::size_t bytes) {
#ifdef __linux__
  since_ += bytes;
  if (since_ < (1 << 20)) return;
  sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
  since_ = 0;
#else
  (void)fd;
  (void)bytes;
#endif
}
