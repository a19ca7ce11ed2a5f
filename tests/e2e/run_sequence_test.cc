// tests/e2e/run_sequence_test.cc
// The run as a whole: the opening of the six files and its failures, the
// two passes and their stop rules, the console, the exit status.
#include <sys/stat.h>
#include <unistd.h>

#include "sample/sample_database.h"
#include "tests/fixture/program_test.h"

namespace {

using run_sequence = program_test;

// The fixed first part of what stderr must hold. The tests add ": ", the system's error text and a
// line break, and since the constant itself ends in a line break, the error text stands on a line
// of its own.
const char place_missing[] =
    "Can't open the ZELPLACE.DTA file.\n\t\tMake sure that a copy is in the work directory\n";
const char persons_missing[] =
    "Can't open the ZELPERS.DTA file.\n\t\tMake sure that a copy is in the work directory\n";
const char marriages_missing[] =
    "Can't open the ZELMARR.DTA file.\n\t\tMake sure that a copy is in the work directory\n";
const char notes_missing[] =
    "Can't open the ZELNOTES.DTA file.\n\t\tMake sure that a copy is in the work directory\n";
const char control_missing[] =
    "Can't open the ZELCONT.DTA file.\n\t\tMake sure that a copy is in the work directory\n";

// Only the records, with plain line breaks; expected_ged turns them into the whole file to compare
// with. The short_control_file test holds the same records in pieces, so a change to
// small_family() has to be made in both places.
const char small_family_records[] =
    "0 @I1@ INDI\n1 NAME John /Smith/\n1 SEX M\n1 FAMS @F1@\n"
    "0 @I2@ INDI\n1 NAME Mary /Smith/\n1 SEX F\n1 FAMS @F1@\n"
    "0 @I3@ INDI\n1 NAME Ann /Smith/\n1 SEX F\n1 FAMC @F1@\n"
    "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I3@\n";

}  // namespace

TEST_F(run_sequence, empty_database_gives_five_lines) {
  write(database_builder());
  const program_run r = run();
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("", r.err);
  // Two line breaks follow the screen text and two more separate the passes. Both pairs are
  // printed even when neither pass has a record to show.
  EXPECT_EQ(screen_text() + "\n\n\n\n", r.out);
  EXPECT_EQ(crlf("0 HEAD\n1 FILE Zelmor.ged\n1 DEST PAF\n1 DATE <today>\n0 TRLR\n"), ged());
}

TEST_F(run_sequence, small_family_with_its_console_lines) {
  write(small_family());
  const program_run r = run();
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("", r.err);
  // Each progress line ends in a carriage return without a line feed, so on a terminal the next
  // one overwrites it. In the captured output they all stand one after another.
  EXPECT_EQ(screen_text() +
                "\n\nProcessing person number 1 \rProcessing person number 2 \r"
                "Processing person number 3 \r\n\nNow processing family number 1 \r",
            r.out);
  EXPECT_EQ(expected_ged(small_family_records), ged());
}

// Each file missing in turn. Only a run that reaches the output file's
// opening creates or empties it.
// The sample database that ships with the program, byte for byte.
TEST_F(run_sequence, the_sample_database) {
  write(sample_database());
  const program_run r = run();
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("", r.err);
  std::string progress;
  // The counts 11 and 4 belong to the sample database: a person or family added there changes
  // these loops as well as the golden file.
  for (int i = 1; i <= 11; ++i) progress += "Processing person number " + std::to_string(i) + " \r";
  progress += "\n\n";
  for (int i = 1; i <= 4; ++i) progress += "Now processing family number " + std::to_string(i) + " \r";
  EXPECT_EQ(screen_text() + "\n\n" + progress, r.out);
  EXPECT_EQ(read_file(SAMPLE_GOLDEN_FILE), ged());
}

