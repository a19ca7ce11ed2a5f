// convert/name.cc
#include "convert/name.h"

namespace {

char to_lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
char to_upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

}  // namespace

void name_convert(char* buffer) {
  char work[26];
  int length = 0;
  for (int i = 0; i < 25 && buffer[i] != '\0'; ++i)
    if (buffer[i] != ' ') work[length++] = buffer[i];
  work[length] = '\0';

  // A single character keeps its case; otherwise the first character, or
  // the first two when the text does not begin with a letter, stay as
  // stored and the rest go to lower case.
  const int kept = length < 2 ? length : (is_letter(work[0]) ? 1 : 2);
  for (int i = 0; i <= length; ++i) buffer[i] = i < kept ? work[i] : to_lower(work[i]);

  if (buffer[0] == 'M' && buffer[1] == 'c') buffer[2] = to_upper(buffer[2]);
}
