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
  namespace at = person_layout;
  take_text(raw + at::surname, &who->surname);
  take_text(raw + at::maiden_name, &who->maiden_name);
  take_text(raw + at::given_1, &who->given_1);
  take_text(raw + at::given_2, &who->given_2);
  take_text(raw + at::given_3, &who->given_3);
  take_text(raw + at::title, &who->title);
  who->gender = raw[at::gender];
  take_text(raw + at::date_birth, &who->date_birth);
  take_text(raw + at::date_death, &who->date_death);
  who->birth = decode_int16(raw + at::birth);
  who->christening = decode_int16(raw + at::christening);
  who->death = decode_int16(raw + at::death);
  who->burial = decode_int16(raw + at::burial);
  who->childs_family = decode_int16(raw + at::childs_family);
  who->family_num = decode_int16(raw + at::family_num);
  who->next_sibling = decode_next_sibling(raw);
  who->notes = decode_int16(raw + at::notes);
  who->person_num = decode_int16(raw + at::person_num);
}

// The fields of person_relations, from the same bytes as above.
void decode_record(const unsigned char* raw, person_relations* links) {
  links->gender = raw[person_layout::gender];
  links->childs_family = decode_int16(raw + person_layout::childs_family);
  links->next_sibling = decode_next_sibling(raw);
  links->person_num = decode_int16(raw + person_layout::person_num);
}

void decode_record(const unsigned char* raw, marriage* wed) {
  namespace at = marriage_layout;
  wed->spouse_male = decode_int16(raw + at::spouse_male);
  wed->spouse_female = decode_int16(raw + at::spouse_female);
  wed->next_wed_his = decode_int16(raw + at::next_wed_his);
  wed->next_wed_hers = decode_int16(raw + at::next_wed_hers);
  take_text(raw + at::date, &wed->date);
  // The two bytes after the divorce's hold a field of unknown use.
  wed->divorce = raw[at::divorce];
  wed->place = decode_int16(raw + at::place);
  wed->child_1 = decode_int16(raw + at::child_1);
  wed->family_num = decode_int16(raw + at::family_num);
}

void decode_record(const unsigned char* raw, notes* jottings) {
  // The owning person and the previous line are not read here.
  take_text(raw + notes_layout::text, &jottings->notes);
  jottings->next_entry = decode_next_entry(raw);
}

void decode_record(const unsigned char* raw, place* where) {
  // The owning person and the part number are not read here.
  where->counter = decode_int8(raw[place_layout::date_length]);
  std::memcpy(where->notes, raw + place_layout::date, sizeof where->notes);
}

void decode_record(const unsigned char* raw, zelcont* maximum) {
  maximum->person = decode_int16(raw);
  maximum->marriage = decode_int16(raw + 2);
}
