// sample/make_sample.cc
// Writes the sample database into the directory named on the command line.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "sample/sample_database.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_sample DIRECTORY\n");
    return 2;
  }
  // The folder is made if it is not there yet.
  if (mkdir(argv[1], 0777) != 0 && errno != EEXIST) {
    std::perror(argv[1]);
    return 1;
  }
  if (!write_database(argv[1], sample_database().files())) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
