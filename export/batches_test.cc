// export/batches_test.cc
// The export in batches, on one thread, two or more (as many as it
// takes), writes what one thread writes in one batch: the same bytes, the
// same repairs in the same order, the same summary, however the batches
// fall.
#include "export/batches.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "export/export.h"
#include "export/source.h"
#include "tests/fixture/database_builder.h"
#include "tests/fixture/scratch_dir.h"

namespace {

class kept_log : public repair_log {
 public:
  void repair(repair_line line) override { lines.push_back(line.text()); }
  std::vector<std::string> lines;
};

struct exported {
  std::string file;
  std::vector<std::string> repairs;
  export_summary summary;
};

exported run_export(const std::string& dir, std::int64_t batch_records, int threads) {
  static database_source source;  // its caches are large
  const char* failed = nullptr;
  const int directory = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  EXPECT_EQ(0, source.open(directory, &failed));
  EXPECT_EQ(0, source.read_control());
  close(directory);

  const std::string path = dir + "/family.ged";
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  exported e;
  kept_log log;
  {
    file_writer out(fd);
    export_settings settings{find_code_page("850"), "family.ged", nullptr};
    settings.batch_records = batch_records;
    settings.threads = threads;
    int error = 0;
    EXPECT_EQ(export_result::done, export_database(source.inputs(), database_source::input_count, settings, out,
                                                   log, &e.summary, &error));
  }
  close(fd);
  e.file = read_file(path);
  e.repairs = log.lines;
  return e;
}

// Persons enough for many batches, with repairs and facts that cannot
// all be true all through them, a note
// longer than a buffer, a person with more repairs than a batch keeps, and
// the first text outside ASCII far from the start. Chains of children run
// from the first families through the later persons, and more persons
// name a family as their parents' than its chain reaches. With
// `persons_end`, the person pass ends at that record, early or late in
// the file, and the children past it are left out.
database_files many_batches(int persons_end = -1) {
  database_builder db;
  const int place = db.add_place("14/02/1842", "Leeds");
  for (int i = 0; i < 3000; ++i) {
    person_values p;
    p.surname = "SMITH";
    p.given_1 = "JOHN";
    p.gender = i % 2 == 0 ? 'M' : 'F';
    p.birth = i % 3 == 0 ? 30000 : place;  // past the end: a repair
    // Facts that cannot all be true, of the persons themselves and, in the
    // families of the first, of children many batches later.
    p.date_birth = i < 600 ? "01/01/1900" : "01/01/1800";
    if (i % 5 == 0) p.date_death = "01/01/1700";
    db.add_person(p);
  }
  for (int i = 0; i + 1 < 3000; i += 2) db.marry(i, i + 1, place);
  for (int f = 0; f < 300; ++f) {
    db.add_child(f, 2999 - f);
    db.add_child(f, 1999 - f);
  }
  // More children than the linking keeps repairs for name a family whose
  // chain does not reach them.
  for (int i = 0; i < 1500; ++i) db.person(1100 + i).childs_family = i % 300;
  if (persons_end >= 0) db.person(persons_end).person_num = 3000;
  db.person(2100).surname = "M\x9aLLER";  // "MÜLLER" in code page 850
  std::vector<std::string> long_note;
  for (int i = 0; i < 6000; ++i) long_note.push_back("Line " + std::to_string(i) + " of a long note.");
  db.person(1500).notes = db.add_note_chain(long_note);
  // Husband in 1200 families his chain of marriages does not reach.
  for (int i = 0; i < 1200; ++i) {
    marriage_values m;
    m.spouse_male = 2500;
    db.add_marriage(m);
  }
  return db.files();
}

}  // namespace

TEST(export_batches, threads_write_what_one_writes_in_one_batch) {
  static const struct {
    int persons_end;  // a record whose own number is out of order, -1 for none
    int whole;        // person records the file keeps whole, the next cut short; -1 for all
    std::int64_t persons;
  } cases[] = {{-1, -1, 3000}, {1700, -1, 3000}, {2600, -1, 3000},
               {-1, 2345, 2346}};  // every whole record is a person, and the one cut short that keeps its names
  for (const auto& c : cases) {
    SCOPED_TRACE("persons end at " + std::to_string(c.persons_end) + ", " + std::to_string(c.whole) + " whole");
    scratch_dir dir;
    database_files files = many_batches(c.persons_end);
    if (c.whole >= 0) files.persons.resize(std::size_t(c.whole) * person_size + 60);
    ASSERT_TRUE(write_database(dir.path(), files));
    const exported one = run_export(dir.path(), std::int64_t(1) << 40, 1);
    ASSERT_EQ(c.persons, one.summary.persons);
    ASSERT_GT(one.repairs.size(), 1500u);
    ASSERT_GT(one.file.size(), 400000u);
    if (c.persons_end < 0) {
      EXPECT_EQ("I2101: M\xc3\xbcller", one.summary.first_non_ascii);
    }

    for (const int threads : {1, 2, 3, 4}) {
      for (const std::int64_t batch_records : {1, 7, 1000}) {
        SCOPED_TRACE(std::to_string(threads) + " threads, batches of " + std::to_string(batch_records));
        const exported more = run_export(dir.path(), batch_records, threads);
        EXPECT_TRUE(one.file == more.file);
        EXPECT_EQ(one.repairs, more.repairs);
        EXPECT_EQ(one.summary.persons, more.summary.persons);
        EXPECT_EQ(one.summary.families, more.summary.families);
        EXPECT_EQ(one.summary.note_lines, more.summary.note_lines);
        EXPECT_EQ(one.summary.non_ascii, more.summary.non_ascii);
        EXPECT_EQ(one.summary.first_non_ascii, more.summary.first_non_ascii);
        EXPECT_EQ(one.summary.upper_controls, more.summary.upper_controls);
        EXPECT_TRUE(std::equal(std::begin(one.summary.undefined), std::end(one.summary.undefined),
                               std::begin(more.summary.undefined)));
        EXPECT_EQ(one.summary.places_written, more.summary.places_written);
        EXPECT_EQ(one.summary.notes_written, more.summary.notes_written);
      }
    }
  }
}
