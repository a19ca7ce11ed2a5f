// export/batches.h
// The records are converted a batch at a time, by the calling thread and
// any helper threads: each takes the next batch number from a counter
// and posts its lines and repairs to a queue, a buffer at a time. The
// calling thread is the one writer: after each part it posts, and
// whenever it would wait, it writes the posted parts of the next batch in
// sequence, telling the repairs and writing the lines, batch after batch.
// So the file and the messages are those of one thread doing it all.
//
// A thread has a few buffers of its own and gets one back once its part
// is written, so memory stays fixed: a helper ahead of the next batch to
// be written waits for it, and the writer, out of buffers, writes until
// one of its own is free.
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

#include "export/database_input.h"
#include "export/exporter.h"
#include "export/lines.h"
#include "export/links.h"
#include "export/owners.h"
#include "export/repair_log.h"
#include "export/text.h"
#include "export/unlinked.h"

// The findings of the batches so far, added up in batch order.
class findings_total {
 public:
  void add(const batch_findings& found);
  long long note_lines() const { return sum_.note_lines; }
  long long non_ascii() const { return sum_.non_ascii; }
  long long upper_controls() const { return sum_.upper_controls; }
  long long undefined(int byte_above_127) const { return sum_.undefined[byte_above_127]; }
  // "I5: Müller": the first text outside ASCII, with its owner.
  const std::string& first_non_ascii() const { return first_non_ascii_; }

 private:
  batch_findings sum_;
  std::string first_non_ascii_;
};

// The output file. It keeps the error number of the first write that
// failed, and writes nothing after it.
class file_writer {
 public:
  explicit file_writer(int fd) : fd_(fd) {}
  void write(const char* data, std::size_t size);
  int error() const { return error_; }

 private:
  int fd_;
  int error_ = 0;
};

class batch_output;

// One piece of a batch's output: repairs, then lines (or none); the
// batch's last piece says whether a read failed and what it found.
struct batch_part {
  batch_output* owner = nullptr;
  std::int64_t batch = 0;
  std::vector<repair_line> repairs;
  char* data = nullptr;
  std::size_t size = 0;
  bool last = false;
  bool read_failed = false;
  batch_findings found;
};

// The batch numbers, the parts posted, and the writing of them. Batch 0
// and batch last + 1 are the writer's own (the header and the trailer);
// the counter hands out 1 to `last`.
class batch_queue {
 public:
  batch_queue(file_writer& out, repair_log& log) : out_(out), log_(log) {}
  batch_queue(const batch_queue&) = delete;
  batch_queue& operator=(const batch_queue&) = delete;

  // Opens batches 1 to `last` to the counter; until then next_batch
  // waits. Helpers can so start before the batches are known.
  void begin(std::int64_t last);
  // The next batch number, or -1 when there are none left or a read has
  // failed.
  std::int64_t next_batch();

  // For the writer, once every batch has been posted: writes the rest,
  // waiting for the helpers' parts.
  void write_rest();

  // After write_rest: whether a batch's read failed, and the input of the
  // output that read it; what the batches found.
  bool read_failed(int* input) const;
  const findings_total& found() const { return found_; }

 private:
  friend class batch_output;
  // With the lock held. post_part queues the part, or drops it once the
  // run has stopped; give_back frees its buffer and its place.
  void post_part(batch_part part);
  void give_back(const batch_part& part);
  // With the lock held: writes the next part of batch next_written_, if
  // one is posted, with the lock let go meanwhile; false when none is.
  bool write_next(std::unique_lock<std::mutex>& hold);
  // With the lock held: waits until `ready` is true, writing meanwhile
  // where `output` is the writer's.
  template <class Ready>
  void wait_for(std::unique_lock<std::mutex>& hold, const batch_output& output, Ready ready);

  file_writer& out_;
  repair_log& log_;
  std::mutex lock_;
  std::condition_variable posted_;    // the writer waits on it
  std::condition_variable returned_;  // helpers wait on it for buffers and places
  // Under the lock:
  std::int64_t last_ = -1;  // -1 until begin
  std::int64_t next_ = 1;
  bool stopped_ = false;
  std::deque<batch_part> parts_;
  // The writer's:
  std::int64_t next_written_ = 0;  // the batch whose parts are written next
  int failed_input_ = -1;
  findings_total found_;
};

// One thread's way out: the sink of its lines and the log of its
// repairs, posted to the queue.
class batch_output : public line_sink, public repair_log {
 public:
  // `input` numbers the database input the thread reads through;
  // `writer` says whether the thread is the one that writes.
  batch_output(batch_queue& queue, int input, bool writer);
  batch_output(const batch_output&) = delete;
  batch_output& operator=(const batch_output&) = delete;

  // A batch begins; the one before has finished.
  void start(std::int64_t batch) { batch_ = batch; }
  // Posts the end of the batch, whose lines have been handed over.
  void finish(batch_findings found, bool read_failed);

  // Posts the bytes (none, with null `data`, the first time) and returns
  // a free buffer, waiting for one if need be.
  char* take(char* data, std::size_t size) override;
  void repair(repair_line line) override;

 private:
  friend class batch_queue;
  static constexpr int buffers = 3;
  static constexpr std::size_t most_kept = 1000;  // repairs kept, then posted
  static constexpr int most_posted = 8;           // parts posted and not yet written

  void post(char* data, std::size_t size, bool last, bool read_failed, batch_findings found);
  // With the queue's lock held: a free buffer, or nullptr.
  char* free_buffer();

  batch_queue& queue_;
  const int input_;
  const bool writer_;
  std::int64_t batch_ = 0;
  std::vector<repair_line> kept_;
  std::unique_ptr<char[]> storage_;
  // Under the queue's lock:
  bool free_[buffers];
  int posted_ = 0;
};

// Converting threads at most, the writer's among them: three reach the
// speed wanted on a busy machine of many processors, and each more takes
// memory.
constexpr int most_threads = 3;

// The header, the records a batch at a time (the persons', then the
// `families` families'), and the trailer, written to `out` with the
// repairs told to `log`: on this thread, which writes, and on helpers up
// to the settings' count of threads, one for each of the `input_count`
// inputs, where there are two batches or more, each reading `tables`.
// The relations are made whole (links.link, the tables' links) while the
// helpers start. False when a read failed, with *failed_input the input
// whose files tell why; *found is what the records found.
bool export_batches(database_input* inputs, int input_count, const export_settings& settings, int families,
                    family_links& links, const export_tables& tables, const code_page_decoder& decoder,
                    file_writer& out, repair_log& log, findings_total* found, int* failed_input);

#endif
