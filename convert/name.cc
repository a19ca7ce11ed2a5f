// convert/name.cc
#include "convert/name.h"

namespace {

char to_lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
char to_upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

}  // namespace

int name_convert(const unsigned char* chars, int length, char* buffer) {
  // A single character keeps its case; otherwise the first character, or
  // the first two when the text does not begin with a letter, stay as
  // stored and the rest go to lower case.
  const int most = length < 25 ? length : 25;
  int i = 0, n = 0;
  for (; i < most && chars[i] != 0 && n < 2; ++i) {
    const char c = char(chars[i]);
    if (c == ' ') continue;
    buffer[n] = n == 1 && is_letter(buffer[0]) ? to_lower(c) : c;
    ++n;
  }
  for (; i < most && chars[i] != 0; ++i)
    if (chars[i] != ' ') buffer[n++] = to_lower(char(chars[i]));
  buffer[n] = '\0';
  if (n >= 3 && buffer[0] == 'M' && buffer[1] == 'c') buffer[2] = to_upper(buffer[2]);
  return n;
}
