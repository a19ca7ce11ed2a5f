// bench/measure.cc
// Measures both programs against the floor that no converter can beat on
// this machine: the five database files read and the output written by
// `cat zel*.dta >/dev/null; cat OUTPUT > floor.out`, two programs started
// as a converter is (cat run directly, no shell). Each is measured pinned
// to one processor (as `taskset -c 0` pins), to two (`taskset -c 0,1`)
// and on all the processors this process may use: the children get that
// set of processors before they start, the floor's as the program's.
//
// With --against it measures an older build of both programs beside this
// one, and tells whether this build holds its targets: on each set of
// processors no more than 5% slower than the old (its median at most
// 1.05 times the old's) and its peak resident memory no higher. The peak
// of one and the same build moves from run to run by up to about 0.3 MiB
// here (how much the helper threads overlap, and the kernel counting
// resident pages in batches per processor), so the new is called higher
// only when its peak passes the old's by more than 256 KiB; the
// difference is printed beside it.
// bench/against.sh builds an older commit and runs this for it.
//
// The rounds interleave everything, so a noisy machine slows all alike:
// in each round, on each set of processors, each program runs after its
// floor, the old build first in one round and the new first in the next.
// The medians and their ratios are printed, with each program's peak
// resident memory as the kernel counts it for the child (wait4), so no
// parent's memory is mixed in. Linux only.
//
//   measure DEZURUVI DEZURUVI_EXPORT DIRECTORY [ROUNDS]
//           [--against OLD_DEZURUVI OLD_DEZURUVI_EXPORT]
//
// ROUNDS: 15 by default, 21 with --against. The exit status is 1 when
// a build measured --against misses a target, 0 when it holds them all.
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
#include <cstring>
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

// At most this many times the old build's median, on each set of processors.
constexpr double slower_at_most = 1.05;
// A higher peak resident memory than the old build's by at most this
// many KiB is the measurement's own spread.
constexpr long memory_spread_kib = 256;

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

// What is measured of one build of a program on one set of processors.
struct runs {
  std::vector<double> ms;
  long peak_kib = 0;
};

constexpr int new_build = 0, old_build = 1;

struct program {
  const char* label;
  std::string binaries[2];  // new and old; absolute paths: the child changes directory
  const char* const* args;
  const char* output;  // the file it writes in the directory
  std::vector<double> floor_ms[3];
  runs of[3][2];  // on each set of processors, of each build
};

