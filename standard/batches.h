// standard/batches.h
// The records are converted a batch at a time, on two threads where the
// machine has two processors: each thread takes every other batch. Every
// batch's lines and repairs go out in batch order, so the file and the
// messages are those of one thread doing it all.
//
// A thread keeps its batch's lines (one buffer) and its repairs until it
// is that batch's turn: when the batch is done, or sooner when the buffer
// fills or too many repairs are kept. From then on until the batch ends,
// everything it writes goes out at once. The thread whose turn it is
// writes the file itself, while the other converts its own batch: the
// kernel's copying overlaps the conversion.
#ifndef DEZURUVI_STANDARD_BATCHES_H
#define DEZURUVI_STANDARD_BATCHES_H

#include <pthread.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "standard/lines.h"
#include "standard/repair_log.h"

// Whose turn it is, and the file that the thread with the turn writes.
class batch_turns {
 public:
  // With `write_back`, the writing back to the disk of each write is
  // started at once, for a file that is to be renamed over another: the
  // kernel writes such a file back at the rename (ext4 does, so that a
  // crash leaves the old file or the new one, not an empty one), and that
  // would take milliseconds at the very end of a run. Nothing waits for
  // the disk; a pipe or a terminal refuses, and nothing changes.
  batch_turns(int fd, bool write_back);
  ~batch_turns();
  batch_turns(const batch_turns&) = delete;
  batch_turns& operator=(const batch_turns&) = delete;

  // Waits until it is `batch`'s turn (batches are numbered from 0).
  // Returns false, at once, when the run has stopped.
  bool wait_for(std::int64_t batch);
  // The turn goes from `batch` to the next.
  void pass(std::int64_t batch);
  // No batch gets the turn any more: threads waiting for one give up.
  void stop();
  bool stopped();

  // Only for the thread whose turn it is. After a write has failed,
  // nothing more is written.
  void write(const char* data, std::size_t size);
  // 0, or the error number of the first write that failed.
  int error() const { return error_; }

 private:
  int fd_;
  bool write_back_;
  int error_ = 0;
  std::int64_t turn_ = 0;
  bool stopped_ = false;
  pthread_mutex_t lock_;
  pthread_cond_t changed_;
};

// One thread's way out: the sink of its lines and the log of its
// repairs, kept until its batch's turn and then passed on in order.
class batch_output : public line_sink, public repair_log {
 public:
  batch_output(batch_turns& turns, repair_log& log) : turns_(turns), log_(log) {}

  // A new batch: nothing kept, not its turn yet.
  void start(std::int64_t batch);
  // Waits for the batch's turn, unless it has it already, and passes on
  // the repairs kept. False when the run has stopped: the batch's lines
  // and repairs are dropped.
  bool take_turn();

  void take(const char* data, std::size_t size) override;
  void repair(const std::string& line) override;

 private:
  // Kept at most; one more and the batch waits for its turn.
  static constexpr std::size_t most_kept = 1000;

  batch_turns& turns_;
  repair_log& log_;
  std::int64_t batch_ = 0;
  bool has_turn_ = false;
  bool dropping_ = false;
  std::vector<std::string> kept_;
};

#endif
