// The band scheduler: items handed on in order whatever the threads, a
// failing item handed on as far as it went and its error raised, and fewer
// threads, never an abort, where the system refuses threads or memory.
#include "render/band_scheduler.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// Allocations made on this thread once the count reaches 0 fail; a
// negative count fails none.
thread_local long Allocations_Until_Failure = -1;

}  // namespace

// The whole test program allocates through these (the aligned forms are
// left as they are); only a thread that set its count sees a failure.
void* operator new(std::size_t size) {
  if (Allocations_Until_Failure == 0) throw std::bad_alloc();
  if (Allocations_Until_Failure > 0) Allocations_Until_Failure -= 1;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (Allocations_Until_Failure == 0) return nullptr;
  if (Allocations_Until_Failure > 0) Allocations_Until_Failure -= 1;
  return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

// Items 0 .. COUNT - 1, each made into its number squared. Item FAIL_AT (if
// not negative) fails; Short_Of_Memory says where a worker runs out of memory.
class Squares : public band_scheduler::Work {
public:
  Squares(int count, std::size_t window, int fail_at = -1)
      : count_(count), fail_at_(fail_at), items_(window), values_(window) {
    // Handing on allocates nothing, so that only the scheduler's own
    // allocations can fail below.
    handed_on_.reserve(static_cast<std::size_t>(count));
  }

  bool Plan(std::size_t slot) override {
    if (next_ == count_) return false;
    items_[slot] = next_++;
    values_[slot] = -1;
    return true;
  }
  void Make(std::size_t worker, std::size_t slot) override {
    const int item = items_[slot];
    workers_seen_[worker] = true;
    if (worker != 0 && Short_Of_Memory(worker, item)) throw std::bad_alloc();
    // Uneven work, so that the threads finish out of order.
    if (item % 7 == 3) std::this_thread::sleep_for(std::chrono::microseconds(200));
    if (item == fail_at_) throw std::runtime_error("item " + std::to_string(item));
    values_[slot] = item * item;
  }
  bool Hand_On(std::size_t slot) override {
    handed_on_.push_back(values_[slot]);
    return stop_after_ < 0 || static_cast<int>(handed_on_.size()) < stop_after_;
  }
  void Worker_Ends(std::size_t worker) noexcept override { ended_[worker] = true; }

  virtual bool Short_Of_Memory(std::size_t, int) { return false; }

  std::vector<int> handed_on_;
  int stop_after_ = -1;
  bool workers_seen_[64] = {};
  bool ended_[64] = {};

private:
  const int count_;
  const int fail_at_;
  int next_ = 0;
  std::vector<int> items_;
  std::vector<int> values_;
};

std::vector<int> Squares_Up_To(int count) {
  std::vector<int> squares;
  for (int i = 0; i < count; ++i) squares.push_back(i * i);
  return squares;
}

// Labels: threaded
TEST(Render_Band_Scheduler, Hands_The_Items_On_In_Order) {
  for (const int workers : {0, 1, 3, 15}) {
    for (const std::size_t window : {std::size_t{1}, std::size_t{2}, std::size_t{48}}) {
      Squares work(200, window);
      band_scheduler::Run(work, workers, window);
      EXPECT_EQ(work.handed_on_, Squares_Up_To(200)) << workers << " workers, window " << window;
      for (int w = 1; w <= workers; ++w) EXPECT_TRUE(work.ended_[w]) << w;
    }
  }
}

// Labels: threaded
TEST(Render_Band_Scheduler, A_Failed_Item_Is_Handed_On_Then_Its_Error_Raised) {
  for (const int workers : {0, 1, 3, 15}) {
    Squares work(200, 12, 77);
    try {
      band_scheduler::Run(work, workers, 12);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "item 77");
    }
    std::vector<int> expected = Squares_Up_To(77);
    expected.push_back(-1);  // item 77, as far as it was made
    EXPECT_EQ(work.handed_on_, expected) << workers << " workers";
  }
}

// Labels: threaded
TEST(Render_Band_Scheduler, A_Hand_On_That_Refuses_Ends_The_Run) {
  for (const int workers : {0, 3}) {
    Squares work(200, 12);
    work.stop_after_ = 5;
    band_scheduler::Run(work, workers, 12);
    EXPECT_EQ(work.handed_on_, Squares_Up_To(5)) << workers << " workers";
  }
}

// Workers 1 and 2 run out of memory on some items: others make those, the
// calling thread at last, and the result is that of one thread.
// Labels: threaded
TEST(Render_Band_Scheduler, A_Worker_Short_Of_Memory_Hands_Its_Item_Back) {
  struct Short_Workers final : Squares {
    using Squares::Squares;
    bool Short_Of_Memory(std::size_t worker, int item) override {
      return worker <= 2 && item % 5 == 0;
    }
  };
  for (const int workers : {1, 2, 6}) {
    Short_Workers work(300, 21);
    band_scheduler::Run(work, workers, 21);
    EXPECT_EQ(work.handed_on_, Squares_Up_To(300)) << workers << " workers";
    for (int w = 1; w <= workers; ++w) EXPECT_TRUE(work.ended_[w]) << w;
  }
}

// Every allocation of the calling thread from the first one on refused in
// turn: the run fails with std::bad_alloc while it sets itself up, before any
// item; from the first thread it starts on (a thread's start allocates) it
// starts fewer threads and hands every item on.
// Labels: threaded
TEST(Render_Band_Scheduler, Threads_Refused_For_Memory_Mean_Fewer_Threads) {
  bool set_up = false;
  bool some_started = false;
  for (long allowed = 0; allowed < 40; ++allowed) {
    Squares work(100, 15);
    Allocations_Until_Failure = allowed;
    try {
      band_scheduler::Run(work, 4, 15);
      Allocations_Until_Failure = -1;
    } catch (const std::bad_alloc&) {
      Allocations_Until_Failure = -1;
      EXPECT_FALSE(set_up) << "a failure after " << allowed << " allocations";
      EXPECT_TRUE(work.handed_on_.empty()) << allowed;
      continue;
    }
    set_up = true;
    EXPECT_EQ(work.handed_on_, Squares_Up_To(100)) << allowed;
    int started = 0;
    for (int w = 1; w <= 4; ++w) started += work.ended_[w] ? 1 : 0;
    if (started > 0 && started < 4) some_started = true;
  }
  EXPECT_TRUE(set_up);
  EXPECT_TRUE(some_started);
}

}  // namespace
