// dezuruvi/batches.h
// The records converted a batch at a time on two or three threads, one
// for each processor the machine has, while another writes the file:
// each converting thread takes the next batch no thread has taken, so a
// thread slowed by the machine takes fewer, and the writer writes every
// batch, with its progress lines, in batch order. The file and the
// console are those of one thread doing it all.
//
// Batch 0 is the header; batches 1 to `persons_last` are the person
// pass, the next ones up to `families_last` the family pass, and the one
// after that the trailer. A pass that ends inside a batch (at a record
// not whole, or a number past the control count) has its later batches
// dropped unwritten. A batch that ends on a failed read stops the run
// once it is due: the batches before it are written, with the part of it
// already handed over and its progress lines up to the record that
// failed, and nothing after.
//
// The converting threads take their buffers from one pool: a thread
// ahead of the batch that is due leaves two to the thread that has it,
// which then never waits for the other. No memory comes from the heap:
// the buffers are the caller's.
#ifndef DEZURUVI_DEZURUVI_BATCHES_H
#define DEZURUVI_DEZURUVI_BATCHES_H

#include <pthread.h>

#include <cstddef>
#include <cstdint>

#include "system/write_all.h"
#include "dezuruvi/writer.h"

class batch_share;

class record_batches {
 public:
  static constexpr int buffers = 8;
  static constexpr std::size_t buffer_bytes = output::buffer_size;
  static constexpr std::size_t progress_bytes = 1 << 14;
  // The room for the progress lines of each buffer.
  struct progress_room {
    char lines[buffers][progress_bytes];
  };

  // `storage` holds the buffers, buffers * buffer_bytes bytes; it and
  // `progress` are the caller's to keep. The progress lines are given to
  // `show`, and `before_write` is called before each write of the file:
  // the console's.
  record_batches(unsigned char* storage, progress_room& progress,
                 void (*show)(const char* text, std::size_t length), void (*before_write)());
  ~record_batches();
  record_batches(const record_batches&) = delete;
  record_batches& operator=(const record_batches&) = delete;

  // Starts the writer's thread, which waits for the file; false where
  // no thread can start.
  bool start();
  // The file the batches go to, which `finish` closes. With
  // `empty_first` the writer's thread empties it at once, while the
  // program goes on: freeing the pages of a large old file takes the
  // kernel milliseconds. A write that finds no room waits for the
  // `room` being freed, if any, and is tried again.
  void open(int fd, bool empty_first, room_maker* room = nullptr);
  // Opens batches 1 to `families_last` to the converting threads; the
  // header must be posted first.
  void begin(std::int64_t persons_last, std::int64_t families_last);
  // The next batch no thread has taken, or -1 when there is none left or
  // the run has stopped. Waits for `begin` or `stop`.
  std::int64_t next_batch();
  // No more batches are handed out or written; what is posted is
  // dropped. A file given is still emptied when it was to be.
  void stop();
  // Waits until every batch and the trailer are written, or the run has
  // stopped; ends the writer's thread and closes the file. Returns 0, or
  // the error number of the first write or close that failed: after a
  // failed write nothing more is written, but the progress lines go on.
  int finish();
  // After `finish`: whether a batch ended on a failed read, with the
  // failure and error number that batch gave.
  bool read_failed(int* failure, int* error) const;

 private:
  friend class batch_share;
  static constexpr int most_shares = 3;
  // A part: a buffer handed over, with the progress lines of the records
  // written into it.
  struct part {
    std::int64_t batch;
    std::size_t size;
    std::size_t progress;  // bytes of progress lines
    bool last;             // the batch's end
    bool ends_pass;
    int failure, error;  // a failed read when error is not 0
  };
  unsigned char* bytes(int k) const { return storage_ + std::size_t(k) * buffer_bytes; }
  static void* run(void* self);
  void write_parts();
  // Under the lock: whether batch b is dropped, its pass having ended
  // before it.
  bool dropped(std::int64_t b) const {
    return b <= persons_last_ ? b > persons_end_ : b <= families_last_ && b > families_end_;
  }
  // Under the lock: the first batch from b on that is not dropped.
  std::int64_t kept_from(std::int64_t b) const;

  unsigned char* const storage_;
  progress_room& progress_;
  part parts_[buffers];  // each buffer's, its filler's until it is posted
  void (*const show_)(const char*, std::size_t);
  void (*const before_write_)();
  pthread_t thread_{};
  bool threaded_ = false;
  pthread_mutex_t lock_;
  // What the writer's thread waits for (a part due, the file, the end),
  // and what the converting threads wait for (a buffer, the batches).
  pthread_cond_t to_writer_;
  pthread_cond_t to_converters_;
  // Under the lock:
  batch_share* shares_[most_shares] = {};
  bool free_[buffers];
  const batch_share* writing_ = nullptr;  // whose part is being written
  int fd_ = -1;
  bool empty_first_ = false;
  room_maker* room_ = nullptr;
  bool began_ = false;
  bool stopped_ = false;
  bool finishing_ = false;
  std::int64_t persons_last_ = 0, families_last_ = 0;
  std::int64_t persons_end_ = 0, families_end_ = 0;  // where each pass ended
  std::int64_t next_ = 1;                            // to hand out
  std::int64_t turn_ = 0;                            // the batch due to be written
  int failure_ = 0, read_error_ = 0;
  // The writer's thread's until it ends:
  int write_error_ = 0;
  write_back back_;
};

// One converting thread's way out: the sink of its output's buffers and
// the keeper of its progress lines. Each buffer handed over is a part,
// posted in order; a thread waits for a buffer when none is free, or
// when it is ahead and has posted all it may.
class batch_share : public buffer_sink {
 public:
  explicit batch_share(record_batches& batches);
  // Waits until the parts posted are written, or the run has stopped.
  ~batch_share() override;

  // A batch begins; the one before has been posted.
  void start(std::int64_t batch) { batch_ = batch; }
  // Progress text, which goes out before the bytes handed over after it,
  // so that a slow disk shows the record being written: `text` and, for
  // a line, the number and " \r" ("Processing person number 5 \r").
  // When the room for it is full, what `out` holds is handed over first.
  void progress(output& out, own_text text);
  void progress_line(output& out, own_text text, long long number);
  // Posts the batch's end with what `out` holds. `ends_pass`: its pass
  // ended inside it.
  void finish(output& out, bool ends_pass);
  // Posts the batch's end on a failed read: what `out` holds is dropped;
  // the progress lines go out.
  void fail(output& out, int failure, int error);

  unsigned char* take(unsigned char* data, std::size_t size) override;

 private:
  friend class record_batches;
  using part = record_batches::part;
  static constexpr int buffers = record_batches::buffers;
  // Parts a thread ahead of the batch due may have posted: two buffers
  // are left to the thread that has it, whatever the others hold.
  static constexpr int most_ahead = (buffers - 2) / (record_batches::most_shares - 1);

  // Under the batches' lock: posts the buffer being filled, `size` bytes
  // of it; the front part is done with; the front part.
  void post(std::size_t size);
  void pop();
  const part& front() const { return batches_.parts_[queue_[head_]]; }
  // The buffer being filled, its part and its progress lines.
  part& filling() { return batches_.parts_[current_]; }
  char* progress_lines() { return batches_.progress_.lines[current_]; }
  // Makes room for `length` bytes of progress text.
  void make_progress_room(output& out, std::size_t length);

  record_batches& batches_;
  std::int64_t batch_ = 0;
  int current_ = -1;  // the buffer being filled
  // Under the batches' lock:
  int queue_[buffers];  // posted buffers, in order
  int head_ = 0, count_ = 0;
};

#endif
