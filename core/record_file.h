// core/record_file.h
// One database file, read by record position. Reading goes straight to
// record k; a position at or past the end of the file, or a last record
// cut short (unless it is kept: see keep_cut_record), is "no record". A read that fails is "no record" too, and
// the file keeps the first error for its caller to report.
//
// The file never changes while the program runs, so whole pages of
// records are kept in a small direct-mapped cache whose storage the
// caller provides: following a link usually costs no system call, and the
// memory used does not grow with the database.
#ifndef DEZURUVI_CORE_RECORD_FILE_H
#define DEZURUVI_CORE_RECORD_FILE_H

#include <fcntl.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>

#include "core/records.h"
#include "system/files.h"

// Opens a database file for reading in the directory `dir` (an open
// directory, or AT_FDCWD for the current one): the exact name first,
// then, on a file system that tells letter case apart, the all-capitals
// name, then the first directory entry in byte order that equals the name
// ignoring ASCII letter case. Returns 0 and sets *fd, or returns the error
// number. A file that opens but cannot be read (a directory, say) is an
// error too. `found`, when given, has room for the name and its 0: it
// gets the name as it is on disk ("ZELPERS.DTA"), of the file opened or
// of the one that would not open, and `name` itself when there is none.
int open_database_file(int dir, const char* name, int* fd, char* found = nullptr);

class record_file {
 public:
  static constexpr int records_per_page = 256;
  static constexpr int max_pages = 512;

  // `cache` holds `cache_bytes` bytes, room for at least one page; it must
  // outlive the file. Only a power of two of pages is used. A file read
  // only by read_head, as the control file is, needs none: it holds no
  // record.
  explicit record_file(std::size_t record_size, unsigned char* cache = nullptr, std::size_t cache_bytes = 0);
  ~record_file();
  record_file(const record_file&) = delete;
  record_file& operator=(const record_file&) = delete;

  // Returns 0, or the error number when the file cannot be opened.
  int open(const char* name, int dir = AT_FDCWD);
  // The name the file was found under, or would not open under (see
  // open_database_file); "" before any open.
  const char* name() const { return name_; }
  // Whether the file open is the one `st` describes (the same device and
  // inode), under whatever name.
  bool is(const struct stat& st) const;
  // Reads the file `other` has open, with a cache and an error of its
  // own, for another thread; `other` keeps the file open meanwhile.
  void read_alongside(const record_file& other);
  void close();

  // The bytes of record k, valid until the next read of this file, or
  // nullptr when there is no such record (negative k included) or the
  // read failed.
  // A record in a page already held costs no call: only the loading of
  // a page is out of line.
  const unsigned char* record_at(std::int64_t k) {
    if (k < 0 || error_ != 0) return nullptr;
    const std::int64_t page = k / records_per_page;
    const int slot = int(page & (pages_ - 1));
    if (page_of_[slot] != page && !load(page, slot)) return nullptr;
    const std::size_t start = std::size_t(k % records_per_page) * size_;
    if (start + size_ > valid_[slot]) return nullptr;
    return cache_ + std::size_t(slot) * page_bytes_ + start;
  }

  // The number of whole records the file holds (and a last one cut short
  // that is kept, below), and of its bytes.
  std::int64_t record_count() const;
  std::int64_t byte_count() const;
  // The bytes after the last whole record: a last record cut short.
  std::int64_t trailing_bytes() const;

  // A last record cut short: reads its bytes into `raw` (room for a
  // record) and returns how many, 0 for none or when the read failed.
  std::size_t read_cut_record(unsigned char* raw);
  // Keeps it, made whole by the caller: from then on it is one more
  // record, the last, for record_at, next_record and record_count, until
  // the file is closed (its page holds it as any other record).
  void keep_cut_record(const unsigned char* record);
  bool is_cut_record(std::int64_t k) const { return cut_at_ >= 0 && k == cut_at_; }

  // Reads the records from record `from` on `by` bytes further on in the
  // file (earlier, when negative), as a byte too many or too few before
  // record `from` leaves them; by 0 reads every record at its place, as
  // after opening. A record cut short that is kept is let go.
  void shift(std::int64_t from, int by);
  // Where record k begins.
  std::int64_t offset_of(std::int64_t k) const {
    return k * std::int64_t(size_) + (k >= shift_from_ ? shift_by_ : 0);
  }
  // Up to `size` bytes from byte `offset`, past the cache; how many there
  // were (0 when the read failed).
  std::size_t read_bytes(std::int64_t offset, unsigned char* raw, std::size_t size);

  // The error number of the first read that failed, or 0.
  int error() const { return error_; }

  // Reading in order, from record 0 after opening or `rewind`.
  const unsigned char* next_record() { return record_at(next_++); }
  void rewind() { next_ = 0; }

  // Up to `size` bytes from the start of the file, for the control
  // record; returns how many there were (0 when the read failed).
  std::size_t read_head(unsigned char* raw, std::size_t size);

 private:
  // Reads page `page` into slot `slot`; false when the read failed.
  bool load(std::int64_t page, int slot);

  std::size_t size_;
  unsigned char* cache_;
  std::size_t page_bytes_;
  int pages_;
  int fd_ = -1;
  bool owns_fd_ = false;
  char name_[16] = "";
  int error_ = 0;
  std::int64_t next_ = 0;
  std::int64_t page_of_[max_pages];   // page held by each slot, -1 for none
  std::size_t valid_[max_pages];      // bytes of that page the file held
  std::int64_t whole_records() const;
  std::int64_t shift_from_ = 0;
  int shift_by_ = 0;
  std::int64_t cut_at_ = -1;          // the position of a last record cut short that is kept, or -1
  unsigned char cut_[128];            // its bytes made whole
};

// Reads record k of `file` into `record`; false, leaving the record as it
// was, when there is no such record.
template <class Record>
bool fetch_record(record_file& file, std::int64_t k, Record* record) {
  const unsigned char* raw = file.record_at(k);
  if (raw == nullptr) return false;
  decode_record(raw, record);
  return true;
}

template <class Record>
bool read_next(record_file& file, Record* record) {
  const unsigned char* raw = file.next_record();
  if (raw == nullptr) return false;
  decode_record(raw, record);
  return true;
}

#endif
