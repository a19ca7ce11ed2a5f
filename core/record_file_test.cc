// core/record_file_test.cc
#include "core/record_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/fixture/database_builder.h"
#include "tests/fixture/scratch_dir.h"

namespace {

// Runs each test inside a fresh directory, as the program runs.
class record_file_test : public ::testing::Test {
 protected:
  // Tests name their files without a path, so the working directory has to change before the first
  // of them is written. dir_ is a member and is destroyed only after TearDown, when the process
  // has already left the directory.
  void SetUp() override {
    ASSERT_NE(nullptr, getcwd(previous_, sizeof previous_));
    ASSERT_EQ(0, chdir(dir_.path().c_str()));
  }
  void TearDown() override { ASSERT_EQ(0, chdir(previous_)); }

  // A file of `count` records of 5 bytes: record k holds k in its first
  // two bytes and k % 251 in the other three.
  static std::string numbered_records(int count) {
    std::string bytes;
    for (int k = 0; k < count; ++k) {
      // Record 300 holds 300 and then 49 three times (300 - 251). Since the first two bytes hold
      // the number itself, no two records of a file are alike, and a read from the wrong place
      // shows.
      put_int16(&bytes, k);
      bytes.append(3, char(k % 251));
    }
    return bytes;
  }

  scratch_dir dir_;
  char previous_[4096];
  // Room for four pages of 5-byte records. Each record_file here works in this array, and as a
  // local of the test it is gone before the array is.
  unsigned char cache_[4 * record_file::records_per_page * 5];
};

}  // namespace

TEST_F(record_file_test, reads_by_position_and_ends_at_the_last_whole_record) {
  std::string bytes = numbered_records(200);
  // The 1000 bytes become 998: record 199 starts at byte 995 and keeps only three of its five
  // bytes.
  bytes.resize(bytes.size() - 2);  // record 199 cut short
  ASSERT_TRUE(write_file("zelplace.dta", bytes));
  record_file f(5, cache_, sizeof cache_);
  ASSERT_EQ(0, f.open("zelplace.dta"));

  // The order goes forward, skips ahead and comes back, so a record must be found wherever the
  // read before it was.
  for (int k : {0, 1, 63, 64, 198, 127, 0}) {
    const unsigned char* raw = f.record_at(k);
    ASSERT_NE(nullptr, raw) << k;
    EXPECT_EQ(k, decode_int16(raw));
  }
  EXPECT_EQ(nullptr, f.record_at(199));  // cut short
  EXPECT_EQ(nullptr, f.record_at(200));
  // 32767 and -1 are the values a link can hold at its upper end and for no record; both must give
  // null and not a stray address.
  EXPECT_EQ(nullptr, f.record_at(32767));
  EXPECT_EQ(nullptr, f.record_at(-1));
  EXPECT_EQ(198, decode_int16(f.record_at(198)));  // still there afterwards
}

// The file is larger than the cache: every read, in any order, must give
// the record's own bytes.
TEST_F(record_file_test, random_reads_through_a_small_cache) {
  const int count = 3000;
  const std::string bytes = numbered_records(count);
  ASSERT_TRUE(write_file("zelplace.dta", bytes));
  record_file f(5, cache_, sizeof cache_);
  ASSERT_EQ(0, f.open("zelplace.dta"));
  // A fixed seed gives the same sequence of reads on every run, so a failure can be repeated.
  std::mt19937 random(7);
  for (int i = 0; i < 20000; ++i) {
    // k runs from 0 to 3009; about one read in 300 asks for a record past the end, between reads
    // that succeed.
    const int k = int(random() % (count + 10));
    const unsigned char* raw = f.record_at(k);
    if (k >= count) {
      EXPECT_EQ(nullptr, raw);
      continue;
    }
    ASSERT_NE(nullptr, raw);
    ASSERT_EQ(0, std::memcmp(raw, bytes.data() + 5 * k, 5)) << k;
  }
}

