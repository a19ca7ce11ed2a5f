// gedcom/writer.cc
#include "gedcom/writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "convert/decimal.h"
#include "database/write_all.h"

// Collects the output in one buffer and sends it to the file in large writes, with each line feed
// widened to CR LF on the way in. The first error number is kept and stops later writes, so
// callers need to check only open() and finish(). The record functions add to the same buffer, so
// their call order is the file's order. finish() must end the run: the destructor closes the
// descriptor but flushes nothing.
output::~output() {
  if (fd_ >= 0) ::close(fd_);
}

int output::open(const char* name) {
  error_ = 0;
  used_ = 0;
  fd_ = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  return fd_ < 0 ? errno : 0;
}

// The caller has already made room for 2 * n bytes, so nothing is checked here.
void output::append_runs(const unsigned char* p, std::size_t n) {
  unsigned char* to = buffer_ + used_;
  const unsigned char* const end = p + n;
  for (;;) {
    const void* line_feed = std::memchr(p, '\n', std::size_t(end - p));
    const unsigned char* stop = line_feed ? static_cast<const unsigned char*>(line_feed) : end;
    std::memcpy(to, p, std::size_t(stop - p));
    to += stop - p;
    if (stop == end) break;
    *to++ = '\r';
    *to++ = '\n';
    p = stop + 1;
  }
  used_ = std::size_t(to - buffer_);
}

void output::append_long(const unsigned char* p, std::size_t n) {
  // Half the buffer, because 524288 line feeds grow to exactly 1 MiB.
  constexpr std::size_t most = sizeof buffer_ / 2;
  for (; n > most; p += most, n -= most) append(p, most);
  append(p, n);
}

void output::number(long long value) {
  char digits[21];
  const int n = format_decimal(value, digits);
  append(reinterpret_cast<const unsigned char*>(digits), std::size_t(n));
}

void output::flush() {
  if (before_write_ != nullptr && error_ == 0 && used_ > 0) before_write_();
  if (error_ == 0) error_ = write_all(fd_, buffer_, used_);
  // Emptied even after a failed write, so that append() still finds room.
  used_ = 0;
}

int output::finish() {
  flush();
  if (fd_ >= 0 && ::close(fd_) != 0 && error_ == 0) error_ = errno;
  // Keeps the destructor from closing the descriptor twice.
  fd_ = -1;
  return error_;
}

namespace {

const char month_names[] = "JanFebMarAprMayJunJulAugSepOctNovDec";

}  // namespace

const std::tm* local_now(std::tm* storage) {
  const std::time_t now = std::time(nullptr);
  if (now == std::time_t(-1)) return nullptr;
  return localtime_r(&now, storage);
}

void write_header(output& out, const std::tm* now) {
  out.text("0 HEAD");
  out.text("\n1 FILE Zelmor.ged");
  out.text("\n1 DEST PAF");
  out.text("\n1 DATE ");
  // The month check also guards the index into month_names.
  if (now == nullptr || now->tm_mon < 0 || now->tm_mon > 11) return;
  out.character(static_cast<unsigned char>('0' + now->tm_mday / 10));
  out.character(static_cast<unsigned char>('0' + now->tm_mday % 10));
  out.character(' ');
  // Three letters a month: tm_mon 4 starts at offset 12, "May".
  out.bytes(reinterpret_cast<const unsigned char*>(month_names) + 3 * now->tm_mon, 3);
  out.character(' ');
  // At least four digits: the year 101 is "0101".
  const long long year = now->tm_year + 1900LL;
  for (long long width = 1000; width > 1 && year >= 0 && year < width; width /= 10) out.character('0');
  out.number(year);
}

void write_xref(output& out, char kind, int value) {
  char text[24] = {'@', kind};
  // 1LL widens the sum, so the largest int gives 2147483648 instead of overflowing.
  int n = 2 + format_decimal(value + 1LL, text + 2);
  text[n++] = '@';
  out.bytes(reinterpret_cast<const unsigned char*>(text), n);
}

void write_individual_opening(output& out, int person_num) {
  out.text("\n0 ");
  write_xref(out, 'I', person_num);
  out.text(" INDI");
}

void write_family_opening(output& out, int family_num) {
  out.text("\n0 ");
  write_xref(out, 'F', family_num);
  out.text(" FAM");
}

void write_trailer(output& out) { out.text("\n0 TRLR\n"); }
