// export/main.cc
// dezuruvi-export: writes a ZELMOR genealogy database as standard GEDCOM
// 5.5.1 in UTF-8, for the genealogy programs of today. What it mended in
// a damaged database, and a summary, go to standard error.
#include <fcntl.h>
#include <getopt.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <new>
#include <string>

#include "system/clock.h"
#include "system/processors.h"
#include "system/replace_file.h"
#include "export/export.h"
#include "export/links.h"
#include "export/repair_log.h"
#include "export/report.h"
#include "export/source.h"
#include "export/text.h"

namespace {

const char program[] = "dezuruvi-export";

const char usage_text[] =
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

int usage_error(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n%s", program, message.c_str(), usage_text);
  return 2;
}

int file_error(const char* what, const std::string& path, int error) {
  std::fprintf(stderr, "%s: can't %s %s: %s\n", program, what, path.c_str(), std::strerror(error));
  return 1;
}

// The report's lines wait in a temporary file until the summary is
// printed: one that cannot be made, written or read back ends the run.
int report_failed(int error) {
  std::fprintf(stderr, "%s: can't keep the report in a temporary file: %s\n", program, std::strerror(error));
  return 1;
}

// When a database file is not there: a folder that holds none of the five
// is the wrong folder; of one that lacks more than one, all are named.
void tell_missing(int dir, const std::string& directory) {
  const char* missing[5];
  const int count = database_source::missing_files(dir, missing);
  const std::string folder = directory == "." ? "this folder" : directory;
  if (count < 2) return;
  std::string names;
  for (int i = 0; i < count; ++i) names += std::string(i == 0 ? "" : i + 1 == count ? " and " : ", ") + missing[i];
  if (count == 5)
    std::fprintf(stderr, "%s: %s holds none of the five database files (%s): name the folder that holds them\n",
                 program, folder.c_str(), names.c_str());
  else
    std::fprintf(stderr, "%s: %s lacks %s of the five database files\n", program, folder.c_str(), names.c_str());
}

// Text for standard output (the help, the version): a write that fails
// is told, as any other.
int print(const std::string& text) {
  if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0)
    return file_error("write", "standard output", errno);
  return 0;
}

const char out_of_memory[] = "dezuruvi-export: out of memory\n";

// Memory that runs out on any thread ends the run at once, with a message
// and the temporary file removed; any other escaped failure too, as a
// crash, so that it is seen.
[[noreturn]] void on_terminate() {
  // Threads that fail together: the first speaks, the others wait for
  // the end.
  static std::atomic_flag ending = ATOMIC_FLAG_INIT;
  if (ending.test_and_set())
    for (;;) pause();
  replacement_file::remove_at_exit();
  bool memory = false;
  try {
    if (const std::exception_ptr e = std::current_exception()) std::rethrow_exception(e);
  } catch (const std::bad_alloc&) {
    memory = true;
  } catch (...) {
  }
  if (!memory) std::abort();
  if (write(STDERR_FILENO, out_of_memory, sizeof out_of_memory - 1) < 0) _exit(1);
  _exit(1);
}

// Where the export goes: standard output, under any name; a file that
// is not a regular file (a device, a FIFO, a link to one), written
// straight as a shell's redirection would; or a regular file or a new
// name, replaced whole.
struct output_target {
  int fd = STDOUT_FILENO;
  bool replaced = false;
  bool straight = false;  // opened here, written where it is
  ~output_target() {
    if (straight) close(fd);
  }
};

// Opens the target named `path`. Returns 0, or the error number; a
// target that is one of the database's files is refused, with *input
// set to its name.
int open_output(const std::string& path, const database_source& source, replacement_file& file,
                output_target* target, const char** input) {
  struct stat st;
  if (stat(path.c_str(), &st) == 0) {
    if ((*input = source.file_like(st)) != nullptr) return EEXIST;
    struct stat out;
    if (fstat(STDOUT_FILENO, &out) == 0 && out.st_dev == st.st_dev && out.st_ino == st.st_ino)
      return 0;  // standard output under another name (/dev/stdout): written as it is
    if (!S_ISREG(st.st_mode)) {
      // O_TRUNC is ignored where there is nothing to empty, as for a FIFO
      // or a terminal.
      const int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
      if (fd < 0) return errno;
      target->fd = fd;
      target->straight = true;
      return 0;
    }
  }
  if (const int create_error = file.create(path)) return create_error;
  target->fd = file.fd();
  target->replaced = true;
  return 0;
}

