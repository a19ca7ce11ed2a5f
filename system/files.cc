// system/files.cc
#include "system/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

long read_at(int fd, unsigned char* to, std::size_t size, std::int64_t offset) {
  std::size_t done = 0;
  while (done < size) {
    // With 100 bytes wanted at offset 512 and 60 read, the next call asks for 40 at 572; the
    // descriptor's own position stays put.
    const ssize_t n = pread(fd, to + done, size - done, off_t(offset + std::int64_t(done)));
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    done += std::size_t(n);
  }
  return long(done);
}

int open_readable(int dir, const char* name, int* fd) {
  const int f = ::openat(dir, name, O_RDONLY | O_CLOEXEC);
  if (f < 0) return errno;
  unsigned char probe;
  // An empty file gives 0 here and is accepted; only -1 is an error.
  if (read_at(f, &probe, 1, 0) < 0) {
    // Closing may change errno, so the read's error is saved first.
    const int error = errno;
    ::close(f);
    return error;
  }
  *fd = f;
  return 0;
}

bool list_directory(int dir, void (*visit)(const char* name, void* context), void* context) {
  DIR* entries = nullptr;
  if (dir == AT_FDCWD) {
    entries = opendir(".");
  } else {
    // A copy of the descriptor, so that `dir` stays open for the caller.
    const int copy = fcntl(dir, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return false;
    entries = fdopendir(copy);
    if (entries == nullptr) {
      ::close(copy);
      return false;
    }
    // The copy shares its read position with `dir`, so an earlier listing could have left it at
    // the end.
    rewinddir(entries);
  }
  if (entries == nullptr) return false;
  while (const dirent* entry = readdir(entries)) visit(entry->d_name, context);
  // This closes the copy as well, which the stream has owned since fdopendir succeeded.
  closedir(entries);
  return true;
}

std::int64_t file_bytes(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) return 0;
  return std::int64_t(st.st_size);
}

bool same_file(int fd, const struct stat& st) {
  struct stat mine;
  return fstat(fd, &mine) == 0 && mine.st_dev == st.st_dev && mine.st_ino == st.st_ino;
}
