// band_scheduler: every thread of the renderer. Items of work (the bands
// of a picture, the pieces of an outline whose spans are found) are planned
// in order on the calling thread, made on it and on worker threads, and
// handed on in order on the calling thread, at most Window of them in
// flight. The calling thread makes items too while it waits for the next
// one to hand on.
//
// What a Work may rely on:
// - Plan and Hand_On run on the calling thread only. Make runs on any
//   thread; WORKER is 0 for the calling thread and 1 .. Workers for the
//   others, so that each thread's working storage can be kept by number.
// - An item is in one of the Window slots from its Plan to the end of its
//   Hand_On: Plan happens before its Make, Make before its Hand_On, and
//   Hand_On before the slot is planned again, so an item needs no lock.
// - Make of one item may run while Plan and Hand_On run for others: what
//   Make reads must not change while an item that reads it is in flight.
// - Every Make has returned, every worker thread has ended and
//   Worker_Ends has been called for it when Run returns or raises: the
//   work, its slots and whatever Make reads need outlive the call only.
//
// Errors: an item whose Make raises is handed on as far as it was made
// (its Hand_On is called) and then its error is raised by Run; no later
// item is handed on. An error of Plan or Hand_On is raised as it is. A
// Hand_On that returns false ends the run without an error.
//
// Fewer threads, the same result: a thread that cannot be started (for any
// reason, memory included) is not, and the others do its share. A worker
// whose Make runs out of memory (std::bad_alloc) hands its item back to be
// made again from the start by another thread, the calling one at last, and
// ends. So Make must make its item from the start every time it is called.
#pragma once

#include <cstddef>

namespace band_scheduler {

class Work {
public:
  // The next item, into SLOT; false when there are no more.
  virtual bool Plan(std::size_t slot) = 0;
  // Makes the item in SLOT on the thread numbered WORKER.
  virtual void Make(std::size_t worker, std::size_t slot) = 0;
  // Hands on the item in SLOT, made or failed; false ends the run.
  virtual bool Hand_On(std::size_t slot) = 0;
  // On worker thread WORKER, after its last Make: its storage may go.
  virtual void Worker_Ends(std::size_t /*worker*/) noexcept {}

protected:
  ~Work() = default;
};

// Runs WORK on the calling thread and up to WORKERS more, with WINDOW slots
// (at least 1).
void Run(Work& work, int workers, std::size_t window);

}  // namespace band_scheduler
