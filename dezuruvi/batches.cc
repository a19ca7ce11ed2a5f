// dezuruvi/batches.cc
#include "dezuruvi/batches.h"

#include <unistd.h>

#include <cerrno>

#include "core/decimal.h"
#include "system/processors.h"
#include "system/write_all.h"

record_batches::record_batches(unsigned char* storage, progress_room& progress,
                               void (*show)(const char*, std::size_t), void (*before_write)())
    : storage_(storage), progress_(progress), show_(show), before_write_(before_write) {
  for (bool& f : free_) f = true;
  pthread_mutex_init(&lock_, nullptr);
  pthread_cond_init(&to_writer_, nullptr);
  pthread_cond_init(&to_converters_, nullptr);
}

record_batches::~record_batches() {
  finish();
  pthread_cond_destroy(&to_writer_);
  pthread_cond_destroy(&to_converters_);
  pthread_mutex_destroy(&lock_);
}

bool record_batches::start() {
  // The thread calls little more than write: a small stack is plenty.
  threaded_ = start_thread(&thread_, run, this, 64 * 1024);
  return threaded_;
}

void record_batches::open(int fd, bool empty_first, room_maker* room) {
  pthread_mutex_lock(&lock_);
  fd_ = fd;
  empty_first_ = empty_first;
  room_ = room;
  pthread_cond_broadcast(&to_writer_);
  pthread_mutex_unlock(&lock_);
}

void record_batches::begin(std::int64_t persons_last, std::int64_t families_last) {
  pthread_mutex_lock(&lock_);
  persons_last_ = persons_end_ = persons_last;
  families_last_ = families_end_ = families_last;
  began_ = true;
  pthread_cond_broadcast(&to_writer_);
  pthread_cond_broadcast(&to_converters_);
  pthread_mutex_unlock(&lock_);
}

std::int64_t record_batches::kept_from(std::int64_t b) const {
  if (b <= persons_last_ && dropped(b)) b = persons_last_ + 1;
  if (b <= families_last_ && dropped(b)) b = families_last_ + 1;
  return b;
}

std::int64_t record_batches::next_batch() {
  pthread_mutex_lock(&lock_);
  while (!began_ && !stopped_) pthread_cond_wait(&to_converters_, &lock_);
  next_ = kept_from(next_);
  const std::int64_t batch = !stopped_ && next_ <= families_last_ ? next_++ : -1;
  pthread_mutex_unlock(&lock_);
  return batch;
}

void record_batches::stop() {
  pthread_mutex_lock(&lock_);
  stopped_ = true;
  pthread_cond_broadcast(&to_writer_);
  pthread_cond_broadcast(&to_converters_);
  pthread_mutex_unlock(&lock_);
}

int record_batches::finish() {
  if (threaded_) {
    pthread_mutex_lock(&lock_);
    finishing_ = true;
    pthread_cond_broadcast(&to_writer_);
    pthread_mutex_unlock(&lock_);
    pthread_join(thread_, nullptr);
    threaded_ = false;
  }
  if (fd_ >= 0 && ::close(fd_) != 0 && write_error_ == 0) write_error_ = errno;
  fd_ = -1;
  return write_error_;
}

bool record_batches::read_failed(int* failure, int* error) const {
  *failure = failure_;
  *error = read_error_;
  return read_error_ != 0;
}

void* record_batches::run(void* self) {
  static_cast<record_batches*>(self)->write_parts();
  return nullptr;
}

// The writer's thread: the lock is not held while the file is emptied or
// a part written, so the converting threads go on posting meanwhile.
void record_batches::write_parts() {
  pthread_mutex_lock(&lock_);
  while (fd_ < 0 && !stopped_ && !finishing_) pthread_cond_wait(&to_writer_, &lock_);
  if (fd_ >= 0 && empty_first_) {
    pthread_mutex_unlock(&lock_);
    write_error_ = empty_file(fd_);
    pthread_mutex_lock(&lock_);
  }
  for (;;) {
    batch_share* owner = nullptr;
    bool freed = false;
    for (batch_share* s : shares_) {
      if (s == nullptr) continue;
      for (; s->count_ > 0 && (stopped_ || dropped(s->front().batch)); freed = true) s->pop();
      if (s->count_ > 0 && s->front().batch == turn_) owner = s;
    }
    if (freed) pthread_cond_broadcast(&to_converters_);
    if (owner == nullptr) {
      if (stopped_ || (began_ && turn_ > families_last_ + 1) || (finishing_ && !began_)) break;
      pthread_cond_wait(&to_writer_, &lock_);
      continue;
    }
    // Posted until written: its owner only adds parts behind it, and
    // waits for it before it goes.
    writing_ = owner;
    const int k = owner->queue_[owner->head_];
    const part p = parts_[k];
    pthread_mutex_unlock(&lock_);
    show_(progress_.lines[k], p.progress);
    if (p.error == 0 && p.size > 0 && write_error_ == 0) {
      before_write_();
      write_error_ = write_all(fd_, bytes(k), p.size, room_);
      // The file is closed after being emptied and written anew.
      if (write_error_ == 0) back_.written(fd_, p.size);
    }
    pthread_mutex_lock(&lock_);
    writing_ = nullptr;
    owner->pop();
    pthread_cond_broadcast(&to_converters_);
    if (p.error != 0) {
      stopped_ = true;
      failure_ = p.failure;
      read_error_ = p.error;
    } else if (p.last) {
      turn_ = kept_from(turn_ + 1);
    }
  }
  pthread_mutex_unlock(&lock_);
}

