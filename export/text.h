// export/text.h
// Texts from the database on their way into a standard GEDCOM file: the
// bytes of a DOS or Windows code page decoded into Unicode, control bytes
// dropped, blanks tidied, and the words of names in title case with the
// code page's own letters. A stored text is at most 50 bytes, so a fixed
// array holds any of them.
#ifndef DEZURUVI_EXPORT_TEXT_H
#define DEZURUVI_EXPORT_TEXT_H

#include <string>
#include <string_view>

struct unicode_text {
  static constexpr int capacity = 64;
  char32_t chars[capacity];
  int length = 0;

  void push(char32_t c) {
    if (length < capacity) chars[length++] = c;
  }
  bool empty() const { return length == 0; }
};

// The code pages a database may have been typed in, by the name the
// command line gives them.
struct code_page {
  const char* option;      // "437"
  const char* iconv_name;  // "CP437"
};

// The page named `option`, or nullptr.
const code_page* find_code_page(const char* option);

class code_page_decoder {
 public:
  // Asks iconv for the character of each byte from 128 to 255; a byte the
  // page leaves undefined becomes U+FFFD. Returns 0, or the error number
  // when iconv does not know the page.
  int load(const code_page& page);

  // Appends `n` bytes to `to`. A character that looks blank in the page
  // (the no-break space) is a blank, and so are byte 0 and a tab, which
  // stand between words. Other control bytes (1 to 31, 127, and 128 to
  // 159 in 8859-1) are dropped, or with `controls_as_blanks`, for the
  // texts of notes and places, where they stand between words, blanks.
  void decode(const unsigned char* bytes, int n, unicode_text* to, bool controls_as_blanks = false);

  // Whether the n bytes say anything in the page: one is neither a blank,
  // a control byte, nor a character that looks blank.
  bool says_something(const unsigned char* bytes, int n) const;

  // The character the page has for a byte as it stands (0 for a control
  // byte), the no-break space among them.
  char32_t character(unsigned char byte) const { return byte < 128 ? byte : upper_half_[byte - 128]; }

  // How many characters outside ASCII have been decoded so far (no-break
  // spaces, decoded as blanks, aside), and how many of them from bytes
  // the page leaves undefined, and how many control bytes of the upper
  // half were met (left out).
  long long non_ascii() const { return non_ascii_; }
  long long undefined() const { return undefined_; }
  long long upper_controls() const { return controls_; }
  // Whether the page defines the byte (every byte below 128 is defined).
  bool defines(unsigned char byte) const { return byte < 128 || upper_half_[byte - 128] != 0xfffd; }

 private:
  static constexpr char32_t control = 0;  // in upper_half_: a control byte
  char32_t upper_half_[128] = {};
  long long non_ascii_ = 0;
  long long undefined_ = 0;
  long long controls_ = 0;
};

// Whether the n bytes are all printable ASCII other than "@" (32 to 126):
// such a text is its own UTF-8 value, with nothing to decode, to double
// or to mark, and nothing in it for the summary.
bool is_plain_ascii(const unsigned char* bytes, int n);

// Whether the n bytes say anything in any of the code pages: one is
// neither a blank, a control byte of ASCII nor 127. Whether they do in a
// page may depend on the page (code_page_decoder::says_something) only
// where every such byte is 128 to 160 or 255: control bytes in 8859-1,
// no-break spaces in 1252 (160) and in 437 and 850 (255).
bool says_something(const unsigned char* bytes, int n);
// Whether they say anything in every code page: one of them is printable
// ASCII, or 161 to 254.
bool says_something_in_every_page(const unsigned char* bytes, int n);

// Leading and trailing blanks removed; with `collapse`, every inner run
// of blanks becomes one blank.
void trim_blanks(unicode_text* t, bool collapse);

// Each word (between blanks) with no lower-case letter of ASCII in title
// case: a letter is a capital where a run of letters begins, small after
// a letter or a digit, and a capital again after a leading "Mc"
// ("MCDONALD" McDonald, "O'NEIL" O'Neil, "J.P." J.P., "2ND" 2nd,
// "FRAN\x87OIS" in code page 437 François). A word that has one is left
// as typed ("van", "MacLeod", "McLEOD", "Zoë"), and so is a Roman numeral
// from II to XX ("HENRY VIII" Henry VIII).
void title_case_words(unicode_text* t);

// A name part of printable ASCII without "@" (see is_plain_ascii), as
// nearly every one is, made ready on its bytes, which are its characters:
// what decoding, trim_blanks (collapsing) and title_case_words do for any
// other. The `length` bytes at `chars` go to `to`, which has room for
// them; returns the new length, or -1, with nothing written, for a text
// that is not of that kind, or longer than the 15 bytes of a name field:
// it goes the long way.
int tidy_plain_name(const unsigned char* chars, int length, char* to);

// The most bytes the UTF-8 of a text can take.
constexpr int utf8_capacity = unicode_text::capacity * 4;

// Writes the UTF-8 of `t` at `to`, which holds utf8_capacity bytes;
// returns how many bytes.
int utf8_of(const unicode_text& t, char* to);

// A stored text for the report, in UTF-8: decoded in `page` with control
// bytes as blanks, blanks at its ends left out (and runs of them made
// one, with `collapse`).
std::string report_text(code_page_decoder& page, const unsigned char* chars, int length, bool collapse);

// Appends UTF-8 text to `to` as the value of a GEDCOM line: every "@"
// doubled. `slashes` false leaves out every "/", for a name part on a
// NAME line, where slashes mark the surname.
void append_escaped(std::string_view utf8, std::string* to, bool slashes = true);
// Whether append_escaped would change the text: it has an "@", or, with
// `slashes` false, a "/".
bool needs_escaping(std::string_view utf8, bool slashes = true);

// The same for the UTF-8 of `t`.
void append_escaped_utf8(const unicode_text& t, std::string* to, bool slashes = true);

// A value that begins and ends with "@", blanks around it aside ("@@",
// "@@I2@@", "@@ x @@"), reads as a pointer to some importers: a
// zero-width space in front keeps it text.
void keep_from_reading_as_pointer(std::string* value);

// Appends one character as UTF-8.
void append_utf8(char32_t c, std::string* to);

#endif
