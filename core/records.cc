// core/records.cc
// Field-by-field decoding of the five record types at their offsets.
#include "core/records.h"

#include <cstring>

namespace {

template <int N>
void take_text(const unsigned char* raw, text<N>* field) {
  std::memcpy(field->bytes, raw, N);
}

}  // namespace

void decode_record(const unsigned char* raw, person* who) {
  take_text(raw + 0, &who->surname);
  take_text(raw + 16, &who->maiden_name);
  take_text(raw + 32, &who->given_1);
  take_text(raw + 43, &who->given_2);
  take_text(raw + 54, &who->given_3);
  take_text(raw + 65, &who->title);
  who->gender = raw[76];
  take_text(raw + 77, &who->date_birth);
  take_text(raw + 88, &who->date_death);
  who->birth = decode_int16(raw + 99);
  who->christening = decode_int16(raw + 101);
  who->death = decode_int16(raw + 103);
  who->burial = decode_int16(raw + 105);
  who->childs_family = decode_int16(raw + 107);
  who->family_num = decode_int16(raw + 109);
  who->next_sibling = decode_next_sibling(raw);
  who->notes = decode_int16(raw + 113);
  who->person_num = decode_int16(raw + 115);
}

// The fields of person_relations, from the same bytes as above.
void decode_record(const unsigned char* raw, person_relations* links) {
  links->gender = raw[76];
  links->childs_family = decode_int16(raw + 107);
  links->next_sibling = decode_next_sibling(raw);
  links->person_num = decode_int16(raw + 115);
}

void decode_record(const unsigned char* raw, marriage* wed) {
  wed->spouse_male = decode_int16(raw + 0);
  wed->spouse_female = decode_int16(raw + 2);
  wed->next_wed_his = decode_int16(raw + 4);
  wed->next_wed_hers = decode_int16(raw + 6);
  take_text(raw + 8, &wed->date);
  // Bytes 20-21 hold a field of unknown use.
  wed->divorce = raw[19];
  wed->place = decode_int16(raw + 22);
  wed->child_1 = decode_int16(raw + 24);
  wed->family_num = decode_int16(raw + 26);
}

void decode_record(const unsigned char* raw, notes* jottings) {
  // Bytes 0-1 name the owning person and 53-54 the previous line: unused.
  take_text(raw + 2, &jottings->notes);
  jottings->next_entry = decode_int16(raw + 55);
}

void decode_record(const unsigned char* raw, place* where) {
  // Bytes 0-2 (owning person, part number) are unused.
  where->counter = decode_int8(raw[3]);
  std::memcpy(where->notes, raw + 4, sizeof where->notes);
}

void decode_record(const unsigned char* raw, zelcont* maximum) {
  maximum->person = decode_int16(raw + 0);
  maximum->marriage = decode_int16(raw + 2);
}
