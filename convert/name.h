// convert/name.h
// Rewrites a name or title in place: blanks removed, the first character
// kept as stored (the first two when it is not a letter), the rest in
// lower case, and the letter after a leading "Mc" raised. Only A-Z and
// a-z are letters; every other byte, those of 128 and above included, is
// left as it is.
#ifndef DEZURUVI_CONVERT_NAME_H
#define DEZURUVI_CONVERT_NAME_H

// `buffer` holds a terminated text of at most 25 characters.
void name_convert(char* buffer);

inline bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

#endif
