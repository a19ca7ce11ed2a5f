// tests/e2e/export_test.cc
// dezuruvi-export as a user runs it: its command line, its messages and
// exit statuses, the output file replaced whole or not at all, and the
// standard GEDCOM it writes for consistent and damaged databases.
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include "sample/sample_database.h"
#include "tests/fixture/program_test.h"

namespace {

using export_program = program_test;

// The header's DATE line as "<today>" when it is the current date in UTC.
std::string masked(const std::string& ged) {
  const std::time_t now = std::time(nullptr);
  std::string out = ged;
  static const char* const months[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                       "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  for (std::time_t t : {now, now - 120}) {
    std::tm tm;
    gmtime_r(&t, &tm);
    const std::string line = "\n1 DATE " + std::to_string(tm.tm_mday) + " " +
                             months[tm.tm_mon] + " " + std::to_string(tm.tm_year + 1900) + "\n";
    const std::size_t at = out.find(line);
    if (at != std::string::npos && at < out.find("\n0 ")) {
      out.replace(at, line.size(), "\n1 DATE <today>\n");
      break;
    }
  }
  return out;
}

std::string summary(int persons, int families, int notes, int repairs) {
  return std::to_string(persons) + " persons, " + std::to_string(families) +
         (families == 1 ? " family, " : " families, ") + std::to_string(notes) + " note lines, " +
         std::to_string(repairs) + " repairs\ncode page 437: no characters outside ASCII\n";
}

const char small_family_records[] =
    "0 @I1@ INDI\n1 NAME John /Smith/\n2 GIVN John\n2 SURN Smith\n1 SEX M\n1 FAMS @F1@\n"
    "0 @I2@ INDI\n1 NAME Mary /Smith/\n2 GIVN Mary\n2 SURN Smith\n1 SEX F\n1 FAMS @F1@\n"
    "0 @I3@ INDI\n1 NAME Ann /Smith/\n2 GIVN Ann\n2 SURN Smith\n1 SEX F\n1 FAMC @F1@\n"
    "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I3@\n";

const char usage[] =
    "Usage: dezuruvi-export [--code-page 437|850|1252|8859-1] [-o FILE] [-q] [DIRECTORY]\n"
    "Writes the ZELMOR database in DIRECTORY (the current directory by default)\n"
    "as GEDCOM 5.5.1 in UTF-8.\n"
    "\n"
    "  --code-page PAGE  how the database's bytes above 127 are read: 437 (the\n"
    "                    default, DOS), 850 (Western European DOS), 1252 or 8859-1\n"
    "                    (a database that went through Windows)\n"
    "  -o FILE           write FILE, replacing it only once the export is whole;\n"
    "                    standard output when absent or \"-\"\n"
    "  -q                no report of repairs and no summary on standard error\n"
    "  --help            this text\n"
    "  --version         the version\n"
    "\n"
    "Exit status: 0 done, 1 a file could not be opened, read or written,\n"
    "2 a wrong command line.\n";

}  // namespace

TEST_F(export_program, the_sample_database) {
  write(sample_database());
  const program_run r = run_export(dir_.path());
  EXPECT_EQ(0, r.status);
  EXPECT_EQ(summary(11, 4, 7, 0), r.err);
  EXPECT_EQ(read_file(SAMPLE_EXPORT_GOLDEN_FILE), masked(r.out));
}

