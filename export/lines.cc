// export/lines.cc
#include "export/lines.h"

#include <cstring>
#include <string>

#include "core/decimal.h"

std::size_t conc_cut(std::string_view value, std::size_t limit) {
  if (value.size() <= limit) return value.size();
  auto good = [&](std::size_t at) {
    const unsigned char next = (unsigned char)value[at];
    if ((next & 0xc0) == 0x80) return false;  // inside a character
    if (value[at] == ' ' || value[at - 1] == ' ') return false;
    std::size_t ats = 0;  // "@"s just before the cut: an even number keeps pairs whole
    while (ats < at && value[at - 1 - ats] == '@') ++ats;
    return ats % 2 == 0;
  };
  for (std::size_t at = limit; at > limit / 2; --at)
    if (good(at)) return at;
  // A value of blanks or "@"s only: any character boundary will do.
  std::size_t at = limit;
  while (at > 1 && ((unsigned char)value[at] & 0xc0) == 0x80) --at;
  return at;
}

gedcom_lines::gedcom_lines(line_sink& sink) : sink_(sink), buffer_(sink.take(nullptr, 0)) {}

void gedcom_lines::hand_over() {
  buffer_ = sink_.take(buffer_, used_);
  used_ = 0;
}

void gedcom_lines::put_across(const char* p, std::size_t n) {
  while (n > 0) {
    if (used_ == buffer_size) hand_over();
    const std::size_t room = buffer_size - used_;
    const std::size_t k = n < room ? n : room;
    std::memcpy(buffer_ + used_, p, k);
    used_ += k;
    p += k;
    n -= k;
  }
}

void gedcom_lines::put_number(long long n) {
  char digits[21];
  put(digits, std::size_t(format_decimal(n, digits)));
}

void gedcom_lines::begin(int level, std::string_view tag) {
  if (level >= 0 && level <= 9) {
    const char start[] = {char('0' + level), ' '};
    put(start, 2);
  } else {
    put_number(level);
    put(" ", 1);
  }
  put(tag);
}

// A line that needs CONC, a level of more than one digit, or room the
// buffer has not got: a piece at a time.
void gedcom_lines::line_in_pieces(int level, std::string_view tag, std::string_view value) {
  begin(level, tag);
  std::size_t at = 0;
  std::size_t piece = conc_cut(value, value_limit);
  for (;;) {
    if (piece > 0) {
      put(" ", 1);
      put(value.data() + at, piece);
    }
    put("\n", 1);
    at += piece;
    if (at >= value.size()) return;
    const std::string_view rest = value.substr(at);
    piece = conc_cut(rest, value_limit);
    begin(level + 1, "CONC");
  }
}

void gedcom_lines::line_joined(int level, std::string_view tag,
                              std::initializer_list<std::string_view> pieces) {
  std::size_t size = 0;
  for (const std::string_view piece : pieces) size += piece.size();
  if (fits_at_once(level, tag, size)) {  // the pieces straight in, one after the other
    char* to = start_line(level, tag);
    if (size > 0) *to++ = ' ';
    for (const std::string_view piece : pieces) {
      copy_short(to, piece.data(), piece.size());
      to += piece.size();
    }
    *to++ = '\n';
    used_ = std::size_t(to - buffer_);
    return;
  }
  std::string value;  // a value for CONC, or a full buffer: put together first
  for (const std::string_view piece : pieces) value += piece;
  line(level, tag, value);
}

void gedcom_lines::record(char kind, long long number, std::string_view tag) {
  if (4 + 21 + 2 + tag.size() + 1 <= buffer_size - used_) {  // room at once: straight in
    char* to = buffer_ + used_;
    to[0] = '0';
    to[1] = ' ';
    to[2] = '@';
    to[3] = kind;
    to += 4 + format_decimal(number, to + 4);
    *to++ = '@';
    *to++ = ' ';
    std::memcpy(to, tag.data(), tag.size());
    to += tag.size();
    *to++ = '\n';
    used_ = std::size_t(to - buffer_);
    return;
  }
  const char open[] = {'0', ' ', '@', kind};
  put(open, sizeof open);
  put_number(number);
  put("@ ", 2);
  put(tag);
  put("\n", 1);
}

// A pointer with a level of more than one digit, or that the buffer has
// not got room for: a piece at a time.
void gedcom_lines::pointer_in_pieces(int level, std::string_view tag, char kind, long long number) {
  begin(level, tag);
  const char open[] = {' ', '@', kind};
  put(open, sizeof open);
  put_number(number);
  put("@\n", 2);
}
