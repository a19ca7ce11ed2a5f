// dezuruvi/name.cc
#include "dezuruvi/name.h"

#include <cstdint>

#include "core/words.h"

namespace {

// Most names have neither a blank nor a byte 0 among their n characters
// (n from one word to two): those are lowered two words at a time, the
// last overlapping the first. False, with nothing written, otherwise.
template <class Word>
bool lower_plain(const unsigned char* chars, int n, char* buffer) {
  const Word first = load_word<Word>(chars), last = load_word<Word>(chars + n - sizeof(Word));
  if (has_byte(first, 0) || has_byte(first, ' ') || has_byte(last, 0) || has_byte(last, ' ')) return false;
  store_word(buffer, ascii_lower(first));
  store_word(buffer + n - sizeof(Word), ascii_lower(last));
  return true;
}

}  // namespace

int name_convert(const unsigned char* chars, int length, char* buffer) {
  // A single character keeps its case; otherwise the first character, or
  // the first two when the text does not begin with a letter, stay as
  // stored and the rest go to lower case.
  const int most = length < 25 ? length : 25;
  if ((most >= 8 && most <= 16 && lower_plain<std::uint64_t>(chars, most, buffer)) ||
      (most >= 4 && most < 8 && lower_plain<std::uint32_t>(chars, most, buffer))) {
    buffer[0] = char(chars[0]);
    if (!is_ascii_letter(buffer[0])) buffer[1] = char(chars[1]);
    buffer[most] = '\0';
    if (buffer[0] == 'M' && buffer[1] == 'c') buffer[2] = to_ascii_upper(buffer[2]);
    return most;
  }

  // Blanks are dropped, and a byte 0 ends the text.
  int i = 0, n = 0;
  for (; i < most && chars[i] != 0 && n < 2; ++i) {
    const char c = char(chars[i]);
    if (c == ' ') continue;
    buffer[n] = n == 1 && is_ascii_letter(buffer[0]) ? to_ascii_lower(c) : c;
    ++n;
  }
  for (; i < most && chars[i] != 0; ++i)
    if (chars[i] != ' ') buffer[n++] = to_ascii_lower(char(chars[i]));
  buffer[n] = '\0';
  if (n >= 3 && buffer[0] == 'M' && buffer[1] == 'c') buffer[2] = to_ascii_upper(buffer[2]);
  return n;
}
