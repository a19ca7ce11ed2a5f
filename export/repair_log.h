// export/repair_log.h
// Where the export tells what it mended: one line for each repair, as
// export/report.h makes them.
#ifndef DEZURUVI_EXPORT_REPAIR_LOG_H
#define DEZURUVI_EXPORT_REPAIR_LOG_H

#include <pthread.h>

#include <cstddef>
#include <string>
#include <vector>

class repair_log {
 public:
  virtual ~repair_log() = default;
  virtual void repair(const std::string& line) = 0;
};

// The repairs of one thread, held until another has told its own before
// them: at most `most_held` are kept, and a thread that tells more waits
// until `let_through`. From then on they go to the log as they come,
// while the other thread leaves the log alone.
class held_log : public repair_log {
 public:
  explicit held_log(repair_log& log, std::size_t most_held = 1000);
  ~held_log() override;
  held_log(const held_log&) = delete;
  held_log& operator=(const held_log&) = delete;

  void repair(const std::string& line) override;
  // Tells the repairs held, and lets the rest through.
  void let_through();

 private:
  repair_log& log_;
  const std::size_t most_held_;
  pthread_mutex_t lock_;
  pthread_cond_t changed_;
  // Under the lock:
  std::vector<std::string> held_;
  bool through_ = false;
};

#endif