TEST_F(record_file_test, reads_in_order_and_rewinds) {
  // The 130 records are followed by three bytes, too few for a record 130, so the pass must end
  // before them.
  ASSERT_TRUE(write_file("zelplace.dta", numbered_records(130) + "xyz"));
  record_file f(5, cache_, sizeof cache_);
  ASSERT_EQ(0, f.open("zelplace.dta"));
  // The second pass starts from the end the first one reached, so it finds 130 records again only
  // if rewind leads back to record 0.
  for (int pass = 0; pass < 2; ++pass) {
    int k = 0;
    while (const unsigned char* raw = f.next_record()) ASSERT_EQ(k++, decode_int16(raw));
    EXPECT_EQ(130, k);
    f.rewind();
  }
}

// A last record cut short, kept, is the file's last record wherever it is
// read: in order, by position, in a page the cache loads again.
TEST_F(record_file_test, keeps_a_last_record_cut_short) {
  for (const int whole : {5, 256, 600}) {
    SCOPED_TRACE(whole);
    ASSERT_TRUE(write_file("zelplace.dta", numbered_records(whole) + "xyz"));
    record_file f(5, cache_, sizeof cache_);
    ASSERT_EQ(0, f.open("zelplace.dta"));
    EXPECT_NE(nullptr, f.record_at(whole - 1));  // its page is in the cache before
    unsigned char raw[5] = {}, kept[5] = {7, 0, 1, 2, 3};
    ASSERT_EQ(3u, f.read_cut_record(raw));
    EXPECT_EQ('x', raw[0]);
    f.keep_cut_record(kept);
    EXPECT_EQ(whole + 1, f.record_count());
    EXPECT_TRUE(f.is_cut_record(whole));
    ASSERT_NE(nullptr, f.record_at(whole));
    EXPECT_EQ(0, std::memcmp(kept, f.record_at(whole), 5));
    EXPECT_EQ(nullptr, f.record_at(whole + 1));
    for (int k = 0; k < 3000; k += 700) f.record_at(k);  // other pages in between
    int k = 0;
    while (const unsigned char* at = f.next_record()) ASSERT_EQ(k++ == whole ? 7 : k - 1, decode_int16(at));
    EXPECT_EQ(whole + 1, k);
    f.close();
    ASSERT_EQ(0, f.open("zelplace.dta"));
    EXPECT_EQ(whole, f.record_count());  // let go when closed
  }
}

// Records that lie shifted, from the start or from a record inside a page
// of the cache, are read where they lie once the shift is known.
TEST_F(record_file_test, reads_records_that_lie_shifted) {
  static const struct {
    int from, by;
  } cases[] = {{0, 1}, {0, 3}, {300, 1}, {300, -1}, {256, 2}, {599, -4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " by " + std::to_string(c.by));
    std::string bytes = numbered_records(600);
    if (c.by > 0)
      bytes.insert(std::size_t(c.from) * 5, std::size_t(c.by), '\x7f');
    else
      bytes.erase(std::size_t(c.from) * 5 + std::size_t(c.by), std::size_t(-c.by));
    ASSERT_TRUE(write_file("zelplace.dta", bytes));
    record_file f(5, cache_, sizeof cache_);
    ASSERT_EQ(0, f.open("zelplace.dta"));
    f.shift(c.from, c.by);
    EXPECT_EQ(600, f.record_count());
    EXPECT_EQ(0, f.trailing_bytes());
    for (int k = 0; k < 600; ++k) {
      if (k == c.from - 1 && c.by < 0) continue;  // the record the bytes went out of
      const unsigned char* raw = f.record_at(k);
      ASSERT_NE(nullptr, raw) << k;
      ASSERT_EQ(k, decode_int16(raw)) << k;
      ASSERT_EQ(k % 251, raw[4]) << k;
    }
    EXPECT_EQ(nullptr, f.record_at(600));
    f.shift(0, 0);  // as it lies again
    ASSERT_NE(nullptr, f.record_at(500));
    EXPECT_EQ(0, std::memcmp(bytes.data() + 5 * 500, f.record_at(500), 5));
  }
}

