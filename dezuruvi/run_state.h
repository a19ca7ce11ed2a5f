// dezuruvi/run_state.h
// What the record writers work on during a run: the output, the files
// that links are followed into, one record buffer of each type (every
// read overwrites it), the text work area through which every extracted
// and converted text passes, and the guard that ends looping chains.
#ifndef DEZURUVI_DEZURUVI_RUN_STATE_H
#define DEZURUVI_DEZURUVI_RUN_STATE_H

#include "core/record_file.h"
#include "core/records.h"
#include "core/chain.h"
#include "dezuruvi/writer.h"

struct run_state {
  run_state(output& out, record_file& place_file, record_file& person_file,
            record_file& marriage_file, record_file& notes_file)
      : fp_out(out), fp_place(place_file), fp_per(person_file), fp_marr(marriage_file),
        fp_notes(notes_file) {}

  output& fp_out;
  record_file& fp_place;
  record_file& fp_per;
  record_file& fp_marr;
  record_file& fp_notes;
  person who{};
  marriage wed{};
  notes jottings{};
  place where{};
  char buffer[26] = {};
  chain_guard visited;
};

#endif
