// dezuruvi/conversion.cc
#include "dezuruvi/conversion.h"

#include <pthread.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <ctime>

#include "system/processors.h"
#include "core/record_file.h"
#include "core/records.h"
#include "dezuruvi/batches.h"
#include "dezuruvi/family.h"
#include "dezuruvi/individual.h"
#include "dezuruvi/run_state.h"
#include "dezuruvi/writer.h"
#include "dezuruvi/console.h"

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
// Each converting thread has caches of its own.
constexpr int converting_threads = 3;
constexpr int cached_pages = 16;
constexpr int page_records = record_file::records_per_page;
unsigned char place_cache[converting_threads][cached_pages * page_records * place_size];
unsigned char person_cache[converting_threads][cached_pages * page_records * person_size];
unsigned char marriage_cache[converting_threads][cached_pages * page_records * marriage_size];
unsigned char notes_cache[converting_threads][cached_pages * page_records * notes_size];
unsigned char control_cache[page_records * zelcont_size];

// The output buffers: the output's two, or the batches' eight. Like the
// caches they live outside the stack, and they fill one huge page where
// the system has them.
alignas(1 << 21) unsigned char output_storage[1 << 21];
static_assert(record_batches::buffers * record_batches::buffer_bytes <= sizeof output_storage &&
                  2 * output::write_size <= sizeof output_storage,
              "the buffers fit");
output fp_out(output_storage);
// zelmor.ged when it is written in batches, which fp_out does not open.
output_replacement batches_output;
record_batches::progress_room batch_progress;

// What the batches are (see dezuruvi/batches.h): persons, then families,
// with the rules of their passes.
struct batch_plan {
  std::int64_t batch_records = default_batch_records;
  std::int64_t person_records = 0;
  int person_limit = 0;       // the control record's count of persons
  std::int64_t families = 0;  // the control record's count, up to the file's end
  std::int64_t batches(std::int64_t records) const { return (records + batch_records - 1) / batch_records; }
  std::int64_t persons_last() const { return batches(person_records); }
  std::int64_t families_last() const { return persons_last() + batches(families); }
};

// The four files whose reads can fail while records are written, in the
// order they are looked at, and what each failure says.
const char* const read_messages[] = {place_message, person_message, marriage_message, notes_message};

// The first of the four whose read failed, or -1.
int failed_file(const run_state& s, int* error) {
  const record_file* files[] = {&s.fp_place, &s.fp_per, &s.fp_marr, &s.fp_notes};
  for (int i = 0; i < 4; ++i)
    if (files[i]->error() != 0) {
      *error = files[i]->error();
      return i;
    }
  return -1;
}

bool a_read_failed(const run_state& s) {
  int error = 0;
  return failed_file(s, &error) >= 0;
}

// The four files records are written from, open.
struct record_files {
  record_file& place;
  record_file& per;
  record_file& marr;
  record_file& notes;
};

// One converting thread's own: its share of the batches, its output and
// the state its writers work on.
struct converter {
  converter(record_batches& batches, const record_files& files)
      : share(batches), out(share), s{out, files.place, files.per, files.marr, files.notes} {}
  batch_share share;
  output out;
  run_state s;
};

// Converts batch b with the rules of its pass, as one thread would run
// that stretch of it. False when a read failed.
bool convert_batch(converter& c, const batch_plan& plan, std::int64_t b) {
  run_state& s = c.s;
  c.share.start(b);
  // Where the family pass begins, or the trailer when it has no batch.
  if (b == plan.persons_last() + 1) c.share.progress(c.out, "\n\n");
  bool ends_pass = false;
  if (b <= plan.persons_last()) {
    const std::int64_t first = (b - 1) * plan.batch_records;
    const std::int64_t end = std::min(first + plan.batch_records, plan.person_records);
    s.fp_per.read_from(first);
    for (std::int64_t k = first; k < end; ++k) {
      ends_pass = !read_next(s.fp_per, &s.who) || s.who.person_num >= plan.person_limit;
      if (ends_pass) break;
      c.share.progress_line(c.out, "Processing person number ", s.who.person_num + 1LL);
      write_individual(s);
      if (a_read_failed(s)) break;
    }
  } else {
    const std::int64_t first = (b - plan.persons_last() - 1) * plan.batch_records;
    const std::int64_t end = std::min(first + plan.batch_records, plan.families);
    s.fp_marr.read_from(first);
    for (std::int64_t k = first; k < end; ++k) {
      ends_pass = !read_next(s.fp_marr, &s.wed);
      if (ends_pass) break;
      write_family_opening(c.out, s.wed.family_num);
      c.share.progress_line(c.out, "Now processing family number ", s.wed.family_num + 1LL);
      write_family(s);
      if (a_read_failed(s)) break;
    }
  }
  int error = 0;
  const int failed = failed_file(s, &error);
  if (failed >= 0) {
    c.share.fail(c.out, failed, error);
    return false;
  }
  c.share.finish(c.out, ends_pass);
  return true;
}

