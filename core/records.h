// core/records.h
// The record layouts as stored on disk: fixed size, no file header,
// record k at byte k * size. Integers are 16-bit, low byte first; a text
// is a signed length byte and its characters; a negative link means
// "no record". Records are decoded field by field from their bytes, so
// neither the compiler's padding nor the machine's byte order matters.
#ifndef DEZURUVI_CORE_RECORDS_H
#define DEZURUVI_CORE_RECORDS_H

#include <cstddef>

constexpr std::size_t person_size = 117;
constexpr std::size_t marriage_size = 28;
constexpr std::size_t notes_size = 57;
constexpr std::size_t place_size = 55;
constexpr std::size_t zelcont_size = 6;

// Where each field lies in its record, by byte. A person record's texts
// fill bytes 0 to 75, its gender byte follows, then its two dates and its
// 16-bit links. A note line and an event record begin with the number of
// the person who owns them.
namespace person_layout {
constexpr int surname = 0, maiden_name = 16, given_1 = 32, given_2 = 43, given_3 = 54, title = 65;
constexpr int gender = 76, date_birth = 77, date_death = 88;
constexpr int birth = 99, christening = 101, death = 103, burial = 105;
constexpr int childs_family = 107, family_num = 109, next_sibling = 111, notes = 113, person_num = 115;
// The name and title fields, by where they lie and their size.
constexpr struct {
  int offset, size;
} texts[] = {{surname, 16}, {maiden_name, 16}, {given_1, 11}, {given_2, 11}, {given_3, 11}, {title, 11}};
constexpr int texts_end = gender;
}  // namespace person_layout

namespace marriage_layout {
constexpr int spouse_male = 0, spouse_female = 2, next_wed_his = 4, next_wed_hers = 6, date = 8;
constexpr int divorce = 19, place = 22, child_1 = 24, family_num = 26;
}  // namespace marriage_layout

namespace notes_layout {
constexpr int owner = 0, text = 2, previous = 53, next_entry = 55;
}  // namespace notes_layout

// Bytes 0-1 the owner, 2 the part number, 3 the date's length, then the
// date's 10 bytes, the place's length and the place's 40 bytes.
namespace place_layout {
constexpr int owner = 0, part = 2, date_length = 3, date = 4, place = 14;
}  // namespace place_layout

// Capacities of the two texts inside a place record's `notes` bytes.
constexpr int place_date_capacity = 10;
constexpr int place_text_capacity = 40;

// Two's complement without relying on a narrowing cast.
inline int decode_int16(const unsigned char* p) {
  const int v = p[0] | (p[1] << 8);
  return v < 0x8000 ? v : v - 0x10000;
}

inline int decode_int8(unsigned char b) { return b < 0x80 ? b : b - 0x100; }

// How many characters a text holds, given its signed length: only 1 to
// 127 means content. A length beyond the field's capacity is cut to the
// capacity, so no reader ever leaves the field.
inline int clamp_length(int length, int capacity) {
  if (length < 1) return 0;
  return length < capacity ? length : capacity;
}

// A text field of N bytes: the length byte, then up to N - 1 characters.
template <int N>
struct text {
  unsigned char bytes[N];
  int length() const { return clamp_length(decode_int8(bytes[0]), N - 1); }
  const unsigned char* chars() const { return bytes + 1; }
};

// The same, read where it lies in a record's bytes.
template <int N>
struct text_at {
  const unsigned char* bytes;
  int length() const { return clamp_length(decode_int8(bytes[0]), N - 1); }
  const unsigned char* chars() const { return bytes + 1; }
};

struct person {
  text<16> surname;
  text<16> maiden_name;
  text<11> given_1;
  text<11> given_2;
  text<11> given_3;
  text<11> title;
  unsigned char gender;
  text<11> date_birth;
  text<11> date_death;
  int birth;
  int christening;
  int death;
  int burial;
  int childs_family;
  int family_num;
  int next_sibling;
  int notes;
  int person_num;
};

struct marriage {
  int spouse_male;
  int spouse_female;
  int next_wed_his;
  int next_wed_hers;
  text<11> date;  // the marriage's own date text; the old converter never reads it
  unsigned char divorce;
  int place;
  int child_1;
  int family_num;
};

struct notes {
  text<51> notes;
  int next_entry;
};

struct place {
  int counter;               // date length, signed
  unsigned char notes[51];   // date bytes 0-9, place length at 10, place text 11-50
  int date_length() const { return clamp_length(counter, place_date_capacity); }
  const unsigned char* date_chars() const { return notes; }
  int place_length() const { return clamp_length(decode_int8(notes[10]), place_text_capacity); }
  const unsigned char* place_chars() const { return notes + 11; }
};

struct zelcont {
  int person;
  int marriage;
};

void decode_record(const unsigned char* raw, person* who);
// Single fields read straight from a record's bytes, for the passes that
// need no more of it.
// Of a person record, only the link to the next child of the same
// parents: all that following a chain of children needs.
inline int decode_next_sibling(const unsigned char* raw) { return decode_int16(raw + person_layout::next_sibling); }
// A person record's links to its four event records (birth, christening,
// death, burial) and to its first note line.
constexpr int person_event_links[] = {person_layout::birth, person_layout::christening, person_layout::death,
                                      person_layout::burial};
inline int decode_person_link(const unsigned char* raw, int at) { return decode_int16(raw + at); }
// A marriage record's link to its event record.
inline int decode_marriage_place(const unsigned char* raw) { return decode_int16(raw + marriage_layout::place); }
// A note line's link to the next, and its text.
inline int decode_next_entry(const unsigned char* raw) { return decode_int16(raw + notes_layout::next_entry); }
inline text_at<51> note_text(const unsigned char* raw) { return {raw + notes_layout::text}; }
// An event record's place text.
inline text_at<place_text_capacity + 1> place_text(const unsigned char* raw) { return {raw + place_layout::place}; }
// The person a note line or event record names as its owner.
inline int decode_owner(const unsigned char* raw) {
  static_assert(notes_layout::owner == place_layout::owner, "both begin with their owner");
  return decode_int16(raw + notes_layout::owner);
}
// Of a person record, only what relates it to other records and its own
// number, without the texts: what a pass over the relations needs.
struct person_relations {
  unsigned char gender;
  int childs_family;
  int next_sibling;
  int person_num;
};
void decode_record(const unsigned char* raw, person_relations* links);
void decode_record(const unsigned char* raw, marriage* wed);
void decode_record(const unsigned char* raw, notes* jottings);
void decode_record(const unsigned char* raw, place* where);
void decode_record(const unsigned char* raw, zelcont* maximum);

// The size on disk of each record type, for the generic readers.
constexpr std::size_t record_size(const person*) { return person_size; }
constexpr std::size_t record_size(const marriage*) { return marriage_size; }
constexpr std::size_t record_size(const notes*) { return notes_size; }
constexpr std::size_t record_size(const place*) { return place_size; }

#endif
