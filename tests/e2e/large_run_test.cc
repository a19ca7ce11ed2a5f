// tests/e2e/large_run_test.cc
// A database of several thousand records, larger than the output's
// buffer: where its passes end early, the file holds exactly the records
// of a whole run up to there and the console their progress lines; a
// read that fails, a full disk, an old zelmor.ged of megabytes and tight
// limits on the process give the usual file, messages and exit status.
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "tests/fixture/program_test.h"

namespace {

constexpr int tree_persons = 3000;

// 3000 people with names, dates, places and notes; 1500 couples, their
// children in sibling chains, some married twice.
database_builder large_tree() {
  database_builder db;
  static const char* const given[] = {"JOHN", "MARY", "ann", "Wilhelm", "ELISE"};
  static const char* const surnames[] = {"SMITH", "MULLER", "o'brien", "VAN DER BERG"};
  for (int i = 0; i < tree_persons; ++i) {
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
  for (int i = 0; i + 1 < tree_persons; i += 2) {
    const int family = db.marry(i, i + 1, db.add_place("1/1/1750", "York"));
    for (int child = i + 2; child < i + 5 && child < tree_persons; ++child) db.add_child(family, child);
  }
  for (int i = 0; i + 3 < tree_persons; i += 40) db.marry(i, i + 3, -1, 'Y');
  return db;
}
constexpr int tree_families = tree_persons / 2 + (tree_persons - 4) / 40 + 1;

// A zelmor.ged cut into its header, its records (each with the line
// break that begins it) and its trailer.
struct ged_parts {
  std::string header, trailer;
  std::vector<std::string> persons, families;
};

ged_parts parts_of(const std::string& ged) {
  ged_parts parts;
  std::size_t at = ged.find("\r\n0 @");
  parts.header = ged.substr(0, at);
  while (at != std::string::npos) {
    const std::size_t next = ged.find("\r\n0 ", at + 2);
    const std::string record = ged.substr(at, next == std::string::npos ? std::string::npos : next - at);
    (record.compare(0, 6, "\r\n0 @I") == 0 ? parts.persons : parts.families).push_back(record);
    at = next;
    if (at != std::string::npos && ged.compare(at, 5, "\r\n0 @") != 0) break;
  }
  if (at != std::string::npos) parts.trailer = ged.substr(at);
  return parts;
}

// What the console shows for a run of `persons` and then `families`
// records, numbered from 1.
std::string console_of(int persons, int families) {
  std::string out = screen_text() + "\n\n";
  for (int k = 1; k <= persons; ++k) out += "Processing person number " + std::to_string(k) + " \r";
  out += "\n\n";
  for (int k = 1; k <= families; ++k) out += "Now processing family number " + std::to_string(k) + " \r";
  return out;
}

const char output_full[] =
    "Can't write the ZELMOR.GED file.\n\t\tThere may be no room on the directory or disk.\n"
    ": No space left on device\n";

class large_run : public program_test {
 protected:
  // The binary run through the shell, after `limits` ("ulimit -s 128;").
  program_run run_with(const std::string& limits) {
    return run_binary("/bin/sh", dir_.path(), "", {"-c", limits + " exec \"$0\"", DEZURUVI_BINARY_PATH});
  }
  std::string zelmor() const { return read_file(dir_.file("zelmor.ged")); }

  // The large tree converted whole: its file, masked, and its run.
  void convert_whole() {
    write(large_tree());
    whole_run_ = run();
    ASSERT_EQ(0, whole_run_.status);
    ASSERT_EQ("", whole_run_.err);
    ASSERT_EQ(console_of(tree_persons, tree_families), whole_run_.out);
    whole_ = ged();
  }
  void expect_whole_run(const program_run& r) {
    EXPECT_EQ(0, r.status);
    EXPECT_EQ("", r.err);
    EXPECT_TRUE(whole_run_.out == r.out) << "the console differs";
    EXPECT_TRUE(whole_ == ged()) << "zelmor.ged differs";
  }

  program_run whole_run_;
  std::string whole_;
};

TEST_F(large_run, the_passes_end_where_their_counts_say) {
  convert_whole();
  const ged_parts whole = parts_of(whole_);
  ASSERT_EQ(std::size_t(tree_persons), whole.persons.size());
  ASSERT_EQ(std::size_t(tree_families), whole.families.size());
  ASSERT_EQ("\r\n0 TRLR\r\n", whole.trailer);
  static const struct {
    const char* name;
    int persons;  // the control counts, or own_position
    int marriages;
    int stop_at;  // a person record whose number ends the person pass, or -1
    int persons_written, families_written;
  } cases[] = {
      {"persons and families counted short", 1500, 1200, -1, 1500, 1200},
      {"a number past the count", own_position, own_position, 1100, 1100, tree_families},
      {"no families", own_position, 0, -1, tree_persons, 0},
      {"more families counted than there are", own_position, 30000, -1, tree_persons, tree_families},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    database_builder db = large_tree();
    db.control_person = c.persons;
    db.control_marriage = c.marriages;
    if (c.stop_at >= 0) db.person(c.stop_at).person_num = 32767;
    write(db);
    const program_run r = run();
    EXPECT_EQ(0, r.status);
    EXPECT_EQ("", r.err);
    EXPECT_TRUE(console_of(c.persons_written, c.families_written) == r.out) << "the console differs";
    const ged_parts got = parts_of(ged());
    EXPECT_EQ(whole.header, got.header);
    EXPECT_EQ(whole.trailer, got.trailer);
    EXPECT_TRUE(std::vector<std::string>(whole.persons.begin(), whole.persons.begin() + c.persons_written) ==
                got.persons);
    EXPECT_TRUE(std::vector<std::string>(whole.families.begin(), whole.families.begin() + c.families_written) ==
                got.families);
  }
}

// An old zelmor.ged of megabytes is emptied where it is and written
// anew: the same inode, so its permissions and its other names keep it;
// one that is a symbolic link has its target written, the link kept; and
// nothing is left beside it.
TEST_F(large_run, an_old_file_is_emptied_where_it_is) {
  convert_whole();
  const std::string files = listing(dir_.path());
  const std::string old(3 << 20, 'x');
  static const struct {
    const char* name;
    const char* written;  // the file the bytes go to
    const char* other;    // its other name, or nullptr
    bool symbolic;
  } cases[] = {
      {"one name", "zelmor.ged", nullptr, false},
      {"a second name", "zelmor.ged", "copy.ged", false},
      {"through a symbolic link", "target.ged", "zelmor.ged", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = dir_.file(c.written);
    ASSERT_EQ(0, unlink(dir_.file("zelmor.ged").c_str()));
    ASSERT_TRUE(write_file(file, old));
    ASSERT_EQ(0, chmod(file.c_str(), 0640));
    if (c.other != nullptr) {
      ASSERT_EQ(0, c.symbolic ? symlink(c.written, dir_.file(c.other).c_str())
                              : link(file.c_str(), dir_.file(c.other).c_str()));
    }
    struct stat before;
    ASSERT_EQ(0, stat(file.c_str(), &before));
    expect_whole_run(run_with(""));
    struct stat after;
    ASSERT_EQ(0, stat(file.c_str(), &after));
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(0640u, after.st_mode & 07777);
    ASSERT_EQ(0, lstat(dir_.file("zelmor.ged").c_str(), &after));
    EXPECT_EQ(c.symbolic, S_ISLNK(after.st_mode));
    if (c.other != nullptr) {
      EXPECT_TRUE(whole_ == masked_date(read_file(dir_.file(c.other)))) << "the other name differs";
      ASSERT_EQ(0, unlink(dir_.file(c.symbolic ? c.written : c.other).c_str()));
    }
    EXPECT_EQ(files, listing(dir_.path()));
  }
}

// A small stack, few descriptors (the six files and the three standard
// ones, with an old file of megabytes to empty) and little address space
// change nothing in a run.
TEST_F(large_run, tight_limits_give_a_normal_run) {
  convert_whole();
  static const struct {
    const char* limits;
    bool under_sanitizers;  // whose shadow memory needs far more address space
  } cases[] = {
      {"ulimit -s 128;", true},
      {"ulimit -n 9;", true},
      {"ulimit -v 12000;", false},
      {"ulimit -s 128; ulimit -n 9; ulimit -v 12000;", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limits);
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    if (!c.under_sanitizers) continue;
#endif
    ASSERT_TRUE(write_file(dir_.file("zelmor.ged"), std::string(2 << 20, 'x')));
    expect_whole_run(run_with(c.limits));
  }
}

// A read that fails stops the run after the record that needed it, with
// the file as far as it went: a part of the whole run's file.
TEST_F(large_run, a_failed_read_stops_the_run) {
  convert_whole();
  static const struct {
    const char* file;
    long long from;
    const char* message;
  } cases[] = {
      {"zelplace.dta", 500LL * 55,
       "Can't open the ZELPLACE.DTA file.\n\t\tMake sure that a copy is in the work directory\n"},
      {"zelnotes.dta", 450LL * 57,
       "Can't open the ZELNOTES.DTA file.\n\t\tMake sure that a copy is in the work directory\n"},
      {"zelpers.dta", 2200LL * 117,
       "Can't open the ZELPERS.DTA file.\n\t\tMake sure that a copy is in the work directory\n"},
      {"zelmarr.dta", 1550LL * 28,
       "Can't open the ZELMARR.DTA file.\n\t\tMake sure that a copy is in the work directory\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const program_run r = run_with(std::string("LD_PRELOAD=") + FAIL_PREAD_LIBRARY +
                                   " ASAN_OPTIONS=verify_asan_link_order=0 FAIL_PREAD_NAME=" + c.file +
                                   " FAIL_PREAD_FROM=" + std::to_string(c.from));
    EXPECT_EQ(5, r.status);
    EXPECT_EQ(std::string(c.message) + ": Input/output error\n", r.err);
    EXPECT_TRUE(whole_run_.out.compare(0, r.out.size(), r.out) == 0) << "the console is not a part of the whole";
    const std::string part = ged();
    EXPECT_LT(part.size(), whole_.size());
    EXPECT_TRUE(whole_.compare(0, part.size(), part) == 0) << "zelmor.ged is not a part of the whole";
  }
}

TEST_F(large_run, a_full_disk_is_told_after_the_whole_console) {
  convert_whole();
  ASSERT_EQ(0, unlink(dir_.file("zelmor.ged").c_str()));
  ASSERT_EQ(0, symlink("/dev/full", dir_.file("zelmor.ged").c_str()));
  const program_run r = run();
  EXPECT_EQ(28, r.status);
  EXPECT_EQ(output_full, r.err);
  EXPECT_TRUE(whole_run_.out == r.out) << "the console differs";
}

// A run killed at any instant leaves nothing but zelmor.ged beside the
// database: no file of its own is ever made.
TEST_F(large_run, a_kill_leaves_nothing_beside_zelmor_ged) {
  write(large_tree());
  const std::string database = listing(dir_.path());
  for (const char* delay : {"0", "0.001", "0.003", "0.01", "0.03", "0.1"}) {
    SCOPED_TRACE(delay);
    unlink(dir_.file("zelmor.ged").c_str());
    const program_run r = run_binary(
        "/bin/sh", dir_.path(), "",
        {"-c", "\"$0\" </dev/null >/dev/null & sleep \"$1\"; kill -KILL $! 2>/dev/null; wait $!; exit 0",
         DEZURUVI_BINARY_PATH, delay});
    EXPECT_EQ(0, r.status);
    std::string files = listing(dir_.path());
    const std::size_t output = files.find("zelmor.ged\n");
    if (output != std::string::npos) files.erase(output, std::strlen("zelmor.ged\n"));
    EXPECT_EQ(database, files);
  }
}

// Bytes on disk, rounded up to whole pages as a small file system keeps
// them.
long long pages_for(long long bytes) { return (bytes + 4095) / 4096 * 4096; }

// A disk with room for the database and either the old zelmor.ged or
// the new one, not both, while another program holds the old one open:
// emptied where it is, the old file's room is free for the new one. The
// disk holds the larger of the two and half the smaller beside the
// database.
TEST_F(large_run, a_nearly_full_disk_with_the_old_file_held_open) {
  convert_whole();
  const database_files db = large_tree().files();
  const long long old_bytes = 3 << 20;
  const long long room = pages_for(db.place.size()) + pages_for(db.persons.size()) +
                         pages_for(db.marriages.size()) + pages_for(db.notes.size()) +
                         pages_for(db.control.size()) + std::max(pages_for(old_bytes), pages_for(whole_.size())) +
                         std::min(pages_for(old_bytes), pages_for(whole_.size())) / 2;
  const std::string disk = dir_.file("disk");
  ASSERT_EQ(0, mkdir(disk.c_str(), 0755));
  const std::string options = "size=" + std::to_string(room);
  if (mount("dezuruvi-test", disk.c_str(), "tmpfs", 0, options.c_str()) != 0) {
    const int error = errno;
    rmdir(disk.c_str());
    GTEST_SKIP() << "a small disk for this test is a tmpfs, which only root can mount here ("
                 << std::strerror(error) << ")";
  }
  struct unmount_at_end {
    std::string path;
    ~unmount_at_end() { umount2(path.c_str(), MNT_DETACH); }
  } unmount{disk};
  ASSERT_TRUE(write_database(disk, db));
  const std::string file = disk + "/zelmor.ged";
  ASSERT_TRUE(write_file(file, std::string(std::size_t(old_bytes), 'x')));
  // The disk has no room for the new file's bytes beside the old file.
  ASSERT_FALSE(write_file(disk + "/probe", std::string(whole_.size(), 'p')));
  ASSERT_EQ(0, unlink((disk + "/probe").c_str()));
  const int held = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  const program_run r = run_binary(DEZURUVI_BINARY_PATH, disk, "", {});
  close(held);
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("", r.err);
  EXPECT_TRUE(whole_run_.out == r.out) << "the console differs";
  EXPECT_TRUE(whole_ == masked_date(read_file(file))) << "zelmor.ged differs";
}

}  // namespace
