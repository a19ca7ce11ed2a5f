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
constexpr char32_t no_break_space = 0xa0;

// Letter case by Unicode, whatever locale the user runs in: the C.UTF-8
// locale when the C library has it, the library's default otherwise.
locale_t unicode_locale() {
  static const locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
  return l;
}

// The letters of ASCII, all of a plain text (a char here) and most of
// every other, are answered without the library (core/words.h).
bool is_letter(char c) { return is_ascii_letter(c); }

// A byte the page leaves undefined stands where a letter was typed, most
// likely: it neither starts nor ends a run of letters.
bool is_letter(char32_t c) {
  if (c < 0x80) return is_ascii_letter(c);
  if (c == replacement) return true;
  return unicode_locale() ? iswalpha_l(wint_t(c), unicode_locale()) : iswalpha(wint_t(c));
}
char32_t to_lower(char32_t c) {
  if (c < 0x80) return to_ascii_lower(c);
  return char32_t(unicode_locale() ? towlower_l(wint_t(c), unicode_locale()) : towlower(wint_t(c)));
}
char32_t to_upper(char32_t c) {
  if (c < 0x80) return to_ascii_upper(c);
  return char32_t(unicode_locale() ? towupper_l(wint_t(c), unicode_locale()) : towupper(wint_t(c)));
}

