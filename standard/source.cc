// standard/source.cc
#include "standard/source.h"

namespace {

// In the order of the readers' files, then the control file.
const char* const file_names[] = {"zelplace.dta", "zelpers.dta", "zelmarr.dta", "zelnotes.dta",
                                  "zelcont.dta"};

}  // namespace

// Each set of readers has page caches of its own.
database_source::readers::readers()
    : place(place_size, place_cache, sizeof place_cache),
      persons(person_size, person_cache, sizeof person_cache),
      marriages(marriage_size, marriage_cache, sizeof marriage_cache),
      notes(notes_size, notes_cache, sizeof notes_cache) {}

database_source::database_source()
    : control_(zelcont_size, control_cache_, sizeof control_cache_),
      input_{first_.place, first_.persons, first_.marriages, first_.notes, {}},
      second_input_{second_.place, second_.persons, second_.marriages, second_.notes, {}} {}

// Stops at the first file that fails, leaving *file at its name.
int database_source::open(int dir, const char** file) {
  for (int i = 0; i < 5; ++i) {
    *file = file_names[i];
    // Index 0 to 3 picks a reader and 4 the control file, so files[] must keep the order of
    // file_names.
    record_file& f = i < 4 ? *first_.files[i] : control_;
    if (const int error = f.open(file_names[i], dir)) return error;
    // The second set is not opened by name but given the file just opened, so this must follow the
    // error check.
    if (i < 4) second_.files[i]->read_alongside(f);
  }
  return 0;
}

int database_source::read_control() {
  unsigned char raw[zelcont_size] = {};
  control_.read_head(raw, sizeof raw);
  // Checked before decoding, so a failed read leaves the counts as they were.
  if (control_.error() != 0) return control_.error();
  decode_record(raw, &input_.counts);
  second_input_.counts = input_.counts;
  return 0;
}

// Input 0 means the first set, any other number the second; the shared control file is checked
// last for both. *error is set only when a name is returned.
const char* database_source::failed_file(int input, int* error) const {
  const readers& r = input == 0 ? first_ : second_;
  for (int i = 0; i < 5; ++i) {
    const record_file& f = i < 4 ? *r.files[i] : control_;
    if (f.error() != 0) {
      *error = f.error();
      return file_names[i];
    }
  }
  return nullptr;
}
