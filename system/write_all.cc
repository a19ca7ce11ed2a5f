// system/write_all.cc
#include "system/write_all.h"

#include <unistd.h>

#include <cerrno>

// Loops until size is 0, moving past what each write took; a write of nothing ends it, lest it
// loop for ever.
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
