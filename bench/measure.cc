// bench/measure.cc
// Measures the converter against the floor that no converter can beat on
// this machine: reading the five database files and writing a file of
// zelmor.ged's size. Prints the median wall times, their ratio, and the
// converter's peak resident memory as the kernel counts it for the child
// (wait4), so no large parent's memory is mixed in.
//
//   measure DEZURUVI DIRECTORY [RUNS]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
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

// Reads the five files and writes `size` bytes, in large pieces.
void floor_work(const std::string& dir, long size) {
  for (const char* name : {"zelplace.dta", "zelpers.dta", "zelmarr.dta", "zelnotes.dta", "zelcont.dta"}) {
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

// One conversion in `dir`; returns the wall time and sets the peak
// resident memory in KiB.
double convert_once(const char* binary, const std::string& dir, long* peak_kib) {
  const auto start = clock_type::now();
  const pid_t child = fork();
  if (child == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    if (chdir(dir.c_str()) != 0) _exit(120);
    execl(binary, "dezuruvi", static_cast<char*>(nullptr));
    _exit(121);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  const double ms = ms_since(start);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "the conversion failed (status %d)\n", status);
    std::exit(5);
  }
  *peak_kib = usage.ru_maxrss;
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: measure DEZURUVI DIRECTORY [RUNS]\n");
    return 2;
  }
  const char* binary = argv[1];
  const std::string dir = argv[2];
  const int runs = argc > 3 ? std::max(5, std::atoi(argv[3])) : 9;

  long peak = 0;
  convert_once(binary, dir, &peak);  // warms the page cache
  struct stat st;
  if (stat((dir + "/zelmor.ged").c_str(), &st) != 0) return 6;
  const long size = long(st.st_size);

  std::vector<double> floor_ms, convert_ms;
  long max_peak = 0;
  for (int i = 0; i < runs; ++i) {
    auto start = clock_type::now();
    floor_work(dir, size);
    floor_ms.push_back(ms_since(start));
    convert_ms.push_back(convert_once(binary, dir, &peak));
    max_peak = std::max(max_peak, peak);
  }
  unlink((dir + "/floor.out").c_str());

  const double f = median(floor_ms), c = median(convert_ms);
  std::printf("zelmor.ged: %ld bytes\n", size);
  std::printf("floor (read the five files, write zelmor.ged's size): median %.2f ms\n", f);
  std::printf("conversion: median %.2f ms over %d runs\n", c, runs);
  std::printf("ratio conversion/floor: %.2f (target at most 3)\n", c / f);
  std::printf("peak resident memory: %.2f MiB (target at most 8)\n", double(max_peak) / 1024.0);
  return 0;
}
