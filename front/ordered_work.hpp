// ordered_work: the one engine that runs work on threads.
//
// A caller submits items in order; each item is done on some thread (the
// calling one or one of up to Jobs - 1 workers) and its result, or the
// error it raised, is taken back on the calling thread in the order the
// items were submitted. Whatever the number of threads, the caller sees
// the same sequence of results and errors as when it did every item itself,
// one after the other: the threads change when the work is done, never
// what comes out of it.
//
// Bounded: at most Window() items are in flight (submitted and not yet
// taken); Has_Room tells whether another may be submitted. While the caller
// waits in Take for the oldest result, it does the oldest item not yet
// begun itself. With Jobs = 1 no thread is started and every item is done
// by Take on the calling thread.
//
// Fewer threads where the system refuses them: a worker that cannot be
// started, or that cannot make its bench, is simply not there. An item that
// runs short of memory (std::bad_alloc) on a worker, while the calling
// thread is still there to do it, is handed back and done again later, and
// the worker stops; on the calling thread with workers still running, the
// item is handed back and one worker asked to stop, so that its memory is
// given back before the item is tried again. Only where no worker is left
// does the lack of memory become the item's error. Handing back assumes that
// an item which throws std::bad_alloc is left as it was submitted (Do may
// only change it once it can no longer fail); a user whose items cannot be
// done twice sets Retry_Short_Of_Memory to false, and then std::bad_alloc is
// the item's error like any other.
//
// Every exception is caught where it is raised and carried: an item's
// error is raised again by Take, unchanged, on the calling thread, once
// every result before it has been taken. The engine itself never fails
// after construction, apart from Submit without room (a program error).
//
// Lifetimes, which every user relies on:
// - Make_Bench and Do, and everything they refer to, must outlive the
//   engine: the destructor first stops and joins every worker (a worker
//   finishes the item it is doing; its result is dropped), and no call of
//   either happens after it returns.
// - Each thread that works has a bench of its own, made by Make_Bench on
//   that thread, used only there and destroyed there when the thread stops
//   (the calling thread's is made by the constructor and destroyed by the
//   destructor). Benches are where a thread keeps what it reuses from item
//   to item.
// - An item is moved into the engine by Submit and destroyed on the thread
//   that did it, right after Do returns (or, never begun, by the
//   destructor). A result is destroyed on the calling thread: by Take's
//   caller, or by the destructor if it was never taken.
// - Items and results must be nothrow movable: nothing allocates on the
//   engine's own paths once it is made, so that the lack of memory can
//   always be carried back.
//
// A thread that stops hands its storage pools' free lists back
// (storage::Hand_Back_Thread_Caches).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "front/storage.hpp"

namespace ordered_work {

// A worker's thread, on a small stack of its own: many threads fit where
// the address space is limited (nothing the work does runs deep), and a
// stopped thread's stack goes back to the system once it is joined, not
// into a cache.
struct Thread {
  unsigned long Handle = 0;
  void* Stack = nullptr;
  std::size_t Stack_Size = 0;
  bool Started = false;
};
// Starts RUN (CONTEXT) on a thread of its own; false where the system
// gives none (no thread, or no memory for one).
bool Start_Thread(Thread& thread, void* (*run)(void*), void* context) noexcept;
void Join_Thread(Thread& thread) noexcept;

struct Settings {
  // Threads that do items, the calling one included; 1 starts none.
  int Jobs = 1;
  // Items in flight, at most, per job (with one job, one item).
  std::size_t In_Flight_Per_Job = 4;
  // A new worker starts when an item is submitted while no worker is idle
  // and the items waiting reach Start_Items more than the workers there
  // are, or their weight reaches Start_Weight for each worker and one more:
  // a thread costs memory, and work that a few threads keep up with gains
  // nothing from more. Both 0: a worker starts whenever none is idle.
  std::size_t Start_Items = 0;
  std::int64_t Start_Weight = 0;
  // Whether an item short of memory may be handed back (see above).
  bool Retry_Short_Of_Memory = true;
  // Items begun one at a time, each once the one before it is done (for
  // work that must go in order, as the reading of a stream).
  bool One_At_A_Time = false;
  // For tests: at most this many workers are started, as if the system
  // refused the rest.
  int Most_Workers_Started = 1 << 30;
};

template <typename Item, typename Result, typename Bench>
class Engine {
  static_assert(std::is_nothrow_move_constructible_v<Item> &&
                    std::is_nothrow_move_assignable_v<Item>,
                "items are moved on paths that must not fail");
  static_assert(std::is_nothrow_move_constructible_v<Result> &&
                    std::is_nothrow_move_assignable_v<Result>,
                "results are moved on paths that must not fail");

public:
  using Make_Bench = std::function<std::unique_ptr<Bench>()>;
  using Do = std::function<Result(Bench&, Item&)>;

