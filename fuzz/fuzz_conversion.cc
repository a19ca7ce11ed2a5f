// fuzz/fuzz_conversion.cc
// Runs the whole conversion, and then the standard export, on any five
// files: both must end, stay inside their buffers, and take time bounded
// by their input and output.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_input.h"
#include "dezuruvi/conversion.h"
#include "export/exporter.h"
#include "export/source.h"

namespace {

char dir[] = "/tmp/dezuruvi-fuzz-XXXXXX";
int null_fd = -1;

class no_log : public repair_log {
 public:
  void repair(const std::string&) override {}
};

void export_database_here() {
  static database_source source;
  const char* failed = nullptr;
  const int here = open(".", O_RDONLY | O_DIRECTORY);
  if (here < 0 || source.open(here, &failed) != 0 || source.read_control() != 0) std::abort();
  close(here);
  no_log log;
  batch_turns out(null_fd, false, log);
  export_summary summary;
  int error = 0;
  // Small batches on several threads, so that the turns are taken often.
  export_settings settings{find_code_page("850"), "family.ged", nullptr};
  settings.batch_records = 3;
  if (export_database(source.inputs(), database_source::input_count, settings, out, &summary, &error) !=
      export_result::done)
    std::abort();
}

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
  null_fd = open("/dev/null", O_WRONLY);
  if (null_fd < 0 || dup2(null_fd, 1) < 0) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!write_database(".", unpack_database(data, size))) std::abort();
  if (convert_database() != 0) std::abort();
  export_database_here();
  return 0;
}
