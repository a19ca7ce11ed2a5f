// sample/make_sample.cc
// Writes the sample database into the directory named on the command line.
#include <cstdio>

#include "sample/sample_database.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_sample DIRECTORY\n");
    return 2;
  }
  if (!write_database(argv[1], sample_database().files())) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
