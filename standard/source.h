// standard/source.h
// The five database files the export reads, opened in one directory by
// name as the converter finds them, with the control record read. The
// page caches are members, so one source is best kept in static storage.
#ifndef DEZURUVI_STANDARD_SOURCE_H
#define DEZURUVI_STANDARD_SOURCE_H

#include "database/record_file.h"
#include "database/records.h"
#include "standard/exporter.h"

class database_source {
 public:
  database_source();
  database_source(const database_source&) = delete;
  database_source& operator=(const database_source&) = delete;

  // Opens the files in the directory `dir`. Returns 0, or the error
  // number, with *file set to the name of the file that failed.
  int open(int dir, const char** file);
  // Reads the control record into input().counts; a control file shorter
  // than its record reads as zeros where it ends. Returns 0 or the error
  // number.
  int read_control();

  database_input& input() { return input_; }

  // After export_result::read_failed: the name of the file whose read
  // failed and its error number; nullptr when none has one.
  const char* failed_file(int* error) const;

 private:
  static constexpr int cached_pages = 16;
  static constexpr int page_records = record_file::records_per_page;
  unsigned char place_cache_[cached_pages * page_records * place_size];
  unsigned char person_cache_[cached_pages * page_records * person_size];
  unsigned char marriage_cache_[cached_pages * page_records * marriage_size];
  unsigned char notes_cache_[cached_pages * page_records * notes_size];
  unsigned char control_cache_[page_records * zelcont_size];
  record_file place_, persons_, marriages_, notes_, control_;
  record_file* const files_[5] = {&place_, &persons_, &marriages_, &notes_, &control_};
  database_input input_;
};

#endif
