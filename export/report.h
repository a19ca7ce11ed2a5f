// export/report.h
// The report of what the export mended, in the words of a person who
// opens the export in a genealogy program. Every line begins with the
// record it is about, by its id in the export ("I12 John Smith", "F82"),
// names each record it mentions by its id too, and says what was done.
// All the wording is here: the callers give the facts.
//
// A line is made of the record and what it says, apart (repair_line), so
// that the printer can tell a run of the same repair over consecutive
// records and write it as one line ("I5 to I369, 365 persons: ...").
#ifndef DEZURUVI_EXPORT_REPORT_H
#define DEZURUVI_EXPORT_REPORT_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "export/repair_log.h"
#include "export/second_look.h"

// Who a line is about.
struct report_record {
  char kind;              // 'I' a person, 'F' a family
  long long number;       // from 1, as in the export
  std::string_view name;  // a person's name as exported, or empty
};

// Why a link leads to no record of the export.
struct link_fault {
  char kind;              // 'I' a person record, 'F' a marriage record
  bool in_file;           // in the file, but left out of the export
  const char* file;       // the file's name as on disk
  std::int64_t records;   // the whole records it holds
  std::int64_t exported;  // how many of them the export has
};

// A spouse's sex, and for one of unknown sex the role first recorded.
struct spouse_sex {
  long long person;     // from 1
  char sex;             // 'M', 'F', or 'U' for unknown
  bool first_husband;   // 'U': first recorded as a husband, not a wife
};

// What the export did with a link that failed.
enum class link_end { left_out, chain_ends };

// Records of a file by position from 1, in runs of consecutive ones, as
// they are met in file order: the first few runs, and how many in all.
struct record_runs {
  static constexpr int most_runs = 4;
  long long first[most_runs] = {}, last[most_runs] = {};
  int runs = 0;
  bool more = false;  // runs past the first most_runs
  long long count = 0;
  void add(long long record);
  // Those of `later`, every one past the last here.
  void add(const record_runs& later);
};

// The fields that a last record cut short keeps (see export/cut_record.h).
enum cut_field : unsigned {
  cut_names = 1u << 0,  // a person's: any of the names and the title
  cut_sex = 1u << 1,
  cut_dates = 1u << 2,  // the person's own dates of birth and death, or the marriage's own date
  cut_links = 1u << 3,  // any of its links
  cut_husband = 1u << 4,
  cut_wife = 1u << 10,
  cut_divorce = 1u << 5,
  cut_date = 1u << 6,  // an event record's
  cut_place = 1u << 7,
  cut_text = 1u << 8,      // a note line's, whole
  cut_text_part = 1u << 9  // a note line's, as far as it goes
};

// What a look at a file whose records may lie shifted saw (see
// export/shifts.h).
struct shift_finding {
  char kind = 0;              // 'I', 'F', 'E', 'N'; 0 when nothing was seen
  bool read_shifted = false;  // else the records disagree, and no offset makes them agree
  std::int64_t from = 0;      // the first record, from 0, of those that disagree as they lie
  int by = 0;                 // the bytes they are read further on (earlier, when negative), or would be at best
  // Of the records from `from` on that have something to agree with:
  // how many, how many agree as they lie; and, read `by` bytes on, how
  // many have something to agree with, and how many agree.
  long long evidence = 0, agree_as_lying = 0, evidence_shifted = 0, agree_shifted = 0;
};

// Where an event record or a note line that a link reaches is written
// instead: on `whose` (a person, or for a marriage's event record a
// family), as its `event` ("birth", "marriage"; for a note line unused).
struct written_elsewhere {
  report_record whose;
  const char* event;
  bool named;  // the record names `whose` (or a spouse of it) as its owner
};

