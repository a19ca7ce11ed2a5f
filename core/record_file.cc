// core/record_file.cc
#include "core/record_file.h"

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
  // Equal only when both end together, so a match has the length of the name looked for.
  return *a == *b;
}

// Reads up to `size` bytes at `offset`, going on after short reads until
// the end of the file. Returns the count, or -1 with errno set.
long read_at(int fd, unsigned char* to, std::size_t size, std::int64_t offset) {
  std::size_t done = 0;
  while (done < size) {
    // pread leaves the descriptor's own offset alone, so files sharing one through read_alongside
    // don't disturb each other.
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
  // One byte is read because a directory opens without error and fails only here; an empty file
  // gives 0 bytes and passes.
  unsigned char probe;
  if (read_at(f, &probe, 1, 0) < 0) {
    // Kept before close, which may change errno.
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
  // closedir closes the descriptor given to fdopendir, so a duplicate is handed over.
  const int copy = fcntl(dir, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return nullptr;
  DIR* entries = fdopendir(copy);
  if (entries == nullptr) {
    ::close(copy);
    return nullptr;
  }
  // The duplicate shares its position with `dir`, and an earlier listing may have left that at the
  // end.
  rewinddir(entries);
  return entries;
}

}  // namespace

int open_database_file(int dir, const char* name, int* fd, char* found) {
  const std::size_t length = std::strlen(name);
  // Every spelling tried has the same length, so length + 1 bytes fit them all.
  auto tried = [&](const char* as) {
    if (found != nullptr) std::memcpy(found, as, length + 1);
  };
  tried(name);
  const int error = open_readable(dir, name, fd);
  // Only a missing file leads on to other spellings; one that exists but won't open is reported as
  // it is.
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
    // Keeping the smallest name makes the choice independent of the order readdir gives.
    if (equal_ignoring_case(entry->d_name, name) &&
        (best[0] == '\0' || std::strcmp(entry->d_name, best) < 0))
      std::memcpy(best, entry->d_name, length + 1);
  }
  closedir(entries);
  if (best[0] == '\0') return error;
  tried(best);
  return open_readable(dir, best, fd);
}

record_file::record_file(std::size_t record_size, unsigned char* cache, std::size_t cache_bytes)
    : size_(record_size),
      cache_(cache),
      page_bytes_(record_size * records_per_page),
      pages_(int(cache_bytes / (record_size * records_per_page))) {
  // record_at masks the page number with pages_ - 1, which needs a power of two; clearing the
  // lowest set bit takes 7 pages to 6, then to 4.
  if (pages_ > max_pages) pages_ = max_pages;
  while ((pages_ & (pages_ - 1)) != 0) pages_ &= pages_ - 1;  // a power of two
  for (int i = 0; i < max_pages; ++i) {
    page_of_[i] = -1;
    valid_[i] = 0;
  }
}

record_file::~record_file() { close(); }

int record_file::open(const char* name, int dir) {
  close();
  name_[0] = '\0';
  // open_database_file copies into name_ without knowing its size, so a longer name must stop
  // here.
  if (std::strlen(name) >= sizeof name_) return ENAMETOOLONG;
  const int error = open_database_file(dir, name, &fd_, name_);
  owns_fd_ = fd_ >= 0;
  return error;
}

// owns_fd_ stays false after close, so this object never closes the borrowed descriptor.
void record_file::read_alongside(const record_file& other) {
  close();
  fd_ = other.fd_;
  std::memcpy(name_, other.name_, sizeof name_);
}

void record_file::close() {
  if (owns_fd_) ::close(fd_);
  fd_ = -1;
  owns_fd_ = false;
  // The pages held belong to the file being closed; kept, they would be served as records of the
  // next one.
  for (int i = 0; i < pages_; ++i) page_of_[i] = -1;
  next_ = 0;
  error_ = 0;
}

// A failed read may leave the slot partly overwritten under its old page number; the error set
// here makes record_at refuse every later request.
bool record_file::load(std::int64_t page, int slot) {
  const long n = read_at(fd_, cache_ + std::size_t(slot) * page_bytes_, page_bytes_, page * std::int64_t(page_bytes_));
  if (n < 0) {
    error_ = errno;
    return false;
  }
  page_of_[slot] = page;
  // The last page may be short: with records of 100 bytes and a file of 30000, page 1 holds 4400,
  // so record 300, which would end at 4500, is refused.
  valid_[slot] = std::size_t(n);
  return true;
}

std::int64_t record_file::record_count() const { return byte_count() / std::int64_t(size_); }

std::int64_t record_file::byte_count() const {
  struct stat st;
  if (fd_ < 0 || fstat(fd_, &st) != 0) return 0;
  return std::int64_t(st.st_size);
}

bool record_file::is(const struct stat& st) const {
  struct stat mine;
  return fd_ >= 0 && fstat(fd_, &mine) == 0 && mine.st_dev == st.st_dev && mine.st_ino == st.st_ino;
}

std::int64_t record_file::trailing_bytes() const { return byte_count() % std::int64_t(size_); }

std::size_t record_file::read_head(unsigned char* raw, std::size_t size) {
  const long n = read_at(fd_, raw, size, 0);
  if (n < 0) {
    error_ = errno;
    return 0;
  }
  return std::size_t(n);
}
