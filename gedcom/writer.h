// gedcom/writer.h
// The output file and the lines that frame it: header, record opening
// lines and trailer. Every byte 10 written, from a literal or from the
// database, is stored as CR LF; no other byte is changed. Each line but
// the first is written with its leading line break, so a line is ended by
// the break that begins the next one; only the trailer ends itself.
#ifndef DEZURUVI_GEDCOM_WRITER_H
#define DEZURUVI_GEDCOM_WRITER_H

#include <cstddef>
#include <cstring>
#include <ctime>

class output {
 public:
  output() = default;
  ~output();
  output(const output&) = delete;
  output& operator=(const output&) = delete;

  static constexpr std::size_t buffer_size = 1 << 20;

  // Creates or empties the file. Returns 0 or the error number.
  int open(const char* name);

  // A function called before each write to the file.
  void before_write(void (*hook)()) { before_write_ = hook; }

  // Up to its terminator.
  void text(const char* s) { append(reinterpret_cast<const unsigned char*>(s), std::strlen(s)); }
  // Exactly n bytes, byte 0 included.
  void bytes(const unsigned char* p, int n) { append(p, n > 0 ? std::size_t(n) : 0); }
  void character(unsigned char c) { append(&c, 1); }
  void number(long long value);  // as "%d" gives it

  // Writes out what is buffered and closes the file. Returns 0, or the
  // error number of the first write or close that failed: a full disk
  // shows here, not as a success.
  int finish();

 private:
  // Room for the worst case, every byte a line break, is made once for
  // the whole piece. Short pieces (tags, names, numbers) are copied byte
  // by byte; longer ones (places, notes) a run between line breaks at a
  // time.
  void append(const unsigned char* p, std::size_t n) {
    if (n > sizeof buffer_ / 2) {
      append_long(p, n);
      return;
    }
    if (used_ + 2 * n > sizeof buffer_) flush();
    if (n >= 16) {
      append_runs(p, n);
      return;
    }
    unsigned char* to = buffer_ + used_;
    for (std::size_t i = 0; i < n; ++i) {
      if (p[i] == '\n') *to++ = '\r';
      *to++ = p[i];
    }
    used_ = std::size_t(to - buffer_);
  }
  void append_runs(const unsigned char* p, std::size_t n);
  void append_long(const unsigned char* p, std::size_t n);
  void flush();

  void (*before_write_)() = nullptr;
  int fd_ = -1;
  int error_ = 0;
  std::size_t used_ = 0;
  // One write of 1 MiB, page-aligned, costs the kernel far less than
  // sixteen of 64 KiB.
  alignas(4096) unsigned char buffer_[buffer_size];
};

// "0 HEAD" and its three lines. `now` is the local date to name, or
// nullptr when the clock gave none: the DATE line then has no value.
void write_header(output& out, const std::tm* now);

// The local calendar time now, or nullptr if the clock cannot give it.
const std::tm* local_now(std::tm* storage);

// "@I5@" or "@F5@" for the 0-based value 4: every identifier is value + 1,
// computed without 16-bit wrap-around.
void write_xref(output& out, char kind, int value);

void write_individual_opening(output& out, int person_num);
void write_family_opening(output& out, int family_num);
void write_trailer(output& out);

#endif