namespace report {

// An event's record (place and date) past the end of zelplace.dta.
repair_line event_record_missing(const report_record& who, const char* event, long long record,
                                 const char* file, std::int64_t records);
// A note's chain of lines: back to a line already written, or on to one
// past the end of zelnotes.dta; `lines` were kept.
repair_line note_loop(const report_record& who, long long record, int lines);
repair_line note_line_missing(const report_record& who, long long record, const char* file,
                              std::int64_t records, int lines);
// A person's link to a family (`what`: "parents' family", "marriage")
// that leads to no family of the export.
repair_line family_link_fault(const report_record& who, const char* what, long long family,
                              const link_fault& fault, link_end end);
// A person past the records a link can reach, with a family of its own.
repair_line parents_unlinkable(const report_record& who, long long family, long long linkable);
// A person or marriage record whose own number is not the one of its
// place in `file`; it is exported at its place.
repair_line number_differs(const report_record& who, const char* file, long long own);
// A note line or event record (`record` from 1 in `file`) that no link
// reaches, listed with its texts, as it cannot be kept on a person:
// `owner` is the person its record names (from 1; 0 for none), which
// `person_file` (holding `persons`) does not have, or, with `no_room`,
// has but too many such records came before.
struct unlinked_record {
  const char* file;
  long long record;
  long long owner;
  bool no_room;
  const char* person_file;
  std::int64_t persons;
};
repair_line unlinked_note(const unlinked_record& r, const std::string& text);
repair_line unlinked_event(const unlinked_record& r, const std::string& date, const std::string& place);
// Why the code page found reads the texts better than `other_page`: a
// text as it reads in the page found, and as it would read in the other
// ("person I12 'SØRENSEN' would read 'S¥RENSEN' in 437"); `kind` and
// `number` name whose it is ("person I", 12).
std::string page_evidence(const char* kind, long long number, const std::string& reads,
                          const std::string& would_read, const char* other_page);
// A person's chain of marriages.
repair_line marriage_loop(const report_record& who, long long family);
repair_line marriage_of_others(const report_record& who, long long family);
repair_line marriage_added(const report_record& who, long long family);
// A person who is both a spouse (`role`: "husband", "wife") and a child
// of one family.
repair_line spouse_and_child(const report_record& who, const char* role, long long family);

// A family's husband or wife (`role`).
repair_line spouse_link_fault(long long family, const char* role, long long person, const link_fault& fault);
// Both the husband and the wife link name one person.
repair_line same_spouse_twice(long long family, long long person);
// The husband and the wife would take one role (`husbands`: the
// husband's); the husband keeps it, or the wife, and the other is tied
// to them as a partner.
repair_line spouses_of_one_role(long long family, const spouse_sex& husband, const spouse_sex& wife,
                                bool husbands);
// A spouse recorded in the role (`role`) their sex does not take.
repair_line spouse_role_changed(long long family, const char* role, const spouse_sex& who);
// A family's chain of children: `after` is the child whose sibling link
// failed, 0 for the family's own link to its first child.
repair_line child_link_fault(long long family, long long after, long long person, const link_fault& fault,
                             link_end end);
repair_line children_loop(long long family, long long person);
repair_line child_added(long long family, long long person);
repair_line children_overflow(long long most);

// A person or marriage record whose every byte is 0: its links, which
// all read 0, are not followed.
repair_line blank_record(const report_record& who);
// A link into a blank event record or note line (see note_loop for
// `lines`).
repair_line event_record_blank(const report_record& who, const char* event, long long record);
repair_line note_line_blank(const report_record& who, long long record, int lines);
// A link into an event record or note line that is written elsewhere:
// the record's date and place as the export writes them ("2 FEB 1860",
// "York"), either empty.
repair_line event_elsewhere(const report_record& who, const char* event, long long record,
                            const written_elsewhere& where, const std::string& date, const std::string& place);
repair_line note_elsewhere(const report_record& who, long long record, int lines, const written_elsewhere& where);
// A chain of children, and a person's chain of marriages, that reach a
// blank record.
repair_line children_reach_blank(long long family, long long person);
repair_line marriage_blank(const report_record& who, long long family);

// A date that family.ged gives otherwise than it is stored, of the
// `event` ("birth", "marriage", "unlinked event"); the texts as stored,
// the values as family.ged gives them ("APR 1841"). Read in part from
// `stored`, given as `value`, the stored text kept in a note:
repair_line date_read_in_part(const report_record& who, const char* event, const std::string& stored,
                              const std::string& value);
// A marriage's own date that is no date, with no event record to give it
// beside: kept in a note of the family.
repair_line marriage_date_in_note(long long family, const std::string& stored);
// Facts that cannot both be true (see export/second_look.h), told but
// not mended: a person's own, on the person, whose `sex` ('M', 'F',
// 'U') gives the words ("before he was born"); a child's birth against
// a parent's facts, on the child; a marriage's against a spouse's, on
// the family.
repair_line own_doubt(const report_record& who, char sex, const doubt& d);
repair_line child_doubt(const report_record& child, char sex, const report_record& parent, bool mother,
                        const doubt& d);
repair_line marriage_doubt(long long family, const report_record& spouse, bool husband, const doubt& d);

}  // namespace report

