// fuzz/fuzz_conversion.cc
// Runs the whole conversion on any five files: it must end, stay inside
// its buffers, and take time bounded by its input and output.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_input.h"
#include "run/conversion.h"

namespace {

char dir[] = "/tmp/dezuruvi-fuzz-XXXXXX";

void remove_dir() {
  for (const char* name :
       {"zelplace.dta", "zelpers.dta", "zelmarr.dta", "zelnotes.dta", "zelcont.dta", "zelmor.ged"})
    unlink(name);
  if (chdir("/") == 0) rmdir(dir);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A private directory to convert in; the progress lines go nowhere.
  if (mkdtemp(dir) == nullptr || chdir(dir) != 0) std::abort();
  std::atexit(remove_dir);
  const int null = open("/dev/null", O_WRONLY);
  if (null < 0 || dup2(null, 1) < 0) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!write_database(".", unpack_database(data, size))) std::abort();
  if (convert_database() != 0) std::abort();
  return 0;
}
