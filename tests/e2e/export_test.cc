// tests/e2e/export_test.cc
// dezuruvi-export as a user runs it: its command line, its messages and
// exit statuses, the output file replaced whole or not at all, and the
// standard GEDCOM it writes for consistent and damaged databases.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <thread>
#include <utility>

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

// The export run in `dir` with `library` preloaded, set by `settings`
// ("FAIL_TMPFILE=make"), with `arguments` as the shell gives them.
program_run run_preloaded(const std::string& dir, const char* library, const std::string& settings,
                          const std::string& arguments) {
  const std::string script = std::string("LD_PRELOAD=") + library + " ASAN_OPTIONS=verify_asan_link_order=0 " +
                             settings + " exec \"$0\" " + arguments;
  return run_binary("/bin/sh", dir, "", {"-c", script, EXPORT_BINARY});
}

// What a consistent database's report is: the summary alone.
const char sample_summary[] =
    "zelpers.dta: 11 persons, all in the export as I1 to I11\n"
    "zelmarr.dta: 4 marriages, all in the export as F1 to F4\n"
    "zelplace.dta: 15 event records, all kept on the events of their persons and families\n"
    "zelnotes.dta: 7 note lines, all kept in the notes of their persons\n"
    "zelcont.dta: counts 11 persons and 4 marriages\n"
    "2 dates are given otherwise than stored, each told below with its stored text\n"
    "code page: none needed, no accented or special characters\n"
    "\n"
    "I9 Jane McDonald: the birth date '12/??/1902' is given as 1902; the stored text is kept in a note\n"
    "F3: the marriage date '05/??/1898' is given as 1898; the stored text is kept in a note\n";

std::string small_family_summary(const std::string& output) {
  return "zelpers.dta: 3 persons, all in " + output + " as I1 to I3\n"
         "zelmarr.dta: 1 marriage, in " + output + " as F1\n"
         "zelplace.dta: no event records\nzelnotes.dta: no note lines\n"
         "zelcont.dta: counts 3 persons and 1 marriage\nno repairs were needed\n"
         "code page: none needed, no accented or special characters\n";
}

const char small_family_records[] =
    "0 @I1@ INDI\n1 NAME John /Smith/\n2 GIVN John\n2 SURN Smith\n1 SEX M\n1 FAMS @F1@\n"
    "0 @I2@ INDI\n1 NAME Mary /Smith/\n2 GIVN Mary\n2 SURN Smith\n1 SEX F\n1 FAMS @F1@\n"
    "0 @I3@ INDI\n1 NAME Ann /Smith/\n2 GIVN Ann\n2 SURN Smith\n1 SEX F\n1 FAMC @F1@\n"
    "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I3@\n";

const char usage[] =
    "Usage: dezuruvi-export [--code-page auto|437|850|1252|8859-1] [-o FILE] [-q] [DIRECTORY]\n"
    "Writes the ZELMOR database in DIRECTORY (the current directory by default)\n"
    "as GEDCOM 5.5.1 in UTF-8.\n"
    "\n"
    "  --code-page PAGE  how the database's bytes above 127 are read: auto (the\n"
    "                    default: the one of 437, 850 and 1252 whose letters make\n"
    "                    words), 437 (DOS), 850 (Western European DOS), 1252 or\n"
    "                    8859-1 (a database that went through Windows)\n"
    "  -o FILE           write FILE: a file is replaced only once the export is\n"
    "                    whole; a device or a FIFO is written where it is;\n"
    "                    standard output when absent or \"-\"\n"
    "  -q                no report on standard error (a summary of every file's\n"
    "                    records and of the code page, then each change by record)\n"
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
  EXPECT_EQ(sample_summary, r.err);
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
      // A short option among others is named alone, wherever it stands.
      {{"-qZ"}, 2, "", std::string("dezuruvi-export: unknown option '-Z'\n") + usage},
      {{"-Zq"}, 2, "", std::string("dezuruvi-export: unknown option '-Z'\n") + usage},
      {{"-q", "-o", "out.ged", "-Zq"}, 2, "", std::string("dezuruvi-export: unknown option '-Z'\n") + usage},
      {{"--help=all"}, 2, "", std::string("dezuruvi-export: unknown option '--help=all'\n") + usage},
      {{"-qo"}, 2, "", std::string("dezuruvi-export: option '-o' needs a value\n") + usage},
      {{"--code-page", "865"}, 2, "", std::string("dezuruvi-export: unknown code page '865'\n") + usage},
      {{"-o"}, 2, "", std::string("dezuruvi-export: option '-o' needs a value\n") + usage},
      {{"-o", ""}, 2, "", std::string("dezuruvi-export: option '-o' needs a file name\n") + usage},
      {{"--code-page"}, 2, "", std::string("dezuruvi-export: option '--code-page' needs a value\n") + usage},
      {{".", "."}, 2, "", std::string("dezuruvi-export: more than one directory given\n") + usage},
      // The -o forgotten before the file to write.
      {{"family.ged", "."}, 2, "", std::string("dezuruvi-export: did you mean -o family.ged? Only one folder is read\n") + usage},
      {{"out/Tree.GED", "."}, 2, "", std::string("dezuruvi-export: did you mean -o out/Tree.GED? Only one folder is read\n") + usage},
      {{"-o", "a.ged", "family.ged", "."}, 2, "", std::string("dezuruvi-export: more than one directory given\n") + usage},
      {{"family.ged", ".", "."}, 2, "", std::string("dezuruvi-export: more than one directory given\n") + usage},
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

