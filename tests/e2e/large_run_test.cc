// tests/e2e/large_run_test.cc
// A database of several thousand records, converted a batch at a time on
// two or three threads where the machine has two processors or more,
// gives the bytes a run on one processor gives: the file, the console, the messages and the
// exit status, where its passes end early, where a read fails and where
// the disk is full. (On a machine of one processor both runs are the
// same run.)
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/fixture/program_test.h"

namespace {

// 3000 people with names, dates, places and notes; 1500 couples, their
// children in sibling chains, some married twice.
database_builder large_tree() {
  database_builder db;
  static const char* const given[] = {"JOHN", "MARY", "ann", "Wilhelm", "ELISE"};
  static const char* const surnames[] = {"SMITH", "MULLER", "o'brien", "VAN DER BERG"};
  for (int i = 0; i < 3000; ++i) {
    person_values p;
    p.given_1 = given[i % 5];
    if (i % 3 == 0) p.given_2 = given[(i + 2) % 5];
    p.surname = surnames[i % 4];
    if (i % 7 == 0) p.maiden_name = surnames[(i + 1) % 4];
    p.gender = i % 2 == 0 ? 'M' : 'F';
    p.date_birth =
        std::to_string(1 + i % 28) + "/" + std::to_string(1 + i % 12) + "/" + std::to_string(1700 + i % 250);
    if (i % 5 == 0) p.birth = db.add_place("", "Leeds, Yorkshire");
    if (i % 11 == 0) p.burial = db.add_place("3/4/1901", "St Mary's");
    if (i % 13 == 0) p.notes = db.add_note_chain({"A line of note.", "And\nanother."});
    db.add_person(p);
  }
  for (int i = 0; i + 1 < 3000; i += 2) {
    const int family = db.marry(i, i + 1, db.add_place("1/1/1750", "York"));
    for (int child = i + 2; child < i + 5 && child < 3000; ++child) db.add_child(family, child);
  }
  for (int i = 0; i + 3 < 3000; i += 40) db.marry(i, i + 3, -1, 'Y');
  return db;
}

class large_run : public program_test {
 protected:
  // A run as the machine allows, and a run on one processor.
  program_run run_here(const std::string& preload = "") { return run_with(preload + " exec \"$0\""); }
  program_run run_on_one(const std::string& preload = "") {
    return run_with(preload + " exec taskset -c 0 \"$0\"");
  }
  std::string zelmor() const { return read_file(dir_.file("zelmor.ged")); }

 private:
  program_run run_with(const std::string& script) {
    return run_binary("/bin/sh", dir_.path(), "", {"-c", script, DEZURUVI_BINARY_PATH});
  }
};

void expect_same_run(const program_run& want, const program_run& got) {
  EXPECT_EQ(want.status, got.status);
  EXPECT_EQ(want.err, got.err);
  EXPECT_TRUE(want.out == got.out) << "the console differs";
}

TEST_F(large_run, the_passes_as_on_one_processor) {
  static const struct {
    const char* name;
    int persons;  // the control counts, or own_position
    int marriages;
    int stop_at;  // a person record whose number ends the person pass, or -1
  } cases[] = {
      {"whole", own_position, own_position, -1},
      {"persons and families counted short", 1500, 1200, -1},
      {"a number past the count inside a batch", own_position, own_position, 1100},
      {"no families", own_position, 0, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    database_builder db = large_tree();
    db.control_person = c.persons;
    db.control_marriage = c.marriages;
    if (c.stop_at >= 0) db.person(c.stop_at).person_num = 32767;
    write(db);
    const program_run one = run_on_one();
    const std::string expected = zelmor();
    EXPECT_EQ(0, one.status);
    const program_run here = run_here();
    expect_same_run(one, here);
    EXPECT_TRUE(masked_date(expected) == masked_date(zelmor())) << "zelmor.ged differs";
  }
}

// An old zelmor.ged of megabytes is replaced by a new file, which keeps
// its permissions, and nothing is left beside it; one that is a symbolic
// link has its target written, the link kept.
TEST_F(large_run, an_old_file_is_replaced_with_its_permissions) {
  write(large_tree());
  const program_run fresh = run_on_one();
  const std::string expected = masked_date(zelmor());
  const std::string files = listing(dir_.path());
  const std::string old(3 << 20, 'x');
  for (const bool on_one : {true, false}) {
    for (const bool linked : {false, true}) {
      SCOPED_TRACE(std::string(on_one ? "on one processor" : "as the machine allows") +
                   (linked ? ", through a link" : ""));
      const std::string file = dir_.file(linked ? "target.ged" : "zelmor.ged");
      ASSERT_EQ(0, unlink(dir_.file("zelmor.ged").c_str()));
      ASSERT_TRUE(write_file(file, old));
      ASSERT_EQ(0, chmod(file.c_str(), 0640));
      if (linked) {
        ASSERT_EQ(0, symlink("target.ged", dir_.file("zelmor.ged").c_str()));
      }
      const program_run r = on_one ? run_on_one() : run_here();
      expect_same_run(fresh, r);
      EXPECT_TRUE(expected == masked_date(read_file(file))) << "the file differs";
      struct stat st;
      ASSERT_EQ(0, stat(file.c_str(), &st));
      EXPECT_EQ(0640u, st.st_mode & 07777);
      ASSERT_EQ(0, lstat(dir_.file("zelmor.ged").c_str(), &st));
      EXPECT_EQ(linked, S_ISLNK(st.st_mode));
      if (linked) {
        ASSERT_EQ(0, unlink(file.c_str()));
      }
      EXPECT_EQ(files, listing(dir_.path()));
    }
  }
}

// A read that fails stops the run after the record that needed it, with
// the file as far as it went: a part of the whole run's file.
TEST_F(large_run, a_failed_read_stops_where_one_processor_stops) {
  write(large_tree());
  ASSERT_EQ(0, run_here().status);
  const std::string whole = zelmor();
  static const struct {
    const char* file;
    long long from;
  } cases[] = {
      {"zelplace.dta", 500LL * 55},
      {"zelnotes.dta", 450LL * 57},
      {"zelpers.dta", 2200LL * 117},
      {"zelmarr.dta", 1550LL * 28},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string preload = std::string("LD_PRELOAD=") + FAIL_PREAD_LIBRARY +
                                " ASAN_OPTIONS=verify_asan_link_order=0 FAIL_PREAD_NAME=" + c.file +
                                " FAIL_PREAD_FROM=" + std::to_string(c.from);
    const program_run one = run_on_one(preload);
    EXPECT_EQ(5, one.status);
    EXPECT_NE(std::string::npos, one.err.find(": Input/output error\n"));
    const program_run here = run_here(preload);
    expect_same_run(one, here);
    const std::string part = zelmor();
    EXPECT_LT(part.size(), whole.size());
    EXPECT_TRUE(whole.compare(0, part.size(), part) == 0) << "zelmor.ged is not a part of the whole";
  }
}

TEST_F(large_run, a_full_disk_is_told_after_the_whole_console) {
  write(large_tree());
  ASSERT_EQ(0, symlink("/dev/full", dir_.file("zelmor.ged").c_str()));
  const program_run one = run_on_one();
  EXPECT_EQ(28, one.status);
  expect_same_run(one, run_here());
}

}  // namespace
