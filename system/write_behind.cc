// system/write_behind.cc
#include "system/write_behind.h"

#include "system/processors.h"
#include "system/write_all.h"

// Passes one buffer at a time to a writing thread through data_: the caller sets it under the
// lock, the thread writes with the lock released and then clears it, and each waits on changed_
// for the other. Without a thread, write goes straight to write_now. The first error stays in
// error_ until the next open.
write_behind::write_behind() {
  pthread_mutex_init(&lock_, nullptr);
  pthread_cond_init(&changed_, nullptr);
}

write_behind::~write_behind() {
  finish();
  pthread_cond_destroy(&changed_);
  pthread_mutex_destroy(&lock_);
}

void write_behind::open(int fd, bool empty_first, room_maker* room) {
  // Ends any earlier thread first, so that no other thread reads the fields while they change;
  // overlap has to be called again afterwards.
  finish();
  fd_ = fd;
  error_ = 0;
  empty_first_ = empty_first;
  room_ = room;
}

void write_behind::empty_if_due() {
  if (!empty_first_) return;
  empty_first_ = false;
  const int error = empty_file(fd_);
  if (error_ == 0) error_ = error;
}

void write_behind::overlap() {
  if (threaded_) return;
  // finish leaves this true: a new thread would end at once, and a buffer handed over later would
  // never be taken.
  stopping_ = false;
  // The thread only calls write: a small stack is plenty.
  threaded_ = start_thread(&thread_, run, this, 64 * 1024);
}

void write_behind::write_now(const void* data, std::size_t size) {
  empty_if_due();
  if (error_ == 0) error_ = write_all(fd_, data, size, room_);
}

int write_behind::idle() {
  if (threaded_) {
    pthread_mutex_lock(&lock_);
    while (data_ != nullptr) pthread_cond_wait(&changed_, &lock_);
    pthread_mutex_unlock(&lock_);
  }
  return error_;
}

void write_behind::write(const void* data, std::size_t size) {
  if (!threaded_) {
    write_now(data, size);
    return;
  }
  pthread_mutex_lock(&lock_);
  while (data_ != nullptr) pthread_cond_wait(&changed_, &lock_);
  data_ = data;
  size_ = size;
  pthread_cond_broadcast(&changed_);
  pthread_mutex_unlock(&lock_);
}

int write_behind::finish() {
  if (threaded_) {
    pthread_mutex_lock(&lock_);
    while (data_ != nullptr) pthread_cond_wait(&changed_, &lock_);
    stopping_ = true;
    pthread_cond_broadcast(&changed_);
    pthread_mutex_unlock(&lock_);
    pthread_join(thread_, nullptr);
    threaded_ = false;
  }
  empty_if_due();
  return error_;
}

// Between a write handed over and its end, the buffer and the error are
// the thread's: the lock is not held while the kernel copies.
void* write_behind::run(void* self) {
  write_behind& w = *static_cast<write_behind*>(self);
  pthread_mutex_lock(&w.lock_);
  for (;;) {
    while (w.data_ == nullptr && !w.stopping_) pthread_cond_wait(&w.changed_, &w.lock_);
    // Reached without a buffer only when stopping, so one already handed over is still written.
    if (w.data_ == nullptr) break;
    const void* data = w.data_;
    const std::size_t size = w.size_;
    pthread_mutex_unlock(&w.lock_);
    w.write_now(data, size);
    pthread_mutex_lock(&w.lock_);
    // Cleared only after the write: from here the caller may refill the buffer and read error_.
    w.data_ = nullptr;
    pthread_cond_broadcast(&w.changed_);
  }
  pthread_mutex_unlock(&w.lock_);
  return nullptr;
}
