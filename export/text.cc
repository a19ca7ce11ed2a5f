// export/text.cc
#include "export/text.h"

#include <iconv.h>
#include <locale.h>
#include <wctype.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "core/words.h"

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

// The letters of ASCII, all of a plain text (a char here) and most of
// every other, answered without the library.
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
bool is_letter(char c) { return is_lower(c) || (c >= 'A' && c <= 'Z'); }
char to_lower(char c) { return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c; }
char to_upper(char c) { return is_lower(c) ? char(c - ('a' - 'A')) : c; }

bool is_lower(char32_t c) {
  if (c < 0x80) return is_lower(char(c));
  return unicode_locale() ? iswlower_l(wint_t(c), unicode_locale()) : iswlower(wint_t(c));
}
bool is_letter(char32_t c) {
  if (c < 0x80) return is_letter(char(c));
  return unicode_locale() ? iswalpha_l(wint_t(c), unicode_locale()) : iswalpha(wint_t(c));
}
char32_t to_lower(char32_t c) {
  if (c < 0x80) return char32_t(to_lower(char(c)));
  return char32_t(unicode_locale() ? towlower_l(wint_t(c), unicode_locale()) : towlower(wint_t(c)));
}
char32_t to_upper(char32_t c) {
  if (c < 0x80) return char32_t(to_upper(char(c)));
  return char32_t(unicode_locale() ? towupper_l(wint_t(c), unicode_locale()) : towupper(wint_t(c)));
}

// A lower-case letter shows a word typed in mixed case only when the page
// could have had it in upper case ("ß" has no capital at all); every
// page has ASCII's.
bool is_lower_with_capital(char c, const code_page_decoder&) { return is_lower(c); }
bool is_lower_with_capital(char32_t c, const code_page_decoder& page) {
  return is_lower(c) && to_upper(c) != c && page.has(to_upper(c));
}

// The other case of a letter (is_letter): for ASCII one bit.
char letter_upper(char c) { return char(c & ~0x20); }
char letter_lower(char c) { return char(c | 0x20); }
char32_t letter_upper(char32_t c) { return c < 0x80 ? (c & ~char32_t(0x20)) : to_upper(c); }
char32_t letter_lower(char32_t c) { return c < 0x80 ? (c | 0x20) : to_lower(c); }

bool starts_word_part(char c) { return c == '-' || c == '\'' || c == '/'; }
bool starts_word_part(char32_t c) { return (c < 0x80 && starts_word_part(char(c))) || c == 0x2019; }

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

// The rules below are written once for both forms of a text: characters
// (char32_t) and the bytes of a plain text (char), each with its own
// functions of letter case above.

// Title case for chars[begin, end), whose words have no lower-case
// letter: each word's parts start after a blank as after a hyphen.
template <class Char>
void title_case_span(Char* chars, int begin, int end) {
  bool part_start = true;
  int part_letters = 0;
  for (int i = begin; i < end; ++i) {
    const Char c = chars[i];
    if (is_letter(c)) {
      // "Mc" at the start of a part raises the letter after it.
      const bool after_mc = part_letters == 2 && chars[i - 2] == 'M' && chars[i - 1] == 'c';
      chars[i] = part_start || after_mc ? letter_upper(c) : letter_lower(c);
      part_start = false;
      ++part_letters;
    } else if (starts_word_part(c) || c == ' ') {
      part_start = true;
      part_letters = 0;
    } else if (c >= '0' && c <= '9') {
      part_start = false;
      part_letters = 3;  // no "Mc" rule after a digit
    }
  }
}

template <class Char>
int trim(Char* chars, int length, bool collapse) {
  int out = 0;
  for (int i = 0; i < length; ++i) {
    const Char c = chars[i];
    if (c == ' ' && (out == 0 || (collapse && chars[out - 1] == ' '))) continue;
    chars[out++] = c;
  }
  while (out > 0 && chars[out - 1] == ' ') --out;
  return out;
}

template <class Char>
void title_case(Char* chars, int length, const code_page_decoder& page) {
  int begin = 0;
  while (begin < length) {
    while (begin < length && chars[begin] == ' ') ++begin;
    int end = begin;
    bool has_lower = false;
    for (; end < length && chars[end] != ' '; ++end)
      has_lower = has_lower || is_lower_with_capital(chars[end], page);
    if (!has_lower) title_case_span(chars, begin, end);
    begin = end;
  }
}

}  // namespace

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
      const char32_t c = upper_half_[b - 128];
      to->push(c);
      ++non_ascii_;
      if (c == replacement) ++undefined_;
    }
  }
}

