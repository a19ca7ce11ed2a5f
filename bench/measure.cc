// bench/measure.cc
// Measures both programs against the floor that no converter can beat on
// this machine: the five database files read and the output written by
// `cat zel*.dta >/dev/null; cat OUTPUT > floor.out`, two programs started
// as a converter is (cat run directly, no shell). A stricter floor is
// measured beside it: the same reading and a write of the output's size
// in 1 MiB calls from this process, with no program started at all. The
// rounds interleave the floors and the program, so a noisy machine slows
// all alike; the medians and their ratios are printed, with each
// program's peak resident memory as the kernel counts it for the child
// (wait4), so no parent's memory is mixed in.
//
//   measure DEZURUVI DEZURUVI_EXPORT DIRECTORY [ROUNDS]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using clock_type = std::chrono::steady_clock;

double ms_since(clock_type::time_point start) {
  return std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

char chunk[1 << 20];

const char* const database_files[] = {"zelplace.dta", "zelpers.dta", "zelmarr.dta", "zelnotes.dta",
                                      "zelcont.dta"};

// Runs cat on `files` in `dir`, its output into `to`; false when it failed.
bool run_cat(const std::string& dir, const char* const* files, int count, const char* to) {
  const pid_t child = fork();
  if (child == 0) {
    const int out = open(to, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || dup2(out, 1) < 0 || chdir(dir.c_str()) != 0) _exit(120);
    const char* args[8] = {"cat"};
    for (int i = 0; i < count; ++i) args[1 + i] = files[i];
    execvp("cat", const_cast<char* const*>(args));
    _exit(121);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// cat zel*.dta >/dev/null; cat OUTPUT > floor.out
void cat_floor(const std::string& dir, const char* output) {
  const char* const written[] = {output};
  if (!run_cat(dir, database_files, 5, "/dev/null") || !run_cat(dir, written, 1, (dir + "/floor.out").c_str()))
    std::exit(7);
}

// Reads the five files and writes `size` bytes, in large pieces.
void floor_work(const std::string& dir, long size) {
  for (const char* name : database_files) {
    const int fd = open((dir + "/" + name).c_str(), O_RDONLY);
    if (fd < 0) std::exit(3);
    while (read(fd, chunk, sizeof chunk) > 0) {
    }
    close(fd);
  }
  const int out = open((dir + "/floor.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  for (long left = size; left > 0;) {
    const long n = std::min<long>(left, sizeof chunk);
    if (write(out, chunk, std::size_t(n)) != n) std::exit(4);
    left -= n;
  }
  close(out);
}

struct program {
  const char* label;
  std::string binary;     // an absolute path: the child changes directory
  const char* const* args;
  const char* output;     // the file it writes in the directory
  double ms_target;       // at most this many times the floor
  double mib_target;      // peak resident memory, at most
  long size = 0;
  std::vector<double> floor_ms, bare_ms, run_ms;
  long peak_kib = 0;
};

// One run in `dir`; returns the wall time and raises the peak resident
// memory in KiB.
double run_once(program& p, const std::string& dir) {
  const auto start = clock_type::now();
  const pid_t child = fork();
  if (child == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    if (chdir(dir.c_str()) != 0) _exit(120);
    execv(p.binary.c_str(), const_cast<char* const*>(p.args));
    _exit(121);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  const double ms = ms_since(start);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed (status %d)\n", p.label, status);
    std::exit(5);
  }
  p.peak_kib = std::max(p.peak_kib, long(usage.ru_maxrss));
  return ms;
}

std::string absolute(const char* path) {
  char resolved[PATH_MAX];
  if (realpath(path, resolved) == nullptr) {
    std::perror(path);
    std::exit(2);
  }
  return resolved;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: measure DEZURUVI DEZURUVI_EXPORT DIRECTORY [ROUNDS]\n");
    return 2;
  }
  const std::string dir = absolute(argv[3]);
  const int rounds = argc > 4 ? std::max(9, std::atoi(argv[4])) : 9;
  static const char* const convert_args[] = {"dezuruvi", nullptr};
  static const char* const export_args[] = {"dezuruvi-export", "-q", "-o", "family.ged", nullptr};
  program programs[] = {{"dezuruvi", absolute(argv[1]), convert_args, "zelmor.ged", 1.7, 8, 0, {}, {}, {}, 0},
                        {"dezuruvi-export", absolute(argv[2]), export_args, "family.ged", 2, 16, 0, {}, {}, {}, 0}};

  for (program& p : programs) {
    run_once(p, dir);  // warms the page cache and gives the output's size
    struct stat st;
    if (stat((dir + "/" + p.output).c_str(), &st) != 0) return 6;
    p.size = long(st.st_size);
  }
  for (int i = 0; i < rounds; ++i)
    for (program& p : programs) {
      auto start = clock_type::now();
      cat_floor(dir, p.output);
      p.floor_ms.push_back(ms_since(start));
      start = clock_type::now();
      floor_work(dir, p.size);
      p.bare_ms.push_back(ms_since(start));
      p.run_ms.push_back(run_once(p, dir));
    }
  unlink((dir + "/floor.out").c_str());

  std::printf("%s, %d rounds, floors and program in turn\n", dir.c_str(), rounds);
  for (const program& p : programs) {
    const double f = median(p.floor_ms), b = median(p.bare_ms), r = median(p.run_ms);
    std::printf("%s: %s %ld bytes; median %.2f ms, floor %.2f ms (in one process %.2f ms)\n", p.label,
                p.output, p.size, r, f, b);
    std::printf("  ratio to the floor %.2f (target at most %.1f), to the floor in one process %.2f;\n", r / f,
                p.ms_target, r / b);
    std::printf("  peak resident memory %.2f MiB (at most %.0f)\n", double(p.peak_kib) / 1024.0, p.mib_target);
  }
  return 0;
}
