// export/main.cc
// dezuruvi-export: writes a ZELMOR genealogy database as standard GEDCOM
// 5.5.1 in UTF-8, for the genealogy programs of today. What it mended in
// a damaged database, and a summary, go to standard error.
#include <fcntl.h>
#include <getopt.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "system/processors.h"
#include "export/replace_file.h"
#include "export/exporter.h"
#include "export/repair_log.h"
#include "export/source.h"
#include "export/text.h"

namespace {

const char program[] = "dezuruvi-export";

const char usage_text[] =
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

int usage_error(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n%s", program, message.c_str(), usage_text);
  return 2;
}

int file_error(const char* what, const std::string& path, int error) {
  std::fprintf(stderr, "%s: can't %s %s: %s\n", program, what, path.c_str(), std::strerror(error));
  return 1;
}

// Repairs go to standard error as they are found, and are counted.
class stderr_log : public repair_log {
 public:
  explicit stderr_log(bool quiet) : quiet_(quiet) {}
  void repair(const std::string& line) override {
    ++count_;
    if (!quiet_) std::fprintf(stderr, "%s\n", line.c_str());
  }
  long long count() const { return count_; }

 private:
  bool quiet_;
  long long count_ = 0;
};

// "1 person", "2 persons".
std::string counted(long long n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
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

int main(int argc, char** argv) {
  // A file size limit shows as a failed write, reported with its file.
  std::signal(SIGXFSZ, SIG_IGN);
  const code_page* page = find_code_page("437");
  std::string output_path = "-";
  bool quiet = false;

  static const option options[] = {
      {"code-page", required_argument, nullptr, 'c'},
      {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, 'V'},
      {nullptr, 0, nullptr, 0},
  };
  opterr = 0;
  for (;;) {
    const int c = getopt_long(argc, argv, ":o:q", options, nullptr);
    if (c == -1) break;
    switch (c) {
      case 'c':
        page = find_code_page(optarg);
        if (page == nullptr) return usage_error(std::string("unknown code page '") + optarg + "'");
        break;
      case 'o':
        output_path = optarg;
        break;
      case 'q':
        quiet = true;
        break;
      case 'h':
        std::fputs(usage_text, stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
      case 'V':
        std::printf("%s %s\n", program, export_version);
        return std::fflush(stdout) == 0 ? 0 : 1;
      case ':':
        return usage_error(std::string("option '") + argv[optind - 1] + "' needs a value");
      default:
        return usage_error(std::string("unknown option '") + argv[optind - 1] + "'");
    }
  }
  if (argc - optind > 1) return usage_error("more than one directory given");
  const std::string directory = optind < argc ? argv[optind] : ".";
  auto path_of = [&](const char* name) {
    return directory == "." ? std::string(name) : directory + "/" + name;
  };

  const int dir = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return file_error("open", directory, errno);

  static database_source source;
  const char* failed = nullptr;
  if (const int error = source.open(dir, &failed)) return file_error("open", path_of(failed), error);
  if (const int error = source.read_control()) return file_error("read", path_of("zelcont.dta"), error);

  const bool to_stdout = output_path == "-";
  replacement_file target;
  if (!to_stdout)
    if (const int error = target.create(output_path)) return file_error("write", output_path, error);

  export_settings settings{page, to_stdout ? std::string() : file_line_value(output_path), nullptr};
  settings.threads = usable_processors();
  std::tm today;
  const std::time_t now = std::time(nullptr);
  if (now != std::time_t(-1)) settings.today = localtime_r(&now, &today);

  stderr_log log(quiet);
  file_writer out(to_stdout ? STDOUT_FILENO : target.fd());
  export_summary summary;
  int error = 0;
  switch (export_database(source.inputs(), database_source::input_count, settings, out, log, &summary, &error)) {
    case export_result::done:
      break;
    case export_result::read_failed:
      if (const char* name = source.failed_file(summary.failed_input, &error))
        return file_error("read", path_of(name), error);
      return file_error("read", directory, EIO);
    case export_result::write_failed:
      return file_error("write", to_stdout ? "standard output" : output_path, error);
    case export_result::no_code_page:
      std::fprintf(stderr, "%s: code page %s: %s\n", program, page->option, std::strerror(error));
      return 1;
  }
  if (!to_stdout)
    if (const int commit_error = target.commit()) return file_error("write", output_path, commit_error);

  if (!quiet) {
    std::fprintf(stderr, "%s, %s, %s, %s\n",
                 counted(summary.persons, "person", "persons").c_str(),
                 counted(summary.families, "family", "families").c_str(),
                 counted(summary.note_lines, "note line", "note lines").c_str(),
                 counted(log.count(), "repair", "repairs").c_str());
    if (summary.non_ascii == 0)
      std::fprintf(stderr, "code page %s: no characters outside ASCII\n", page->option);
    else
      std::fprintf(stderr, "code page %s: %s outside ASCII, the first in %s\n", page->option,
                   counted(summary.non_ascii, "character", "characters").c_str(),
                   summary.first_non_ascii.c_str());
  }
  return 0;
}
