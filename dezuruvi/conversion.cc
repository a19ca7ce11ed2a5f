// dezuruvi/conversion.cc
#include "dezuruvi/conversion.h"

#include <ctime>

#include "core/record_file.h"
#include "core/records.h"
#include "dezuruvi/console.h"
#include "dezuruvi/family.h"
#include "dezuruvi/individual.h"
#include "dezuruvi/run_state.h"
#include "dezuruvi/writer.h"
#include "system/clock.h"

namespace {

const char place_message[] =
    "Can't open the ZELPLACE.DTA file.\n\t\tMake sure that a copy is in the work directory\n";
const char person_message[] =
    "Can't open the ZELPERS.DTA file.\n\t\tMake sure that a copy is in the work directory\n";
const char marriage_message[] =
    "Can't open the ZELMARR.DTA file.\n\t\tMake sure that a copy is in the work directory\n";
const char notes_message[] =
    "Can't open the ZELNOTES.DTA file.\n\t\tMake sure that a copy is in the work directory\n";
const char output_open_message[] =
    "Can't open the ZELMOR.GED file.\n\t\tThere may be no room on the directory or disk.\n";
const char output_write_message[] =
    "Can't write the ZELMOR.GED file.\n\t\tThere may be no room on the directory or disk.\n";
const char control_message[] =
    "Can't open the ZELCONT.DTA file.\n\t\tMake sure that a copy is in the work directory\n";

// Page caches of the four record files: 16 pages of 256 records each. The
// records a person or family links to were mostly entered about the same
// time, so they lie close together in their files; a cache this size
// serves nearly every fetch and keeps the memory used small and fixed.
// All the run's state is here, none of it on the stack: a small stack
// limit changes nothing.
constexpr int cached_pages = 16;
constexpr int page_records = record_file::records_per_page;
unsigned char place_cache[cached_pages * page_records * place_size];
unsigned char person_cache[cached_pages * page_records * person_size];
unsigned char marriage_cache[cached_pages * page_records * marriage_size];
unsigned char notes_cache[cached_pages * page_records * notes_size];
alignas(4096) unsigned char output_storage[output::buffer_size];

record_file fp_place(place_size, place_cache, sizeof place_cache);
record_file fp_per(person_size, person_cache, sizeof person_cache);
record_file fp_marr(marriage_size, marriage_cache, sizeof marriage_cache);
record_file fp_notes(notes_size, notes_cache, sizeof notes_cache);
record_file fp_cont(zelcont_size);
output fp_out(output_storage);
run_state state{fp_out, fp_place, fp_per, fp_marr, fp_notes};

// The four files whose reads can fail while records are written, in the
// order they are looked at, and what each failure says.
const record_file* const read_files[] = {&fp_place, &fp_per, &fp_marr, &fp_notes};
const char* const read_messages[] = {place_message, person_message, marriage_message, notes_message};

// The console is shown before each file is opened, so that whatever the
// system makes a person wait for comes after what was written so far.
// A failure leaves zelmor.ged as far as its writes went.
void open_or_fail(record_file& file, const char* name, const char* message) {
  console_flush();
  const int error = file.open(name);
  if (error != 0) fail(message, error);
}

// A file that could not be read is reported as one that could not be
// opened: with its own message, right after the record that needed it.
void fail_on_read_error() {
  for (int i = 0; i < 4; ++i)
    if (read_files[i]->error() != 0) fail(read_messages[i], read_files[i]->error());
}

// The length of each text is known when compiled.
template <std::size_t N>
void show_progress(const char (&text)[N], long long number) {
  console_write(text, N - 1);
  console_number(number);
  console_write(" \r");
  console_progress();
}

}  // namespace

int convert_database() {
  // And before each write of zelmor.ged: a slow disk then shows the
  // number of the record being written.
  fp_out.before_write(console_flush);

  open_or_fail(fp_place, "zelplace.dta", place_message);
  open_or_fail(fp_per, "zelpers.dta", person_message);
  open_or_fail(fp_marr, "zelmarr.dta", marriage_message);
  open_or_fail(fp_notes, "zelnotes.dta", notes_message);
  console_flush();
  if (const int error = fp_out.open("zelmor.ged")) fail(output_open_message, error);
  open_or_fail(fp_cont, "zelcont.dta", control_message);

  std::tm now;
  write_header(fp_out, local_now(&now));

  // A control file shorter than its record reads as zeros where it ends.
  unsigned char raw[zelcont_size] = {};
  fp_cont.read_head(raw, sizeof raw);
  if (fp_cont.error() != 0) fail(control_message, fp_cont.error());
  zelcont maximum;
  decode_record(raw, &maximum);

  run_state& s = state;
  // The person pass stops at the first record that is not whole, or whose
  // number is not below the control record's count.
  while (read_next(fp_per, &s.who) && s.who.person_num < maximum.person) {
    show_progress("Processing person number ", s.who.person_num + 1LL);
    write_individual(s);
    fail_on_read_error();
  }
  fail_on_read_error();
  console_write("\n\n");

  // The family pass reads the control record's count of marriages from
  // the start of the file, and stops early at the first one not whole.
  fp_marr.rewind();
  while (--maximum.marriage >= 0 && read_next(fp_marr, &s.wed)) {
    write_family_opening(fp_out, s.wed.family_num);
    show_progress("Now processing family number ", s.wed.family_num + 1LL);
    write_family(s);
    fail_on_read_error();
  }
  fail_on_read_error();

  write_trailer(fp_out);
  if (const int error = fp_out.finish()) fail(output_write_message, error);
  console_flush();
  return 0;
}
