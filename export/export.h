// export/export.h
// The whole export of a database: a first look at every file (the texts
// for the code page, the relations, the records no link reaches), then
// the records written as GEDCOM 5.5.1 in UTF-8, and what the summary
// tells of them.
#ifndef DEZURUVI_EXPORT_EXPORT_H
#define DEZURUVI_EXPORT_EXPORT_H

#include <cstdint>
#include <string>

#include "export/batches.h"
#include "export/cut_record.h"
#include "export/database_input.h"
#include "export/exporter.h"
#include "export/repair_log.h"
#include "export/report.h"
#include "export/text.h"

struct export_summary {
  const code_page* page = nullptr;  // the page the texts were read in
  bool page_needed = true;          // found: some text has a byte above 127
  std::string page_evidence;        // found: why this page (see page_finder)
  long long page_texts = 0;         // found: the texts that read better in it than in page_other
  const code_page* page_other = nullptr;  // found: the page that reads them next best
  // Given: the page found, where it reads the texts better than the one
  // given; the first text that shows it, and how many do.
  const code_page* page_better = nullptr;
  std::string page_better_evidence;
  long long page_better_texts = 0;
  std::int64_t persons = 0;
  int families = 0;
  // Person and marriage records whose own number is not their place.
  std::int64_t persons_misnumbered = 0, families_misnumbered = 0;
  long long note_lines = 0;
  long long non_ascii = 0;       // characters decoded from bytes of 128 and above
  long long upper_controls = 0;  // control bytes from 128 up (8859-1's 128-159), left out
  std::string first_non_ascii;   // "I5: Müller", the first text that has one
  long long undefined[128] = {}; // characters from bytes the page leaves undefined, by byte - 128
  std::int64_t places_written = 0;  // place records written on an event
  std::int64_t notes_written = 0;   // note records written in a note
  // Records no link reaches: kept on the persons they name, or listed in
  // the report.
  long long places_kept = 0, places_listed = 0, notes_kept = 0, notes_listed = 0;
  // Records whose every byte is 0, of the person, marriage, place and
  // notes files.
  record_runs blank_persons, blank_families, blank_places, blank_notes;
  // Event records and note lines written where a link reaches them whose
  // number names no person, or a person whose own links do not reach them.
  long long places_naming_none = 0, places_naming_other = 0, notes_naming_none = 0, notes_naming_other = 0;
  cut_records cut;               // the last records cut short, and what is kept of them
  shift_finding shifts[4];       // of the person, marriage, place and notes files
  int failed_input = 0;          // after read_failed: the input whose files tell why
};

enum class export_result { done, read_failed, write_failed, no_code_page };

// Writes the file through `out`, telling the repairs to `log`. The
// `input_count` inputs read the same files, each for a thread of its own;
// the counts are read from the first. On read_failed, the database file
// whose error() is set in the input that summary->failed_input numbers
// tells why; on write_failed, the error number is in *error; on
// no_code_page, iconv's. Without a page in the settings, the texts are
// looked at first to find it.
export_result export_database(database_input* inputs, int input_count, const export_settings& settings,
                              file_writer& out, repair_log& log, export_summary* summary, int* error);

#endif