TEST_F(export_program, command_line) {
  write(small_family());
  static const struct {
    std::vector<std::string> args;
    int status;
    std::string out, err;
  } cases[] = {
      {{"--help"}, 0, usage, ""},
      {{"--version"}, 0, "dezuruvi-export 1.0\n", ""},
      {{"--frobnicate"}, 2, "", std::string("dezuruvi-export: unknown option '--frobnicate'\n") + usage},
      {{"-x"}, 2, "", std::string("dezuruvi-export: unknown option '-x'\n") + usage},
      {{"--code-page", "865"}, 2, "", std::string("dezuruvi-export: unknown code page '865'\n") + usage},
      {{"-o"}, 2, "", std::string("dezuruvi-export: option '-o' needs a value\n") + usage},
      {{"--code-page"}, 2, "", std::string("dezuruvi-export: option '--code-page' needs a value\n") + usage},
      {{".", "."}, 2, "", std::string("dezuruvi-export: more than one directory given\n") + usage},
      {{"no-such-dir"}, 1, "", "dezuruvi-export: can't open no-such-dir: No such file or directory\n"},
      {{"-q"}, 0, "<records>", ""},
      {{"-q", "-o", "-", "."}, 0, "<records>", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const program_run r = run_export(dir_.path(), c.args);
    EXPECT_EQ(c.status, r.status);
    EXPECT_EQ(c.err, r.err);
    if (c.out == "<records>")
      EXPECT_EQ(small_family_records, standard_records(r.out));
    else
      EXPECT_EQ(c.out, r.out);
  }
}

TEST_F(export_program, the_header) {
  write(database_builder());
  const program_run r = run_export(dir_.path(), {"-q"});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ(
      "0 HEAD\n1 SOUR DEZURUVI-EXPORT\n2 VERS 1.0\n2 NAME dezuruvi-export\n1 DATE <today>\n"
      "1 SUBM @U1@\n1 GEDC\n2 VERS 5.5.1\n2 FORM LINEAGE-LINKED\n1 CHAR UTF-8\n"
      "0 @U1@ SUBM\n1 NAME Unknown\n0 TRLR\n",
      masked(r.out));
}

// A missing file is named with the directory it was looked for in; an
// output file that exists stays as it was, and no temporary file is left.
TEST_F(export_program, a_missing_file) {
  for (const char* file : {"zelplace.dta", "zelpers.dta", "zelmarr.dta", "zelnotes.dta", "zelcont.dta"}) {
    SCOPED_TRACE(file);
    scratch_dir here;
    ASSERT_EQ(0, mkdir(here.file("db").c_str(), 0755));
    ASSERT_TRUE(write_database(here.file("db"), small_family().files()));
    ASSERT_EQ(0, unlink(here.file(std::string("db/") + file).c_str()));
    ASSERT_TRUE(write_file(here.file("family.ged"), "an earlier export\n"));
    const program_run r = run_export(here.path(), {"-o", "family.ged", "db"});
    EXPECT_EQ(1, r.status);
    EXPECT_EQ(std::string("dezuruvi-export: can't open db/") + file + ": No such file or directory\n",
              r.err);
    EXPECT_EQ("", r.out);
    EXPECT_EQ("an earlier export\n", read_file(here.file("family.ged")));
    EXPECT_EQ("db\nfamily.ged\n", listing(here.path()));
  }
}

TEST_F(export_program, capital_names_in_another_directory) {
  const database_files files = small_family().files();
  ASSERT_EQ(0, mkdir(dir_.file("FLOPPY").c_str(), 0755));
  ASSERT_TRUE(write_file(dir_.file("FLOPPY/ZELPLACE.DTA"), files.place));
  ASSERT_TRUE(write_file(dir_.file("FLOPPY/ZELPERS.DTA"), files.persons));
  ASSERT_TRUE(write_file(dir_.file("FLOPPY/ZelMarr.Dta"), files.marriages));
  ASSERT_TRUE(write_file(dir_.file("FLOPPY/ZELNOTES.DTA"), files.notes));
  ASSERT_TRUE(write_file(dir_.file("FLOPPY/zelcont.DTA"), files.control));
  const program_run r = run_export(dir_.path(), {"FLOPPY"});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ(summary(3, 1, 0, 0), r.err);
  EXPECT_EQ(small_family_records, standard_records(r.out));
}

// -o writes through a temporary file beside the target: the header names
// the file, the target is replaced whole with its permissions kept.
TEST_F(export_program, output_file) {
  write(small_family());
  ASSERT_TRUE(write_file(dir_.file("family.ged"), "an earlier export\n"));
  ASSERT_EQ(0, chmod(dir_.file("family.ged").c_str(), 0640));
  const program_run r = run_export(dir_.path(), {"-o", "family.ged"});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("", r.out);
  EXPECT_EQ(summary(3, 1, 0, 0), r.err);
  const std::string ged = read_file(dir_.file("family.ged"));
  EXPECT_NE(std::string::npos, ged.find("\n1 SUBM @U1@\n1 FILE family.ged\n1 GEDC\n"));
  EXPECT_EQ(small_family_records, standard_records(ged));
  struct stat st;
  ASSERT_EQ(0, stat(dir_.file("family.ged").c_str(), &st));
  EXPECT_EQ(0640u, st.st_mode & 07777);
  EXPECT_EQ("family.ged\nzelcont.dta\nzelmarr.dta\nzelnotes.dta\nzelpers.dta\nzelplace.dta\n",
            listing(dir_.path()));
}

TEST_F(export_program, a_failed_write) {
  write(sample_database());
  ASSERT_TRUE(write_file(dir_.file("family.ged"), "an earlier export\n"));
  static const struct {
    const char* script;
    const char* err;
  } cases[] = {
      {"exec \"$0\" -q >/dev/full",
       "dezuruvi-export: can't write standard output: No space left on device\n"},
      // dash counts the limit in blocks of 512 bytes.
      {"ulimit -f 2; exec \"$0\" -q -o family.ged",
       "dezuruvi-export: can't write family.ged: File too large\n"},
      {"exec \"$0\" -q -o no-such-dir/family.ged",
       "dezuruvi-export: can't write no-such-dir/family.ged: No such file or directory\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    const program_run r = run_binary("/bin/sh", dir_.path(), "", {"-c", c.script, EXPORT_BINARY});
    EXPECT_EQ(1, r.status);
    EXPECT_EQ(c.err, r.err);
    EXPECT_EQ("an earlier export\n", read_file(dir_.file("family.ged")));
    EXPECT_EQ("family.ged\nzelcont.dta\nzelmarr.dta\nzelnotes.dta\nzelpers.dta\nzelplace.dta\n",
              listing(dir_.path()));
  }
}

// A read that fails is told with the file that failed, wherever it falls:
// in the reading of the relations or in a batch late in the file, which
// either thread may have taken. The old export stays as it was.
TEST_F(export_program, a_failed_read_names_its_file) {
  database_builder db;
  for (int i = 0; i < 3000; ++i) {
    person_values p;
    p.surname = "SMITH";
    p.given_1 = "JOHN";
    p.gender = i % 2 == 0 ? 'M' : 'F';
    p.birth = db.add_place("14/02/1842", "Leeds");
    p.notes = db.add_note("A line of note.");
    db.add_person(p);
  }
  for (int i = 0; i + 1 < 3000; i += 2) db.marry(i, i + 1);
  write(db);
  ASSERT_TRUE(write_file(dir_.file("family.ged"), "an earlier export\n"));
  static const struct {
    const char* file;
    long long from;  // the first byte that cannot be read (the first is read as the file opens)
  } cases[] = {
      {"zelpers.dta", 1},
      {"zelpers.dta", 2500LL * 117},
      {"zelmarr.dta", 1},
      {"zelplace.dta", 1100LL * 55},
      {"zelplace.dta", 2600LL * 55},
      {"zelnotes.dta", 1100LL * 57},
      {"zelnotes.dta", 2600LL * 57},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " from byte " + std::to_string(c.from));
    const std::string script = std::string("LD_PRELOAD=") + FAIL_PREAD_LIBRARY +
                               " ASAN_OPTIONS=verify_asan_link_order=0 FAIL_PREAD_NAME=" + c.file +
                               " FAIL_PREAD_FROM=" + std::to_string(c.from) +
                               " exec \"$0\" -q -o family.ged";
    const program_run r = run_binary("/bin/sh", dir_.path(), "", {"-c", script, EXPORT_BINARY});
    EXPECT_EQ(1, r.status);
    EXPECT_EQ("", r.out);
    EXPECT_EQ(std::string("dezuruvi-export: can't read ") + c.file + ": Input/output error\n", r.err);
    EXPECT_EQ("an earlier export\n", read_file(dir_.file("family.ged")));
    EXPECT_EQ("family.ged\nzelcont.dta\nzelmarr.dta\nzelnotes.dta\nzelpers.dta\nzelplace.dta\n",
              listing(dir_.path()));
  }
}
