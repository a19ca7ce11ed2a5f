// export/owners.h
// Whose each event record and note line is, and so which link writes it.
// Every event record and every note line begins with the number of the
// person who owns it; a link is followed only where its record agrees,
// or where nothing says otherwise:
// - A record whose number names a person who exists and whose own links
//   reach it is that person's: it is written on the first of the owner's
//   links (for a marriage's event record, the owner is one of the spouses
//   of a marriage that links it), and no other link is followed into it.
// - A record whose number decides nothing (it names no person, or one
//   whose links do not reach it) is written on the first link that
//   reaches it: the persons' in file order (birth, christening, death,
//   burial, then the note), then the marriages'.
// - So a record is written once, however many links lead to it, and a
//   note chain ends where it runs into a line that another person's note
//   owns or has already written.
// - A blank record (every byte 0, as a bad sector or an interrupted copy
//   leaves it) is not followed: neither the links of a blank person or
//   marriage, which all read 0, nor a link into a blank event record or
//   note line.
// The first look hands over each record as it meets it; decide() then
// fixes, once, who writes what, for every thread to read. The tables are
// fixed, as links reach only the first linkable_records of a file.
#ifndef DEZURUVI_EXPORT_OWNERS_H
#define DEZURUVI_EXPORT_OWNERS_H

#include <cstddef>
#include <cstdint>

#include "core/chain.h"
#include "core/record_file.h"
#include "export/links.h"

// Whether every byte of the record is 0. Nearly every record has a byte
// other than 0 among its first.
inline bool is_blank(const unsigned char* raw, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i)
    if (raw[i] != 0) return false;
  return true;
}

// A link into the place file by where it stands: a person's birth,
// christening, death or burial (slot 0 to 3), or a marriage's event. The
// persons past most_decided (a person file of over 60 GB) take no part in
// who writes a record: theirs is always taken where no other link writes
// it, and their notes likewise.
constexpr std::int64_t most_decided = (std::int64_t(1) << 29) - 1;
struct event_link {
  std::int32_t code = -1;  // p * 4 + slot for person p, -2 - f for family f; -1 for none
  static event_link of_person(std::int64_t p, int slot) {
    return {p < most_decided ? std::int32_t(p * 4 + slot) : std::int32_t(-1)};
  }
  static event_link of_family(int f) { return {std::int32_t(-2 - f)}; }
  bool none() const { return code == -1; }
  bool family() const { return code <= -2; }
  std::int64_t person() const { return code / 4; }
  int slot() const { return int(code % 4); }
  int family_number() const { return int(-2 - code); }
  bool operator==(const event_link& other) const { return code == other.code; }
  bool operator!=(const event_link& other) const { return code != other.code; }
};

// The names of the events a link can stand for, by slot, and a marriage's.
extern const char* const event_names[4];
constexpr char marriage_event[] = "marriage";

class owned_records {
 public:
  // Before the first record: `persons` person records are exported.
  void start(std::int64_t persons);
  // Each record as the first look meets it, in file order, with whether
  // it is blank.
  void take_person(std::int64_t p, const unsigned char* raw, bool blank);
  void take_family(int f, const unsigned char* raw, bool blank);
  void take_event_record(std::int64_t k, const unsigned char* raw, bool blank);
  void take_note_line(std::int64_t k, const unsigned char* raw, bool blank);
  // Once every file is looked at: who writes each record. The persons
  // past linkable_records are read again through `person_file`; false
  // when a read failed.
  bool decide(record_file& person_file);

  // The link that writes event record k (none for a blank record, one no
  // link reaches or one past the records links reach), and whether it is
  // its owner's.
  event_link event_writer(int k) const { return k >= 0 && k < linkable_records ? event_writer_[k] : event_link(); }
  bool event_named(int k) const { return in_table(k) && (event_flags_[k] & named) != 0; }
  // Blank: every byte 0, but for one of person 0's, which the links that
  // reach it as its owner's take (it holds nothing).
  bool event_blank(int k) const { return in_table(k) && (event_flags_[k] & blank_record) != 0; }
  // The person whose note writes line k, -1 for none.
  std::int64_t note_writer(int k) const { return in_table(k) ? note_writer_[k] : -1; }
  bool note_blank(int k) const { return in_table(k) && (note_flags_[k] & blank_record) != 0; }
  // The person other than `p` that line k names as its owner and whose
  // own chain reaches it, or -1.
  std::int64_t note_owner_other_than(int k, std::int64_t p) const;

  // Whether event record or note line k, of those links reach, is in its
  // file, not blank, and written by no link.
  bool event_unwritten(int k) const { return in_table(k) && unwritten(event_flags_[k]) && event_writer_[k].none(); }
  bool note_unwritten(int k) const { return in_table(k) && unwritten(note_flags_[k]) && note_writer_[k] < 0; }

  // Who each event record and note line would name, were it as the links
  // say (-1: no link reaches it): for an event record the first person
  // whose link reaches it, or the husband of the first marriage, and a
  // second (the wife, or the next person); for a note line the person
  // whose note reaches it, its lines followed as far as they name that
  // person, and the first that does not.
  void expected_owners(std::int16_t* event_first, std::int16_t* event_second, std::int16_t* note);

  // For the summary: of the records written, those whose number decides
  // nothing, naming no person of the person file, or a person whose own
  // links do not reach them.
  long long events_naming_none() const { return event_counts_[0]; }
  long long events_naming_other() const { return event_counts_[1]; }
  long long notes_naming_none() const { return note_counts_[0]; }
  long long notes_naming_other() const { return note_counts_[1]; }

 private:
  static constexpr int table = linkable_records;
  enum : unsigned char { present = 1, blank_record = 2, owner_reaches = 4, named = 8 };
  static bool in_table(int k) { return k >= 0 && k < table; }
  static bool unwritten(unsigned char flags) { return (flags & (present | blank_record)) == present; }
  bool person_exists(int number) const { return number >= 0 && number < persons_; }
  // Record k of the notes file as a link reaches it: in the file and not
  // blank.
  bool note_usable(int k) const { return in_table(k) && (note_flags_[k] & (present | blank_record)) == present; }
  void decide_events(record_file& person_file);
  void decide_notes(record_file& person_file);
  // Person p's note, from line `first`: marks the lines it writes.
  void write_chain(std::int64_t p, int first);
  void event_reached(int k, event_link by, bool owners);

  std::int64_t persons_ = 0;
  // Of the first linkable_records persons and families: their links, -1
  // for a blank record's.
  std::int16_t person_events_[table][4];
  std::int16_t person_notes_[table];
  std::int16_t family_event_[table];
  std::int16_t spouses_[table][2];
  int families_ = 0;
  // Of the first linkable_records event records and note lines.
  std::int16_t event_owner_[table];
  unsigned char event_flags_[table];
  std::int16_t note_owner_[table];
  std::int16_t note_next_[table];
  unsigned char note_flags_[table];
  std::int64_t events_taken_ = 0, events_blank_ = 0;  // of the whole place file
  // The decisions.
  event_link event_writer_[table];
  event_link owners_first_[table];  // while deciding: the first of the owner's links
  std::int32_t note_writer_[table];
  long long event_counts_[2] = {}, note_counts_[2] = {};
  chain_guard visited_;
};

#endif
