// dezuruvi/writer.cc
#include "dezuruvi/writer.h"

#include <unistd.h>

#include <cerrno>

#include "core/decimal.h"

output::~output() {
  writer_.finish();
  if (fd_ >= 0) ::close(fd_);
}

int output::open(const char* name) {
  buffer_ = half_;
  used_ = 0;
  bool regular = false;
  if (const int error = replacing_.open(name, &fd_, &regular)) return error;
  // A regular file is emptied by the writer's thread, started at once
  // with a write of nothing, while the conversion begins: freeing the
  // pages of a large old file takes the kernel milliseconds.
  writer_.open(fd_, regular, &replacing_);
  if (regular) {
    writer_.overlap();
    writer_.write(half_, 0);
  }
  return 0;
}

void output::append_translated(const unsigned char* p, std::size_t n) {
  unsigned char* to = buffer_ + used_;
  for (std::size_t i = 0; i < n; ++i) {
    if (p[i] == '\n') *to++ = '\r';
    *to++ = p[i];
  }
  used_ = std::size_t(to - buffer_);
}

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
  if (used_ + 24 > buffer_size) flush();
  char* to = reinterpret_cast<char*>(buffer_ + used_);
  to[0] = '@';
  to[1] = kind;
  const int n = 2 + format_decimal(value, to + 2);
  to[n] = '@';
  used_ += std::size_t(n) + 1;
}

// A full buffer: the next begins where it ends while a whole one fits in
// the half; then a thread writes the half while the other fills.
void output::flush() {
  if (sink_ != nullptr) {
    pass_on();
    return;
  }
  if (buffer_ + used_ + buffer_size <= half_ + write_size) {
    buffer_ += used_;
    used_ = 0;
    return;
  }
  writer_.overlap();
  hand_over();
}

void output::pass_on() {
  if (sink_ == nullptr) {
    hand_over();
    return;
  }
  buffer_ = sink_->take(buffer_, used_);
  used_ = 0;
}

void output::hand_over() {
  const std::size_t size = std::size_t(buffer_ + used_ - half_);
  if (before_write_ != nullptr && writer_.idle() == 0 && size > 0) before_write_();
  writer_.write(half_, size);
  half_ = half_ == halves_[0] ? halves_[1] : halves_[0];
  buffer_ = half_;
  used_ = 0;
}

void output::wait_for_writes() { writer_.finish(); }

int output::finish() {
  hand_over();
  int error = writer_.finish();
  if (fd_ >= 0 && ::close(fd_) != 0 && error == 0) error = errno;
  fd_ = -1;
  replacing_.finish();
  return error;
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
  out.text("0 HEAD\r\n1 FILE Zelmor.ged\r\n1 DEST PAF\r\n1 DATE ");
  if (now == nullptr || now->tm_mon < 0 || now->tm_mon > 11) return;
  out.character(static_cast<unsigned char>('0' + now->tm_mday / 10));
  out.character(static_cast<unsigned char>('0' + now->tm_mday % 10));
  out.character(' ');
  out.bytes(reinterpret_cast<const unsigned char*>(month_names) + 3 * now->tm_mon, 3);
  out.character(' ');
  // At least four digits: the year 101 is "0101".
  const long long year = now->tm_year + 1900LL;
  for (long long width = 1000; width > 1 && year >= 0 && year < width; width /= 10) out.character('0');
  out.number(year);
}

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
