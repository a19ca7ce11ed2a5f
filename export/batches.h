// export/batches.h
// The records are converted a batch at a time, on as many threads as the
// machine has processors, up to four: each thread takes the next batch
// that no thread has taken, so a thread slowed by the machine takes
// fewer. Every batch's lines and repairs go out in batch order, so the
// file and the messages are those of one thread doing it all.
//
// A thread's lines go into buffers of its own; a full buffer, a done
// batch or a run of repairs is a part, posted in order. The parts are
// written, and their repairs told, by whichever thread finds the next one
// due: a thread writes the file itself while the others convert, so the
// kernel's copying overlaps the conversion. A thread with every buffer
// posted, or too many parts, waits until some are written; the thread
// with the batch that is due never waits for the other.
#ifndef DEZURUVI_EXPORT_BATCHES_H
#define DEZURUVI_EXPORT_BATCHES_H

#include <pthread.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "system/write_all.h"
#include "export/lines.h"
#include "export/repair_log.h"

// What a batch found that the summary tells.
struct batch_findings {
  long long note_lines = 0;
  long long non_ascii = 0;    // characters decoded from bytes of 128 and above
  long long upper_controls = 0;  // control bytes from 128 up, left out
  std::string first_owner;    // of the first text decoded outside ASCII, "person 5"
  std::string first_written;  // the first value written outside ASCII from then on
};

class batch_output;

// The batches of a run, the file they are written to and the log their
// repairs go to, and what they found, added up in batch order.
class batch_turns {
 public:
  // One output for each thread: four at a time at most, with four
  // buffers each.
  static constexpr int most_outputs = 4;
  static constexpr int output_buffers = 4;

  // With `write_back`, the writing back to the disk of what is written
  // is started as it goes (see write_back in system/write_all.h), for
  // a file that is to be renamed over another.
  batch_turns(int fd, bool write_back, repair_log& log);
  ~batch_turns();
  batch_turns(const batch_turns&) = delete;
  batch_turns& operator=(const batch_turns&) = delete;

  // How many outputs there will be, told before the first line is
  // written to any.
  void expect_outputs(int count);
  // Batch 0 is the thread that calls begin's own (the file's header);
  // `begin` opens batches 1 to `last` to all. Until then, or `stop`,
  // next_batch waits.
  void begin(std::int64_t last);
  // The next batch no thread has taken, or -1 when there is none left or
  // the run has stopped.
  std::int64_t next_batch();
  // No more batches are handed out or written: threads waiting give up.
  void stop();
  // The log, for what is told before `begin`.
  repair_log& log() { return log_; }

  // After the threads are done: 0, or the error number of the first
  // write that failed; whether a batch's read failed, and the input that
  // read it; what the batches found.
  int write_error() const { return error_; }
  bool read_failed(int* input) const;
  const batch_findings& found() const { return found_; }
  // "person 5: Müller": the first text outside ASCII, with its owner.
  const std::string& first_non_ascii() const { return first_non_ascii_; }

 private:
  friend class batch_output;
  // Takes the first free place, and gives the output that place's
  // buffers.
  void join(batch_output* output);
  // With the lock held: writes the parts that are due, unless another
  // thread is doing it.
  void write_due();
  void write_out(const char* data, std::size_t size);
  void add(const batch_findings& found);

  int fd_;
  bool write_back_;
  repair_log& log_;
  // The outputs' buffers, a place's after another's, in huge pages where
  // the system has them and there are outputs enough: the first write to
  // a buffer then costs no fault for each small page.
  char* storage_;
  pthread_mutex_t lock_;
  pthread_cond_t changed_;
  // Under the lock:
  batch_output* outputs_[most_outputs] = {};
  int output_count_ = 0;
  std::int64_t last_ = -1;   // -1 until begin
  std::int64_t next_ = 1;    // to hand out
  std::int64_t turn_ = 0;    // the batch whose parts are due
  bool stopped_ = false;
  bool writing_ = false;     // a thread is writing parts
  int failed_input_ = -1;
  // The writing thread's, until it is done:
  int error_ = 0;
  write_back back_;
  batch_findings found_;
  std::string first_non_ascii_;
};

// One thread's way out: the sink of its lines and the log of its
// repairs.
class batch_output : public line_sink, public repair_log {
 public:
  // `input` is the number of the input the thread reads through.
  batch_output(batch_turns& turns, int input);
  ~batch_output() override;

  // A batch begins; the one before has finished.
  void start(std::int64_t batch) { batch_ = batch; }
  // Posts the end of the batch, whose lines have been handed over, with
  // what it found; `read_failed` stops the run once the batch is due.
  void finish(batch_findings found, bool read_failed);

  // Posts the bytes (none, with null `data`, the first time) and returns
  // a free buffer, waiting for one if need be.
  char* take(char* data, std::size_t size) override;
  void repair(const std::string& line) override;

 private:
  friend class batch_turns;
  struct part {
    std::int64_t batch;
    char* data;  // one of the buffers, or nullptr
    std::size_t size;
    std::vector<std::string> repairs;  // told before the bytes are written
    bool last = false;                 // the batch's end
    bool read_failed = false;
    batch_findings found;
  };
  static constexpr int buffers = batch_turns::output_buffers;
  static constexpr std::size_t most_kept = 1000;  // repairs kept, then posted
  static constexpr std::size_t most_parts = buffers + 4;

  // Posts a part, with the repairs kept, and has the parts due written.
  void post(char* data, std::size_t size, bool last, bool read_failed, batch_findings found);
  // With the turns' lock held: the buffer at `data` may be taken again.
  void free_buffer(const char* data) { free_[(data - storage_) / gedcom_lines::buffer_size] = true; }

  batch_turns& turns_;
  const int input_;
  std::int64_t batch_ = 0;
  std::vector<std::string> kept_;
  char* storage_ = nullptr;  // the buffers of its place in the turns
  // Under the turns' lock:
  std::deque<part> posted_;
  bool free_[buffers];
};

#endif
