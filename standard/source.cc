// standard/source.cc
#include "standard/source.h"

namespace {

// In the order of the files_ member.
const char* const file_names[] = {"zelplace.dta", "zelpers.dta", "zelmarr.dta", "zelnotes.dta",
                                  "zelcont.dta"};

}  // namespace

database_source::database_source()
    : place_(place_size, place_cache_, sizeof place_cache_),
      persons_(person_size, person_cache_, sizeof person_cache_),
      marriages_(marriage_size, marriage_cache_, sizeof marriage_cache_),
      notes_(notes_size, notes_cache_, sizeof notes_cache_),
      control_(zelcont_size, control_cache_, sizeof control_cache_),
      input_{place_, persons_, marriages_, notes_, {}} {}

int database_source::open(int dir, const char** file) {
  for (int i = 0; i < 5; ++i) {
    *file = file_names[i];
    if (const int error = files_[i]->open(file_names[i], dir)) return error;
  }
  return 0;
}

int database_source::read_control() {
  unsigned char raw[zelcont_size] = {};
  control_.read_head(raw, sizeof raw);
  if (control_.error() != 0) return control_.error();
  decode_record(raw, &input_.counts);
  return 0;
}

const char* database_source::failed_file(int* error) const {
  for (int i = 0; i < 5; ++i)
    if (files_[i]->error() != 0) {
      *error = files_[i]->error();
      return file_names[i];
    }
  return nullptr;
}
