// export/cut_record.cc
#include "export/cut_record.h"

#include <cstring>

#include "core/records.h"
#include "export/owners.h"

namespace {

// Copies fields one at a time from the bytes present into a record already filled with 0xFF, so a
// field that is skipped keeps that filling. `record` must have room for a whole record, since the
// offsets are those of the full layout.
struct cut_copy {
  const unsigned char* bytes;
  std::size_t present;
  unsigned char* record;

  // A field counts only when its last byte is there: two bytes at offset 10 need `present` to be
  // 12 or more.
  bool has(int offset, int size) const { return std::size_t(offset + size) <= present; }
  // A 16-bit link or number: kept when whole; whether it links anywhere.
  bool link(int offset) {
    if (has(offset, 2)) {
      std::memcpy(record + offset, bytes + offset, 2);
      return decode_int16(record + offset) >= 0;
    }
    // One byte of a link could form a wrong but valid number, so neither is used: both at 0xFF
    // decode to -1.
    record[offset] = record[offset + 1] = 0xff;
    return false;
  }
  // A text of `size` bytes, its length byte first: kept when its
  // characters are all there; whether it holds any.
  bool text(int offset, int size) {
    if (!has(offset, 1)) return false;
    // The length is held to the field's room, so an 11-byte date gives 10 characters at most. The
    // stored length byte itself is copied unclamped, and readers of the record must clamp it
    // again.
    const int length = clamp_length(decode_int8(bytes[offset]), size - 1);
    if (!has(offset + 1, length)) return false;
    std::memcpy(record + offset, bytes + offset, std::size_t(1 + length));
    return length > 0;
  }
  void byte(int offset) {
    if (has(offset, 1)) record[offset] = bytes[offset];
  }
};

unsigned whole_person(cut_copy& c) {
  namespace at = person_layout;
  unsigned kept = 0;
  for (const auto& f : at::texts)
    if (c.text(f.offset, f.size)) kept |= cut_names;
  // The sex counts as kept once its byte is there, whatever its value.
  if (c.has(at::gender, 1)) {
    c.byte(at::gender);
    kept |= cut_sex;
  }
  if (c.text(at::date_birth, 11)) kept |= cut_dates;
  if (c.text(at::date_death, 11)) kept |= cut_dates;
  for (const int link : {at::birth, at::christening, at::death, at::burial, at::childs_family, at::family_num,
                         at::next_sibling, at::notes})
    if (c.link(link)) kept |= cut_links;
  return kept;
}

unsigned whole_marriage(cut_copy& c) {
  namespace at = marriage_layout;
  unsigned kept = 0;
  if (c.link(at::spouse_male)) kept |= cut_husband;
  if (c.link(at::spouse_female)) kept |= cut_wife;
  for (const int link : {at::next_wed_his, at::next_wed_hers, at::place, at::child_1})
    if (c.link(link)) kept |= cut_links;
  if (c.text(at::date, 11)) kept |= cut_dates;
  c.byte(at::divorce);
  // The byte is copied whatever it holds, but only a yes is reported as kept.
  if (c.has(at::divorce, 1) && (c.bytes[at::divorce] == 'Y' || c.bytes[at::divorce] == 'y')) kept |= cut_divorce;
  return kept;
}

// The owner and part are copied without setting a bit, so an event with neither date nor place
// text comes out as 0 and is left out.
unsigned whole_event(cut_copy& c) {
  namespace at = place_layout;
  unsigned kept = 0;
  c.link(at::owner);
  c.byte(at::part);
  // The date's length byte stands apart from its 10 bytes.
  if (c.has(at::date_length, 1)) {
    const int length = clamp_length(decode_int8(c.bytes[at::date_length]), place_date_capacity);
    if (c.has(at::date, length)) {
      c.record[at::date_length] = c.bytes[at::date_length];
      std::memcpy(c.record + at::date, c.bytes + at::date, std::size_t(length));
      if (length > 0) kept |= cut_date;
    }
  }
  if (c.text(at::place, place_text_capacity + 1)) kept |= cut_place;
  return kept;
}

unsigned whole_note(cut_copy& c) {
  namespace at = notes_layout;
  unsigned kept = 0;
  c.link(at::owner);
  if (c.has(at::text, 1)) {
    const int length = clamp_length(decode_int8(c.bytes[at::text]), 50);
    // With a length byte of 30 and 12 characters present, `there` is 12. The length byte is
    // rewritten to match, or readers would take the 0xFF filling as text.
    const int there = int(c.present) - at::text - 1 < length ? int(c.present) - at::text - 1 : length;
    c.record[at::text] = (unsigned char)there;
    std::memcpy(c.record + at::text + 1, c.bytes + at::text + 1, std::size_t(there));
    if (there > 0) kept |= there < length ? cut_text_part : cut_text;
  }
  c.link(at::previous);
  c.link(at::next_entry);
  return kept;
}

}  // namespace

unsigned make_whole(char kind, const unsigned char* bytes, std::size_t present, unsigned char* record) {
  const std::size_t size = record_size_of(kind);
  // The filling comes before the early return, so `record` is overwritten even when the result is
  // 0.
  std::memset(record, 0xff, size);
  // The bytes of a record begun and cut off in a bad sector are no
  // record's.
  if (present == 0 || present >= size || is_blank(bytes, present)) return 0;
  cut_copy c{bytes, present, record};
  switch (kind) {
    case 'I': return whole_person(c);
    case 'F': return whole_marriage(c);
    case 'E': return whole_event(c);
    default: return whole_note(c);
  }
}

bool keep_cut_records(database_input* inputs, int count, cut_records* cut) {
  *cut = cut_records();
  unsigned* const kept[] = {&cut->persons, &cut->marriages, &cut->places, &cut->notes};
  for (int file = 0; file < 4; ++file) {
    record_file& reader = record_file_of(inputs[0], file);
    // Both buffers serve all four kinds, so `person_size` must be the largest record size.
    unsigned char bytes[person_size], record[person_size];
    const std::size_t present = reader.read_cut_record(bytes);
    // Checked before the bytes are used, so that a failed read is not taken for a file without a
    // cut record.
    if (reader.error() != 0) return false;
    const std::int64_t records = reader.record_count();
    // The cut record is the last one where the count already includes it, otherwise the one after:
    // position 40 for a count of 41 or 40 respectively.
    const std::int64_t position = records > 0 && reader.is_cut_record(records - 1) ? records - 1 : records;
    *kept[file] = make_whole(record_kinds[file], bytes, present, record);
    if (*kept[file] == 0) continue;
    if (record_kinds[file] == 'N' && (*kept[file] & cut_text_part) != 0) cut->note_line = position;
    // Only the first input reads the cut bytes; all get the same completed record, so every thread
    // sees the same data.
    for (int i = 0; i < count; ++i) record_file_of(inputs[i], file).keep_cut_record(record);
  }
  return true;
}
