// export/export.cc
#include "export/export.h"

#include "export/links.h"
#include "export/owners.h"
#include "export/page_finder.h"
#include "export/second_look.h"
#include "export/shifts.h"
#include "export/unlinked.h"

namespace {

// The tables are large and fixed; one run uses one of each.
family_links links;
owned_records owners;
unlinked_records unlinked;
written_records written;
life_table lives;

// Every whole record of the marriage file is a family; links reach the
// first linkable_records.
int family_count(database_input& db) {
  const std::int64_t records = db.marriages.record_count();
  return records < linkable_records ? int(records) : linkable_records;
}

// One pass over each file before the export's own: the texts for the
// code page, the relations, the records whose
// own number is not their place, the blank records, and whose each event
// record and note line is; then which records links write, and those
// they do not. False when a read failed.
bool first_look(database_input& db, page_finder& finder, export_summary* summary) {
  owners.start(db.persons.record_count());
  unlinked.start(db.persons.record_count(), owners);
  db.persons.rewind();
  long long k = 0;
  for (const unsigned char* raw; (raw = db.persons.next_record()) != nullptr; ++k) {
    finder.look_at_person(raw, k + 1);
    const bool blank = is_blank(raw, person_size);
    person_relations who{0, -1, -1, int(k)};
    if (blank)
      summary->blank_persons.add(k + 1);
    else
      decode_record(raw, &who);
    links.take_person(k, who, blank);
    owners.take_person(k, raw, blank);
    if (who.person_num != k && !db.persons.is_cut_record(k)) ++summary->persons_misnumbered;
  }
  if (db.persons.error() != 0) return false;

  const int families = family_count(db);
  db.marriages.rewind();
  k = 0;
  for (const unsigned char* raw; (raw = db.marriages.next_record()) != nullptr; ++k) {
    if (k >= families) continue;
    const bool blank = is_blank(raw, marriage_size);
    marriage wed{-1, -1, -1, -1, {}, 0, -1, -1, int(k)};
    if (blank)
      summary->blank_families.add(k + 1);
    else
      decode_record(raw, &wed);
    links.take_family(int(k), wed, blank);
    owners.take_family(int(k), raw, blank);
    if (wed.family_num != k && !db.marriages.is_cut_record(k)) ++summary->families_misnumbered;
  }
  if (db.marriages.error() != 0) return false;
  links.files_read(db.persons, db.marriages, families);

  db.place.rewind();
  k = 0;
  record_runs blank_past;  // past the records links reach
  for (const unsigned char* raw; (raw = db.place.next_record()) != nullptr; ++k) {
    finder.look_at_place(raw, k + 1);
    const bool blank = is_blank(raw, place_size);
    if (k >= linkable_records) {
      if (blank) blank_past.add(k + 1);
      unlinked.count_place(k, raw);
    }
    owners.take_event_record(k, raw, blank);
  }
  if (db.place.error() != 0) return false;

  db.notes.rewind();
  k = 0;
  for (const unsigned char* raw; (raw = db.notes.next_record()) != nullptr; ++k) {
    finder.look_at_note(raw, k + 1);
    const bool blank = is_blank(raw, notes_size);
    if (blank) summary->blank_notes.add(k + 1);
    if (k >= linkable_records) unlinked.count_note(k, raw);
    owners.take_note_line(k, raw, blank);
  }
  if (db.notes.error() != 0) return false;
  if (!owners.decide(db.persons)) return false;
  // Blank, once the links that take a blank record of person 0's are known.
  const std::int64_t places = db.place.record_count();
  for (int e = 0; e < linkable_records && e < places; ++e)
    if (owners.event_blank(e)) summary->blank_places.add(e + 1);
  summary->blank_places.add(blank_past);
  // The records links could reach but do not write, read again: kept on
  // their owners or told, with those past them.
  for (int r = 0; r < linkable_records; ++r) {
    if (owners.note_unwritten(r))
      if (const unsigned char* raw = db.notes.record_at(r)) unlinked.count_note(r, raw);
    if (owners.event_unwritten(r))
      if (const unsigned char* raw = db.place.record_at(r)) unlinked.count_place(r, raw);
  }
  if (db.notes.error() != 0 || db.place.error() != 0) return false;
  summary->places_naming_none = owners.events_naming_none();
  summary->places_naming_other = owners.events_naming_other();
  summary->notes_naming_none = owners.notes_naming_none();
  summary->notes_naming_other = owners.notes_naming_other();
  return true;
}

// Whether some records of a file disagree with their places or links:
// only then can it lie shifted.
bool some_disagree(const export_summary& s, int file) {
  if (file == 0) return s.persons_misnumbered >= 3;
  if (file == 1) return s.families_misnumbered >= 3;
  if (file == 2) return s.places_naming_none + s.places_naming_other >= 3;
  return s.notes_naming_none + s.notes_naming_other >= 3;
}

// The first look, and again where a file is found to lie shifted: first
// by the person and marriage records' own numbers, then, with the links
// read right, by the persons the event records and note lines name.
bool look_at_files(database_input* inputs, int input_count, page_finder& finder, export_summary* summary) {
  if (!keep_cut_records(inputs, input_count, &summary->cut) || !first_look(inputs[0], finder, summary)) return false;
  for (int round = 0; round < 2; ++round) {
    bool looked = false, moved = false;
    for (int file = 2 * round; file < 2 * round + 2; ++file) {
      if (!some_disagree(*summary, file)) continue;
      looked = true;
      record_file& reader = record_file_of(inputs[0], file);
      summary->shifts[file] = file < 2 ? find_number_shift(reader, record_kinds[file])
                                       : find_owner_shift(reader, record_kinds[file], owners);
      if (reader.error() != 0) return false;
      const shift_finding& found = summary->shifts[file];
      if (!found.read_shifted) continue;
      moved = true;
      for (int i = 1; i < input_count; ++i) record_file_of(inputs[i], file).shift(found.from, found.by);
    }
    if (!looked) continue;
    if (moved) {
      export_summary again;
      again.page = summary->page;
      for (int file = 0; file < 4; ++file) again.shifts[file] = summary->shifts[file];
      *summary = again;
      finder = page_finder(summary->page);
    }
    // A record cut short that the look let go of is kept again.
    if (!keep_cut_records(inputs, input_count, &summary->cut) || (moved && !first_look(inputs[0], finder, summary)))
      return false;
  }
  return true;
}
}  // namespace

