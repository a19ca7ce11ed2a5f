// dezuruvi/writer_test.cc
#include "dezuruvi/writer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "tests/fixture/database_builder.h"
#include "tests/fixture/scratch_dir.h"

namespace {

// The buffers of the outputs the tests make, one at a time.
alignas(4096) unsigned char storage[output::buffer_size];

// Writes through `output` into a scratch file and gives back its bytes.
template <class Write>
std::string written(Write write) {
  scratch_dir dir;
  output out(storage);
  EXPECT_EQ(0, out.open(dir.file("zelmor.ged").c_str()));
  write(out);
  EXPECT_EQ(0, out.finish());
  return read_file(dir.file("zelmor.ged"));
}

}  // namespace

TEST(write_header, dates) {
  static const struct {
    int year, month, day;  // month 0 to 11, as in std::tm
    const char* line;
  } cases[] = {
      {1995, 0, 2, "1 DATE 02 Jan 1995"},
      {2026, 11, 31, "1 DATE 31 Dec 2026"},
      {2000, 1, 29, "1 DATE 29 Feb 2000"},
      {2031, 4, 1, "1 DATE 01 May 2031"},
      {101, 6, 4, "1 DATE 04 Jul 0101"},  // four digits at least
      {5, 6, 4, "1 DATE 04 Jul 0005"},
      {12026, 6, 4, "1 DATE 04 Jul 12026"},
  };
  for (const auto& c : cases) {
    std::tm now{};
    now.tm_year = c.year - 1900;
    now.tm_mon = c.month;
    now.tm_mday = c.day;
    const std::string ged = written([&](output& out) { write_header(out, &now); });
    EXPECT_EQ(std::string("0 HEAD\r\n1 FILE Zelmor.ged\r\n1 DEST PAF\r\n") + c.line, ged);
  }
}

TEST(write_header, no_clock_gives_an_empty_date) {
  const std::string ged = written([](output& out) { write_header(out, nullptr); });
  EXPECT_EQ("0 HEAD\r\n1 FILE Zelmor.ged\r\n1 DEST PAF\r\n1 DATE ", ged);
}

TEST(output, database_line_feeds_become_cr_lf_and_nothing_else_changes) {
  const unsigned char data[] = {'a', '\n', '\r', 0, 0xff, '\n'};
  const std::string ged = written([&](output& out) {
    out.text("x\r\ny");
    out.bytes(data, 6);
    out.character('\n');
    out.number(-12);
    out.xref('I', 32768);
  });
  EXPECT_EQ(std::string("x\r\nya\r\n\r\0\xff\r\n\r\n-12@I32768@", 25), ged);
}

TEST(output, more_than_one_buffer) {
  const std::string ged = written([](output& out) {
    for (int i = 0; i < 100000; ++i) out.text("\r\nline");
  });
  ASSERT_EQ(600000u, ged.size());
  EXPECT_EQ("\r\nline", ged.substr(599994));
}

// Pieces of every size the writer treats apart (shorter than a word, whole
// words and a few bytes more, longer than half the buffer), line feeds at
// their ends and their starts, many or none, between own texts, numbers and identifiers, written
// in a sequence that crosses the buffer's end many times at every offset:
// the file is a plain translation of the database pieces and the rest as
// it was given.
TEST(output, pieces_across_the_buffer_boundary) {
  constexpr std::size_t whole = output::buffer_size, half = whole / 2;
  const std::size_t sizes[] = {1, 2, 7, 8, 9, 15, 16, 17, 4095, 40000, half - 1, half, half + 1,
                               whole - 1, whole, whole + 1, 1, 15, 16};
  std::string expected;
  const std::string ged = written([&](output& out) {
    unsigned seed = 7;
    for (int round = 0; round < 8; ++round)
      for (const std::size_t size : sizes) {
        seed = seed * 1103515245u + 12345u;
        std::string piece(size, char('a' + (seed >> 16) % 26));
        switch ((seed >> 20) % 4) {
          case 0: piece.back() = '\n'; break;
          case 1: piece.front() = '\n'; break;
          case 2: for (std::size_t i = 0; i < size; i += 1 + (seed >> 24) % 7) piece[i] = '\n'; break;
          default: break;
        }
        out.bytes(reinterpret_cast<const unsigned char*>(piece.data()), int(piece.size()));
        for (const char c : piece) {
          if (c == '\n') expected += '\r';
          expected += c;
        }
        switch ((round + size) % 3) {
          case 0: out.text("\r\n1 CHIL "); expected += "\r\n1 CHIL "; break;
          case 1: out.xref('F', long(size)); expected += "@F" + std::to_string(size) + "@"; break;
          default: out.number(-long(size)); expected += std::to_string(-long(size)); break;
        }
      }
  });
  ASSERT_EQ(expected.size(), ged.size());
  EXPECT_TRUE(expected == ged);
}

