// standard/batches.cc
#include "standard/batches.h"

#include <fcntl.h>

#include "database/write_all.h"

// Puts the batches' output in order: a turn number behind a mutex says which batch may write, and
// a batch keeps its repairs until that number reaches it. The calls for a batch run start(),
// take() and repair(), take_turn(), then pass(), without which the next batch waits until stop().
batch_turns::batch_turns(int fd, bool write_back) : fd_(fd), write_back_(write_back) {
  pthread_mutex_init(&lock_, nullptr);
  pthread_cond_init(&changed_, nullptr);
}

batch_turns::~batch_turns() {
  pthread_cond_destroy(&changed_);
  pthread_mutex_destroy(&lock_);
}

bool batch_turns::wait_for(std::int64_t batch) {
  pthread_mutex_lock(&lock_);
  while (turn_ != batch && !stopped_) pthread_cond_wait(&changed_, &lock_);
  // A stop wins even when the turn has come.
  const bool go_on = !stopped_;
  pthread_mutex_unlock(&lock_);
  return go_on;
}

void batch_turns::pass(std::int64_t batch) {
  pthread_mutex_lock(&lock_);
  turn_ = batch + 1;
  pthread_cond_broadcast(&changed_);
  pthread_mutex_unlock(&lock_);
}

void batch_turns::stop() {
  pthread_mutex_lock(&lock_);
  stopped_ = true;
  pthread_cond_broadcast(&changed_);
  pthread_mutex_unlock(&lock_);
}

bool batch_turns::stopped() {
  pthread_mutex_lock(&lock_);
  const bool s = stopped_;
  pthread_mutex_unlock(&lock_);
  return s;
}

void batch_turns::write(const char* data, std::size_t size) {
  // No lock here: error_ is touched only by the turn's holder, and the mutex in pass() and
  // wait_for() hands it on.
  if (size == 0 || error_ != 0) return;
  error_ = write_all(fd_, data, size);
#ifdef __linux__
  if (error_ == 0 && write_back_) sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
}

void batch_output::start(std::int64_t batch) {
  batch_ = batch;
  has_turn_ = false;
  dropping_ = false;
  kept_.clear();
}

bool batch_output::take_turn() {
  if (has_turn_) return true;
  if (dropping_) return false;
  if (!turns_.wait_for(batch_)) {
    dropping_ = true;
    kept_.clear();
    return false;
  }
  has_turn_ = true;
  // Kept repairs go out before newer ones.
  for (const std::string& line : kept_) log_.repair(line);
  kept_.clear();
  return true;
}

void batch_output::take(const char* data, std::size_t size) {
  if (take_turn()) turns_.write(data, size);
}

void batch_output::repair(const std::string& line) {
  // With 1000 kept, the next repair waits for the turn, then follows them.
  if (!has_turn_ && !dropping_ && kept_.size() < most_kept) {
    kept_.push_back(line);
    return;
  }
  if (take_turn()) log_.repair(line);
}
