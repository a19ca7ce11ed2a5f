// dezuruvi/name.h
// A stored name or title as it is written out: blanks removed, the first
// character kept as stored (the first two when it is not a letter), the
// rest in lower case, and the letter after a leading "Mc" raised. Only A-Z and
// a-z are letters; every other byte, those of 128 and above included, is
// left as it is.
#ifndef DEZURUVI_DEZURUVI_NAME_H
#define DEZURUVI_DEZURUVI_NAME_H

// Reads `length` stored characters, or fewer when a byte 0 ends them, and
// at most 25; writes the result into `buffer` (26 bytes), terminated, and
// returns its length.
int name_convert(const unsigned char* chars, int length, char* buffer);

#endif
