// export/owners.cc
#include "export/owners.h"

#include <algorithm>
#include <iterator>

#include "core/records.h"

const char* const event_names[4] = {"birth", "christening", "death", "burial"};

// The tables of persons and families are read only as far as they are
// filled; those of event records and note lines, where any link leads.
void owned_records::start(std::int64_t persons) {
  persons_ = persons;
  families_ = 0;
  std::fill(std::begin(event_flags_), std::end(event_flags_), 0);
  std::fill(std::begin(note_flags_), std::end(note_flags_), 0);
  std::fill(std::begin(event_writer_), std::end(event_writer_), event_link());
  std::fill(std::begin(owners_first_), std::end(owners_first_), event_link());
  std::fill(std::begin(note_writer_), std::end(note_writer_), -1);
  events_taken_ = events_blank_ = 0;
  event_counts_[0] = event_counts_[1] = note_counts_[0] = note_counts_[1] = 0;
}

void owned_records::take_person(std::int64_t p, const unsigned char* raw, bool blank) {
  if (p >= table) return;
  for (int slot = 0; slot < 4; ++slot)
    person_events_[p][slot] = std::int16_t(blank ? -1 : decode_person_link(raw, person_event_links[slot]));
  person_notes_[p] = std::int16_t(blank ? -1 : decode_person_link(raw, person_layout::notes));
}

void owned_records::take_family(int f, const unsigned char* raw, bool blank) {
  if (f >= table) return;
  families_ = f + 1;
  family_event_[f] = std::int16_t(blank ? -1 : decode_marriage_place(raw));
  spouses_[f][0] = std::int16_t(blank ? -1 : decode_int16(raw + marriage_layout::spouse_male));
  spouses_[f][1] = std::int16_t(blank ? -1 : decode_int16(raw + marriage_layout::spouse_female));
}

void owned_records::take_event_record(std::int64_t k, const unsigned char* raw, bool blank) {
  ++events_taken_;
  if (blank) ++events_blank_;
  if (k >= table) return;
  event_owner_[k] = std::int16_t(decode_owner(raw));
  event_flags_[k] = (unsigned char)(present | (blank ? blank_record : 0));
}

void owned_records::take_note_line(std::int64_t k, const unsigned char* raw, bool blank) {
  if (k >= table) return;
  note_owner_[k] = std::int16_t(decode_owner(raw));
  note_next_[k] = std::int16_t(decode_next_entry(raw));
  note_flags_[k] = (unsigned char)(present | (blank ? blank_record : 0));
}

bool owned_records::decide(record_file& person_file) {
  decide_events(person_file);
  decide_notes(person_file);
  return person_file.error() == 0;
}

// A link that reaches event record k: the first link of all, and the
// first of the owner's, are kept.
void owned_records::event_reached(int k, event_link by, bool owners) {
  if (owners) {
    event_flags_[k] |= owner_reaches;
    if (owners_first_[k].none()) owners_first_[k] = by;
  }
  if (event_writer_[k].none()) event_writer_[k] = by;
}