namespace {

// The tests put to 16 bytes at once; each marks the bytes it looks for.
// Below 32 and from 127 on, bytes wrap around to 95 and more.
// (Each a lambda of its own type, so that any_byte is made for each and
// the test is compiled into it.)
constexpr auto odd_bytes = [](byte_vector v) { return byte_vector(((v - 32) > 94) | (v == '@')); };
constexpr auto blanks = [](byte_vector v) { return byte_vector(v == ' '); };
constexpr auto lower_case = [](byte_vector v) { return byte_vector((v >= 'a') & (v <= 'z')); };

}  // namespace

bool is_plain_ascii(const unsigned char* bytes, int n) { return !any_byte(bytes, std::size_t(n), odd_bytes); }

void trim_blanks(unicode_text* t, bool collapse) { t->length = trim(t->chars, t->length, collapse); }

bool code_page_decoder::has(char32_t c) const {
  if (c >= 32 && c < 127) return true;
  for (const char32_t u : upper_half_)
    if (u == c) return true;
  return false;
}

void title_case_words(unicode_text* t, const code_page_decoder& page) {
  title_case(t->chars, t->length, page);
}

namespace {

// A word of 1 to 16 capitals, cased: all lowered at once, a word or two
// that may overlap at a time, then the first raised again, and the third
// after "MC", as title_case_span does letter by letter.
void title_case_capitals(char* word, std::size_t n) {
  if (n >= 8) {
    store_word(word, load_word<std::uint64_t>(word) | every_byte<std::uint64_t>(0x20));
    store_word(word + n - 8, load_word<std::uint64_t>(word + n - 8) | every_byte<std::uint64_t>(0x20));
  } else if (n >= 4) {
    store_word(word, load_word<std::uint32_t>(word) | every_byte<std::uint32_t>(0x20));
    store_word(word + n - 4, load_word<std::uint32_t>(word + n - 4) | every_byte<std::uint32_t>(0x20));
  } else {
    for (std::size_t i = 1; i < n; ++i) word[i] = letter_lower(word[i]);
  }
  word[0] = letter_upper(word[0]);
  if (n > 2 && word[1] == 'c' && word[0] == 'M') word[2] = letter_upper(word[2]);
}

}  // namespace

int tidy_plain_name(const unsigned char* chars, int length, char* to, const code_page_decoder& page) {
  if (length <= 0) return 0;
  // A name part fits one vector: one load answers the questions.
  const std::size_t n = std::size_t(length);
  bool odd, blank, lower;
  if (n < 16) {
    const byte_vector v = short_vector(chars, n);
    // Capitals alone, as most name parts are: one word, cased at once.
    if (!any_marked(byte_vector((v < 'A') | (v > 'Z')))) {
      copy_short(to, chars, n);
      title_case_capitals(to, n);
      return length;
    }
    odd = any_marked(odd_bytes(v));
    blank = any_marked(blanks(v));
    lower = any_marked(lower_case(v));
  } else {
    odd = any_byte(chars, n, odd_bytes);
    blank = any_byte(chars, n, blanks);
    lower = any_byte(chars, n, lower_case);
  }
  if (odd) return -1;
  copy_short(to, chars, n);
  // Most names have no blank at all; and typed in capitals, as most are,
  // no word has a lower-case letter, and all the words are cased in one go.
  const int tidied = blank ? trim(to, length, true) : length;
  if (lower)
    title_case(to, tidied, page);
  else
    title_case_span(to, 0, tidied);
  return tidied;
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

int utf8_of(const unicode_text& t, char* to) {
  std::size_t n = 0;
  for (int i = 0; i < t.length; ++i) n += encode_utf8(t.chars[i], to + n);
  return int(n);
}

bool needs_escaping(std::string_view utf8, bool slashes) {
  // Where slashes stay, the second byte looked for is "@" again.
  const char also = slashes ? '@' : '/';
  return any_byte(reinterpret_cast<const unsigned char*>(utf8.data()), utf8.size(),
                  [also](byte_vector v) { return (v == '@') | (v == also); });
}

void append_escaped(std::string_view utf8, std::string* to, bool slashes) {
  // Nearly every text has neither: it is its own value.
  if (!needs_escaping(utf8, slashes)) {
    to->append(utf8);
    return;
  }
  for (const char c : utf8) {
    if (c == '/' && !slashes) continue;
    if (c == '@') *to += '@';
    *to += c;
  }
}

void append_escaped_utf8(const unicode_text& t, std::string* to, bool slashes) {
  char bytes[utf8_capacity];
  append_escaped(std::string_view(bytes, std::size_t(utf8_of(t, bytes))), to, slashes);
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