TEST(write_xref, value_plus_one_without_wrap) {
  static const struct {
    char kind;
    int value;
    const char* text;
  } cases[] = {
      {'I', 0, "@I1@"}, {'F', 0, "@F1@"}, {'I', 32766, "@I32767@"},
      {'F', 32767, "@F32768@"}, {'I', -1, "@I0@"}, {'F', -2, "@F-1@"},
      {'I', -32768, "@I-32767@"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.text, written([&](output& out) { write_xref(out, c.kind, c.value); }));
  }
}

TEST(write_openings, individual_family_trailer) {
  const std::string ged = written([](output& out) {
    write_individual_opening(out, 4);
    write_family_opening(out, 0);
    write_trailer(out);
  });
  EXPECT_EQ("\r\n0 @I5@ INDI\r\n0 @F1@ FAM\r\n0 TRLR\r\n", ged);
}

TEST(output, a_full_disk_is_reported) {
  output out(storage);
  ASSERT_EQ(0, out.open("/dev/full"));
  out.text("0 HEAD");
  EXPECT_EQ(ENOSPC, out.finish());
}

// The hook runs before each write, and a failed write is reported at the
// end with nothing more tried after it; a run that stops early leaves in
// the file just the full buffers written so far.
TEST(output, writes_keep_errors_hooks_and_order) {
  static int hooks;
  hooks = 0;
  {
    output out(storage);
    out.before_write([] { ++hooks; });
    ASSERT_EQ(0, out.open("/dev/full"));
    for (int i = 0; i < 300000; ++i) out.text("\r\n1 CHIL ");  // 3 MiB
    EXPECT_EQ(ENOSPC, out.finish());
  }
  EXPECT_EQ(1, hooks);  // the first write failed: nothing more is tried

  hooks = 0;
  scratch_dir dir;
  const std::string name = dir.file("zelmor.ged");
  output out(storage);
  out.before_write([] { ++hooks; });
  ASSERT_EQ(0, out.open(name.c_str()));
  std::string expected;
  for (int i = 0; expected.size() < 2 * output::buffer_size + 100; ++i) {
    out.xref('I', i);
    expected += "@I" + std::to_string(i) + "@";
  }
  const std::string written_so_far = read_file(name);
  EXPECT_EQ(2, hooks);
  EXPECT_TRUE(written_so_far.size() <= 2 * output::buffer_size && written_so_far.size() > output::buffer_size);
  EXPECT_TRUE(expected.compare(0, written_so_far.size(), written_so_far) == 0);
  EXPECT_EQ(0, out.finish());
  EXPECT_EQ(3, hooks);
  EXPECT_TRUE(expected == read_file(name));
}

// A file that held more than the run writes keeps none of it, from the
// opening on, whether the run then writes a little, more than a buffer,
// or nothing.
TEST(output, an_old_file_is_emptied_at_the_opening) {
  scratch_dir dir;
  const std::string name = dir.file("zelmor.ged");
  const std::string old(3 * output::buffer_size, 'x');
  for (const std::size_t lines : {std::size_t(0), std::size_t(1), 2 * output::buffer_size / 8}) {
    ASSERT_TRUE(write_file(name, old));
    output out(storage);
    ASSERT_EQ(0, out.open(name.c_str()));
    EXPECT_EQ("", read_file(name));
    std::string expected;
    for (std::size_t i = 0; i < lines; ++i) {
      out.text("\r\n1 SEX ");
      expected += "\r\n1 SEX ";
    }
    EXPECT_EQ(0, out.finish());
    EXPECT_TRUE(expected == read_file(name)) << lines << " lines";
  }
}
