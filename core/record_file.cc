// core/record_file.cc
#include "core/record_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/words.h"
#include "system/files.h"

namespace {

// The loop ends at the shorter text, so the last comparison is true only when both end together: a
// name that merely begins like the other is not equal.
bool equal_ignoring_case(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b)
    if (to_ascii_upper(*a) != to_ascii_upper(*b)) return false;
  return *a == *b;
}

}  // namespace

int open_database_file(int dir, const char* name, int* fd, char* found) {
  const std::size_t length = std::strlen(name);
  auto tried = [&](const char* as) {
    if (found != nullptr) std::memcpy(found, as, length + 1);
  };
  tried(name);
  const int error = open_readable(dir, name, fd);
  // Only a missing file leads on to the next spelling. Any other error, such as a refused
  // permission, ends the search here, with this name in `found`.
  if (error != ENOENT) return error;

  char upper[32];
  // Also bounds the search below: an entry equal but for case has the same length, so it fits
  // `best`.
  if (length >= sizeof upper) return error;
  for (std::size_t i = 0; i <= length; ++i) upper[i] = to_ascii_upper(name[i]);
  if (std::strcmp(upper, name) != 0) {
    const int upper_error = open_readable(dir, upper, fd);
    if (upper_error != ENOENT) {
      tried(upper);
      return upper_error;
    }
  }

  // The first entry in byte order that equals the name but for case.
  struct search {
    const char* name;
    std::size_t length;
    char best[32];
  } looking{name, length, ""};
  const bool listed = list_directory(
      dir,
      [](const char* entry, void* context) {
        search& s = *static_cast<search*>(context);
        // Keeping the lowest entry makes the choice independent of listing order: of "zelPERS.dta"
        // and "Zelpers.dta" the second wins, as 'Z' sorts before 'z'.
        if (equal_ignoring_case(entry, s.name) && (s.best[0] == '\0' || std::strcmp(entry, s.best) < 0))
          std::memcpy(s.best, entry, s.length + 1);
      },
      &looking);
  const char* const best = looking.best;
  if (!listed || best[0] == '\0') return error;
  tried(best);
  return open_readable(dir, best, fd);
}

record_file::record_file(std::size_t record_size, unsigned char* cache, std::size_t cache_bytes)
    : size_(record_size),
      cache_(cache),
      page_bytes_(record_size * records_per_page),
      pages_(int(cache_bytes / (record_size * records_per_page))) {
  // The loop below clears the lowest set bit until one is left, 300 going to 296, 288 and 256,
  // because record_at picks a slot with page & (pages_ - 1).
  if (pages_ > max_pages) pages_ = max_pages;
  if (pages_ < 1) pages_ = 1;  // with no room: load() finds none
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
  if (std::strlen(name) >= sizeof name_) return ENAMETOOLONG;
  const int error = open_database_file(dir, name, &fd_, name_);
  owns_fd_ = fd_ >= 0;
  return error;
}

// owns_fd_ stays false after close(), so the descriptor is left to `other`. Its shift and kept cut
// record are not taken over.
void record_file::read_alongside(const record_file& other) {
  close();
  fd_ = other.fd_;
  std::memcpy(name_, other.name_, sizeof name_);
}

void record_file::close() {
  if (owns_fd_) ::close(fd_);
  fd_ = -1;
  owns_fd_ = false;
  // Pages of the previous file would otherwise answer for the next one opened.
  for (int i = 0; i < pages_; ++i) page_of_[i] = -1;
  next_ = 0;
  error_ = 0;
  cut_at_ = -1;
  shift_from_ = 0;
  shift_by_ = 0;
}

void record_file::shift(std::int64_t from, int by) {
  for (int i = 0; i < pages_; ++i) page_of_[i] = -1;
  // Record 0 cannot begin before the file does.
  if (from <= 0 && by < 0) by = 0;
  // A negative `from` moves every record, as 0 does. Cached pages and the kept record were placed
  // by the old offsets, so both are dropped.
  shift_from_ = by == 0 || from < 0 ? 0 : from;
  shift_by_ = by;
  cut_at_ = -1;
}

