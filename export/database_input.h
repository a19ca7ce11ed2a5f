// export/database_input.h
// The database as one thread of the export reads it: the four record
// files, each through a reader of that thread's own, and the control
// record's counts.
#ifndef DEZURUVI_EXPORT_DATABASE_INPUT_H
#define DEZURUVI_EXPORT_DATABASE_INPUT_H

#include "core/record_file.h"
#include "core/records.h"

struct database_input {
  record_file& place;
  record_file& persons;
  record_file& marriages;
  record_file& notes;
  zelcont counts;  // the control record
};

#endif
