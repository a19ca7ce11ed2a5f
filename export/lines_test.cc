// export/lines_test.cc
#include "export/lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class string_sink : public line_sink {
 public:
  char* take(char* data, std::size_t size) override {
    if (data != nullptr) bytes.append(data, size);
    return buffer.data();
  }
  std::string bytes;
  std::vector<char> buffer = std::vector<char>(gedcom_lines::buffer_size);
};

// What the lines give.
std::string written(void (*write)(gedcom_lines&)) {
  string_sink sink;
  gedcom_lines lines(sink);
  write(lines);
  lines.hand_over();
  return sink.bytes;
}

}  // namespace

TEST(export_lines, lines_records_and_pointers) {
  EXPECT_EQ("0 @I5@ INDI\n1 NAME John /Smith/\n1 DEAT\n1 FAMS @F12@\n0 TRLR\n",
            written([](gedcom_lines& out) {
              out.record('I', 5, "INDI");
              out.line(1, "NAME", "John /Smith/");
              out.line(1, "DEAT");
              out.pointer(1, "FAMS", 'F', 12);
              out.line(0, "TRLR");
            }));
}

// No line ever passes the grammar's length: a long value goes on in CONC
// lines, cut where no reader loses a character.
TEST(export_lines, a_long_value_goes_on_in_conc_lines) {
  static std::string value;
  value.clear();
  for (int i = 0; i < 60; ++i) value += "word@@ \xc3\xbc ";  // "word@ ü ", 10 bytes
  value += "end";
  const std::string out = written([](gedcom_lines& lines) { lines.line(1, "NOTE", value); });
  std::string joined;
  std::size_t at = 0;
  int count = 0;
  while (at < out.size()) {
    const std::size_t end = out.find('\n', at);
    const std::string line = out.substr(at, end - at);
    EXPECT_LE(line.size(), 255u);
    const std::string head = count == 0 ? "1 NOTE " : "2 CONC ";
    ASSERT_EQ(head, line.substr(0, head.size()));
    const std::string piece = line.substr(head.size());
    EXPECT_NE(' ', piece.front());
    EXPECT_NE(' ', piece.back());
    EXPECT_NE(0x80, (unsigned char)piece.front() & 0xc0);
    joined += piece;
    at = end + 1;
    ++count;
  }
  EXPECT_EQ(value, joined);
  EXPECT_EQ(3, count);
}

// A value in pieces is written as the pieces joined would be, a long
// one too, which goes on in CONC lines as one value does.
TEST(export_lines, a_value_in_pieces_is_one_value) {
  static std::string long_piece;
  long_piece.assign(300, 'x');
  const auto as_one = [](gedcom_lines& out) {
    out.line(1, "NAME", "John /Smith/");
    out.line(2, "NOTE", "Date also recorded as " + long_piece);
  };
  const auto in_pieces = [](gedcom_lines& out) {
    out.line_joined(1, "NAME", {"John", " /", "Smith", "/"});
    out.line_joined(2, "NOTE", {"Date also recorded as ", long_piece});
  };
  EXPECT_EQ(written(as_one), written(in_pieces));
  EXPECT_EQ("1 NAME John /Smith/\n", written([](gedcom_lines& out) {
              out.line_joined(1, "NAME", {"John", " /", "Smith", "/"});
            }));
}

TEST(export_lines, where_a_value_is_cut) {
  static const struct {
    std::string value;
    std::size_t limit, cut;
  } cases[] = {
      {"abcdef", 10, 6},
      {"abcdefghij", 4, 4},
      {"abcde fghij", 5, 4},         // not next to a blank
      {"abc@@defgh", 4, 3},          // not inside "@@"
      {"ab@@@@cdef", 5, 4},          // between two pairs
      {"a\xc3\xbc\xc3\xbc" "bcd", 4, 3},  // not inside a character
  };
  for (const auto& c : cases) EXPECT_EQ(c.cut, conc_cut(c.value, c.limit)) << c.value;
}

// Lines that run on past the end of a buffer go on whole in the next: the
// bytes are those of one long buffer.
TEST(export_lines, lines_go_on_across_buffers) {
  static std::string expected;
  expected.clear();
  const std::string out = written([](gedcom_lines& lines) {
    for (int i = 0; expected.size() < 3 * gedcom_lines::buffer_size; ++i) {
      const std::string value(std::size_t(i % 241), char('a' + i % 26));
      lines.line(1, "NOTE", value);
      expected += value.empty() ? "1 NOTE\n" : "1 NOTE " + value + "\n";
      lines.pointer(2, "FAMS", 'F', i);
      expected += "2 FAMS @F" + std::to_string(i) + "@\n";
      const std::string surname = value.substr(0, 233);  // a value of 240 bytes at most: no CONC
      lines.line_joined(1, "NAME", {"John", " /", surname, "/"});
      expected += "1 NAME John /" + surname + "/\n";
    }
  });
  EXPECT_EQ(expected.size(), out.size());
  EXPECT_TRUE(expected == out);
}