// A folder without the database is told as the wrong folder; of several
// files missing, each is named.
TEST_F(export_program, a_folder_without_the_database) {
  const struct {
    std::vector<const char*> removed;
    const char* told;
  } cases[] = {
      {{"zelplace.dta", "zelpers.dta", "zelmarr.dta", "zelnotes.dta", "zelcont.dta"},
       "dezuruvi-export: db holds none of the five database files (ZELPLACE.DTA, ZELPERS.DTA, ZELMARR.DTA, "
       "ZELNOTES.DTA and ZELCONT.DTA): name the folder that holds them\n"},
      {{"zelplace.dta", "zelnotes.dta", "zelcont.dta"},
       "dezuruvi-export: db lacks ZELPLACE.DTA, ZELNOTES.DTA and ZELCONT.DTA of the five database files\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.told);
    scratch_dir here;
    ASSERT_EQ(0, mkdir(here.file("db").c_str(), 0755));
    ASSERT_TRUE(write_database(here.file("db"), small_family().files()));
    for (const char* file : c.removed) ASSERT_EQ(0, unlink(here.file(std::string("db/") + file).c_str()));
    const program_run r = run_export(here.path(), {"-o", "family.ged", "db"});
    EXPECT_EQ(1, r.status);
    EXPECT_EQ(std::string("dezuruvi-export: can't open db/zelplace.dta: No such file or directory\n") + c.told, r.err);
    EXPECT_EQ("db\n", listing(here.path()));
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
  EXPECT_EQ(
      "ZELPERS.DTA: 3 persons, all in the export as I1 to I3\nZelMarr.Dta: 1 marriage, in the export as F1\n"
      "ZELPLACE.DTA: no event records\nZELNOTES.DTA: no note lines\n"
      "zelcont.DTA: counts 3 persons and 1 marriage\nno repairs were needed\n"
      "code page: none needed, no accented or special characters\n",
      r.err);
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
  EXPECT_EQ(small_family_summary("family.ged"), r.err);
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
      {"exec \"$0\" -q >&-", "dezuruvi-export: can't write standard output: Bad file descriptor\n"},
      {"exec \"$0\" --help >/dev/full",
       "dezuruvi-export: can't write standard output: No space left on device\n"},
      {"exec \"$0\" --version >/dev/full",
       "dezuruvi-export: can't write standard output: No space left on device\n"},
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

// A database of 3000 persons: enough records for the export's threads,
// and an export far larger than a pipe holds.
database_builder many_persons() {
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
  return db;
}

// A read that fails is told with the file that failed, wherever it falls:
// in the reading of the relations or in a batch late in the file, which
// any of the threads may have taken. The old export stays as it was.
TEST_F(export_program, a_failed_read_names_its_file) {
  database_builder db = many_persons();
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
    const program_run r =
        run_preloaded(dir_.path(), FAIL_PREAD_LIBRARY,
                      std::string("FAIL_PREAD_NAME=") + c.file + " FAIL_PREAD_FROM=" + std::to_string(c.from),
                      "-q -o family.ged");
    EXPECT_EQ(1, r.status);
    EXPECT_EQ("", r.out);
    EXPECT_EQ(std::string("dezuruvi-export: can't read ") + c.file + ": Input/output error\n", r.err);
    EXPECT_EQ("an earlier export\n", read_file(dir_.file("family.ged")));
    EXPECT_EQ("family.ged\nzelcont.dta\nzelmarr.dta\nzelnotes.dta\nzelpers.dta\nzelplace.dta\n",
              listing(dir_.path()));
  }
}

namespace {


const char database_listing[] = "zelcont.dta\nzelmarr.dta\nzelnotes.dta\nzelpers.dta\nzelplace.dta\n";

}  // namespace

// A target that is not a regular file is written where it is, as a
// shell's redirection would: a FIFO's reader gets the export, and a link
// to standard output stays a link.
TEST_F(export_program, a_fifo_and_a_link_to_standard_output_are_written_straight) {
  write(many_persons());
  const program_run plain = run_export(dir_.path(), {"-q"});
  ASSERT_EQ(0, plain.status);

  ASSERT_EQ(0, mkfifo(dir_.file("pipe").c_str(), 0600));
  // Held open for writing until the run is over, so that the reader
  // neither waits for a writer nor, if the FIFO were not written, forever.
  const int held = open(dir_.file("pipe").c_str(), O_RDWR);
  ASSERT_LE(0, held);
  std::string read_back;
  std::thread reader([&] { read_back = read_file(dir_.file("pipe")); });
  const program_run r = run_export(dir_.path(), {"-q", "-o", "pipe"});
  close(held);
  reader.join();
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("", r.out);
  EXPECT_EQ("", r.err);
  EXPECT_EQ(masked(plain.out), masked(read_back));
  struct stat st;
  ASSERT_EQ(0, lstat(dir_.file("pipe").c_str(), &st));
  EXPECT_TRUE(S_ISFIFO(st.st_mode));

  ASSERT_EQ(0, symlink("/proc/self/fd/1", dir_.file("out").c_str()));
  const program_run linked = run_export(dir_.path(), {"-q", "-o", "out"});
  EXPECT_EQ(0, linked.status);
  EXPECT_EQ("", linked.err);
  EXPECT_EQ(masked(plain.out), masked(linked.out));
  ASSERT_EQ(0, lstat(dir_.file("out").c_str(), &st));
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  // With standard output closed, the write through the link fails and is
  // told; the link stays.
  const program_run closed = run_binary("/bin/sh", dir_.path(), "", {"-c", "exec \"$0\" -q -o out >&-", EXPORT_BINARY});
  EXPECT_EQ(1, closed.status);
  EXPECT_EQ("dezuruvi-export: can't write standard output: Bad file descriptor\n", closed.err);
  ASSERT_EQ(0, lstat(dir_.file("out").c_str(), &st));
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(std::string("out\npipe\n") + database_listing, listing(dir_.path()));
}

// A target that is a symbolic link (to a tree kept in a synced folder,
// say) is followed: the file it names is replaced, or made where the link
// leads, and the link stays. A link that leads round, or into a folder
// that is not there, is told and nothing is written.
TEST_F(export_program, a_link_to_the_tree_is_followed) {
  write(small_family());
  ASSERT_EQ(0, mkdir(dir_.file("synced").c_str(), 0755));
  ASSERT_TRUE(write_file(dir_.file("synced/family.ged"), "an earlier export\n"));
  ASSERT_EQ(0, chmod(dir_.file("synced/family.ged").c_str(), 0640));
  ASSERT_EQ(0, symlink("synced/family.ged", dir_.file("family.ged").c_str()));
  ASSERT_EQ(0, symlink(dir_.file("synced/new.ged").c_str(), dir_.file("new.ged").c_str()));
  ASSERT_EQ(0, symlink("tree.ged", dir_.file("synced/tree.ged").c_str()));
  ASSERT_EQ(0, symlink("synced/tree.ged", dir_.file("chain.ged").c_str()));
  ASSERT_EQ(0, symlink("../synced/family.ged", dir_.file("synced/up.ged").c_str()));
  ASSERT_EQ(0, symlink("loop.ged", dir_.file("loop.ged").c_str()));
  ASSERT_EQ(0, symlink("nowhere/family.ged", dir_.file("lost.ged").c_str()));
  const std::string links = "chain.ged\nfamily.ged\nloop.ged\nlost.ged\nnew.ged\nsynced\n";
  static const struct {
    const char* target;
    const char* written;  // the file the export lands in; nullptr for none
    int status;
    const char* err;
  } cases[] = {
      {"family.ged", "synced/family.ged", 0, ""},
      {"new.ged", "synced/new.ged", 0, ""},
      {"synced/up.ged", "synced/family.ged", 0, ""},
      // tree.ged leads to itself from within synced/.
      {"chain.ged", nullptr, 1, "dezuruvi-export: can't write chain.ged: Too many levels of symbolic links\n"},
      {"loop.ged", nullptr, 1, "dezuruvi-export: can't write loop.ged: Too many levels of symbolic links\n"},
      {"lost.ged", nullptr, 1, "dezuruvi-export: can't write lost.ged: No such file or directory\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    ASSERT_TRUE(write_file(dir_.file("synced/family.ged"), "an earlier export\n"));
    unlink(dir_.file("synced/new.ged").c_str());
    const program_run r = run_export(dir_.path(), {"-q", "-o", c.target});
    EXPECT_EQ(c.status, r.status);
    EXPECT_EQ("", r.out);
    EXPECT_EQ(c.err, r.err);
    struct stat st;
    for (const char* link : {"family.ged", "new.ged", "chain.ged", "synced/tree.ged", "synced/up.ged"}) {
      ASSERT_EQ(0, lstat(dir_.file(link).c_str(), &st)) << link;
      EXPECT_TRUE(S_ISLNK(st.st_mode)) << link;
    }
    EXPECT_EQ(links + database_listing, listing(dir_.path()));
    if (c.written == nullptr) {
      EXPECT_EQ("an earlier export\n", read_file(dir_.file("synced/family.ged")));
      EXPECT_EQ("family.ged\ntree.ged\nup.ged\n", listing(dir_.file("synced")));
      continue;
    }
    EXPECT_EQ(small_family_records, standard_records(read_file(dir_.file(c.written))));
    const bool made = std::string(c.written) == "synced/new.ged";
    EXPECT_EQ(made ? "family.ged\nnew.ged\ntree.ged\nup.ged\n" : "family.ged\ntree.ged\nup.ged\n",
              listing(dir_.file("synced")));
    // The old file's permissions stay with the tree; a new one gets the usual.
    ASSERT_EQ(0, stat(dir_.file(c.written).c_str(), &st));
    if (!made) {
      EXPECT_EQ(0640u, st.st_mode & 07777);
    }
  }
}

// A device node of its own (the null device, made in the test's
// directory) stays a device node.
TEST_F(export_program, a_device_node_stays_a_device_node) {
  if (geteuid() != 0) GTEST_SKIP() << "making a device node needs root";
  write(small_family());
  ASSERT_EQ(0, mknod(dir_.file("null").c_str(), S_IFCHR | 0666, makedev(1, 3)));
  const program_run r = run_export(dir_.path(), {"-o", "null"});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("", r.out);
  EXPECT_EQ(small_family_summary("the export"), r.err);
  struct stat st;
  ASSERT_EQ(0, lstat(dir_.file("null").c_str(), &st));
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  EXPECT_EQ(makedev(1, 3), st.st_rdev);
  EXPECT_EQ(std::string("null\n") + database_listing, listing(dir_.path()));
}

// Root replacing a user's export gives the new file the user's owner and
// group.
TEST_F(export_program, the_replaced_file_keeps_its_owner_and_group) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  write(small_family());
  ASSERT_TRUE(write_file(dir_.file("family.ged"), "an earlier export\n"));
  ASSERT_EQ(0, chown(dir_.file("family.ged").c_str(), 1234, 5678));
  ASSERT_EQ(0, chmod(dir_.file("family.ged").c_str(), 0604));
  const program_run r = run_export(dir_.path(), {"-q", "-o", "family.ged"});
  EXPECT_EQ(0, r.status);
  struct stat st;
  ASSERT_EQ(0, stat(dir_.file("family.ged").c_str(), &st));
  EXPECT_EQ(1234u, st.st_uid);
  EXPECT_EQ(5678u, st.st_gid);
  EXPECT_EQ(0604u, st.st_mode & 07777);
  EXPECT_EQ(small_family_records, standard_records(read_file(dir_.file("family.ged"))));
}

// A target that is one of the database's files, under its own name or
// another, is refused before anything is written.
TEST_F(export_program, a_database_file_is_never_the_target) {
  const database_files files = small_family().files();
  write(files);
  ASSERT_EQ(0, link(dir_.file("zelnotes.dta").c_str(), dir_.file("copy.ged").c_str()));
  ASSERT_EQ(0, symlink("zelplace.dta", dir_.file("link.ged").c_str()));
  static const struct {
    const char* target;
    const char* err;
  } cases[] = {
      {"zelpers.dta", "dezuruvi-export: can't write zelpers.dta: that is the database file zelpers.dta, "
                      "which is only read\n"},
      {"./zelmarr.dta", "dezuruvi-export: can't write ./zelmarr.dta: that is the database file zelmarr.dta, "
                        "which is only read\n"},
      {"copy.ged", "dezuruvi-export: can't write copy.ged: that is the database file zelnotes.dta, "
                   "which is only read\n"},
      {"link.ged", "dezuruvi-export: can't write link.ged: that is the database file zelplace.dta, "
                   "which is only read\n"},
      {"zelcont.dta", "dezuruvi-export: can't write zelcont.dta: that is the database file zelcont.dta, "
                      "which is only read\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    const program_run r = run_export(dir_.path(), {"-o", c.target});
    EXPECT_EQ(1, r.status);
    EXPECT_EQ("", r.out);
    EXPECT_EQ(c.err, r.err);
    EXPECT_EQ(files.persons, read_file(dir_.file("zelpers.dta")));
    EXPECT_EQ(files.marriages, read_file(dir_.file("zelmarr.dta")));
    EXPECT_EQ(files.notes, read_file(dir_.file("zelnotes.dta")));
    EXPECT_EQ(files.place, read_file(dir_.file("zelplace.dta")));
    EXPECT_EQ(files.control, read_file(dir_.file("zelcont.dta")));
    EXPECT_EQ(std::string("copy.ged\nlink.ged\n") + database_listing, listing(dir_.path()));
  }
}

// A reader that goes away after 100 bytes: a message and status 1, not
// death by a signal.
TEST_F(export_program, standard_output_closed_early) {
  write(many_persons());
  const program_run r = run_binary(
      "/bin/sh", dir_.path(), "",
      {"-c", "{ \"$0\"; echo $? >status; } | head -c 100 >/dev/null", EXPORT_BINARY});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("dezuruvi-export: can't write standard output: Broken pipe\n", r.err);
  EXPECT_EQ("1\n", read_file(dir_.file("status")));
}

// The export on one processor, on two and on all writes the same file and
// the same report: the batches that the helper threads convert are
// written, and their repairs told, in the order of one thread's run.
TEST_F(export_program, one_processor_two_and_all_give_the_same_bytes) {
  database_builder db = many_persons();
  for (int i = 0; i < 3000; i += 3) db.person(i).birth = 30000;  // past the end of zelplace.dta
  for (int i = 1; i < 3000; i += 5) db.person(i).childs_family = 20000 + i;  // past the end of zelmarr.dta
  db.person(2100).surname = "M\x9aLLER";
  write(db);
  auto run_on = [&](const std::string& processors) {
    const std::string pin = processors.empty() ? "" : "taskset -c " + processors + " ";
    const program_run r =
        run_binary("/bin/sh", dir_.path(), "", {"-c", "exec " + pin + "\"$0\" -o family.ged", EXPORT_BINARY});
    return std::make_pair(r, read_file(dir_.file("family.ged")));
  };
  if (run_binary("/bin/sh", dir_.path(), "", {"-c", "command -v taskset"}).status != 0)
    GTEST_SKIP() << "no taskset to choose the processors";
  const auto one = run_on("0");
  ASSERT_EQ(0, one.first.status);
  ASSERT_GT(std::count(one.first.err.begin(), one.first.err.end(), '\n'), 10);
  ASSERT_NE(std::string::npos, one.first.err.find("M\xc3\xbcller"));
  ASSERT_GT(one.second.size(), 400000u);
  for (const char* processors : {"0,1", ""}) {
    SCOPED_TRACE(std::string("processors: ") + (*processors != '\0' ? processors : "all"));
    const auto more = run_on(processors);
    EXPECT_EQ(one.first.status, more.first.status);
    EXPECT_EQ(one.first.out, more.first.out);
    EXPECT_EQ(one.first.err, more.first.err);
    EXPECT_TRUE(one.second == more.second);
  }
}

// Memory that runs out, in the front end or on any of the threads: a
// message and status 1, the old export as it was, no temporary file. The
// large allocations come one after another; each is made to fail in turn
// until the run has enough of them.
TEST_F(export_program, out_of_memory) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "under a sanitizer, memory is not taken through malloc";
#endif
  write(many_persons());
  ASSERT_TRUE(write_file(dir_.file("family.ged"), "an earlier export\n"));
  int failed = 0;
  for (int skip = 0; skip < 12; ++skip) {
    SCOPED_TRACE("large allocations made: " + std::to_string(skip));
    const program_run r = run_preloaded(dir_.path(), FAIL_ALLOC_LIBRARY,
                                        "FAIL_ALLOC_SIZE=65536 FAIL_ALLOC_SKIP=" + std::to_string(skip),
                                        "-q -o family.ged");
    EXPECT_EQ("", r.out);
    EXPECT_EQ(std::string("family.ged\n") + database_listing, listing(dir_.path()));
    if (r.status == 0) break;
    ++failed;
    EXPECT_EQ(1, r.status);
    EXPECT_EQ("dezuruvi-export: out of memory\n", r.err);
    EXPECT_EQ("an earlier export\n", read_file(dir_.file("family.ged")));
  }
  EXPECT_LE(2, failed);
  EXPECT_EQ(std::string::npos, read_file(dir_.file("family.ged")).find("an earlier export"));
}

// The report's lines wait in a temporary file for the summary: one that
// cannot be made or written ends the run with a message and status 1,
// the old export as it was. Where there is no line to keep, or none is
// kept (-q), no temporary file is needed.
TEST_F(export_program, a_temporary_file_that_fails) {
  static const struct {
    bool lines;  // the database gives the report lines
    const char* how;
    const char* option;
    int status;
    const char* err;
  } cases[] = {
      {true, "make", "", 1, "dezuruvi-export: can't keep the report in a temporary file: Read-only file system\n"},
      {true, "write", "", 1, "dezuruvi-export: can't keep the report in a temporary file: No space left on device\n"},
      {true, "make", "-q", 0, ""},
      {false, "make", "", 0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.how) + (c.lines ? ", with lines " : ", no line ") + c.option);
    if (c.lines)
      write(sample_database());
    else
      write(small_family());
    ASSERT_TRUE(write_file(dir_.file("family.ged"), "an earlier export\n"));
    const program_run r = run_preloaded(dir_.path(), FAIL_TMPFILE_LIBRARY, std::string("FAIL_TMPFILE=") + c.how,
                                        std::string(c.option) + " -o family.ged");
    EXPECT_EQ(c.status, r.status);
    EXPECT_EQ("", r.out);
    if (c.err != nullptr)
      EXPECT_EQ(c.err, r.err);
    else
      EXPECT_EQ(small_family_summary("family.ged"), r.err);
    EXPECT_EQ(c.status != 0, read_file(dir_.file("family.ged")) == "an earlier export\n");
  }
}

// Files found in capitals are named as they are on disk.
TEST_F(export_program, files_in_capitals_are_named_as_found) {
  const database_files files = many_persons().files();
  ASSERT_EQ(0, mkdir(dir_.file("FLOPPY").c_str(), 0755));
  ASSERT_TRUE(write_file(dir_.file("FLOPPY/ZELPLACE.DTA"), files.place));
  ASSERT_TRUE(write_file(dir_.file("FLOPPY/ZELMARR.DTA"), files.marriages));
  ASSERT_TRUE(write_file(dir_.file("FLOPPY/ZELNOTES.DTA"), files.notes));
  ASSERT_TRUE(write_file(dir_.file("FLOPPY/ZELCONT.DTA"), files.control));
  ASSERT_EQ(0, mkdir(dir_.file("FLOPPY/ZELPERS.DTA").c_str(), 0755));
  program_run r = run_export(dir_.path(), {"FLOPPY"});
  EXPECT_EQ(1, r.status);
  EXPECT_EQ("dezuruvi-export: can't open FLOPPY/ZELPERS.DTA: Is a directory\n", r.err);

  ASSERT_EQ(0, rmdir(dir_.file("FLOPPY/ZELPERS.DTA").c_str()));
  ASSERT_TRUE(write_file(dir_.file("FLOPPY/ZELPERS.DTA"), files.persons));
  for (const char* file : {"ZELPERS.DTA", "ZELNOTES.DTA"}) {
    r = run_preloaded(dir_.path(), FAIL_PREAD_LIBRARY, std::string("FAIL_PREAD_NAME=") + file + " FAIL_PREAD_FROM=2000",
                      "-q FLOPPY");
    EXPECT_EQ(1, r.status);
    EXPECT_EQ(std::string("dezuruvi-export: can't read FLOPPY/") + file + ": Input/output error\n", r.err);
  }
}
