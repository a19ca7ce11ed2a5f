// convert/words.h
// Texts looked at a word of 4 or 8 bytes at a time, for the bytes they
// rarely hold: a line feed, a byte 0, a blank. Each answer costs a few
// instructions for the whole word, where a loop costs a few for every
// byte. Words are loaded and stored through memcpy: any address will do,
// and only the bytes named are touched.
#ifndef DEZURUVI_CONVERT_WORDS_H
#define DEZURUVI_CONVERT_WORDS_H

#include <cstdint>
#include <cstring>

template <class Word>
Word load_word(const void* p) {
  Word word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

template <class Word>
void store_word(void* p, Word word) {
  std::memcpy(p, &word, sizeof word);
}

// The byte b in every byte of a word.
template <class Word>
constexpr Word every_byte(unsigned char b) {
  return Word(Word(~Word(0)) / 255 * b);
}

// Whether one of the word's bytes is b: the byte b gives a zero byte
// after the exclusive or, and only a zero byte keeps its high bit through
// the subtraction and the negation.
template <class Word>
bool has_byte(Word word, unsigned char b) {
  const Word x = Word(word ^ every_byte<Word>(b));
  return Word((x - every_byte<Word>(1)) & ~x & every_byte<Word>(0x80)) != 0;
}

// Whether one of the word's bytes is below b, which is at most 128: only
// those keep their high bit through the subtraction.
template <class Word>
bool has_byte_below(Word word, unsigned char b) {
  return Word((word - every_byte<Word>(b)) & ~word & every_byte<Word>(0x80)) != 0;
}

// The word with A to Z in lower case and every other byte as it was. On
// the low seven bits of each byte, adding 0x3f reaches the high bit from
// "A" on and adding 0x25 from the byte after "Z" on, with no carry into
// the next byte; a byte of 128 or more is left alone.
template <class Word>
Word ascii_lower(Word word) {
  const Word low = Word(word & every_byte<Word>(0x7f));
  const Word from_a = Word(low + every_byte<Word>(0x80 - 'A'));
  const Word past_z = Word(low + every_byte<Word>(0x80 - 'Z' - 1));
  const Word capital = Word(from_a & ~past_z & ~word & every_byte<Word>(0x80));
  return Word(word | (capital >> 2));  // the high bit moved to 0x20
}

#endif
