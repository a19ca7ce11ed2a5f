// system/files.cc
#include "system/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

bool equal_ignoring_case(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b)
    if (ascii_upper(*a) != ascii_upper(*b)) return false;
  return *a == *b;
}

}  // namespace

long read_at(int fd, unsigned char* to, std::size_t size, std::int64_t offset) {
  std::size_t done = 0;
  while (done < size) {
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

namespace {

int open_readable(int dir, const char* name, int* fd) {
  const int f = ::openat(dir, name, O_RDONLY | O_CLOEXEC);
  if (f < 0) return errno;
  unsigned char probe;
  if (read_at(f, &probe, 1, 0) < 0) {
    const int error = errno;
    ::close(f);
    return error;
  }
  *fd = f;
  return 0;
}

// The entries of `dir`, which stays open for the caller.
DIR* list_directory(int dir) {
  if (dir == AT_FDCWD) return opendir(".");
  const int copy = fcntl(dir, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return nullptr;
  DIR* entries = fdopendir(copy);
  if (entries == nullptr) {
    ::close(copy);
    return nullptr;
  }
  rewinddir(entries);
  return entries;
}

}  // namespace

int open_database_file(int dir, const char* name, int* fd, char* found) {
  const std::size_t length = std::strlen(name);
  auto tried = [&](const char* as) {
    if (found != nullptr) std::memcpy(found, as, length + 1);
  };
  tried(name);
  const int error = open_readable(dir, name, fd);
  if (error != ENOENT) return error;

  char upper[32];
  if (length >= sizeof upper) return error;
  for (std::size_t i = 0; i <= length; ++i) upper[i] = ascii_upper(name[i]);
  if (std::strcmp(upper, name) != 0) {
    const int upper_error = open_readable(dir, upper, fd);
    if (upper_error != ENOENT) {
      tried(upper);
      return upper_error;
    }
  }

  DIR* entries = list_directory(dir);
  if (entries == nullptr) return error;
  char best[32] = "";
  while (const dirent* entry = readdir(entries)) {
    if (equal_ignoring_case(entry->d_name, name) &&
        (best[0] == '\0' || std::strcmp(entry->d_name, best) < 0))
      std::memcpy(best, entry->d_name, length + 1);
  }
  closedir(entries);
  if (best[0] == '\0') return error;
  tried(best);
  return open_readable(dir, best, fd);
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
