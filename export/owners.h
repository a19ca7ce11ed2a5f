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

// Whether every byte of the record is 0.
bool is_blank(const unsigned char* raw, std::size_t size);

// A link into the place file by where it stands: a person's birth,
// christening, death or burial (slot 0 to 3), or a marriage's event.
struct event_link {
  std::int64_t code = -1;  // p * 4 + slot for person p, -2 - f for family f; -1 for none
  static event_link of_person(std::int64_t p, int slot) { return {p * 4 + slot}; }
  static event_link of_family(int f) { return {-2 - std::int64_t(f)}; }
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
  // The person whose note writes line k, -1 for none; whether the line
  // is its owner's.
  std::int64_t note_writer(int k) const { return in_table(k) ? note_writer_[k] : -1; }
  bool note_named(int k) const { return in_table(k) && (note_flags_[k] & named) != 0; }
  bool note_blank(int k) const { return in_table(k) && (note_flags_[k] & blank_record) != 0; }
  // The person other than `p` that line k names as its owner and whose
  // own chain reaches it, or -1.
  std::int64_t note_owner_other_than(int k, std::int64_t p) const;

  // Whether some event record or note line that no link writes holds a
  // text: only then are the records no link reaches looked for.
  bool events_unwritten() const { return events_unwritten_; }
  bool notes_unwritten() const { return notes_unwritten_; }

  // For the summary: of the records written, those whose number decides
  // nothing, naming no person of the person file, or a person whose own
  // links do not reach them.
  long long events_naming_none() const { return event_counts_[0]; }
  long long events_naming_other() const { return event_counts_[1]; }
  long long notes_naming_none() const { return note_counts_[0]; }
  long long notes_naming_other() const { return note_counts_[1]; }

 private:
  static constexpr int table = linkable_records;
  enum : unsigned char { present = 1, blank_record = 2, has_text = 4, owner_reaches = 8, named = 16 };
  static bool in_table(int k) { return k >= 0 && k < table; }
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
  bool text_past_table_[2] = {};  // a text in an event record, a note line, past the table
  std::int64_t events_taken_ = 0, events_blank_ = 0;  // of the whole place file
  // The decisions.
  event_link event_writer_[table];
  event_link owners_first_[table];  // while deciding: the first of the owner's links
  std::int64_t note_writer_[table];
  bool events_unwritten_ = false, notes_unwritten_ = false;
  long long event_counts_[2] = {}, note_counts_[2] = {};
  chain_guard visited_;
};

#endif
