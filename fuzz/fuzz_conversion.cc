// fuzz/fuzz_conversion.cc
// Runs the whole conversion, and then the standard export, on any five
// files: both must end, stay inside their buffers, and take time bounded
// by their input and output; the export on one thread and on several
// must give the same file, repairs and summary.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_input.h"
#include "dezuruvi/conversion.h"
#include "export/export.h"
#include "export/source.h"

namespace {

char dir[] = "/tmp/dezuruvi-fuzz-XXXXXX";
int null_fd = -1;

// The repairs, kept for comparing runs.
class kept_log : public repair_log {
 public:
  void repair(repair_line line) override { lines += line.text() + '\n'; }
  std::string lines;
};

// The export's file and repairs on `threads` threads, in batches of 3
// records so that the threads take turns often.
std::string export_here(int threads) {
  static database_source source;
  const char* failed = nullptr;
  const int here = open(".", O_RDONLY | O_DIRECTORY);
  if (here < 0 || source.open(here, &failed) != 0 || source.read_control() != 0) std::abort();
  close(here);
  const int fd = open("family.ged", O_RDWR | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) std::abort();
  kept_log log;
  export_summary summary;
  int error = 0;
  {
    file_writer out(fd);
    export_settings settings{find_code_page("850"), "family.ged", nullptr};
    settings.batch_records = 3;
    settings.threads = threads;
    if (export_database(source.inputs(), database_source::input_count, settings, out, log, &summary, &error) !=
        export_result::done)
      std::abort();
  }
  std::string file;
  char chunk[1 << 16];
  ssize_t n;
  lseek(fd, 0, SEEK_SET);
  while ((n = read(fd, chunk, sizeof chunk)) > 0) file.append(chunk, std::size_t(n));
  close(fd);
  std::string told = file + "\n--\n" + log.lines + summary.first_non_ascii;
  for (const long long count :
       {(long long)summary.persons, (long long)summary.families, summary.note_lines, summary.non_ascii,
        summary.upper_controls, (long long)summary.places_written, (long long)summary.notes_written,
        summary.places_kept, summary.places_listed, summary.notes_kept, summary.notes_listed})
    told += " " + std::to_string(count);
  for (const long long count : summary.undefined) told += " " + std::to_string(count);
  return told;
}

// One thread and several write the same file, repairs and summary.
void export_database_here() {
  if (export_here(1) != export_here(most_threads)) std::abort();
}

void remove_dir() {
  for (const char* name :
       {"zelplace.dta", "zelpers.dta", "zelmarr.dta", "zelnotes.dta", "zelcont.dta", "zelmor.ged", "family.ged"})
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