export_result export_database(database_input* inputs, int input_count, const export_settings& settings,
                              file_writer& out, repair_log& log, export_summary* summary, int* error) {
  *summary = export_summary();
  written.clear();
  lives.clear();
  summary->page = settings.page;
  // The texts are looked at for a page given too, to tell where another
  // reads them better.
  page_finder finder(summary->page);
  if (!look_at_files(inputs, input_count, finder, summary)) return export_result::read_failed;
  const int finder_error = finder.load_error();
  if (finder_error != 0 && summary->page == nullptr) {
    *error = finder_error;
    return export_result::no_code_page;
  }
  if (summary->page != nullptr) {
    // A page given is judged where the others load; it is read all the same.
    if (finder_error == 0) {
      const page_finder::against judged = finder.judge(*summary->page);
      summary->page_better = judged.better;
      summary->page_better_evidence = judged.evidence;
      summary->page_better_texts = judged.texts;
    }
  } else {
    const page_finder::finding found = finder.best();
    summary->page_needed = found.page != nullptr;
    summary->page = found.page != nullptr ? found.page : find_code_page("437");
    summary->page_evidence = found.evidence;
    summary->page_texts = found.deciding;
    summary->page_other = found.other;
  }
  code_page_decoder decoder;
  if (const int load_error = decoder.load(*summary->page)) {
    *error = load_error;
    return export_result::no_code_page;
  }
  code_page_decoder told = decoder;  // its counts are not the summary's
  if (!unlinked.finish(inputs[0], told, log)) return export_result::read_failed;
  summary->places_kept = unlinked.events_kept();
  summary->places_listed = unlinked.events_listed();
  summary->notes_kept = unlinked.notes_kept();
  summary->notes_listed = unlinked.notes_listed();
  summary->families = family_count(inputs[0]);
  findings_total found;
  const export_tables tables{links, owners, unlinked, written, summary->cut, lives};
  if (!export_batches(inputs, input_count, settings, summary->families, links, tables, decoder, out, log,
                      &found, &summary->failed_input))
    return export_result::read_failed;
  summary->persons = links.persons();
  summary->note_lines = found.note_lines();
  summary->non_ascii = found.non_ascii();
  summary->upper_controls = found.upper_controls();
  summary->first_non_ascii = found.first_non_ascii();
  for (int b = 0; b < 128; ++b) summary->undefined[b] = found.undefined(b);
  summary->places_written = written.places();
  summary->notes_written = written.notes();
  if (const int write_error = out.error()) {
    *error = write_error;
    return export_result::write_failed;
  }
  return export_result::done;
}
