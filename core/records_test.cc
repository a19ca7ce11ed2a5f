// core/records_test.cc
// Each field is decoded from its own offset: the records are assembled
// here byte by byte, with a different value in every field.
#include "core/records.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The conversion to unsigned makes a negative value its two's complement: -2 is stored as fe ff,
// and -32768 as 00 80.
void put16(unsigned char* raw, int offset, int v) {
  raw[offset] = static_cast<unsigned char>(v & 0xff);
  raw[offset + 1] = static_cast<unsigned char>((unsigned(v) >> 8) & 0xff);
}

// Writes no terminating zero, as the format has none. The text must fit its field and be shorter
// than 128 characters, or its length byte would read as negative.
void put_text(unsigned char* raw, int offset, const char* chars) {
  raw[offset] = static_cast<unsigned char>(std::strlen(chars));
  std::memcpy(raw + offset + 1, chars, std::strlen(chars));
}

// The characters have no zero behind them, so the string is built from the decoded length; it also
// shows a wrong length, not only wrong characters.
template <int N>
std::string text_of(const text<N>& t) {
  return std::string(reinterpret_cast<const char*>(t.chars()), std::size_t(t.length()));
}

}  // namespace

TEST(decode_record, person_fields_at_their_offsets) {
  unsigned char raw[person_size];
  std::memset(raw, 0, sizeof raw);
  put_text(raw, 0, "SURNAME");
  put_text(raw, 16, "MAIDEN");
  put_text(raw, 32, "GIVEN1");
  put_text(raw, 43, "GIVEN2");
  put_text(raw, 54, "GIVEN3");
  put_text(raw, 65, "TITLE");
  raw[76] = 'F';
  put_text(raw, 77, "01/02/1903");
  put_text(raw, 88, "04/05/1906");
  // Nine different values, so two fields exchanged cannot pass. They lie two bytes apart from 99;
  // the last, at 115, fills the end of the 117-byte record and is the largest a link can hold.
  const int links[] = {101, 102, 103, 104, 105, 106, 107, 108, 32767};
  for (int i = 0; i < 9; ++i) put16(raw, 99 + 2 * i, links[i]);

  person who;
  decode_record(raw, &who);
  EXPECT_EQ("SURNAME", text_of(who.surname));
  EXPECT_EQ("MAIDEN", text_of(who.maiden_name));
  EXPECT_EQ("GIVEN1", text_of(who.given_1));
  EXPECT_EQ("GIVEN2", text_of(who.given_2));
  EXPECT_EQ("GIVEN3", text_of(who.given_3));
  EXPECT_EQ("TITLE", text_of(who.title));
  EXPECT_EQ('F', who.gender);
  EXPECT_EQ("01/02/1903", text_of(who.date_birth));
  EXPECT_EQ("04/05/1906", text_of(who.date_death));
  EXPECT_EQ(101, who.birth);
  EXPECT_EQ(102, who.christening);
  EXPECT_EQ(103, who.death);
  EXPECT_EQ(104, who.burial);
  EXPECT_EQ(105, who.childs_family);
  EXPECT_EQ(106, who.family_num);
  EXPECT_EQ(107, who.next_sibling);
  EXPECT_EQ(108, who.notes);
  EXPECT_EQ(32767, who.person_num);

  // The shorter form is decoded from the same bytes and must agree with the full one: the offsets
  // of gender, family and number are written out separately in each decoder.
  person_relations relations;
  decode_record(raw, &relations);
  EXPECT_EQ('F', relations.gender);
  EXPECT_EQ(105, relations.childs_family);
  EXPECT_EQ(107, relations.next_sibling);
  EXPECT_EQ(32767, relations.person_num);
}

TEST(decode_record, marriage_fields_at_their_offsets) {
  unsigned char raw[marriage_size];
  std::memset(raw, 0x55, sizeof raw);  // the unused fields hold noise
  put16(raw, 0, 1);
  put16(raw, 2, 2);
  put16(raw, 4, 3);
  put16(raw, 6, -1);
  // Byte 19 comes directly after the date text, which takes bytes 8 to 18; an offset wrong by one
  // would give 0x55 instead of Y.
  raw[19] = 'Y';
  // Bytes 20 and 21 keep the noise, so a place read from there would be 21845, not 5.
  put16(raw, 22, 5);
  put16(raw, 24, 6);
  // The smallest value 16 bits can hold, in the last two bytes of the record.
  put16(raw, 26, -32768);

  marriage wed;
  decode_record(raw, &wed);
  EXPECT_EQ(1, wed.spouse_male);
  EXPECT_EQ(2, wed.spouse_female);
  EXPECT_EQ(3, wed.next_wed_his);
  EXPECT_EQ(-1, wed.next_wed_hers);
  EXPECT_EQ('Y', wed.divorce);
  EXPECT_EQ(5, wed.place);
  EXPECT_EQ(6, wed.child_1);
  EXPECT_EQ(-32768, wed.family_num);
}

