// bench/measure.cc
// Measures both programs against the floor that no converter can beat on
// this machine: the five database files read and the output written by
// `cat zel*.dta >/dev/null; cat OUTPUT > floor.out`, two programs started
// as a converter is (cat run directly, no shell). Each is measured pinned
// to one processor (as `taskset -c 0` pins), to two (`taskset -c 0,1`)
// and on all the processors this process may use: the children get that
// set of processors before they start, the floor's as the program's.
// The rounds interleave everything, so a noisy machine slows all alike;
// the medians and their ratios are printed, with each program's peak
// resident memory as the kernel counts it for the child (wait4), so no
// parent's memory is mixed in. Linux only.
//
//   measure DEZURUVI DEZURUVI_EXPORT DIRECTORY [ROUNDS]
#include <fcntl.h>
#include <sched.h>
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

const char* const database_files[] = {"zelplace.dta", "zelpers.dta", "zelmarr.dta", "zelnotes.dta",
                                      "zelcont.dta"};

// A set of processors the children run on.
struct processors {
  const char* label;
  cpu_set_t set;
  int count;
};

// In the child, before it starts the program.
void pin(const processors& on) {
  if (sched_setaffinity(0, sizeof on.set, &on.set) != 0) _exit(122);
}

// Runs cat on `files` in `dir`, its output into `to`; false when it failed.
bool run_cat(const std::string& dir, const processors& on, const char* const* files, int count,
             const char* to) {
  const pid_t child = fork();
  if (child == 0) {
    pin(on);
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
double cat_floor(const std::string& dir, const processors& on, const char* output) {
  const auto start = clock_type::now();
  const char* const written[] = {output};
  if (!run_cat(dir, on, database_files, 5, "/dev/null") ||
      !run_cat(dir, on, written, 1, (dir + "/floor.out").c_str()))
    std::exit(7);
  return ms_since(start);
}

// What is measured of one program on one set of processors.
struct row {
  std::vector<double> floor_ms, run_ms;
  long peak_kib = 0;
};

struct program {
  const char* label;
  std::string binary;  // an absolute path: the child changes directory
  const char* const* args;
  const char* output;  // the file it writes in the directory
  double ms_target[3];  // at most this many times the floor, on each set
  double mib_target;    // peak resident memory, at most
  row rows[3];
};

// One run in `dir`; returns the wall time and raises the row's peak
// resident memory in KiB.
double run_once(const program& p, const processors& on, const std::string& dir, row* r) {
  const auto start = clock_type::now();
  const pid_t child = fork();
  if (child == 0) {
    pin(on);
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
  if (r != nullptr) r->peak_kib = std::max(r->peak_kib, long(usage.ru_maxrss));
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

// The first `count` processors of `all`, as taskset -c 0 or 0,1 would
// give them where those are the first.
processors first_of(const cpu_set_t& all, int count, const char* label) {
  processors p{label, {}, 0};
  CPU_ZERO(&p.set);
  for (int cpu = 0; cpu < CPU_SETSIZE && p.count < count; ++cpu)
    if (CPU_ISSET(cpu, &all)) {
      CPU_SET(cpu, &p.set);
      ++p.count;
    }
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: measure DEZURUVI DEZURUVI_EXPORT DIRECTORY [ROUNDS]\n");
    return 2;
  }
  const std::string dir = absolute(argv[3]);
  const int rounds = argc > 4 ? std::max(15, std::atoi(argv[4])) : 15;
  cpu_set_t all;
  if (sched_getaffinity(0, sizeof all, &all) != 0) return 3;
  const processors sets[3] = {first_of(all, 1, "one"), first_of(all, 2, "two"),
                              first_of(all, CPU_SETSIZE, "all")};

  static const char* const convert_args[] = {"dezuruvi", nullptr};
  static const char* const export_args[] = {"dezuruvi-export", "-q", "-o", "family.ged", nullptr};
  program programs[] = {{"dezuruvi", absolute(argv[1]), convert_args, "zelmor.ged", {1.4, 1.4, 1.4}, 6, {}},
                        {"dezuruvi-export", absolute(argv[2]), export_args, "family.ged", {2.3, 1.8, 1.8}, 8, {}}};

  // A first run of each warms the page cache and writes the output the
  // floor copies.
  for (const program& p : programs) run_once(p, sets[2], dir, nullptr);
  for (int i = 0; i < rounds; ++i)
    for (int s = 0; s < 3; ++s)
      for (program& p : programs) {
        row& r = p.rows[s];
        r.floor_ms.push_back(cat_floor(dir, sets[s], p.output));
        r.run_ms.push_back(run_once(p, sets[s], dir, &r));
      }
  unlink((dir + "/floor.out").c_str());

  std::printf("%s: %d rounds, the floor and each program in turn on each set of processors\n", dir.c_str(),
              rounds);
  std::printf("%-16s %-11s %10s %9s %16s %18s\n", "program", "processors", "median ms", "floor ms",
              "ratio (target)", "peak MiB (target)");
  for (const program& p : programs)
    for (int s = 0; s < 3; ++s) {
      const row& r = p.rows[s];
      const double f = median(r.floor_ms), m = median(r.run_ms);
      char on[32];
      std::snprintf(on, sizeof on, "%s (%d)", sets[s].label, sets[s].count);
      std::printf("%-16s %-11s %10.2f %9.2f %8.2f (%.1f) %11.2f (%.0f)\n", p.label, on, m, f, m / f,
                  p.ms_target[s], double(r.peak_kib) / 1024.0, p.mib_target);
    }
  return 0;
}