// A page that the shift's first record falls inside is read in two: the
// records before it, then those from it on; the page of a last record cut
// short that is kept holds it after the whole ones.
bool record_file::load(std::int64_t page, int slot) {
  if (cache_ == nullptr) return false;
  unsigned char* to = cache_ + std::size_t(slot) * page_bytes_;
  const std::int64_t first = page * records_per_page;
  std::size_t before = page_bytes_;
  // With the shift at record 300, page 1 begins at record 256 and the first read takes 44 records.
  // A shift at the page's first record needs one read, as offset_of already includes it.
  if (shift_from_ > first && shift_from_ < first + records_per_page)
    before = std::size_t(shift_from_ - first) * size_;
  long n = read_at(fd_, to, before, offset_of(first));
  if (n >= 0 && std::size_t(n) == before && before < page_bytes_) {
    const long rest = read_at(fd_, to + before, page_bytes_ - before, offset_of(shift_from_));
    n = rest < 0 ? rest : n + rest;
  }
  if (n < 0) {
    // record_at refuses every position once this is set, so the slot's old entry, whose bytes may
    // be overwritten, is not used again before close().
    error_ = errno;
    return false;
  }
  page_of_[slot] = page;
  valid_[slot] = std::size_t(n);
  if (cut_at_ >= first && cut_at_ < first + records_per_page) {
    const std::size_t at = std::size_t(cut_at_ - first) * size_;
    std::memcpy(to + at, cut_, size_);
    valid_[slot] = at + size_;
  }
  return true;
}

std::size_t record_file::read_bytes(std::int64_t offset, unsigned char* raw, std::size_t size) {
  const long n = offset < 0 ? 0 : read_at(fd_, raw, size, offset);
  if (n < 0) {
    error_ = errno;
    return 0;
  }
  return std::size_t(n);
}

std::int64_t record_file::whole_records() const {
  const std::int64_t bytes = byte_count(), size = std::int64_t(size_);
  if (shift_by_ == 0 || bytes < shift_from_ * size) return bytes / size;
  // With records of 100 bytes, a shift of 1 from record 3 and 551 bytes, 250 bytes follow offset
  // 301: two more records, five in all.
  const std::int64_t after = bytes - offset_of(shift_from_);
  return shift_from_ + (after > 0 ? after / size : 0);
}

std::int64_t record_file::record_count() const { return whole_records() + (cut_at_ >= 0 ? 1 : 0); }

std::int64_t record_file::byte_count() const { return fd_ < 0 ? 0 : file_bytes(fd_); }

bool record_file::is(const struct stat& st) const { return fd_ >= 0 && same_file(fd_, st); }

std::int64_t record_file::trailing_bytes() const {
  // A positive shift can put this offset past the end of the file, which counts as no trailing
  // bytes.
  const std::int64_t after = byte_count() - offset_of(whole_records());
  return after > 0 ? after : 0;
}

std::size_t record_file::read_cut_record(unsigned char* raw) {
  const std::int64_t n = trailing_bytes();
  return n > 0 ? read_bytes(offset_of(whole_records()), raw, std::size_t(n)) : 0;
}

void record_file::keep_cut_record(const unsigned char* record) {
  static_assert(sizeof cut_ >= person_size, "room for a record of every database file");
  if (size_ > sizeof cut_) return;
  std::memcpy(cut_, record, size_);
  // Counted without any record already kept, so a second call replaces the first. A cached copy of
  // its page ends before this record, so it is dropped for load() to add it.
  cut_at_ = whole_records();
  for (int i = 0; i < pages_; ++i)
    if (page_of_[i] == cut_at_ / records_per_page) page_of_[i] = -1;
}

std::size_t record_file::read_head(unsigned char* raw, std::size_t size) { return read_bytes(0, raw, size); }