// What the summary tells, for each file and in all.
struct report_summary {
  std::string output;  // "family.ged", or "the export" for standard output
  struct file {
    const char* name = "";       // as on disk
    std::int64_t records = 0;    // whole records
    std::int64_t cut_short = 0;  // bytes of a last record cut short, 0 for none; one that is kept is
                                 // the last of `records`
    std::int64_t record_size = 0;
    std::int64_t used = 0;       // exported, or reached by links
    std::int64_t kept = 0;       // no link reaches them: kept on the persons they name
    std::int64_t listed = 0;     // no link reaches them, nor are they kept: listed in the report
    std::int64_t counted = -1;   // persons and marriages: what the control record counts
    std::int64_t misnumbered = 0;  // persons and marriages: records whose own number is not their place
    unsigned cut_kept = 0;         // a last record cut short: the fields kept (cut_field bits), 0: left out
    shift_finding shift;           // records that lie shifted
    record_runs blank;             // records whose every byte is 0
    // Event records and note lines written where a link reaches them,
    // whose number names no person, or a person whose links do not.
    std::int64_t naming_none = 0, naming_other = 0;
  } persons, marriages, places, notes;
  std::int64_t linkable = 0;     // links reach the first so many persons and families
  const char* control_name = "";
  int control_persons = 0, control_marriages = 0;
  // Bytes of its record the control file holds: a count whose two bytes
  // are not all there is lost.
  std::int64_t control_bytes = 6, control_size = 6;
  bool counts_persons() const { return control_bytes >= 2; }
  bool counts_marriages() const { return control_bytes >= 4; }
  long long repairs = 0, repair_lines = 0;
  // Dates family.ged gives otherwise than stored, each told with its
  // stored text, and their lines, runs being one line; facts that cannot
  // all be true, each a line of its own.
  long long dates = 0, date_lines = 0;
  long long doubts = 0;
  const char* code_page = "437";
  bool code_page_given = false;
  bool code_page_needed = true;       // found from the texts: some text has a byte above 127
  std::string code_page_evidence;     // found: "person I12 'SØRENSEN' would read 'S¥RENSEN' in 437"
  long long code_page_texts = 0;      // found: the texts that read better in it than in the other
  const char* code_page_other = "";   // found: the page that reads them next best
  // Given: the page found, where it reads the texts better than the one
  // given (else empty); the first text that shows it, and how many do.
  const char* code_page_better = "";
  std::string code_page_better_evidence;
  long long code_page_better_texts = 0;
  long long upper_controls = 0;       // 8859-1's control bytes 128 to 159, left out
  long long non_ascii = 0;
  std::string first_non_ascii;        // "I2: Jérôme"
  long long undefined[128] = {};      // characters from bytes the page leaves undefined, by byte - 128
};

// The summary's lines, each ended by a line feed.
std::string summary_text(const report_summary& s);

// The report's lines, told as the export goes, printed after the
// summary in record order: the persons' by number, then the families',
// then those about no record of the export, as they came; the lines
// about one record in the order they came. The same line over three or
// more records one after another is one line, its changing value, if
// any, the same in each or naming the next record each time, given from
// first to last ("I4 to I7, 4 persons: the note, line 901 to 904, is
// ..."); lines about other things may come between.
//
// The lines arrive as a few streams, each in record order (the records
// no link reaches, the families' links, the batches' persons and
// families, the second look's children and then marriages): they are
// spooled to a temporary file, a new segment begun wherever a line's
// record comes before the last one's, and the segments merged. Each
// segment holds a buffer while they are merged, so a source must give
// its lines in record order: then memory stays the same however many
// lines there are. With `quiet` nothing is spooled: the lines are only counted.
// Called from one thread at a time.
class report_printer : public repair_log {
 public:
  explicit report_printer(bool quiet) : quiet_(quiet) {}
  ~report_printer();
  report_printer(const report_printer&) = delete;
  report_printer& operator=(const report_printer&) = delete;

  void repair(repair_line line) override;
  // Once every line is told: counts the lines as print will print them.
  // Returns 0, or the error number of a temporary file that could not
  // be made, written or read back.
  int finish();
  // After finish: prints the lines to `out`, a buffer at a time; 0 or
  // the error number, as finish.
  int print(std::FILE* out);

  // The lines told, of each kind; after finish, the lines printed for
  // them, runs being one line.
  long long repairs() const { return told_[int(line_kind::repair)]; }
  long long dates() const { return told_[int(line_kind::date)]; }
  long long doubts() const { return told_[int(line_kind::doubt)]; }
  long long lines() const { return printed_[int(line_kind::repair)]; }
  long long date_lines() const { return printed_[int(line_kind::date)]; }
  long long doubt_lines() const { return printed_[int(line_kind::doubt)]; }

 private:
  class grouping;
  struct segment {
    long long begin, end;  // bytes of the spool
  };
  // Where a line goes in record order: persons, families, then lines
  // about no record.
  static long long order_of(const repair_line& line);
  // Merges the segments into `group`; 0 or an error number.
  int merge(grouping& group);
  void fail(int error);

  bool quiet_;
  std::FILE* spool_ = nullptr;
  int error_ = 0;
  long long spooled_ = 0;       // bytes written to the spool
  long long last_order_ = -1;
  std::vector<segment> segments_;
  std::string record_;          // one line's bytes, reused
  long long told_[3] = {}, printed_[3] = {};
};

#endif
