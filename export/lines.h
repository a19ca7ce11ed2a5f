// export/lines.h
// The lines of a standard GEDCOM file, buffered and handed a buffer at a
// time to a sink: a level, an optional identifier, a tag and an optional
// value, ended by a line feed. A value longer than a line may carry is
// continued on CONC lines.
#ifndef DEZURUVI_EXPORT_LINES_H
#define DEZURUVI_EXPORT_LINES_H

#include <cstddef>
#include <initializer_list>
#include <string_view>

#include "core/decimal.h"
#include "core/words.h"

// Where the lines go, a buffer at a time.
class line_sink {
 public:
  virtual ~line_sink() = default;
  // Takes the `size` bytes at `data` (nothing the first time, when `data`
  // is null) and returns the buffer of gedcom_lines::buffer_size bytes
  // that the lines go on in: `data` again, or another.
  virtual char* take(char* data, std::size_t size) = 0;
};

class gedcom_lines {
 public:
  explicit gedcom_lines(line_sink& sink);
  gedcom_lines(const gedcom_lines&) = delete;
  gedcom_lines& operator=(const gedcom_lines&) = delete;

  // "1 DEAT", or "1 NAME John /Smith/" when `value` is not empty. The
  // value is written as given: escaped already.
  // Tags are views, so that a literal's length is known when compiled.
  // Always inline: at each call the level and the tag are known, and
  // most of the checks below fold away.
  __attribute__((always_inline)) void line(int level, std::string_view tag,
                                           std::string_view value = std::string_view()) {
    // Nearly every line: a level of one digit, a value that needs no
    // CONC, all of it fitting in the buffer. Room is looked for once and
    // the pieces go straight in.
    if (fits_at_once(level, tag, value.size())) {
      char* to = start_line(level, tag);
      if (!value.empty()) {
        *to++ = ' ';
        copy_short(to, value.data(), value.size());
        to += value.size();
      }
      *to++ = '\n';
      used_ = std::size_t(to - buffer_);
      return;
    }
    line_in_pieces(level, tag, value);
  }
  // A line whose value is the pieces one after the other, as one value:
  // "1 NAME John /Smith/" from "John", " /", "Smith" and "/".
  void line_joined(int level, std::string_view tag, std::initializer_list<std::string_view> pieces);
  // "0 @I5@ INDI" for kind 'I' and number 5.
  void record(char kind, long long number, std::string_view tag);
  // "1 FAMS @F2@"; inline for the same reason as line.
  __attribute__((always_inline)) void pointer(int level, std::string_view tag, char kind, long long number) {
    if (fits_at_once(level, tag, 3 + 21)) {  // straight in
      char* to = start_line(level, tag);
      to[0] = ' ';
      to[1] = '@';
      to[2] = kind;
      to += 3 + format_decimal(number, to + 3);
      to[0] = '@';
      to[1] = '\n';
      used_ = std::size_t(to + 2 - buffer_);
      return;
    }
    pointer_in_pieces(level, tag, kind, number);
  }

  // Hands what is buffered to the sink (also done whenever the buffer is
  // full), or drops it.
  void hand_over();
  void discard() { used_ = 0; }

  // Bytes of a buffer, the sink's as well as the first: a batch's lines
  // fit one as a rule.
  static constexpr std::size_t buffer_size = 1 << 18;

  // Bytes of value on one line, at most: the grammar allows 255
  // characters to a line, level and tag included.
  static constexpr std::size_t value_limit = 240;

 private:
  // Most pieces are a few bytes and fit: those are copied here, inline.
  void put(const char* p, std::size_t n) {
    if (n > buffer_size - used_) {
      put_across(p, n);
      return;
    }
    copy_short(buffer_ + used_, p, n);
    used_ += n;
  }
  void put(std::string_view s) { put(s.data(), s.size()); }
  // Whether a line of `value_size` bytes of value needs no CONC, has a
  // level of one digit and fits in the buffer: then it goes straight in.
  bool fits_at_once(int level, std::string_view tag, std::size_t value_size) const {
    return level >= 0 && level <= 9 && value_size <= value_limit &&
           2 + tag.size() + 1 + value_size + 1 <= buffer_size - used_;
  }
  // Writes "1 NAME" at the end of the buffer; returns where it ends.
  char* start_line(int level, std::string_view tag) {
    char* to = buffer_ + used_;
    to[0] = char('0' + level);
    to[1] = ' ';
    copy_short(to + 2, tag.data(), tag.size());
    return to + 2 + tag.size();
  }
  void put_across(const char* p, std::size_t n);
  void line_in_pieces(int level, std::string_view tag, std::string_view value);
  void pointer_in_pieces(int level, std::string_view tag, char kind, long long number);
  void put_number(long long n);
  void begin(int level, std::string_view tag);

  line_sink& sink_;
  char* buffer_;
  std::size_t used_ = 0;
};

// Where a value longer than `limit` bytes is cut for CONC: never inside a
// UTF-8 character or an "@@", and never next to a blank, which some
// readers drop at the seam. Returns the length of the first piece.
std::size_t conc_cut(std::string_view value, std::size_t limit);

#endif