  // Makes the calling thread's bench; its error passes through.
  Engine(const Settings& settings, Make_Bench make_bench, Do work)
      : settings_(settings), make_bench_(std::move(make_bench)), do_(std::move(work)),
        workers_wanted_(settings.Jobs > 1 ? settings.Jobs - 1 : 0),
        slots_(settings.Jobs > 1 ? settings.In_Flight_Per_Job * static_cast<std::size_t>(settings.Jobs)
                                 : 1),
        own_(make_bench_()) {
    if (slots_.empty()) slots_.resize(1);
    workers_.reserve(static_cast<std::size_t>(workers_wanted_));
  }

  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  ~Engine() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    work_.notify_all();
    for (Worker& w : workers_) Join_Thread(w.Runs);
  }

  std::size_t Window() const { return slots_.size(); }

  bool Has_Room() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return in_flight_ < slots_.size();
  }

  // Nothing in flight.
  bool Empty() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return in_flight_ == 0;
  }

  // Whether the oldest item's result (or error) is there to take.
  bool Ready() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return in_flight_ > 0 && slots_[oldest_].State == Done;
  }

  // Hands ITEM to the engine; Has_Room must be true. WEIGHT is what the
  // worker start rule weighs it by (for instance its size).
  void Submit(Item item, std::int64_t weight = 1) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (in_flight_ >= slots_.size()) throw std::logic_error("ordered_work: Submit without room");
    Slot& slot = slots_[(oldest_ + in_flight_) % slots_.size()];
    slot.Work.emplace(std::move(item));
    slot.Weight = weight;
    slot.State = Waiting;
    in_flight_ += 1;
    waiting_ += 1;
    waiting_weight_ += weight;
    if (idle_ > 0) {
      work_.notify_one();
    } else if (Wants_Another_Worker()) {
      Start_Worker();
    }
    Join_Ended();
  }

  // The oldest item's result, once it is there; raises its error instead
  // where it failed. Does items itself while it waits. Not when Empty.
  Result Take() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (in_flight_ == 0) throw std::logic_error("ordered_work: Take with nothing in flight");
    for (;;) {
      Join_Ended();
      Slot& oldest = slots_[oldest_];
      if (oldest.State == Done) break;
      if (!own_waits_for_relief_ && May_Begin()) {
        const std::size_t k = Oldest_Waiting();
        Begin(k);
        lock.unlock();
        const bool handed_back = Run(*own_, k, false);
        lock.lock();
        if (handed_back) {
          // A worker is asked to stop; the item waits for the memory it gives back.
          own_waits_for_relief_ = true;
        }
        continue;
      }
      done_.wait(lock);
    }
    Slot& slot = slots_[oldest_];
    std::optional<Result> result = std::move(slot.Outcome);
    const std::exception_ptr error = std::move(slot.Error);
    slot.Outcome.reset();
    slot.Error = nullptr;
    slot.State = Free;
    oldest_ = (oldest_ + 1) % slots_.size();
    in_flight_ -= 1;
    lock.unlock();
    if (error) std::rethrow_exception(error);
    return std::move(*result);
  }

  // Runs F on the calling thread and returns what it returns. Where F runs
  // short of memory while workers run, one is asked to stop and F is run
  // again once it has; F must leave everything as it was when it throws
  // std::bad_alloc. Where no worker is left, its std::bad_alloc passes
  // through.
  template <typename F>
  decltype(auto) Here(F&& f) {
    for (;;) {
      try {
        return f();
      } catch (const std::bad_alloc&) {
        if (!Relieve()) throw;
      }
    }
  }

  // Asks a worker to stop and waits until one has (the one asked, or one
  // that ran short itself); false when none runs. No more start after it.
  bool Relieve() {
    std::unique_lock<std::mutex> lock(mutex_);
    refused_ = true;
    short_ = true;
    if (running_ == 0) return false;
    const std::size_t ended = ended_;
    retire_ += 1;
    work_.notify_all();
    done_.wait(lock, [&] { return ended_ > ended || running_ == 0; });
    Join_Ended();
    return true;
  }

  // Whether some item or Here ran short of memory.
  bool Memory_Was_Short() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return short_;
  }

  // Workers running now (for tests and measurements).
  int Workers() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return running_;
  }