// One run of `binary` in `dir`; returns the wall time and raises the
// peak resident memory in KiB, where `r` is given.
double run_once(const program& p, const std::string& binary, const processors& on,
                const std::string& dir, runs* r) {
  const auto start = clock_type::now();
  const pid_t child = fork();
  if (child == 0) {
    pin(on);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    if (chdir(dir.c_str()) != 0) _exit(120);
    execv(binary.c_str(), const_cast<char* const*>(p.args));
    _exit(121);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  const double ms = ms_since(start);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed (status %d)\n", binary.c_str(), status);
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

double mib(long kib) { return double(kib) / 1024.0; }

int usage() {
  std::fprintf(stderr,
               "usage: measure DEZURUVI DEZURUVI_EXPORT DIRECTORY [ROUNDS]\n"
               "               [--against OLD_DEZURUVI OLD_DEZURUVI_EXPORT]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<const char*> given;
  const char* against[2] = {nullptr, nullptr};
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--against") != 0) {
      given.push_back(argv[i]);
    } else if (i + 2 < argc && against[0] == nullptr) {
      against[0] = argv[++i];
      against[1] = argv[++i];
    } else {
      return usage();
    }
  }
  if (given.size() != 3 && given.size() != 4) return usage();
  const bool compared = against[0] != nullptr;
  const int builds = compared ? 2 : 1;
  int rounds = compared ? 21 : 15;
  if (given.size() == 4) {
    char* end = nullptr;
    const long n = std::strtol(given[3], &end, 10);
    if (*end != '\0' || n < 1 || n > 10000) return usage();
    rounds = int(n);
  }
  const std::string dir = absolute(given[2]);
  cpu_set_t all;
  if (sched_getaffinity(0, sizeof all, &all) != 0) return 3;
  const processors sets[3] = {first_of(all, 1, "one"), first_of(all, 2, "two"),
                              first_of(all, CPU_SETSIZE, "all")};

  static const char* const convert_args[] = {"dezuruvi", nullptr};
  static const char* const export_args[] = {"dezuruvi-export", "-q", "-o", "family.ged", nullptr};
  program programs[2] = {{"dezuruvi", {absolute(given[0]), ""}, convert_args, "zelmor.ged", {}, {}},
                         {"dezuruvi-export", {absolute(given[1]), ""}, export_args, "family.ged", {}, {}}};
  if (compared)
    for (int i = 0; i < 2; ++i) programs[i].binaries[old_build] = absolute(against[i]);

  // A first run of each warms the page cache and writes the output the
  // floor copies.
  for (const program& p : programs)
    for (int b = 0; b < builds; ++b) run_once(p, p.binaries[b], sets[2], dir, nullptr);
  for (int i = 0; i < rounds; ++i)
    for (int s = 0; s < 3; ++s)
      for (program& p : programs) {
        p.floor_ms[s].push_back(cat_floor(dir, sets[s], p.output));
        for (int turn = 0; turn < builds; ++turn) {
          const int b = compared ? (turn + i + 1) % 2 : new_build;  // the old first in round 1
          runs& r = p.of[s][b];
          r.ms.push_back(run_once(p, p.binaries[b], sets[s], dir, &r));
        }
      }
  unlink((dir + "/floor.out").c_str());

  if (!compared) {
    std::printf("%s: %d rounds, the floor and each program in turn on each set of processors\n",
                dir.c_str(), rounds);
    std::printf("%-16s %-11s %9s %10s %9s %9s\n", "program", "processors", "floor ms", "median ms",
                "x floor", "peak MiB");
  } else {
    std::printf("%s: %d rounds; on each set of processors the floor, then the old and the new build\n"
                "of each program (which first changes each round). Targets: new/old at most %.2f, and\n"
                "the new peak memory no higher than the old's (beyond %ld KiB, its spread from run to run).\n",
                dir.c_str(), rounds, slower_at_most, memory_spread_kib);
    std::printf("%-16s %-11s %9s  %9s %7s %8s  %9s %7s %8s  %7s %6s  %8s %7s\n", "program", "processors",
                "floor ms", "old ms", "x floor", "old MiB", "new ms", "x floor", "new MiB", "new/old",
                "<=1.05", "more KiB", "no more");
  }
  int missed = 0;
  for (const program& p : programs)
    for (int s = 0; s < 3; ++s) {
      const double f = median(p.floor_ms[s]);
      const runs& now = p.of[s][new_build];
      const double m = median(now.ms);
      char on[32];
      std::snprintf(on, sizeof on, "%s (%d)", sets[s].label, sets[s].count);
      if (!compared) {
        std::printf("%-16s %-11s %9.2f %10.2f %9.2f %9.2f\n", p.label, on, f, m, m / f, mib(now.peak_kib));
        continue;
      }
      const runs& then = p.of[s][old_build];
      const double o = median(then.ms);
      const bool fast_enough = m <= slower_at_most * o;
      const bool small_enough = now.peak_kib <= then.peak_kib + memory_spread_kib;
      missed += !fast_enough + !small_enough;
      std::printf("%-16s %-11s %9.2f  %9.2f %7.2f %8.2f  %9.2f %7.2f %8.2f  %7.3f %6s  %+8ld %7s\n", p.label,
                  on, f, o, o / f, mib(then.peak_kib), m, m / f, mib(now.peak_kib), m / o,
                  fast_enough ? "yes" : "NO", now.peak_kib - then.peak_kib, small_enough ? "yes" : "NO");
    }
  if (compared && missed == 0) std::printf("The new build holds both targets on every set of processors.\n");
  if (compared && missed != 0) std::printf("The new build misses %d of the 12 targets.\n", missed);
  return missed == 0 ? 0 : 1;
}