TEST_F(record_file_test, reads_the_head_of_a_short_file) {
  ASSERT_TRUE(write_file("zelcont.dta", "abc"));
  record_file f(6, cache_, sizeof cache_);
  ASSERT_EQ(0, f.open("zelcont.dta"));
  unsigned char raw[6] = {};
  // The file has half of the six bytes asked for: the count tells how many came, and the rest of
  // raw keeps the zeros it was set to.
  EXPECT_EQ(3u, f.read_head(raw, sizeof raw));
  EXPECT_EQ('c', raw[2]);
  EXPECT_EQ(0, raw[3]);
}

// Databases copied from DOS disks often arrive in capitals.
TEST_F(record_file_test, finds_a_name_in_another_letter_case) {
  // Each case lists the files present and the one that must be opened. An exact match goes before
  // all capitals, and capitals before any other mixture; a name that is longer or shorter than the
  // one asked for does not count.
  static const struct {
    std::vector<std::string> present;
    std::string chosen;
  } cases[] = {
      {{"zelpers.dta", "ZELPERS.DTA"}, "zelpers.dta"},
      {{"ZELPERS.DTA", "Zelpers.dta"}, "ZELPERS.DTA"},
      {{"zelPers.dta", "Zelpers.Dta", "zElpers.dta"}, "Zelpers.Dta"},  // first in byte order
      {{"ZELPERS.DTA.BAK", "zelpers.dt"}, ""},
      {{}, ""},
  };
  for (const auto& c : cases) {
    // Each case has a directory of its own, or the files of an earlier case would be found as
    // well.
    scratch_dir here;
    ASSERT_EQ(0, chdir(here.path().c_str()));
    // Every file contains its own name, so reading from the descriptor shows which file was really
    // opened, apart from what `found` reports.
    for (const std::string& name : c.present) ASSERT_TRUE(write_file(name, name));
    int fd = -1;
    char found[16] = "?";
    const int error = open_database_file(AT_FDCWD, "zelpers.dta", &fd, found);
    if (c.chosen.empty()) {
      EXPECT_EQ(ENOENT, error);
      // When nothing matches, the name reported is the one asked for.
      EXPECT_STREQ("zelpers.dta", found);
    } else {
      ASSERT_EQ(0, error) << c.chosen;
      EXPECT_EQ(c.chosen, found);
      // One byte less than the array is read, so the zero at the end stays and the content can be
      // compared as a string.
      char content[64] = {};
      ASSERT_LT(0, read(fd, content, sizeof content - 1));
      EXPECT_EQ(c.chosen, content);
      close(fd);
    }
    // Leaves the case's directory before `here` is destroyed at the end of the round.
    ASSERT_EQ(0, chdir(dir_.path().c_str()));
  }
}

TEST_F(record_file_test, a_directory_does_not_open) {
  ASSERT_EQ(0, mkdir("zelpers.dta", 0755));
  int fd = -1;
  EXPECT_EQ(EISDIR, open_database_file(AT_FDCWD, "zelpers.dta", &fd));
  ASSERT_EQ(0, rmdir("zelpers.dta"));
  // With only the capitals present, the error must be that of the directory found under them, not
  // ENOENT for the name asked for.
  ASSERT_EQ(0, mkdir("ZELPERS.DTA", 0755));
  char found[16] = "";
  EXPECT_EQ(EISDIR, open_database_file(AT_FDCWD, "zelpers.dta", &fd, found));
  EXPECT_STREQ("ZELPERS.DTA", found);
  record_file f(5, cache_, sizeof cache_);
  EXPECT_EQ(EISDIR, f.open("zelpers.dta"));
  // The name found is kept although the open failed, so a message can show the spelling on the
  // disk.
  EXPECT_STREQ("ZELPERS.DTA", f.name());
}