TEST(decode_record, notes_fields_at_their_offsets) {
  unsigned char raw[notes_size];
  std::memset(raw, 0x55, sizeof raw);
  // The text has 19 characters and the field room for 50; the noise behind the text must not
  // become part of it.
  put_text(raw, 2, "A LINE OF NOTE TEXT");
  // 300 is 2c 01 on disk; read with its bytes exchanged it would be 11265.
  put16(raw, 55, 300);

  notes jottings;
  decode_record(raw, &jottings);
  EXPECT_EQ("A LINE OF NOTE TEXT", text_of(jottings.notes));
  EXPECT_EQ(300, jottings.next_entry);
}

TEST(decode_record, place_fields_at_their_offsets) {
  unsigned char raw[place_size];
  std::memset(raw, 0x55, sizeof raw);
  // The date's length is at byte 3 and its characters at 4 to 13. The place's length follows at
  // 14, which is notes[10] once decoded, and its text starts at 15.
  raw[3] = 10;
  std::memcpy(raw + 4, "12/03/1900", 10);
  raw[14] = 6;
  std::memcpy(raw + 15, "London", 6);

  place where;
  decode_record(raw, &where);
  EXPECT_EQ(10, where.date_length());
  // Neither text ends in a zero, so the comparison takes exactly as many bytes as were put in.
  EXPECT_EQ(0, std::memcmp(where.date_chars(), "12/03/1900", 10));
  EXPECT_EQ(6, where.place_length());
  EXPECT_EQ(0, std::memcmp(where.place_chars(), "London", 6));
}

TEST(decode_record, control_counts_are_signed) {
  // The first two bytes are 0x0010, or 16; the next two are 0xfffe, or 65534 - 65536 = -2. The
  // last two belong to no decoded field and must not affect either count.
  const unsigned char raw[zelcont_size] = {0x10, 0x00, 0xfe, 0xff, 0x12, 0x34};
  zelcont maximum;
  decode_record(raw, &maximum);
  EXPECT_EQ(16, maximum.person);
  EXPECT_EQ(-2, maximum.marriage);
}

TEST(decode_int16, two_complement_low_byte_first) {
  // 7f ff and 80 00, as high and low byte, are the two sides of the sign: 32767 stays as it is,
  // while 32768 becomes 32768 - 65536 = -32768.
  static const struct {
    unsigned char bytes[2];
    int value;
  } cases[] = {
      {{0x00, 0x00}, 0},      {{0x01, 0x00}, 1},       {{0x00, 0x01}, 256},
      {{0xff, 0x7f}, 32767},  {{0x00, 0x80}, -32768},  {{0xff, 0xff}, -1},
      {{0xfe, 0xff}, -2},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value, decode_int16(c.bytes));
}

// The length byte is signed: only 1 to 127 means content, and content is
// never longer than the field holds.
TEST(text_length, signed_and_clamped) {
  // A length of 11 fits a surname but is cut to 10 in a title, and 16 is cut in both. 127 is the
  // last positive length; 128 reads as -128 and so means an empty text.
  static const struct {
    unsigned char length_byte;
    int surname_length;  // capacity 15
    int title_length;    // capacity 10
  } cases[] = {
      {0, 0, 0}, {1, 1, 1}, {10, 10, 10}, {11, 11, 10}, {15, 15, 10}, {16, 15, 10},
      {127, 15, 10}, {128, 0, 0}, {200, 0, 0}, {255, 0, 0},
  };
  for (const auto& c : cases) {
    person who{};
    who.surname.bytes[0] = c.length_byte;
    who.title.bytes[0] = c.length_byte;
    EXPECT_EQ(c.surname_length, who.surname.length()) << int(c.length_byte);
    EXPECT_EQ(c.title_length, who.title.length()) << int(c.length_byte);
  }
  // The counter is already a decoded number, while notes[10] is still a raw byte that place_length
  // decodes itself. Both are tried above their capacities, 10 and 40, and then below zero.
  place where{};
  where.counter = 127;
  where.notes[10] = 127;
  EXPECT_EQ(10, where.date_length());
  EXPECT_EQ(40, where.place_length());
  where.counter = -1;
  where.notes[10] = 0x80;
  EXPECT_EQ(0, where.date_length());
  EXPECT_EQ(0, where.place_length());
  notes jottings{};
  // The field has 51 bytes, one of them the length, so 100 is cut to 50.
  jottings.notes.bytes[0] = 100;
  EXPECT_EQ(50, jottings.notes.length());
}