void convert_batches(converter& c, record_batches& batches, const batch_plan& plan) {
  for (std::int64_t b; (b = batches.next_batch()) > 0;)
    if (!convert_batch(c, plan, b)) return;
}

// A converting thread beside the first, number k from 1, with readers of
// its own on the first thread's open files.
class helper_converter {
 public:
  helper_converter(int k, record_batches& batches, const batch_plan& plan, const record_files& first)
      : batches_(batches),
        plan_(plan),
        place_(place_size, place_cache[k], sizeof place_cache[k]),
        per_(person_size, person_cache[k], sizeof person_cache[k]),
        marr_(marriage_size, marriage_cache[k], sizeof marriage_cache[k]),
        notes_(notes_size, notes_cache[k], sizeof notes_cache[k]) {
    place_.read_alongside(first.place);
    per_.read_alongside(first.per);
    marr_.read_alongside(first.marr);
    notes_.read_alongside(first.notes);
  }
  bool start() {
    // Its converter lives on its stack.
    started_ = start_thread(&thread_, run, this, 1 << 20);
    return started_;
  }
  void join() {
    if (started_) pthread_join(thread_, nullptr);
    started_ = false;
  }

 private:
  static void* run(void* self) {
    helper_converter& t = *static_cast<helper_converter*>(self);
    converter c(t.batches_, {t.place_, t.per_, t.marr_, t.notes_});
    convert_batches(c, t.batches_, t.plan_);
    return nullptr;
  }

  record_batches& batches_;
  const batch_plan& plan_;
  record_file place_, per_, marr_, notes_;
  pthread_t thread_{};
  bool started_ = false;
};

// The threads of a run in batches while they run: a failure stops them
// before the process ends.
struct batch_threads {
  record_batches& batches;
  helper_converter* helpers;
  int helper_count;
  void join_helpers() {
    for (int k = 0; k < helper_count; ++k) helpers[k].join();
  }
};
batch_threads* threads = nullptr;

// Every failure once zelmor.ged is open leaves it as far as its buffers
// went to the system, and emptied if none did.
[[noreturn]] void stop(const char* message, int error) {
  if (threads != nullptr) {
    threads->batches.stop();
    threads->join_helpers();
    threads->batches.finish();
  } else {
    fp_out.wait_for_writes();
  }
  fail(message, error);
}

// The console is shown before each file is opened, so that whatever the
// system makes a person wait for comes after what was written so far.
void open_or_fail(record_file& file, const char* name, const char* message) {
  console_flush();
  const int error = file.open(name);
  if (error != 0) stop(message, error);
}

// A file that could not be read is reported as one that could not be
// opened: with its own message, right after the record that needed it.
void fail_on_read_error(const run_state& s) {
  int error = 0;
  const int failed = failed_file(s, &error);
  if (failed >= 0) stop(read_messages[failed], error);
}

// The two passes on this thread alone.
void convert_in_turn(run_state& s, zelcont maximum) {
  // The person pass stops at the first record that is not whole, or whose
  // number is not below the control record's count.
  while (read_next(s.fp_per, &s.who) && s.who.person_num < maximum.person) {
    console_write("Processing person number ");
    console_number(s.who.person_num + 1LL);
    console_write(" \r");
    console_progress();
    write_individual(s);
    fail_on_read_error(s);
  }
  fail_on_read_error(s);
  console_write("\n\n");

  // The family pass reads the control record's count of marriages from
  // the start of the file, and stops early at the first one not whole.
  s.fp_marr.rewind();
  while (--maximum.marriage >= 0 && read_next(s.fp_marr, &s.wed)) {
    write_family_opening(fp_out, s.wed.family_num);
    console_write("Now processing family number ");
    console_number(s.wed.family_num + 1LL);
    console_write(" \r");
    console_progress();
    write_family(s);
    fail_on_read_error(s);
  }
  fail_on_read_error(s);

  write_trailer(fp_out);
  if (const int error = fp_out.finish()) fail(output_write_message, error);
}

