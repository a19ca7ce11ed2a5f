// database/record_file.cc
#include "database/record_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "run/console.h"

namespace {

// Changes only a to z, whatever the locale; bytes of 128 and more stay as they are.
char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

bool equal_ignoring_case(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b)
    if (ascii_upper(*a) != ascii_upper(*b)) return false;
  // The loop ends where the first of the names does; they are equal only if both end there, so
  // "a.dta" does not match "a.dta.bak".
  return *a == *b;
}

// Reads up to `size` bytes at `offset`, going on after short reads until
// the end of the file. Returns the count, or -1 with errno set.
long read_at(int fd, unsigned char* to, std::size_t size, std::int64_t offset) {
  std::size_t done = 0;
  while (done < size) {
    // pread takes its own offset and leaves the descriptor's position alone, so reads need no seek
    // and no order.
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

int open_readable(const char* name, int* fd) {
  const int f = ::open(name, O_RDONLY | O_CLOEXEC);
  if (f < 0) return errno;
  // A directory can be opened for reading, and only the read fails, with EISDIR. Trying one byte
  // here finds that at once; an empty file gives 0 bytes and passes.
  unsigned char probe;
  if (read_at(f, &probe, 1, 0) < 0) {
    // Kept because close may change errno.
    const int error = errno;
    ::close(f);
    return error;
  }
  *fd = f;
  return 0;
}

}  // namespace

// Tries the name as given, then in capitals, then any entry equal but for case. Only ENOENT leads
// to the next step; another error is returned, and *fd is set only on success.
int open_database_file(const char* name, int* fd) {
  const int error = open_readable(name, fd);
  if (error != ENOENT) return error;

  char upper[32];
  const std::size_t length = std::strlen(name);
  // Names of 32 characters or more are not looked for further. The limit also lets any match,
  // being of equal length, fit into `best`.
  if (length >= sizeof upper) return error;
  for (std::size_t i = 0; i <= length; ++i) upper[i] = ascii_upper(name[i]);
  if (std::strcmp(upper, name) != 0) {
    const int upper_error = open_readable(upper, fd);
    if (upper_error != ENOENT) return upper_error;
  }

  DIR* dir = opendir(".");
  if (dir == nullptr) return error;
  char best[32] = "";
  // readdir gives entries in no fixed order; keeping the smallest by strcmp makes the choice the
  // same each time.
  while (const dirent* entry = readdir(dir)) {
    if (equal_ignoring_case(entry->d_name, name) &&
        (best[0] == '\0' || std::strcmp(entry->d_name, best) < 0))
      std::memcpy(best, entry->d_name, length + 1);
  }
  closedir(dir);
  if (best[0] == '\0') return error;
  return open_readable(best, fd);
}

record_file::record_file(const char* failure_message, std::size_t record_size,
                         unsigned char* cache, std::size_t cache_bytes)
    : message_(failure_message),
      size_(record_size),
      cache_(cache),
      page_bytes_(record_size * records_per_page),
      pages_(int(cache_bytes / (record_size * records_per_page))) {
  // The tables have max_pages entries. Clearing the lowest bit until one is left turns 6 into 4,
  // which lets record_at find a slot with a mask; the cache must hold at least one page.
  if (pages_ > max_pages) pages_ = max_pages;
  while ((pages_ & (pages_ - 1)) != 0) pages_ &= pages_ - 1;  // a power of two
  for (int i = 0; i < max_pages; ++i) {
    page_of_[i] = -1;
    valid_[i] = 0;
  }
}

record_file::~record_file() { close(); }

int record_file::open(const char* name) {
  close();
  // The cached pages belong to the file before and would otherwise be taken for the new one's.
  for (int i = 0; i < pages_; ++i) page_of_[i] = -1;
  next_ = 0;
  return open_database_file(name, &fd_);
}

void record_file::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

// The pointer leads into the cache and holds only until another page takes the slot: with 4 slots,
// pages 1 and 5 share slot 1.
const unsigned char* record_file::record_at(std::int64_t k) {
  if (k < 0) return nullptr;
  const std::int64_t page = k / records_per_page;
  const int slot = int(page & (pages_ - 1));
  unsigned char* bytes = cache_ + std::size_t(slot) * page_bytes_;
  if (page_of_[slot] != page) {
    const long n = read_at(fd_, bytes, page_bytes_, page * std::int64_t(page_bytes_));
    if (n < 0) fail_read(errno);
    page_of_[slot] = page;
    valid_[slot] = std::size_t(n);
  }
  const std::size_t start = std::size_t(k % records_per_page) * size_;
  // At the end of the file a page is only partly filled. With 5-byte records and 23 valid bytes,
  // record 4 of the page would end at 25 and gives null.
  if (start + size_ > valid_[slot]) return nullptr;
  return bytes + start;
}

// Reads past the cache, straight into the caller's buffer; a shorter file gives a smaller count.
std::size_t record_file::read_head(unsigned char* raw, std::size_t size) {
  const long n = read_at(fd_, raw, size, 0);
  if (n < 0) fail_read(errno);
  return std::size_t(n);
}

void record_file::fail_read(int error) const { fail(message_, error); }
