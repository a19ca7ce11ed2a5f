// export/repair_log.cc
#include "export/repair_log.h"

// Holds back one thread's repairs until let_through() hands them to the wrapped log; meanwhile
// repair() blocks once most_held lines wait.
held_log::held_log(repair_log& log, std::size_t most_held) : log_(log), most_held_(most_held) {
  pthread_mutex_init(&lock_, nullptr);
  pthread_cond_init(&changed_, nullptr);
}

held_log::~held_log() {
  pthread_cond_destroy(&changed_);
  pthread_mutex_destroy(&lock_);
}

void held_log::repair(const std::string& line) {
  pthread_mutex_lock(&lock_);
  while (!through_ && held_.size() >= most_held_) pthread_cond_wait(&changed_, &lock_);
  // Read under the lock, so a line passed on directly follows those let_through() flushed.
  const bool through = through_;
  if (!through) held_.push_back(line);
  pthread_mutex_unlock(&lock_);
  if (through) log_.repair(line);
}

void held_log::let_through() {
  pthread_mutex_lock(&lock_);
  for (const std::string& line : held_) log_.repair(line);
  held_.clear();
  // Set only after the flush, to keep the order.
  through_ = true;
  pthread_cond_broadcast(&changed_);
  pthread_mutex_unlock(&lock_);
}
