// core/words.h
// Texts looked at a word of 4 or 8 bytes (or a vector of 16) at a time,
// for the bytes they rarely hold: a line feed, a byte 0, a blank. Each
// answer costs a few instructions for the whole word, where a loop costs
// a few for every byte. Words are loaded and stored through memcpy: any
// address will do, and only the bytes named are touched.
#ifndef DEZURUVI_CORE_WORDS_H
#define DEZURUVI_CORE_WORDS_H

#include <cstddef>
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

// Copies n bytes: from 4 to 16, as the tags and most texts are, as two
// words that may overlap, without a call; any other length by memcpy.
inline void copy_short(void* to, const void* from, std::size_t n) {
  char* t = static_cast<char*>(to);
  const char* f = static_cast<const char*>(from);
  if (n >= 8 && n <= 16) {
    const std::uint64_t first = load_word<std::uint64_t>(f), last = load_word<std::uint64_t>(f + n - 8);
    store_word(t, first);
    store_word(t + n - 8, last);
  } else if (n >= 4 && n < 8) {
    const std::uint32_t first = load_word<std::uint32_t>(f), last = load_word<std::uint32_t>(f + n - 4);
    store_word(t, first);
    store_word(t + n - 4, last);
  } else {
    std::memcpy(t, f, n);
  }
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

// Whether one of the n bytes at p, 8 to 16 of them, is 0: two words that
// may overlap tell it.
inline bool has_zero_byte(const unsigned char* p, std::size_t n) {
  return has_byte(load_word<std::uint64_t>(p), 0) || has_byte(load_word<std::uint64_t>(p + n - 8), 0);
}

// Whether every byte of the word is a digit. Below "0" a byte gains its
// high bit from the subtraction, above "9" from the addition; a borrow or
// a carry can only reach the bytes above one that is not a digit.
template <class Word>
bool all_digits(Word word) {
  const Word below = Word(word - every_byte<Word>('0'));
  const Word above = Word(word + every_byte<Word>(0x7f - '9'));
  return Word((below | above) & every_byte<Word>(0x80)) == 0;
}

// Letter case of ASCII, one character at a time: only A to Z and a to z
// have a case; every other character (of any type: char, unsigned char,
// char32_t) is left as it is.
template <class Char>
constexpr bool is_ascii_upper(Char c) {
  return c >= Char('A') && c <= Char('Z');
}
template <class Char>
constexpr bool is_ascii_lower(Char c) {
  return c >= Char('a') && c <= Char('z');
}
template <class Char>
constexpr bool is_ascii_letter(Char c) {
  return is_ascii_upper(c) || is_ascii_lower(c);
}
template <class Char>
constexpr Char to_ascii_lower(Char c) {
  return is_ascii_upper(c) ? Char(c + ('a' - 'A')) : c;
}
template <class Char>
constexpr Char to_ascii_upper(Char c) {
  return is_ascii_lower(c) ? Char(c - ('a' - 'A')) : c;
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

// Sixteen bytes at a time, for a test that every byte of a text is put
// to: the compiler makes each operation on a vector one instruction where
// the machine has vectors, and word operations where it has none.
typedef unsigned char byte_vector __attribute__((vector_size(16)));

// Whether a byte of marks, each 0 or 255, is set: where the machine has
// SSE2, one instruction gathers their high bits; elsewhere two words tell
// it. DEZURUVI_PORTABLE takes the second way on any machine, as the Clang
// build of the tests does.
inline bool any_marked(byte_vector marks) {
#if defined(__SSE2__) && !defined(DEZURUVI_PORTABLE)
  typedef char signed_bytes __attribute__((vector_size(16)));
  return __builtin_ia32_pmovmskb128(signed_bytes(marks)) != 0;
#else
  const char* const bytes = reinterpret_cast<const char*>(&marks);
  return (load_word<std::uint64_t>(bytes) | load_word<std::uint64_t>(bytes + 8)) != 0;
#endif
}

// The n bytes at p, 1 to 15 of them, as a vector that holds only those
// bytes: two words that may overlap; from 4 to 7 bytes, two halves of one
// word, twice; from 1 to 3, the first, middle and last over and over.
inline byte_vector short_vector(const unsigned char* p, std::size_t n) {
  byte_vector v;
  if (n >= 4) {
    typedef std::uint64_t word_pair __attribute__((vector_size(16)));
    const std::uint64_t first =
        n >= 8 ? load_word<std::uint64_t>(p)
               : load_word<std::uint32_t>(p) | std::uint64_t(load_word<std::uint32_t>(p + n - 4)) << 32;
    const word_pair words = {first, n >= 8 ? load_word<std::uint64_t>(p + n - 8) : first};
    std::memcpy(&v, &words, sizeof v);
  } else {
    const unsigned char a = p[0], b = p[n / 2], c = p[n - 1];
    const unsigned char three[16] = {a, b, c, a, b, c, a, b, c, a, b, c, a, b, c, a};
    std::memcpy(&v, three, sizeof v);
  }
  return v;
}

// Whether `test`, given 16 of the n bytes at p as a vector, marks one of
// them (each byte of its answer is 0 or 255). The last 16 may overlap the
// 16 before; a shorter text is one short vector.
template <class Test>
bool any_byte(const unsigned char* p, std::size_t n, Test test) {
  if (n == 0) return false;
  if (n < 16) return any_marked(byte_vector(test(short_vector(p, n))));
  byte_vector v;
  for (std::size_t i = 0; i + 16 < n; i += 16) {
    std::memcpy(&v, p + i, sizeof v);
    if (any_marked(byte_vector(test(v)))) return true;
  }
  std::memcpy(&v, p + n - 16, sizeof v);
  return any_marked(byte_vector(test(v)));
}

#endif