batch_share::batch_share(record_batches& batches) : batches_(batches) {
  pthread_mutex_lock(&batches_.lock_);
  for (batch_share*& s : batches_.shares_)
    if (s == nullptr) {
      s = this;
      break;
    }
  pthread_mutex_unlock(&batches_.lock_);
}

batch_share::~batch_share() {
  pthread_mutex_lock(&batches_.lock_);
  while ((count_ > 0 && !batches_.stopped_) || batches_.writing_ == this)
    pthread_cond_wait(&batches_.to_converters_, &batches_.lock_);
  for (batch_share*& s : batches_.shares_)
    if (s == this) s = nullptr;
  pthread_mutex_unlock(&batches_.lock_);
}

void batch_share::make_progress_room(output& out, std::size_t length) {
  if (filling().progress + length > record_batches::progress_bytes) out.pass_on();
}

void batch_share::progress(output& out, own_text text) {
  make_progress_room(out, text.length);
  copy_short(progress_lines() + filling().progress, text.chars, text.length);
  filling().progress += text.length;
}

void batch_share::progress_line(output& out, own_text text, long long number) {
  constexpr std::size_t longest_number = 20;
  make_progress_room(out, text.length + longest_number + 2);
  progress(out, text);
  char* to = progress_lines() + filling().progress;
  const int digits = format_decimal(number, to);
  to[digits] = ' ';
  to[digits + 1] = '\r';
  filling().progress += std::size_t(digits) + 2;
}

void batch_share::finish(output& out, bool ends_pass) {
  filling().last = true;
  filling().ends_pass = ends_pass;
  out.pass_on();
}

void batch_share::fail(output& out, int failure, int error) {
  filling().last = true;
  filling().failure = failure;
  filling().error = error;
  out.discard();
  out.pass_on();
}

// The thread with the batch that is due, or behind it, may take any free
// buffer; a thread ahead may have most_ahead parts posted, so that two
// buffers are always left to the other: one to fill while the other is
// written.
unsigned char* batch_share::take(unsigned char* data, std::size_t size) {
  record_batches& b = batches_;
  pthread_mutex_lock(&b.lock_);
  if (data != nullptr) post(size);
  for (;;) {
    if (count_ < most_ahead || batch_ <= b.turn_ || b.stopped_)
      for (int k = 0; k < buffers; ++k)
        if (b.free_[k]) {
          b.free_[k] = false;
          current_ = k;
          filling() = part{batch_, 0, 0, false, false, 0, 0};
          pthread_mutex_unlock(&b.lock_);
          return b.bytes(k);
        }
    pthread_cond_wait(&b.to_converters_, &b.lock_);
  }
}

// Under the lock. Once the run has stopped, or the batch's pass has
// ended before it, the buffer is free at once: the writer may have
// ended already.
void batch_share::post(std::size_t size) {
  record_batches& b = batches_;
  part& p = filling();
  p.batch = batch_;
  p.size = size;
  if (b.stopped_ || b.dropped(batch_)) {
    b.free_[current_] = true;
    return;
  }
  if (p.ends_pass) {
    std::int64_t& end = batch_ <= b.persons_last_ ? b.persons_end_ : b.families_end_;
    if (batch_ < end) end = batch_;
  }
  queue_[(head_ + count_) % buffers] = current_;
  ++count_;
  // The writer waits only for the batch that is due.
  if (batch_ == b.turn_) pthread_cond_broadcast(&b.to_writer_);
}

void batch_share::pop() {
  batches_.free_[queue_[head_]] = true;
  head_ = (head_ + 1) % buffers;
  --count_;
}