std::string base_name(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The header's FILE line names the output; a name that is not clean UTF-8
// text is left out rather than written wrongly.
std::string file_line_value(const std::string& path) {
  const std::string name = base_name(path);
  std::string value;
  for (std::size_t i = 0; i < name.size();) {
    const unsigned char c = (unsigned char)name[i];
    if (c < 32 || c == 127) return "";
    const std::size_t n = c < 0x80 ? 1 : c < 0xc2 ? 0 : c < 0xe0 ? 2 : c < 0xf0 ? 3 : c < 0xf5 ? 4 : 0;
    if (n == 0 || i + n > name.size()) return "";
    for (std::size_t k = 1; k < n; ++k)
      if (((unsigned char)name[i + k] & 0xc0) != 0x80) return "";
    if (c == '@') value += '@';
    value.append(name, i, n);
    i += n;
  }
  return value;
}

}  // namespace

int run(int argc, char** argv) {
  // Standard output or error closed by the caller keeps its number, on a
  // file that cannot be written, so that no file opened here takes it:
  // a write there fails and is told.
  for (int fd : {STDOUT_FILENO, STDERR_FILENO})
    if (fcntl(fd, F_GETFD) < 0 && errno == EBADF) open("/dev/null", O_RDONLY);
  // A file size limit shows as a failed write, reported with its file; a
  // reader that goes away, as a failed write too.
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
  const code_page* page = nullptr;  // found from the texts
  std::string output_path = "-";
  bool quiet = false;

  // The long options' values are no characters, so that getopt's optopt
  // tells a short option apart from them.
  enum { code_page_option = 256, help_option, version_option };
  static const option options[] = {
      {"code-page", required_argument, nullptr, code_page_option},
      {"help", no_argument, nullptr, help_option},
      {"version", no_argument, nullptr, version_option},
      {nullptr, 0, nullptr, 0},
  };
  opterr = 0;
  for (;;) {
    const int c = getopt_long(argc, argv, ":o:q", options, nullptr);
    if (c == -1) break;
    switch (c) {
      case code_page_option:
        page = std::strcmp(optarg, "auto") == 0 ? nullptr : find_code_page(optarg);
        if (page == nullptr && std::strcmp(optarg, "auto") != 0)
          return usage_error(std::string("unknown code page '") + optarg + "'");
        break;
      case 'o':
        output_path = optarg;
        if (output_path.empty()) return usage_error("option '-o' needs a file name");
        break;
      case 'q':
        quiet = true;
        break;
      case help_option:
        return print(usage_text);
      case version_option:
        return print(std::string(program) + " " + export_version + "\n");
      case ':':
        return usage_error(std::string("option '") + (optopt == 'o' ? "-o" : "--code-page") + "' needs a value");
      default:
        // A short option is named alone, wherever it stands among others
        // ("-qZ", "-Zq"); a long one as typed.
        if (optopt > 0 && optopt < 256)
          return usage_error(std::string("unknown option '-") + char(optopt) + "'");
        return usage_error(std::string("unknown option '") + argv[optind - 1] + "'");
    }
  }
  if (argc - optind > 1) {
    // "dezuruvi-export family.ged DIR": the -o forgotten.
    const std::string first = argv[optind];
    const bool output_like = output_path == "-" && argc - optind == 2 && first.size() > 4 &&
                             strcasecmp(first.c_str() + first.size() - 4, ".ged") == 0;
    if (output_like) return usage_error("did you mean -o " + first + "? Only one folder is read");
    return usage_error("more than one directory given");
  }
  const std::string directory = optind < argc ? argv[optind] : ".";
  auto path_of = [&](const char* name) {
    return directory == "." ? std::string(name) : directory + "/" + name;
  };

  const int dir = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return file_error("open", directory, errno);

  static database_source source;
  const char* failed = nullptr;
  if (const int error = source.open(dir, &failed)) {
    file_error("open", path_of(failed), error);
    if (error == ENOENT) tell_missing(dir, directory);
    return 1;
  }
  if (const int error = source.read_control()) return file_error("read", path_of(source.control_name()), error);

  const bool to_stdout = output_path == "-";
  const std::string output_name = to_stdout ? "standard output" : output_path;
  replacement_file file;
  output_target target;
  if (!to_stdout) {
    const char* input = nullptr;
    const int error = open_output(output_path, source, file, &target, &input);
    if (input != nullptr) {
      std::fprintf(stderr, "%s: can't write %s: that is the database file %s, which is only read\n", program,
                   output_path.c_str(), input);
      return 1;
    }
    if (error != 0) return file_error("write", output_path, error);
  }

  export_settings settings{page, target.replaced ? file_line_value(output_path) : std::string(), nullptr};
  settings.threads = usable_processors();
  std::tm today;
  settings.today = local_now(&today);

  report_printer log(quiet);
  file_writer out(target.fd);
  export_summary summary;
  int error = 0;
  const export_result result =
      export_database(source.inputs(), database_source::input_count, settings, out, log, &summary, &error);
  const int report_error = log.finish();
  // A run that failed tells what it saw before the failure, with no
  // summary, and then why it failed, whatever became of the report.
  if (result != export_result::done && report_error == 0) log.print(stderr);
  switch (result) {
    case export_result::done:
      break;
    case export_result::read_failed:
      if (const char* name = source.failed_file(summary.failed_input, &error))
        return file_error("read", path_of(name), error);
      return file_error("read", directory, EIO);
    case export_result::write_failed:
      return file_error("write", target.fd == STDOUT_FILENO ? "standard output" : output_name, error);
    case export_result::no_code_page:
      std::fprintf(stderr, "%s: code page %s: %s\n", program,
                   page != nullptr ? page->option : "437, 850 or 1252", std::strerror(error));
      return 1;
  }
  if (report_error != 0) return report_failed(report_error);
  if (target.replaced)
    if (const int commit_error = file.commit()) return file_error("write", output_path, commit_error);
  if (target.straight) {
    target.straight = false;
    if (close(target.fd) != 0) return file_error("write", output_path, errno);
  }

  if (!quiet) {
    database_input& db = source.inputs()[0];
    report_summary told;
    told.output = target.replaced ? base_name(output_path) : "the export";
    auto about = [](record_file& f, std::size_t size, std::int64_t used) {
      report_summary::file r;
      r.name = f.name();
      r.records = f.record_count();
      r.record_size = std::int64_t(size);
      r.cut_short = f.trailing_bytes();
      r.used = used;
      return r;
    };
    told.persons = about(db.persons, person_size, summary.persons);
    told.marriages = about(db.marriages, marriage_size, summary.families);
    told.places = about(db.place, place_size, summary.places_written);
    told.places.kept = summary.places_kept;
    told.places.listed = summary.places_listed;
    told.notes = about(db.notes, notes_size, summary.notes_written);
    told.notes.kept = summary.notes_kept;
    told.notes.listed = summary.notes_listed;
    told.control_bytes = std::int64_t(source.control_bytes());
    told.control_size = std::int64_t(zelcont_size);
    told.persons.cut_kept = summary.cut.persons;
    told.marriages.cut_kept = summary.cut.marriages;
    told.places.cut_kept = summary.cut.places;
    told.notes.cut_kept = summary.cut.notes;
    told.persons.shift = summary.shifts[0];
    told.marriages.shift = summary.shifts[1];
    told.places.shift = summary.shifts[2];
    told.notes.shift = summary.shifts[3];
    told.persons.blank = summary.blank_persons;
    told.marriages.blank = summary.blank_families;
    told.places.blank = summary.blank_places;
    told.notes.blank = summary.blank_notes;
    told.places.naming_none = summary.places_naming_none;
    told.places.naming_other = summary.places_naming_other;
    told.notes.naming_none = summary.notes_naming_none;
    told.notes.naming_other = summary.notes_naming_other;
    told.persons.misnumbered = summary.persons_misnumbered;
    told.marriages.misnumbered = summary.families_misnumbered;
    // A count the control file has lost bounds nothing.
    told.persons.counted = told.counts_persons() ? db.counts.person : -1;
    told.marriages.counted = told.counts_marriages() ? db.counts.marriage : -1;
    told.linkable = linkable_records;
    told.control_name = source.control_name();
    told.control_persons = db.counts.person;
    told.control_marriages = db.counts.marriage;
    told.repairs = log.repairs();
    told.repair_lines = log.lines();
    told.dates = log.dates();
    told.date_lines = log.date_lines();
    told.doubts = log.doubts();
    told.code_page = summary.page->option;
    told.code_page_given = page != nullptr;
    told.code_page_needed = summary.page_needed;
    told.code_page_evidence = summary.page_evidence;
    told.code_page_texts = summary.page_texts;
    if (summary.page_other != nullptr) told.code_page_other = summary.page_other->option;
    if (summary.page_better != nullptr) told.code_page_better = summary.page_better->option;
    told.code_page_better_evidence = summary.page_better_evidence;
    told.code_page_better_texts = summary.page_better_texts;
    told.upper_controls = summary.upper_controls;
    told.non_ascii = summary.non_ascii;
    told.first_non_ascii = summary.first_non_ascii;
    for (int b = 0; b < 128; ++b) told.undefined[b] = summary.undefined[b];
    std::fputs(summary_text(told).c_str(), stderr);
    // A blank line between the summary and the lines it is the summary of.
    if (log.lines() + log.date_lines() + log.doubt_lines() > 0) std::fputc('\n', stderr);
    // The lines were read back once already: a failure now is one of the
    // disk's, after the export is written.
    if (const int print_error = log.print(stderr)) {
      std::fprintf(stderr, "%s: %s is written, but the rest of the report is lost: can't read its temporary file: %s\n",
                   program, output_name.c_str(), std::strerror(print_error));
      return 1;
    }
  }
  return 0;
}

int main(int argc, char** argv) {
  std::set_terminate(on_terminate);
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    // The stack unwound: the temporary file is gone.
    std::fputs(out_of_memory, stderr);
    return 1;
  }
}
