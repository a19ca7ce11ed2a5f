// export/batches.h
// The records are converted a batch at a time, and every batch's lines
// and repairs go out in batch order, so the file and the messages are
// those of one thread doing it all. With several converting threads, each
// takes the next batch number from a counter and posts its output to a
// queue a buffer at a time; one writer takes the parts of each batch in
// turn, tells their repairs and writes their lines.
//
// A thread has a few buffers of its own and gets one back once the writer
// has written it, so memory stays fixed: a thread ahead of the batch the
// writer is at waits for it, and the thread with that batch never waits
// for long.
#ifndef DEZURUVI_EXPORT_BATCHES_H
#define DEZURUVI_EXPORT_BATCHES_H

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "export/lines.h"
#include "export/repair_log.h"
#include "system/write_all.h"

// What a batch found that the summary tells.
struct batch_findings {
  long long note_lines = 0;
  long long non_ascii = 0;    // characters decoded from bytes of 128 and above
  std::string first_owner;    // of the first text decoded outside ASCII, "person 5"
  std::string first_written;  // the first value written outside ASCII from then on
};

// The findings of the batches so far, added up in batch order.
class findings_total {
 public:
  void add(const batch_findings& found);
  long long note_lines() const { return sum_.note_lines; }
  long long non_ascii() const { return sum_.non_ascii; }
  // "person 5: Müller": the first text outside ASCII, with its owner.
  const std::string& first_non_ascii() const { return first_non_ascii_; }

 private:
  batch_findings sum_;
  std::string first_non_ascii_;
};

// The output file: lines handed over are written at once. It keeps the
// error number of the first write that failed, and writes nothing after
// it. With `write_back`, the writing back to the disk starts as it goes
// (see write_back in system/write_all.h), for a file that is to be
// renamed over another.
class file_writer : public line_sink {
 public:
  file_writer(int fd, bool write_back);
  char* take(char* data, std::size_t size) override;
  void write(const char* data, std::size_t size);
  int error() const { return error_; }

 private:
  int fd_;
  bool write_back_;
  int error_ = 0;
  write_back back_;
  std::unique_ptr<char[]> buffer_;
};

class batch_output;

// One piece of a batch's output: repairs, then lines (or none); the
// batch's last piece says whether a read failed and what it found.
struct batch_part {
  batch_output* owner = nullptr;
  std::int64_t batch = 0;
  std::vector<std::string> repairs;
  char* data = nullptr;
  std::size_t size = 0;
  bool last = false;
  bool read_failed = false;
  batch_findings found;
};

// The batches 1 to `last`, handed out in order, and the parts posted.
class batch_queue {
 public:
  explicit batch_queue(std::int64_t last) : last_(last) {}
  batch_queue(const batch_queue&) = delete;
  batch_queue& operator=(const batch_queue&) = delete;

  // For a converting thread: the next batch number, or -1 when there are
  // none left or the writer has stopped.
  std::int64_t next_batch();

  // For the writer: the next part of `batch`, waiting for it. Once done
  // with it, `done` gives the part's buffer back to its owner.
  batch_part next_part(std::int64_t batch);
  void done(const batch_part& part);
  // No more batches are handed out, and parts posted from now on are
  // dropped; what is posted and not taken is dropped too.
  void stop();

 private:
  friend class batch_output;
  void post(batch_part part);
  // With the lock held.
  void give_back(const batch_part& part);

  const std::int64_t last_;
  std::mutex lock_;
  std::condition_variable posted_;    // the writer waits on it
  std::condition_variable returned_;  // threads waiting for a buffer or room
  // Under the lock:
  std::int64_t next_ = 1;
  bool stopped_ = false;
  std::deque<batch_part> parts_;
};

// One converting thread's way out: the sink of its lines and the log of
// its repairs, posted to the queue.
class batch_output : public line_sink, public repair_log {
 public:
  // `input` numbers the database input the thread reads through.
  batch_output(batch_queue& queue, int input);
  batch_output(const batch_output&) = delete;
  batch_output& operator=(const batch_output&) = delete;

  int input() const { return input_; }

  // A batch begins; the one before has finished.
  void start(std::int64_t batch) { batch_ = batch; }
  // Posts the end of the batch, whose lines have been handed over.
  void finish(batch_findings found, bool read_failed);

  // Posts the bytes (none, with null `data`, the first time) and returns
  // a free buffer, waiting for one if need be.
  char* take(char* data, std::size_t size) override;
  void repair(const std::string& line) override;

 private:
  friend class batch_queue;
  static constexpr int buffers = 4;
  static constexpr std::size_t most_kept = 1000;  // repairs kept, then posted
  static constexpr int most_posted = 8;           // parts posted and not yet done

  void post(char* data, std::size_t size, bool last, bool read_failed, batch_findings found);

  batch_queue& queue_;
  const int input_;
  std::int64_t batch_ = 0;
  std::vector<std::string> kept_;
  std::unique_ptr<char[]> storage_;
  // Under the queue's lock:
  bool free_[buffers];
  int posted_ = 0;
};

#endif