// The two passes in batches: the header is batch 0, the trailer the
// batch after the last.
void convert_in_batches(record_batches& batches, batch_threads& running, const batch_plan& plan,
                        const record_files& first, const std::tm* now) {
  converter c(batches, first);
  c.share.start(0);
  write_header(c.out, now);
  c.share.finish(c.out, false);
  batches.begin(plan.persons_last(), plan.families_last());
  convert_batches(c, batches, plan);
  c.share.start(plan.families_last() + 1);
  if (plan.families_last() == plan.persons_last()) c.share.progress(c.out, "\n\n");
  write_trailer(c.out);
  c.share.finish(c.out, false);
  running.join_helpers();
  threads = nullptr;
  const int write_error = batches.finish();
  batches_output.finish();
  int failed = 0, read_error = 0;
  if (batches.read_failed(&failed, &read_error)) fail(read_messages[failed], read_error);
  if (write_error != 0) fail(output_write_message, write_error);
}

}  // namespace

int convert_database(long long batch_records) {
  record_file fp_place(place_size, place_cache[0], sizeof place_cache[0]);
  record_file fp_per(person_size, person_cache[0], sizeof person_cache[0]);
  record_file fp_marr(marriage_size, marriage_cache[0], sizeof marriage_cache[0]);
  record_file fp_notes(notes_size, notes_cache[0], sizeof notes_cache[0]);
  record_file fp_cont(zelcont_size, control_cache, sizeof control_cache);
  // And before each write of zelmor.ged: a slow disk then shows the
  // number of the record being written.
  fp_out.before_write(console_flush);

  open_or_fail(fp_place, "zelplace.dta", place_message);
  open_or_fail(fp_per, "zelpers.dta", person_message);
  open_or_fail(fp_marr, "zelmarr.dta", marriage_message);
  open_or_fail(fp_notes, "zelnotes.dta", notes_message);
  const record_files files{fp_place, fp_per, fp_marr, fp_notes};

  // Asked before the buffers are first touched: one fault for a huge page
  // instead of 512 for small ones. Where the system has none, nothing
  // changes.
  madvise(output_storage, sizeof output_storage, MADV_HUGEPAGE);

  // The threads start now: a new one can take a millisecond to run.
  record_batches batches(output_storage, batch_progress, console_write, console_flush);
  batch_plan plan;
  plan.batch_records = std::max(batch_records, 1LL);
  helper_converter helpers[converting_threads - 1] = {{1, batches, plan, files}, {2, batches, plan, files}};
  batch_threads running{batches, helpers, 0};
  const int processors = usable_processors();
  if (processors >= 2 && fp_per.record_count() + fp_marr.record_count() > plan.batch_records &&
      batches.start()) {
    while (running.helper_count < std::min(processors, converting_threads) - 1 &&
           helpers[running.helper_count].start())
      ++running.helper_count;
    if (running.helper_count > 0) {
      threads = &running;
    } else {
      batches.stop();
      batches.finish();
    }
  }

  console_flush();
  int fd = -1;
  bool regular = false;
  const int open_error =
      threads != nullptr ? batches_output.open("zelmor.ged", &fd, &regular) : fp_out.open("zelmor.ged");
  if (open_error != 0) stop(output_open_message, open_error);
  if (threads != nullptr) batches.open(fd, regular, &batches_output);
  open_or_fail(fp_cont, "zelcont.dta", control_message);

  std::tm now_storage;
  const std::tm* now = local_now(&now_storage);
  if (threads == nullptr) write_header(fp_out, now);

  // A control file shorter than its record reads as zeros where it ends.
  unsigned char raw[zelcont_size] = {};
  fp_cont.read_head(raw, sizeof raw);
  if (fp_cont.error() != 0) stop(control_message, fp_cont.error());
  zelcont maximum;
  decode_record(raw, &maximum);

  if (threads != nullptr) {
    plan.person_records = fp_per.record_count();
    plan.person_limit = maximum.person;
    plan.families = std::min<std::int64_t>(std::max(maximum.marriage, 0), fp_marr.record_count());
    convert_in_batches(batches, running, plan, files, now);
  } else {
    run_state s{fp_out, fp_place, fp_per, fp_marr, fp_notes};
    convert_in_turn(s, maximum);
  }
  console_flush();
  return 0;
}
