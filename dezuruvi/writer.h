// dezuruvi/writer.h
// The output file and the lines that frame it: header, record opening
// lines and trailer. The file's line breaks are CR LF: the program's own
// texts spell them "\r\n", and every byte 10 that comes from the
// database is stored as CR LF; no other byte is changed. Each line but
// the first is written with its leading line break, so a line is ended by
// the break that begins the next one; only the trailer ends itself.
#ifndef DEZURUVI_DEZURUVI_WRITER_H
#define DEZURUVI_DEZURUVI_WRITER_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ctime>

#include "core/words.h"

// A text of the program's own, a literal such as "\r\n1 NAME ": its line
// breaks are written out already and its length is known when compiled,
// so it is copied as it stands, without a look at its bytes.
struct own_text {
  template <std::size_t N>
  constexpr own_text(const char (&literal)[N]) : chars(literal), length(N - 1) {}
  const char* chars;
  std::size_t length;
};

// The output file, written a full buffer at a time with plain writes.
class output {
 public:
  // One write of 1 MiB costs the kernel far less than sixteen of 64 KiB.
  static constexpr std::size_t buffer_size = 1 << 20;

  // `storage` holds buffer_size bytes and must outlive the output: like
  // the record caches it is the caller's, out of the stack.
  explicit output(unsigned char* storage) : buffer_(storage) {}
  ~output();
  output(const output&) = delete;
  output& operator=(const output&) = delete;

  // Creates the file, or empties it where it is, as opening it with "w"
  // does: an old file keeps its inode, its other names and its flags.
  // Returns 0 or the error number.
  int open(const char* name);

  // A function called before each write to the file.
  void before_write(void (*hook)()) { before_write_ = hook; }

  // The program's own text, as it stands.
  void text(own_text s) {
    if (used_ + s.length > buffer_size) flush();
    copy_short(buffer_ + used_, s.chars, s.length);
    used_ += s.length;
  }
  // Texts from the database, converted or not: exactly n bytes, byte 0
  // included, each byte 10 as CR LF.
  void bytes(const unsigned char* p, int n) { append(p, n > 0 ? std::size_t(n) : 0); }
  void bytes(const char* p, int n) { bytes(reinterpret_cast<const unsigned char*>(p), n); }
  void character(unsigned char c) { append(&c, 1); }
  // As "%d" gives it.
  void number(long long value);
  // "@I5@" for kind 'I' and 5.
  void xref(char kind, long long value);

  // Writes out what is buffered and closes the file. Returns 0, or the
  // error number of the first write or close that failed: a full disk
  // shows here, not as a success. After a failed write nothing more is
  // written.
  int finish();

 private:
  // Room for the worst case, every byte a line break, is made once for
  // the whole piece. Line feeds are rare in the database: a piece without
  // one is copied a word at a time, its last word overlapping the one
  // before rather than going byte by byte, and only a piece with one is
  // translated byte by byte.
  void append(const unsigned char* p, std::size_t n) {
    if (n > buffer_size / 2) {
      append_long(p, n);
      return;
    }
    if (used_ + 2 * n > buffer_size) flush();
    if (copy_plain(buffer_ + used_, p, n))
      used_ += n;
    else
      append_translated(p, n);
  }
  // False, with some of the bytes copied, when one is a line feed.
  static bool copy_plain(unsigned char* to, const unsigned char* p, std::size_t n) {
    if (n >= 8) {
      for (std::size_t i = 0; i + 8 < n; i += 8)
        if (!copy_word<std::uint64_t>(to + i, p + i)) return false;
      return copy_word<std::uint64_t>(to + n - 8, p + n - 8);
    }
    if (n >= 4) return copy_word<std::uint32_t>(to, p) && copy_word<std::uint32_t>(to + n - 4, p + n - 4);
    for (std::size_t i = 0; i < n; ++i) {
      if (p[i] == '\n') return false;
      to[i] = p[i];
    }
    return true;
  }
  template <class Word>
  static bool copy_word(unsigned char* to, const unsigned char* p) {
    const Word word = load_word<Word>(p);
    if (has_byte(word, '\n')) return false;
    store_word(to, word);
    return true;
  }
  void append_translated(const unsigned char* p, std::size_t n);
  void append_long(const unsigned char* p, std::size_t n);
  // Writes the buffer to the file and starts it again empty.
  void flush();

  void (*before_write_)() = nullptr;
  int fd_ = -1;
  int error_ = 0;  // of the first write that failed
  unsigned char* const buffer_;
  std::size_t used_ = 0;
};

// "0 HEAD" and its three lines. `now` is the local date to name, or
// nullptr when the clock gave none: the DATE line then has no value.
void write_header(output& out, const std::tm* now);

// "@I5@" or "@F5@" for the 0-based value 4: every identifier is value + 1,
// computed without 16-bit wrap-around.
void write_xref(output& out, char kind, int value);

void write_individual_opening(output& out, int person_num);
void write_family_opening(output& out, int family_num);
void write_trailer(output& out);

#endif
