// gedcom/writer.cc
#include "gedcom/writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "convert/decimal.h"

output::~output() {
  if (fd_ >= 0) ::close(fd_);
}

int output::open(const char* name) {
  fd_ = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  return fd_ < 0 ? errno : 0;
}

void output::text(const char* s) {
  while (*s != '\0') put(static_cast<unsigned char>(*s++));
}

void output::bytes(const unsigned char* p, int n) {
  for (int i = 0; i < n; ++i) put(p[i]);
}

void output::character(unsigned char c) { put(c); }

void output::number(long long value) {
  char digits[21];
  format_decimal(value, digits);
  text(digits);
}

void output::flush() {
  std::size_t done = 0;
  while (error_ == 0 && done < used_) {
    const ssize_t n = ::write(fd_, buffer_ + done, used_ - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error_ = n < 0 ? errno : EIO;
      break;
    }
    done += std::size_t(n);
  }
  used_ = 0;
}

int output::finish() {
  flush();
  if (fd_ >= 0 && ::close(fd_) != 0 && error_ == 0) error_ = errno;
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
  if (now == nullptr || now->tm_mon < 0 || now->tm_mon > 11) return;
  out.character(static_cast<unsigned char>('0' + now->tm_mday / 10));
  out.character(static_cast<unsigned char>('0' + now->tm_mday % 10));
  out.character(' ');
  out.bytes(reinterpret_cast<const unsigned char*>(month_names) + 3 * now->tm_mon, 3);
  out.character(' ');
  out.number(now->tm_year + 1900LL);
}

void write_xref(output& out, char kind, int value) {
  out.character('@');
  out.character(static_cast<unsigned char>(kind));
  out.number(value + 1LL);
  out.character('@');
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
