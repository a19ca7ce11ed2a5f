// fuzz/fuzz_input.h
// How one fuzzer input holds a whole database: five 16-bit lengths, low
// byte first, then the five files' bytes one after another (place,
// persons, marriages, notes, control). A length past the end of the input
// takes what is left.
#ifndef DEZURUVI_FUZZ_FUZZ_INPUT_H
#define DEZURUVI_FUZZ_FUZZ_INPUT_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/fixture/database_builder.h"

inline std::string pack_database(const database_files& f) {
  std::string input;
  for (const std::string* file : {&f.place, &f.persons, &f.marriages, &f.notes, &f.control})
    put_int16(&input, int(file->size() < 65535 ? file->size() : 65535));
  for (const std::string* file : {&f.place, &f.persons, &f.marriages, &f.notes, &f.control})
    input += file->substr(0, 65535);
  return input;
}

inline database_files unpack_database(const std::uint8_t* data, std::size_t size) {
  database_files f;
  std::size_t lengths[5] = {};
  for (std::size_t i = 0; i < 5; ++i)
    lengths[i] = 2 * i + 1 < size ? std::size_t(data[2 * i] | (data[2 * i + 1] << 8)) : 0;
  std::size_t at = size < 10 ? size : 10;
  std::string* files[] = {&f.place, &f.persons, &f.marriages, &f.notes, &f.control};
  for (std::size_t i = 0; i < 5; ++i) {
    const std::size_t n = lengths[i] < size - at ? lengths[i] : size - at;
    files[i]->assign(reinterpret_cast<const char*>(data + at), n);
    at += n;
  }
  return f;
}

#endif
