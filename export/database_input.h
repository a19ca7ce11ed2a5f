// export/database_input.h
// The database as one thread of the export reads it: the four record
// files, each through a reader of that thread's own, and the control
// record's counts.
#ifndef DEZURUVI_EXPORT_DATABASE_INPUT_H
#define DEZURUVI_EXPORT_DATABASE_INPUT_H

#include <cstddef>

#include "core/record_file.h"
#include "core/records.h"

struct database_input {
  record_file& place;
  record_file& persons;
  record_file& marriages;
  record_file& notes;
  zelcont counts;  // the control record
};

// The four record files of an input by number, in the order the first
// look takes them: persons, marriages, event records, note lines.
inline record_file& record_file_of(database_input& db, int file) {
  return file == 0 ? db.persons : file == 1 ? db.marriages : file == 2 ? db.place : db.notes;
}
// The kind of the records of each, as record_size_of takes it.
constexpr char record_kinds[] = {'I', 'F', 'E', 'N'};

// The size of a record of a kind: 'I' a person, 'F' a marriage, 'E' an
// event record, any other a note line.
inline std::size_t record_size_of(char kind) {
  return kind == 'I' ? person_size : kind == 'F' ? marriage_size : kind == 'E' ? place_size : notes_size;
}

#endif