// A blank event record is as the old program leaves one of person 0's
// that has neither date nor place: taken where that person's links lead
// to it, as the others are, and not followed from any other link; in a
// file all of zeros none is.
void owned_records::decide_events(record_file& person_file) {
  const std::int64_t tabled = persons_ < table ? persons_ : table;
  auto linked = [&](int k) { return in_table(k) && (event_flags_[k] & present) != 0; };
  for (std::int64_t p = 0; p < tabled; ++p)
    for (int slot = 0; slot < 4; ++slot) {
      const int k = person_events_[p][slot];
      if (linked(k)) event_reached(k, event_link::of_person(p, slot), event_owner_[k] == p);
    }
  // No number names a person past the table: their links come first only
  // where no link before them reaches the record.
  for (std::int64_t p = table; p < persons_ && p < most_decided; ++p) {
    const unsigned char* raw = person_file.record_at(p);
    if (raw == nullptr) break;
    if (is_blank(raw, person_size)) continue;
    for (int slot = 0; slot < 4; ++slot) {
      const int k = decode_person_link(raw, person_event_links[slot]);
      if (linked(k)) event_reached(k, event_link::of_person(p, slot), false);
    }
  }
  for (int f = 0; f < families_; ++f) {
    const int k = family_event_[f];
    if (!linked(k)) continue;
    const int owner = event_owner_[k];
    event_reached(k, event_link::of_family(f),
                  person_exists(owner) && (owner == spouses_[f][0] || owner == spouses_[f][1]));
  }
  for (int k = 0; k < table; ++k) {
    unsigned char& flags = event_flags_[k];
    if ((flags & blank_record) != 0 && (flags & owner_reaches) != 0 && events_blank_ < events_taken_)
      flags &= (unsigned char)~blank_record;
    if (flags & blank_record) {
      event_writer_[k] = event_link();
    } else if (flags & owner_reaches) {
      event_writer_[k] = owners_first_[k];
      flags |= named;
    } else if (!event_writer_[k].none()) {
      ++event_counts_[person_exists(event_owner_[k]) ? 1 : 0];
    }
  }
}

void owned_records::write_chain(std::int64_t p, int first) {
  visited_.start();
  for (int k = first; note_usable(k) && visited_.first_visit(k); k = note_next_[k]) {
    const int owner = note_owner_[k];
    if ((owner != p && (note_flags_[k] & owner_reaches) != 0) || note_writer_[k] >= 0) return;
    note_writer_[k] = std::int32_t(p);
    if (owner == p)
      note_flags_[k] |= named;
    else
      ++note_counts_[person_exists(owner) ? 1 : 0];
  }
}

void owned_records::decide_notes(record_file& person_file) {
  // Which lines their owners' chains reach, followed as they stand.
  const std::int64_t tabled = persons_ < table ? persons_ : table;
  for (std::int64_t p = 0; p < tabled; ++p) {
    visited_.start();
    for (int k = person_notes_[p]; note_usable(k) && visited_.first_visit(k); k = note_next_[k])
      if (note_owner_[k] == p) note_flags_[k] |= owner_reaches;
  }
  // Then each person's note, in file order.
  for (std::int64_t p = 0; p < tabled; ++p) write_chain(p, person_notes_[p]);
  for (std::int64_t p = table; p < persons_ && p < most_decided; ++p) {
    const unsigned char* raw = person_file.record_at(p);
    if (raw == nullptr) break;
    if (!is_blank(raw, person_size)) write_chain(p, decode_person_link(raw, person_layout::notes));
  }
}

std::int64_t owned_records::note_owner_other_than(int k, std::int64_t p) const {
  if (!in_table(k) || (note_flags_[k] & owner_reaches) == 0 || note_owner_[k] == p) return -1;
  return note_owner_[k];
}

void owned_records::expected_owners(std::int16_t* event_first, std::int16_t* event_second, std::int16_t* note) {
  std::fill(event_first, event_first + table, -1);
  std::fill(event_second, event_second + table, -1);
  std::fill(note, note + table, -1);
  auto expect = [&](int k, int person) {
    if (!in_table(k) || person < 0) return;
    if (event_first[k] < 0)
      event_first[k] = std::int16_t(person);
    else if (event_second[k] < 0 && event_first[k] != person)
      event_second[k] = std::int16_t(person);
  };
  const std::int64_t tabled = persons_ < table ? persons_ : table;
  for (std::int64_t p = 0; p < tabled; ++p) {
    for (const std::int16_t k : person_events_[p]) expect(k, int(p));
    visited_.start();
    for (int k = person_notes_[p]; note_usable(k) && visited_.first_visit(k); k = note_next_[k]) {
      if (note[k] < 0) note[k] = std::int16_t(p);
      if (note_owner_[k] != p) break;
    }
  }
  for (int f = 0; f < families_; ++f) {
    expect(family_event_[f], spouses_[f][0]);
    expect(family_event_[f], spouses_[f][1]);
  }
}
