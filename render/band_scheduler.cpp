#include "render/band_scheduler.hpp"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <vector>

namespace band_scheduler {

namespace {

// A queue of slot numbers in a block of its own, sized once: the runner
// allocates nothing once it has begun.
class Slot_Queue {
public:
  explicit Slot_Queue(std::size_t capacity) : items_(capacity) {}
  bool Empty() const { return count_ == 0; }
  std::size_t Size() const { return count_; }
  std::size_t Front() const { return items_[first_]; }
  void Push_Back(std::size_t slot) {
    items_[(first_ + count_) % items_.size()] = slot;
    count_ += 1;
  }
  void Push_Front(std::size_t slot) {
    first_ = (first_ + items_.size() - 1) % items_.size();
    items_[first_] = slot;
    count_ += 1;
  }
  std::size_t Pop_Front() {
    const std::size_t slot = items_[first_];
    first_ = (first_ + 1) % items_.size();
    count_ -= 1;
    return slot;
  }
  void Clear() { count_ = 0; }

private:
  std::vector<std::size_t> items_;
  std::size_t first_ = 0;
  std::size_t count_ = 0;
};

class Runner {
public:
  Runner(Work& work, std::size_t window)
      : work_(work), window_(window), in_flight_(window), queue_(window), made_(window, false),
        errors_(window) {
    spare_.reserve(window);
    for (std::size_t slot = window; slot-- > 0;) spare_.push_back(slot);
  }
  ~Runner() { Stop(); }
  Runner(const Runner&) = delete;
  Runner& operator=(const Runner&) = delete;

  void Start(int workers) {
    try {
      threads_.reserve(static_cast<std::size_t>(workers));
    } catch (...) {
      return;
    }
    for (int i = 1; i <= workers; ++i) {
      try {
        threads_.emplace_back([this, i] { Work_On(static_cast<std::size_t>(i)); });
      } catch (...) {
        // The system gives no more threads: the ones there are do the work.
        break;
      }
    }
  }

  void Run() {
    bool planned_all = false;
    for (;;) {
      while (!planned_all && in_flight_.Size() < window_) {
        const std::size_t slot = spare_.back();
        if (!work_.Plan(slot)) {
          planned_all = true;
          break;
        }
        spare_.pop_back();
        const std::lock_guard<std::mutex> lock(mutex_);
        made_[slot] = false;
        in_flight_.Push_Back(slot);
        queue_.Push_Back(slot);
        work_ready_.notify_one();
      }
      std::unique_lock<std::mutex> lock(mutex_);
      if (in_flight_.Empty()) return;
      const std::size_t next = in_flight_.Front();
      if (made_[next]) {
        in_flight_.Pop_Front();
        const std::exception_ptr error = std::exchange(errors_[next], nullptr);
        lock.unlock();
        if (!work_.Hand_On(next)) return;
        if (error) std::rethrow_exception(error);
        spare_.push_back(next);
        continue;
      }
      // While the item to hand on is being made, this thread makes the
      // oldest one not yet begun.
      if (!queue_.Empty()) {
        const std::size_t slot = queue_.Pop_Front();
        lock.unlock();
        Make_Here(slot);
        continue;
      }
      made_or_queued_.wait(lock, [&] { return made_[next] || !queue_.Empty(); });
    }
  }

private:
  void Make_Here(std::size_t slot) {
    std::exception_ptr error;
    try {
      work_.Make(0, slot);
    } catch (...) {
      error = std::current_exception();
    }
    Made(slot, error);
  }

  void Made(std::size_t slot, std::exception_ptr error) {
    const std::lock_guard<std::mutex> lock(mutex_);
    errors_[slot] = std::move(error);
    made_[slot] = true;
    made_or_queued_.notify_all();
  }

  void Work_On(std::size_t worker) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      work_ready_.wait(lock, [this] { return stopping_ || !queue_.Empty(); });
      if (stopping_) break;
      const std::size_t slot = queue_.Pop_Front();
      lock.unlock();
      bool short_of_memory = false;
      std::exception_ptr error;
      try {
        work_.Make(worker, slot);
      } catch (const std::bad_alloc&) {
        short_of_memory = true;
      } catch (...) {
        error = std::current_exception();
      }
      if (!short_of_memory) {
        Made(slot, error);
        lock.lock();
        continue;
      }
      // Given back first in line, to a thread that may have the memory;
      // this one ends, with its storage.
      lock.lock();
      queue_.Push_Front(slot);
      work_ready_.notify_one();
      made_or_queued_.notify_all();
      break;
    }
    lock.unlock();
    work_.Worker_Ends(worker);
  }

  void Stop() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
      queue_.Clear();
    }
    work_ready_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  Work& work_;
  const std::size_t window_;
  // Only the calling thread uses the free slots.
  std::vector<std::size_t> spare_;

  std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable made_or_queued_;
  // The items planned and not yet handed on, in order; those not yet begun.
  Slot_Queue in_flight_;
  Slot_Queue queue_;
  std::vector<bool> made_;
  std::vector<std::exception_ptr> errors_;
  std::vector<std::thread> threads_;
  bool stopping_ = false;
};

}  // namespace

void Run(Work& work, int workers, std::size_t window) {
  Runner runner(work, window < 1 ? 1 : window);
  runner.Start(workers);
  runner.Run();
}

}  // namespace band_scheduler
