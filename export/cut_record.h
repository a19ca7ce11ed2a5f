// export/cut_record.h
// A last record cut short, as a copy that failed leaves the end of a
// file: the fields that lie whole in the bytes the file holds are kept,
// and a note line's text as far as it goes; every other byte reads as
// 0xFF, so that a link cut off is no link and a text cut off is empty.
// The record's own number, the last field of a person or marriage
// record, is never there: it reads as no number, and is not told.
#ifndef DEZURUVI_EXPORT_CUT_RECORD_H
#define DEZURUVI_EXPORT_CUT_RECORD_H

#include <cstddef>
#include <cstdint>

#include "export/database_input.h"
#include "export/report.h"

// Makes whole, in `record`, the last record of a file of `kind` ('I'
// persons, 'F' marriages, 'E' event records, 'N' note lines), cut short
// after `present` of its bytes. Returns the fields it keeps (cut_field
// bits), 0 when none says anything: then it is left out.
unsigned make_whole(char kind, const unsigned char* bytes, std::size_t present, unsigned char* record);

// What became of each file's last record cut short.
struct cut_records {
  unsigned persons = 0, marriages = 0, places = 0, notes = 0;  // cut_field bits, 0: left out
  std::int64_t note_line = -1;  // the note line whose text the cut shortens, from 0; -1 for none
};

// Reads the last record cut short of each of the four record files and,
// where it keeps a field, has every one of the `count` inputs read it as
// its file's last record. False when a read failed.
bool keep_cut_records(database_input* inputs, int count, cut_records* cut);

#endif