TEST_F(run_sequence, a_missing_file_is_reported_with_its_message) {
  static const struct {
    const char* file;
    const char* message;
    // True for the control file alone, as it is opened after zelmor.ged; the four other data files
    // are opened before it, so their absence leaves the output untouched.
    bool output_emptied;
  } cases[] = {
      {"zelplace.dta", place_missing, false},
      {"zelpers.dta", persons_missing, false},
      {"zelmarr.dta", marriages_missing, false},
      {"zelnotes.dta", notes_missing, false},
      {"zelcont.dta", control_missing, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // An old file tells "left alone" from "emptied"; starting without one tells "never created"
    // from "created empty". Neither start alone would show both.
    for (bool old_output : {true, false}) {
      scratch_dir here;
      ASSERT_TRUE(write_database(here.path(), small_family().files()));
      ASSERT_EQ(0, unlink(here.file(c.file).c_str()));
      if (old_output) {
        ASSERT_TRUE(write_file(here.file("zelmor.ged"), "an earlier run\r\n"));
      }

      const program_run r = run_dezuruvi(here.path());
      // The exit status is the system's error number, here ENOENT, which is 2 on Linux.
      EXPECT_EQ(2, r.status);
      EXPECT_EQ(std::string(c.message) + ": No such file or directory\n", r.err);
      EXPECT_EQ(screen_text() + "\n\n", r.out);
      if (c.output_emptied) {
        EXPECT_TRUE(file_exists(here.file("zelmor.ged")));
        // Not even the header reaches the file when the control file can't be opened.
        EXPECT_EQ("", read_file(here.file("zelmor.ged")));
      } else if (old_output) {
        EXPECT_EQ("an earlier run\r\n", read_file(here.file("zelmor.ged")));
      } else {
        EXPECT_FALSE(file_exists(here.file("zelmor.ged")));
      }
    }
  }
}

TEST_F(run_sequence, a_directory_in_place_of_a_file) {
  // The removed name and the directory's name differ in the control row: with the lower-case file
  // gone, the search that ignores case has to settle on the directory in capitals and report it as
  // a directory, not as missing.
  static const struct {
    const char* file;       // removed
    const char* directory;  // made in its place
    const char* message;
  } cases[] = {
      {"zelpers.dta", "zelpers.dta", persons_missing},
      {"zelcont.dta", "ZELCONT.DTA", control_missing},
      {"zelmor.ged", "zelmor.ged",
       "Can't open the ZELMOR.GED file.\n\t\tThere may be no room on the directory or disk.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.directory);
    scratch_dir here;
    ASSERT_TRUE(write_database(here.path(), small_family().files()));
    // The result goes unchecked because the zelmor.ged row has nothing to remove: a freshly
    // written database has no output file yet.
    unlink(here.file(c.file).c_str());
    ASSERT_EQ(0, mkdir(here.file(c.directory).c_str(), 0755));
    const program_run r = run_dezuruvi(here.path());
    // 21 is EISDIR. Linux lets a directory be opened for reading, so for the two data files the
    // error can't come from a plain read-only open; it takes a read or a check to get it.
    EXPECT_EQ(21, r.status);
    EXPECT_EQ(std::string(c.message) + ": Is a directory\n", r.err);
  }
}

TEST_F(run_sequence, a_full_disk_is_not_a_success) {
  write(small_family());
  // /dev/full opens normally and fails each write with ENOSPC (28), so the run gets past the
  // opening and must report "Can't write" instead of "Can't open".
  ASSERT_EQ(0, symlink("/dev/full", dir_.file("zelmor.ged").c_str()));
  const program_run r = run();
  EXPECT_EQ(28, r.status);
  EXPECT_EQ(
      "Can't write the ZELMOR.GED file.\n\t\tThere may be no room on the directory or disk.\n"
      ": No space left on device\n",
      r.err);
  // The console is complete although nothing could be stored: for so small a file the failure
  // shows only after both passes.
  EXPECT_EQ(screen_text() +
                "\n\nProcessing person number 1 \rProcessing person number 2 \r"
                "Processing person number 3 \r\n\nNow processing family number 1 \r",
            r.out);
}

TEST_F(run_sequence, capital_file_names_are_found) {
  const database_files files = small_family().files();
  ASSERT_TRUE(write_file(dir_.file("ZELPLACE.DTA"), files.place));
  ASSERT_TRUE(write_file(dir_.file("ZELPERS.DTA"), files.persons));
  ASSERT_TRUE(write_file(dir_.file("ZelMarr.Dta"), files.marriages));
  ASSERT_TRUE(write_file(dir_.file("ZELNOTES.DTA"), files.notes));
  ASSERT_TRUE(write_file(dir_.file("ZELCONT.DTA"), files.control));
  const program_run r = run();
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("", r.err);
  EXPECT_EQ(expected_ged(small_family_records), ged());
  // The spelling of the inputs doesn't carry over to the output, whose name stays in lower case.
  EXPECT_FALSE(file_exists(dir_.file("ZELMOR.GED")));
}

// The person pass stops at the first record whose number is not below
// the control count; later records are never looked at.
TEST_F(run_sequence, person_pass_stop_rule) {
  // The number compared is the stored one, and the one printed is one higher. With numbers 0, 1,
  // 5, 2 and a count of 3, persons 1 and 2 are written, 5 ends the pass, and the 2 behind it is
  // never reached although it is below 3. Negative numbers are below any positive count, so -2
  // goes out as I-1.
  static const struct {
    std::vector<int> numbers;
    int control;
    const char* progress;
    const char* records;
  } cases[] = {
      {{0, 1, 5, 2}, 3, "Processing person number 1 \rProcessing person number 2 \r",
       "0 @I1@ INDI\n1 NAME  //\n1 SEX M\n0 @I2@ INDI\n1 NAME  //\n1 SEX M\n"},
      {{3, 0, 1}, 3, "", ""},
      {{0, 1}, 0, "", ""},
      {{0, 1}, -5, "", ""},
      {{-2, -1, 32766}, 32767,
       "Processing person number -1 \rProcessing person number 0 \r"
       "Processing person number 32767 \r",
       "0 @I-1@ INDI\n1 NAME  //\n1 SEX M\n0 @I0@ INDI\n1 NAME  //\n1 SEX M\n"
       "0 @I32767@ INDI\n1 NAME  //\n1 SEX M\n"},
  };
  for (const auto& c : cases) {
    scratch_dir here;
    database_builder db;
    for (int number : c.numbers) {
      person_values p;
      p.person_num = number;
      db.add_person(p);
    }
    db.control_person = c.control;
    ASSERT_TRUE(write_database(here.path(), db.files()));
    const program_run r = run_dezuruvi(here.path());
    EXPECT_EQ(0, r.status);
    EXPECT_EQ(screen_text() + "\n\n" + c.progress + "\n\n", r.out);
    EXPECT_EQ(expected_ged(c.records), masked_date(read_file(here.file("zelmor.ged"))));
  }
}

// The family pass reads the control count of marriage records, and stops
// early at the first that is not whole: no family is written twice.
TEST_F(run_sequence, family_pass_count) {
  // A marriage record is 28 bytes, so three make 84. Cutting 1, 27 or 28 bytes leaves 83, 57 or
  // 56, each with just two whole records. A count of zero or less gives no family.
  static const struct {
    int control;
    std::size_t cut;  // bytes cut from the end of the marriage file
    int families;
  } cases[] = {
      {0, 0, 0}, {-1, 0, 0}, {-32768, 0, 0}, {2, 0, 2}, {3, 0, 3},
      {5, 0, 3}, {32767, 0, 3}, {5, 1, 2}, {5, 27, 2}, {5, 28, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.control);
    SCOPED_TRACE(c.cut);
    scratch_dir here;
    database_builder db;
    // The stored number doesn't end this pass as it does the person pass: 32767 is written even
    // with a count of 3. It goes out as F32768, which a signed 16-bit sum could not hold.
    for (int family_num : {0, 1, 32767}) {
      marriage_values m;
      m.family_num = family_num;
      db.add_marriage(m);
    }
    db.control_marriage = c.control;
    database_files files = db.files();
    files.marriages.resize(files.marriages.size() - c.cut);
    ASSERT_TRUE(write_database(here.path(), files));
    const program_run r = run_dezuruvi(here.path());
    EXPECT_EQ(0, r.status);
    const char* lines[] = {"0 @F1@ FAM\n", "0 @F2@ FAM\n", "0 @F32768@ FAM\n"};
    const char* progress[] = {"Now processing family number 1 \r",
                              "Now processing family number 2 \r",
                              "Now processing family number 32768 \r"};
    std::string records, shown;
    for (int i = 0; i < c.families; ++i) records += lines[i], shown += progress[i];
    EXPECT_EQ(expected_ged(records), masked_date(read_file(here.file("zelmor.ged"))));
    EXPECT_EQ(screen_text() + "\n\n\n\n" + shown, r.out);
  }
}

// A control file shorter than six bytes reads as zeros where it ends.
TEST_F(run_sequence, short_control_file) {
  const char* const persons[] = {
      "0 @I1@ INDI\n1 NAME John /Smith/\n1 SEX M\n1 FAMS @F1@\n",
      "0 @I2@ INDI\n1 NAME Mary /Smith/\n1 SEX F\n1 FAMS @F1@\n",
      "0 @I3@ INDI\n1 NAME Ann /Smith/\n1 SEX F\n1 FAMC @F1@\n"};
  // The family names I3 even in the row that writes only two persons, because CHIL lines follow
  // the links and not what the person pass wrote.
  const char family[] = "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I3@\n";
  // Persons are counted in the first two bytes and marriages in the next two, low byte first: 02
  // 00 01 gives 2 persons and, with the absent high byte as zero, 1 marriage. The explicit lengths
  // keep the zero bytes, at which a plain literal would end.
  static const struct {
    std::string control;
    int persons, families;
  } cases[] = {
      {"", 0, 0},
      {std::string("\x02", 1), 2, 0},
      {std::string("\x02\x00\x01", 3), 2, 1},
      {std::string("\x03\x00\x01\x00", 4), 3, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.control.size());
    scratch_dir here;
    database_files files = small_family().files();
    files.control = c.control;
    ASSERT_TRUE(write_database(here.path(), files));
    const program_run r = run_dezuruvi(here.path());
    EXPECT_EQ(0, r.status);
    std::string records, shown;
    for (int i = 0; i < c.persons; ++i) {
      records += persons[i];
      shown += "Processing person number " + std::to_string(i + 1) + " \r";
    }
    shown += "\n\n";
    if (c.families == 1) records += family, shown += "Now processing family number 1 \r";
    EXPECT_EQ(expected_ged(records), masked_date(read_file(here.file("zelmor.ged"))));
    EXPECT_EQ(screen_text() + "\n\n" + shown, r.out);
  }
}

namespace {

// Enough persons for a console of more than a pipe holds and a file of
// several of the writer's buffers.
database_builder many_persons() {
  database_builder db;
  person_values p;
  p.given_1 = "JOHN";
  p.surname = "SMITH";
  for (int i = 0; i < 6000; ++i) db.add_person(p);
  return db;
}

}  // namespace

// The console is only a view: a reader that goes away early changes
// neither the file nor the exit status.
TEST_F(run_sequence, a_console_that_goes_away_does_not_cut_the_file) {
  scratch_dir reference;
  ASSERT_TRUE(write_database(reference.path(), many_persons().files()));
  ASSERT_EQ(0, run_dezuruvi(reference.path()).status);
  write(many_persons());
  // PIPESTATUS, which needs bash, gives the program's own status; the pipeline's would be that of
  // head. It is echoed, so r.status speaks only for the shell and the "0" in r.out for the
  // program. A death by SIGPIPE would show as 141.
  const program_run r = run_binary(
      "/bin/bash", dir_.path(), "",
      {"-c", "\"$0\" </dev/null | head -c 3000 >/dev/null; echo \"${PIPESTATUS[0]}\"",
       DEZURUVI_BINARY_PATH});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("0\n", r.out);
  EXPECT_EQ("", r.err);
  const std::string whole = masked_date(read_file(reference.file("zelmor.ged")));
  const std::string written = ged();
  // Compared inside EXPECT_TRUE so that a failure prints two sizes instead of two files of
  // hundreds of kilobytes.
  EXPECT_TRUE(whole == written) << "zelmor.ged has " << written.size() << " bytes of " << whole.size();
}

// A file size limit is a failed write like a full disk: its message, its
// error number as the exit status, and the file holds what was written.
TEST_F(run_sequence, a_file_size_limit_is_a_failed_write) {
  scratch_dir reference;
  ASSERT_TRUE(write_database(reference.path(), many_persons().files()));
  ASSERT_EQ(0, run_dezuruvi(reference.path()).status);
  write(many_persons());
  // 200 blocks are 102,400 bytes at 512 each, or 204,800 in a shell that counts 1024; either is
  // below the file's 275,000 or so. Through exec the status is the program's own.
  const program_run r = run_binary("/bin/sh", dir_.path(), "",
                                   {"-c", "ulimit -f 200; exec \"$0\"", DEZURUVI_BINARY_PATH});
  // 27 is EFBIG. Going over the limit also raises SIGXFSZ, which by default kills the process, so
  // this status needs a program that outlives the signal.
  EXPECT_EQ(27, r.status);
  EXPECT_EQ(
      "Can't write the ZELMOR.GED file.\n\t\tThere may be no room on the directory or disk.\n"
      ": File too large\n",
      r.err);
  const std::string whole = masked_date(read_file(reference.file("zelmor.ged")));
  const std::string cut = ged();
  EXPECT_LT(cut.size(), whole.size());
  EXPECT_TRUE(whole.compare(0, cut.size(), cut) == 0) << "zelmor.ged is not the start of the whole file";
}

TEST_F(run_sequence, arguments_are_ignored) {
  write(small_family());
  // Two look like options and one names the output file, so an attempt to read any of them as a
  // request would show in the status or the file.
  const program_run r = run_dezuruvi(dir_.path(), "", {"-h", "--help", "zelmor.ged"});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ(expected_ged(small_family_records), ged());
}
