// dezuruvi/writer.cc
#include "dezuruvi/writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "core/decimal.h"
#include "system/write_all.h"

// Closes without flushing, so buffered text reaches the file only through finish(), which sets fd_
// to -1 so that nothing is closed twice here.
output::~output() {
  if (fd_ >= 0) ::close(fd_);
}

int output::open(const char* name) {
  used_ = 0;
  error_ = 0;
  do fd_ = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  while (fd_ < 0 && errno == EINTR);
  return fd_ < 0 ? errno : 0;
}

// Relies on append() having made room for 2 * n bytes. Bytes that copy_plain() left behind are
// overwritten, since used_ has not moved yet.
void output::append_translated(const unsigned char* p, std::size_t n) {
  unsigned char* to = buffer_ + used_;
  for (std::size_t i = 0; i < n; ++i) {
    if (p[i] == '\n') *to++ = '\r';
    *to++ = p[i];
  }
  used_ = std::size_t(to - buffer_);
}

// A piece of half the buffer still fits an empty buffer when every byte doubles: 524288 line feeds
// become exactly 1 MiB.
void output::append_long(const unsigned char* p, std::size_t n) {
  constexpr std::size_t most = buffer_size / 2;
  for (; n > most; p += most, n -= most) append(p, most);
  append(p, n);
}

// Digits never need the line-break translation: they are formatted
// straight into the buffer.
void output::number(long long value) {
  if (used_ + 21 > buffer_size) flush();
  used_ += std::size_t(format_decimal(value, reinterpret_cast<char*>(buffer_ + used_)));
}

void output::xref(char kind, long long value) {
  // Room for both "@" signs, the kind and the longest 64-bit value, 20 characters with its sign.
  if (used_ + 24 > buffer_size) flush();
  char* to = reinterpret_cast<char*>(buffer_ + used_);
  to[0] = '@';
  to[1] = kind;
  const int n = 2 + format_decimal(value, to + 2);
  to[n] = '@';
  used_ += std::size_t(n) + 1;
}

void output::flush() {
  if (used_ > 0 && error_ == 0) {
    if (before_write_ != nullptr) before_write_();
    error_ = write_all(fd_, buffer_, used_);
  }
  // Emptied even after a failed write: later text still finds room and is dropped, while error_
  // keeps the first failure.
  used_ = 0;
}

int output::finish() {
  flush();
  int error = error_;
  // A close error counts only when no write failed before it.
  if (fd_ >= 0 && ::close(fd_) != 0 && error == 0) error = errno;
  fd_ = -1;
  return error;
}

namespace {

const char month_names[] = "JanFebMarAprMayJunJulAugSepOctNovDec";

}  // namespace

void write_header(output& out, const std::tm* now) {
  out.text("0 HEAD\r\n1 FILE Zelmor.ged\r\n1 DEST PAF\r\n1 DATE ");
  if (now == nullptr || now->tm_mon < 0 || now->tm_mon > 11) return;
  out.character(static_cast<unsigned char>('0' + now->tm_mday / 10));
  out.character(static_cast<unsigned char>('0' + now->tm_mday % 10));
  out.character(' ');
  // Three letters per month: tm_mon 4 starts at offset 12, "May".
  out.bytes(reinterpret_cast<const unsigned char*>(month_names) + 3 * now->tm_mon, 3);
  out.character(' ');
  // At least four digits: the year 101 is "0101".
  const long long year = now->tm_year + 1900LL;
  // Year 5 is below 1000, 100 and 10, so three zeros go first; a negative year gets none.
  for (long long width = 1000; width > 1 && year >= 0 && year < width; width /= 10) out.character('0');
  out.number(year);
}

// Adding 1LL widens first, so the largest int does not overflow.
void write_xref(output& out, char kind, int value) { out.xref(kind, value + 1LL); }

void write_individual_opening(output& out, int person_num) {
  out.text("\r\n0 ");
  write_xref(out, 'I', person_num);
  out.text(" INDI");
}

void write_family_opening(output& out, int family_num) {
  out.text("\r\n0 ");
  write_xref(out, 'F', family_num);
  out.text(" FAM");
}

void write_trailer(output& out) { out.text("\r\n0 TRLR\r\n"); }
