// export/source.h
// The five database files the export reads, opened in one directory by
// name as the converter finds them, with the control record read. Each
// file is read by three readers, one for each of the export's threads.
// The page caches are members, so one source is best kept in static
// storage.
#ifndef DEZURUVI_EXPORT_SOURCE_H
#define DEZURUVI_EXPORT_SOURCE_H

#include "core/record_file.h"
#include "core/records.h"
#include "export/database_input.h"

class database_source {
 public:
  database_source();
  database_source(const database_source&) = delete;
  database_source& operator=(const database_source&) = delete;

  // Opens the files in the directory `dir`. Returns 0, or the error
  // number, with *file set to the name of the file that failed as it is
  // on disk ("ZELPERS.DTA"), or as looked for when it is not there.
  int open(int dir, const char** file);
  // After open failed with ENOENT: which of the five files are not in
  // `dir` under any letter case, in their order, as the report names them
  // ("ZELPLACE.DTA"); returns how many.
  static int missing_files(int dir, const char* missing[5]);
  // Reads the control record into input().counts; a control file shorter
  // than its record reads as zeros where it ends. Returns 0 or the error
  // number.
  int read_control();
  // How many bytes of its record the control file held.
  std::size_t control_bytes() const { return control_bytes_; }

  // The name of the database file that `st` describes, as it is on disk,
  // or nullptr when it is none of them.
  const char* file_like(const struct stat& st) const;
  // The control file's name as it is on disk.
  const char* control_name() const { return control_.name(); }

  // The readers, input_count of them, each with the control record's
  // counts.
  static constexpr int input_count = 3;
  database_input* inputs() { return inputs_; }

  // After export_result::read_failed: the name of the file whose read
  // failed in input `input`, as it is on disk, and its error number;
  // nullptr when none has one.
  const char* failed_file(int input, int* error) const;

 private:
  static constexpr int cached_pages = 4;
  static constexpr int page_records = record_file::records_per_page;
  // One reader's files, but the control file.
  struct readers {
    readers();
    unsigned char place_cache[cached_pages * page_records * place_size];
    unsigned char person_cache[cached_pages * page_records * person_size];
    unsigned char marriage_cache[cached_pages * page_records * marriage_size];
    unsigned char notes_cache[cached_pages * page_records * notes_size];
    record_file place, persons, marriages, notes;
    record_file* const files[4] = {&place, &persons, &marriages, &notes};
    database_input input() { return {place, persons, marriages, notes, {}}; }
  };
  readers readers_[input_count];
  record_file control_;
  std::size_t control_bytes_ = 0;
  database_input inputs_[input_count];
};

#endif
