// standard/text.cc
#include "standard/text.h"

#include <iconv.h>
#include <locale.h>
#include <wctype.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "convert/words.h"

namespace {

const code_page pages[] = {
    {"437", "CP437"},
    {"850", "CP850"},
    {"1252", "CP1252"},
    {"8859-1", "ISO-8859-1"},
};

constexpr char32_t replacement = 0xfffd;
constexpr char32_t zero_width_space = 0x200b;

// Letter case by Unicode, whatever locale the user runs in: the C.UTF-8
// locale when the C library has it, the library's default otherwise.
locale_t unicode_locale() {
  static const locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
  return l;
}

// ASCII, most of every name, is answered here without the library.
bool is_lower(char32_t c) {
  if (c < 0x80) return c >= 'a' && c <= 'z';
  return unicode_locale() ? iswlower_l(wint_t(c), unicode_locale()) : iswlower(wint_t(c));
}
bool is_letter(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  return unicode_locale() ? iswalpha_l(wint_t(c), unicode_locale()) : iswalpha(wint_t(c));
}
char32_t to_lower(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
  return char32_t(unicode_locale() ? towlower_l(wint_t(c), unicode_locale()) : towlower(wint_t(c)));
}
char32_t to_upper(char32_t c) {
  if (c < 0x80) return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c;
  return char32_t(unicode_locale() ? towupper_l(wint_t(c), unicode_locale()) : towupper(wint_t(c)));
}

bool starts_word_part(char32_t c) { return c == '-' || c == '\'' || c == 0x2019 || c == '/'; }

// One byte of the page through iconv, as a code point.
char32_t decode_with_iconv(iconv_t cd, unsigned char byte) {
  char in[1] = {char(byte)};
  unsigned char out[4] = {};
  char* in_at = in;
  char* out_at = reinterpret_cast<char*>(out);
  std::size_t in_left = 1, out_left = sizeof out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &in_at, &in_left, &out_at, &out_left) == std::size_t(-1) || out_left != 0)
    return replacement;
  return char32_t(out[0]) | char32_t(out[1]) << 8 | char32_t(out[2]) << 16 |
         char32_t(out[3]) << 24;
}

// Title case for the word chars[begin, end) that has no lower-case letter.
void title_case_word(char32_t* chars, int begin, int end) {
  bool part_start = true;
  int part_letters = 0;
  for (int i = begin; i < end; ++i) {
    const char32_t c = chars[i];
    if (is_letter(c)) {
      // "Mc" at the start of a part raises the letter after it.
      const bool after_mc = part_letters == 2 && chars[i - 2] == 'M' && chars[i - 1] == 'c';
      chars[i] = part_start || after_mc ? to_upper(c) : to_lower(c);
      part_start = false;
      ++part_letters;
    } else if (starts_word_part(c)) {
      part_start = true;
      part_letters = 0;
    } else if (c >= '0' && c <= '9') {
      part_start = false;
      part_letters = 3;  // no "Mc" rule after a digit
    }
  }
}

}  // namespace

bool unicode_text::operator==(const unicode_text& other) const {
  if (length != other.length) return false;
  for (int i = 0; i < length; ++i)
    if (chars[i] != other.chars[i]) return false;
  return true;
}

const code_page* find_code_page(const char* option) {
  for (const code_page& page : pages)
    if (std::strcmp(page.option, option) == 0) return &page;
  return nullptr;
}

int code_page_decoder::load(const code_page& page) {
  const iconv_t cd = iconv_open("UTF-32LE", page.iconv_name);
  if (cd == iconv_t(-1)) return errno;
  for (int b = 128; b < 256; ++b) upper_half_[b - 128] = decode_with_iconv(cd, (unsigned char)b);
  iconv_close(cd);
  return 0;
}

void code_page_decoder::decode(const unsigned char* bytes, int n, unicode_text* to) {
  for (int i = 0; i < n; ++i) {
    const unsigned char b = bytes[i];
    if (b < 32 || b == 127) continue;
    if (b < 128) {
      to->push(b);
    } else {
      to->push(upper_half_[b - 128]);
      ++non_ascii_;
    }
  }
}