// The other case of a letter (is_letter): for ASCII one bit.
char letter_upper(char c) { return char(c & ~0x20); }
char letter_lower(char c) { return char(c | 0x20); }
// "ß" stays: no name was typed with a capital of it, and C libraries
// disagree on whether it has one.
char32_t letter_upper(char32_t c) { return c < 0x80 ? (c & ~char32_t(0x20)) : c == 0xdf ? c : to_upper(c); }
char32_t letter_lower(char32_t c) { return c < 0x80 ? (c | 0x20) : to_lower(c); }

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
// letter of ASCII: a letter is a capital where a run of letters begins
// (after the start, a blank, ".", "(", "-", "'" or any other sign) and
// small after a letter or a digit ("2ND" 2nd), but for the letter after
// "Mc" at the start of a run ("MCDONALD" McDonald).
template <class Char>
void title_case_span(Char* chars, int begin, int end) {
  bool after_letter_or_digit = false;
  int run_letters = 0;  // letters of the run begun after a sign; 0 after a digit
  for (int i = begin; i < end; ++i) {
    const Char c = chars[i];
    if (is_letter(c)) {
      const bool after_mc = run_letters == 2 && chars[i - 2] == 'M' && chars[i - 1] == 'c';
      chars[i] = !after_letter_or_digit || after_mc ? letter_upper(c) : letter_lower(c);
      if (!after_letter_or_digit)
        run_letters = 1;
      else if (run_letters > 0)
        ++run_letters;
      after_letter_or_digit = true;
    } else {
      after_letter_or_digit = c >= '0' && c <= '9';
      run_letters = 0;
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

// Whether the n characters are a Roman numeral from II to XX, in
// capitals: "VIII" of Henry VIII. (V and X alone are capitals as
// initials are.)
template <class Char>
bool is_roman_numeral(const Char* word, int n) {
  static const char* const numerals[] = {"II",  "III",  "IV",  "VI",    "VII", "VIII", "IX",  "XI",   "XII",
                                         "XIII", "XIV", "XV", "XVI", "XVII", "XVIII", "XIX", "XX"};
  if (n < 2 || n > 5 || (word[0] != 'I' && word[0] != 'V' && word[0] != 'X')) return false;
  for (const char* numeral : numerals) {
    int i = 0;
    while (i < n && numeral[i] != '\0' && Char(numeral[i]) == word[i]) ++i;
    if (i == n && numeral[i] == '\0') return true;
  }
  return false;
}

// A word with a lower-case letter of ASCII was typed in mixed case and
// is kept, as is a Roman numeral; any other was typed in capitals,
// whatever case its letters of the code page have (on DOS, caps lock
// leaves "\x87" a small "ç").
template <class Char>
void title_case(Char* chars, int length) {
  int begin = 0;
  while (begin < length) {
    while (begin < length && chars[begin] == ' ') ++begin;
    int end = begin;
    bool has_lower = false;
    for (; end < length && chars[end] != ' '; ++end)
      has_lower = has_lower || is_ascii_lower(chars[end]);
    if (!has_lower && !is_roman_numeral(chars + begin, end - begin)) title_case_span(chars, begin, end);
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
  for (int b = 128; b < 256; ++b) {
    const char32_t c = decode_with_iconv(cd, (unsigned char)b);
    upper_half_[b - 128] = c >= 0x80 && c < 0xa0 ? control : c;  // the C1 controls of 8859-1
  }
  iconv_close(cd);
  return 0;
}

void code_page_decoder::decode(const unsigned char* bytes, int n, unicode_text* to, bool controls_as_blanks) {
  for (int i = 0; i < n; ++i) {
    const unsigned char b = bytes[i];
    char32_t c = b;
    if (b >= 128) {
      c = upper_half_[b - 128];
      if (c == control) {
        ++controls_;
      } else if (c == no_break_space) {
        c = ' ';
      } else {
        ++non_ascii_;
        if (c == replacement) ++undefined_;
      }
    } else if (b < 32 || b == 127) {
      c = b == 0 || b == '\t' ? ' ' : control;
    }
    if (c != control)
      to->push(c);
    else if (controls_as_blanks)
      to->push(' ');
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

bool says_something(const unsigned char* bytes, int n) {
  return n > 0 && any_byte(bytes, std::size_t(n), [](byte_vector v) { return (v > ' ') & (v != 127); });
}

bool says_something_in_every_page(const unsigned char* bytes, int n) {
  return n > 0 && any_byte(bytes, std::size_t(n), [](byte_vector v) {
           return ((v > ' ') & (v < 127)) | ((v > 0xa0) & (v < 0xff));
         });
}

bool code_page_decoder::says_something(const unsigned char* bytes, int n) const {
  for (int i = 0; i < n; ++i) {
    const unsigned char b = bytes[i];
    if (b < 128 ? b > ' ' && b != 127 : upper_half_[b - 128] != control && upper_half_[b - 128] != no_break_space)
      return true;
  }
  return false;
}

void trim_blanks(unicode_text* t, bool collapse) { t->length = trim(t->chars, t->length, collapse); }

void title_case_words(unicode_text* t) { title_case(t->chars, t->length); }

namespace {

// A word of 1 to 15 capitals, cased: all lowered at once, a word or two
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

int tidy_plain_name(const unsigned char* chars, int length, char* to) {
  if (length <= 0) return 0;
  // A name part of at most 15 bytes fits one vector: one load answers the
  // questions. Anything longer is no name field's: the general way.
  const std::size_t n = std::size_t(length);
  if (n >= 16) return -1;
  const byte_vector v = short_vector(chars, n);
  // Capitals alone, as most name parts are: one word, cased at once.
  if (!any_marked(byte_vector((v < 'A') | (v > 'Z')))) {
    copy_short(to, chars, n);
    if (!is_roman_numeral(to, length)) title_case_capitals(to, n);
    return length;
  }
  const bool blank = any_marked(blanks(v));
  const bool lower = any_marked(lower_case(v));
  if (any_marked(odd_bytes(v))) return -1;
  copy_short(to, chars, n);
  // Most names have no blank at all; and typed in capitals, as most are,
  // no word has a lower-case letter, and the one word is cased in one go.
  const int tidied = blank ? trim(to, length, true) : length;
  if (lower || blank)
    title_case(to, tidied);
  else if (!is_roman_numeral(to, tidied))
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

std::string report_text(code_page_decoder& page, const unsigned char* chars, int length, bool collapse) {
  unicode_text t;
  page.decode(chars, length, &t, true);
  trim_blanks(&t, collapse);
  char bytes[utf8_capacity];
  return std::string(bytes, std::size_t(utf8_of(t, bytes)));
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
  // "@x@" doubled is "@@x@@", and an "@" alone "@@": a reader may take
  // either for a pointer.
  if (first != std::string::npos && (*value)[first] == '@' && (*value)[last] == '@') {
    std::string space;
    append_utf8(zero_width_space, &space);
    value->insert(0, space);
  }
}