private:
  enum Slot_State { Free, Waiting, Running, Done };

  struct Slot {
    Slot_State State = Free;
    std::optional<Item> Work;
    std::int64_t Weight = 0;
    std::optional<Result> Outcome;
    std::exception_ptr Error;
  };

  struct Worker {
    Engine* Owner = nullptr;
    std::size_t Index = 0;
    ordered_work::Thread Runs;
    bool Ended = false;
  };

  static void* Worker_Main(void* worker) {
    const Worker* w = static_cast<Worker*>(worker);
    w->Owner->Work(w->Index);
    return nullptr;
  }

  // The lock is held for all of these.
  bool Wants_Another_Worker() const {
    const int started = static_cast<int>(workers_.size());
    if (started >= workers_wanted_ || started >= settings_.Most_Workers_Started || refused_) {
      return false;
    }
    const auto running = static_cast<std::size_t>(running_);
    return waiting_ >= settings_.Start_Items + running ||
           waiting_weight_ >= settings_.Start_Weight * static_cast<std::int64_t>(running + 1);
  }

  void Start_Worker() {
    // Reserved at construction: adding a worker's place never allocates.
    workers_.emplace_back();
    Worker& w = workers_.back();
    w.Owner = this;
    w.Index = workers_.size() - 1;
    running_ += 1;
    if (!Start_Thread(w.Runs, &Worker_Main, &w)) {
      // The system gives no more threads (or no memory for one).
      workers_.pop_back();
      running_ -= 1;
      refused_ = true;
    }
  }

  // Joins the workers that have stopped, so that their stacks go back.
  void Join_Ended() {
    if (ended_ == joined_) return;
    for (Worker& w : workers_) {
      if (w.Ended && w.Runs.Started) {
        Join_Thread(w.Runs);
        joined_ += 1;
      }
    }
  }

  // Whether an item waits that may be begun now.
  bool May_Begin() const { return waiting_ > 0 && (!settings_.One_At_A_Time || busy_ == 0); }

  std::size_t Oldest_Waiting() const {
    for (std::size_t i = 0;; ++i) {
      const std::size_t k = (oldest_ + i) % slots_.size();
      if (slots_[k].State == Waiting) return k;
    }
  }

  void Begin(std::size_t k) {
    slots_[k].State = Running;
    busy_ += 1;
    waiting_ -= 1;
    waiting_weight_ -= slots_[k].Weight;
  }

  // Does the item of slot K on BENCH; returns whether it was handed back.
  // The slot is Running and its lock not held.
  bool Run(Bench& bench, std::size_t k, bool on_worker) noexcept {
    Slot& slot = slots_[k];
    std::optional<Result> result;
    std::exception_ptr error;
    try {
      result.emplace(do_(bench, *slot.Work));
    } catch (const std::bad_alloc&) {
      std::unique_lock<std::mutex> lock(mutex_);
      // On a worker the calling thread is still there to do it; on the
      // calling thread a worker can give its memory back.
      const bool others = on_worker || running_ > 0;
      if (settings_.Retry_Short_Of_Memory && others) {
        // Memory is short: no more workers from now on.
        refused_ = true;
        short_ = true;
        slot.State = Waiting;
        busy_ -= 1;
        waiting_ += 1;
        waiting_weight_ += slot.Weight;
        if (!on_worker) retire_ += 1;
        lock.unlock();
        work_.notify_all();
        done_.notify_all();
        return true;
      }
      short_ = true;
      lock.unlock();
      error = std::current_exception();
    } catch (...) {
      error = std::current_exception();
    }
    // Done with: the item goes here, on the thread that did it.
    slot.Work.reset();
    const std::lock_guard<std::mutex> lock(mutex_);
    slot.Outcome = std::move(result);
    slot.Error = std::move(error);
    slot.State = Done;
    busy_ -= 1;
    done_.notify_all();
    if (settings_.One_At_A_Time) work_.notify_one();
    return false;
  }

  void Work(std::size_t index) noexcept {
    std::unique_ptr<Bench> bench;
    try {
      bench = make_bench_();
    } catch (...) {
      // No bench, no work: the other threads do it.
    }
    if (bench) {
      std::unique_lock<std::mutex> lock(mutex_);
      for (;;) {
        idle_ += 1;
        work_.wait(lock, [this] { return stopping_ || retire_ > 0 || May_Begin(); });
        idle_ -= 1;
        if (stopping_) break;
        if (retire_ > 0) {
          retire_ -= 1;
          break;
        }
        const std::size_t k = Oldest_Waiting();
        Begin(k);
        lock.unlock();
        const bool handed_back = Run(*bench, k, true);
        lock.lock();
        if (handed_back) break;
      }
    }
    bench.reset();
    storage::Hand_Back_Thread_Caches();
    const std::lock_guard<std::mutex> lock(mutex_);
    running_ -= 1;
    if (running_ == 0) retire_ = 0;
    workers_[index].Ended = true;
    ended_ += 1;
    // The calling thread may wait for this worker's memory.
    own_waits_for_relief_ = false;
    done_.notify_all();
  }

  const Settings settings_;
  const Make_Bench make_bench_;
  const Do do_;
  const int workers_wanted_;

  mutable std::mutex mutex_;
  std::condition_variable work_;
  std::condition_variable done_;
  // A ring of Window() slots from the oldest item in flight on.
  std::vector<Slot> slots_;
  std::size_t oldest_ = 0;
  std::size_t in_flight_ = 0;
  std::size_t waiting_ = 0;
  std::int64_t waiting_weight_ = 0;
  // Items running now.
  std::size_t busy_ = 0;
  std::vector<Worker> workers_;
  int running_ = 0;
  int idle_ = 0;
  int retire_ = 0;
  std::size_t ended_ = 0;
  std::size_t joined_ = 0;
  bool refused_ = false;
  bool short_ = false;
  bool stopping_ = false;
  bool own_waits_for_relief_ = false;
  std::unique_ptr<Bench> own_;
};

}  // namespace ordered_work
