// export/source.cc
#include "export/source.h"

#include <unistd.h>

#include <cerrno>

namespace {

// In the order of the readers' files, then the control file.
const char* const file_names[] = {"zelplace.dta", "zelpers.dta", "zelmarr.dta", "zelnotes.dta",
                                  "zelcont.dta"};

}  // namespace

// Each file gets its own page cache within the same object. The files array points at the object's
// own members, so a copy would still point into the one it came from.
database_source::readers::readers()
    : place(place_size, place_cache, sizeof place_cache),
      persons(person_size, person_cache, sizeof person_cache),
      marriages(marriage_size, marriage_cache, sizeof marriage_cache),
      notes(notes_size, notes_cache, sizeof notes_cache) {}

// The constructor below lists the readers by hand, so a new count has to stop the build until that
// list is changed too.
static_assert(database_source::input_count == 3, "one input for each reader");

database_source::database_source()
    : control_(zelcont_size),
      inputs_{readers_[0].input(), readers_[1].input(), readers_[2].input()} {}

int database_source::open(int dir, const char** file) {
  for (int i = 0; i < 5; ++i) {
    record_file& f = i < 4 ? *readers_[0].files[i] : control_;
    // Only the first reader opens a file by name; the name is handed out before the error is
    // checked, so that a failure has one as well.
    const int error = f.open(file_names[i], dir);
    *file = f.name();
    if (error != 0) return error;
    // The other readers join only once the open has succeeded. The control file, at index 4, has a
    // single reader.
    if (i < 4)
      for (int k = 1; k < input_count; ++k) readers_[k].files[i]->read_alongside(f);
  }
  return 0;
}

int database_source::missing_files(int dir, const char* missing[5]) {
  static const char* const shown[] = {"ZELPLACE.DTA", "ZELPERS.DTA", "ZELMARR.DTA", "ZELNOTES.DTA", "ZELCONT.DTA"};
  int count = 0;
  for (int i = 0; i < 5; ++i) {
    int fd = -1;
    // Only ENOENT counts as missing: a file that fails to open for another reason is not listed,
    // and one that opens is closed at once.
    if (open_database_file(dir, file_names[i], &fd) == ENOENT)
      missing[count++] = shown[i];
    else if (fd >= 0)
      close(fd);
  }
  return count;
}

int database_source::read_control() {
  unsigned char raw[zelcont_size] = {};
  control_bytes_ = control_.read_head(raw, sizeof raw);
  if (control_.error() != 0) return control_.error();
  decode_record(raw, &inputs_[0].counts);
  for (int k = 1; k < input_count; ++k) inputs_[k].counts = inputs_[0].counts;
  return 0;
}

const char* database_source::file_like(const struct stat& st) const {
  for (int i = 0; i < 5; ++i) {
    const record_file& f = i < 4 ? *readers_[0].files[i] : control_;
    if (f.is(st)) return f.name();
  }
  return nullptr;
}

const char* database_source::failed_file(int input, int* error) const {
  // An input number out of range falls back to the first reader. The control file is looked at
  // last, whichever input is asked about, and *error is left untouched when nothing failed.
  const readers& r = readers_[input >= 0 && input < input_count ? input : 0];
  for (int i = 0; i < 5; ++i) {
    const record_file& f = i < 4 ? *r.files[i] : control_;
    if (f.error() != 0) {
      *error = f.error();
      return f.name();
    }
  }
  return nullptr;
}