bool is_plain_ascii(const unsigned char* bytes, int n) {
  // Below 32 and from 127 on, the bytes wrap around to 95 and more.
  return !any_byte(bytes, std::size_t(n), [](byte_vector v) { return ((v - 32) > 94) | (v == '@'); });
}

void trim_blanks(unicode_text* t, bool collapse) {
  int out = 0;
  for (int i = 0; i < t->length; ++i) {
    const char32_t c = t->chars[i];
    if (c == ' ' && (out == 0 || (collapse && t->chars[out - 1] == ' '))) continue;
    t->chars[out++] = c;
  }
  while (out > 0 && t->chars[out - 1] == ' ') --out;
  t->length = out;
}

bool code_page_decoder::has(char32_t c) const {
  if (c >= 32 && c < 127) return true;
  for (const char32_t u : upper_half_)
    if (u == c) return true;
  return false;
}

void title_case_words(unicode_text* t, const code_page_decoder& page) {
  int begin = 0;
  while (begin < t->length) {
    while (begin < t->length && t->chars[begin] == ' ') ++begin;
    int end = begin;
    bool has_lower = false;
    // A lower-case letter shows a word typed in mixed case only when the
    // page could have had it in upper case ("ß" has no capital at all).
    for (; end < t->length && t->chars[end] != ' '; ++end) {
      const char32_t c = t->chars[end];
      has_lower = has_lower || (is_lower(c) && to_upper(c) != c && page.has(to_upper(c)));
    }
    if (!has_lower) title_case_word(t->chars, begin, end);
    begin = end;
  }
}

namespace {

// The UTF-8 bytes of c at `to`; returns how many.
std::size_t encode_utf8(char32_t c, char* to) {
  if (c < 0x80) {
    to[0] = char(c);
    return 1;
  }
  if (c < 0x800) {
    to[0] = char(0xc0 | (c >> 6));
    to[1] = char(0x80 | (c & 0x3f));
    return 2;
  }
  if (c < 0x10000) {
    to[0] = char(0xe0 | (c >> 12));
    to[1] = char(0x80 | ((c >> 6) & 0x3f));
    to[2] = char(0x80 | (c & 0x3f));
    return 3;
  }
  to[0] = char(0xf0 | (c >> 18));
  to[1] = char(0x80 | ((c >> 12) & 0x3f));
  to[2] = char(0x80 | ((c >> 6) & 0x3f));
  to[3] = char(0x80 | (c & 0x3f));
  return 4;
}

}  // namespace

void append_utf8(char32_t c, std::string* to) {
  char bytes[4];
  to->append(bytes, encode_utf8(c, bytes));
}

void append_escaped_utf8(const unicode_text& t, std::string* to, bool slashes) {
  // Into a local buffer first, with room for the worst case, and then in
  // one piece: a character at a time into the string costs a check each.
  char bytes[unicode_text::capacity * 4];
  std::size_t n = 0;
  for (int i = 0; i < t.length; ++i) {
    const char32_t c = t.chars[i];
    if (c == '/' && !slashes) continue;
    if (c < 0x80 && c != '@')  // most characters of most texts
      bytes[n++] = char(c);
    else if (c == '@')
      bytes[n++] = '@', bytes[n++] = '@';
    else
      n += encode_utf8(c, bytes + n);
  }
  to->append(bytes, n);
}

void keep_from_reading_as_pointer(std::string* value) {
  // Nearly every value starts with neither: nothing to look for.
  if (value->empty() || ((*value)[0] != '@' && (*value)[0] != ' ')) return;
  const std::size_t first = value->find_first_not_of(' ');
  const std::size_t last = value->find_last_not_of(' ');
  // "@x@" doubled is "@@x@@": five bytes at the least. A lone "@" or "@@"
  // reads as text.
  if (first != std::string::npos && last >= first + 4 && (*value)[first] == '@' &&
      (*value)[last] == '@') {
    std::string space;
    append_utf8(zero_width_space, &space);
    value->insert(0, space);
  }
}
