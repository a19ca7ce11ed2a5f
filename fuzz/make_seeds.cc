// fuzz/make_seeds.cc
// Writes the fuzzer's seed inputs into the directory named on the command
// line: the sample database and a few damaged ones.
#include <cstdio>
#include <string>

#include "fuzz/fuzz_input.h"
#include "sample/sample_database.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds DIRECTORY\n");
    return 2;
  }
  const std::string dir = argv[1];
  database_files seeds[5];
  seeds[0] = sample_database().files();

  // Links past the end and lengths beyond their fields.
  seeds[1] = seeds[0];
  seeds[1].place.resize(seeds[1].place.size() - 30);
  seeds[1].notes[2] = char(127);
  seeds[1].persons[0] = char(127);
  seeds[1].marriages.resize(seeds[1].marriages.size() - 5);

  // Chains that loop: every link in every record points at record 0.
  seeds[2] = seeds[0];
  for (std::size_t at = 99; at + 2 <= seeds[2].persons.size(); at += 117)
    for (int link = 0; link < 8; ++link) seeds[2].persons[at + 2 * link] = seeds[2].persons[at + 2 * link + 1] = 0;
  for (std::size_t at = 0; at + 28 <= seeds[2].marriages.size(); at += 28)
    for (std::size_t field : {0, 2, 4, 6, 24}) seeds[2].marriages[at + field] = seeds[2].marriages[at + field + 1] = 0;

  // Counts that do not match the files.
  seeds[3] = seeds[0];
  seeds[3].control = std::string("\xff\x7f\xff\x7f", 4);

  // Nothing at all.
  seeds[4] = database_builder().files();

  for (int i = 0; i < 5; ++i) {
    if (!write_file(dir + "/seed-" + std::to_string(i), pack_database(seeds[i]))) {
      std::perror(dir.c_str());
      return 1;
    }
  }
  return 0;
}
