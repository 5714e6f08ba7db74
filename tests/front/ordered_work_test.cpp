// The ordered engine against doing every item by hand, one after the other:
// the same results and errors in the same order, for every number of jobs,
// where threads are refused and where memory runs short at any step.
#include "front/ordered_work.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "front/errors.hpp"

namespace {

using ordered_work::Engine;
using ordered_work::Settings;

struct Bench {
  std::thread::id Owner = std::this_thread::get_id();
  int Items = 0;
};

// Failures planted in the work: the item that raises an error; the calls
// of Do on workers (counted over all of them) and on the calling thread
// that run out of memory; the call of Make_Bench whose bench fails.
struct Plan {
  int Count = 60;
  int Failing_Item = -1;
  std::vector<int> Short_Calls;
  std::vector<int> Short_Own_Calls;
  int Failing_Bench = -1;  // 0 is the calling thread's
};

// What a run of the items gives: each result, then the error's text.
struct Outcome {
  std::vector<std::int64_t> Results;
  std::string Error;
  bool operator==(const Outcome&) const = default;
};

std::int64_t Value_Of(int item) { return std::int64_t{item} * item + 7; }

Outcome Run_Items(const Plan& plan, const Settings& settings) {
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<int> calls{0};
  int own_calls = 0;
  std::atomic<int> benches{0};
  Outcome out;
  try {
    Engine<int, std::int64_t, Bench> engine(
        settings,
        [&] {
          if (benches++ == plan.Failing_Bench) throw std::bad_alloc();
          return std::make_unique<Bench>();
        },
        [&](Bench& bench, int& item) -> std::int64_t {
          // A bench is used on its own thread only.
          EXPECT_EQ(bench.Owner, std::this_thread::get_id());
          const bool own = std::this_thread::get_id() == caller;
          const int call = own ? own_calls++ : calls++;
          for (const int s : own ? plan.Short_Own_Calls : plan.Short_Calls) {
            if (s == call) throw std::bad_alloc();
          }
          if (item == plan.Failing_Item) throw errors::Range_Error("item " + std::to_string(item));
          bench.Items += 1;
          // Uneven work, so that later items often finish first.
          if (item % 7 == 3) std::this_thread::sleep_for(std::chrono::microseconds(200));
          return Value_Of(item);
        });
    for (int i = 0; i < plan.Count; ++i) {
      while (!engine.Has_Room()) out.Results.push_back(engine.Take());
      engine.Submit(i, i % 5);
    }
    while (!engine.Empty()) out.Results.push_back(engine.Take());
  } catch (const std::bad_alloc&) {
    out.Error = "out of memory";
  } catch (const errors::Error& e) {
    out.Error = e.Message();
  }
  return out;
}

Outcome By_Hand(const Plan& plan) {
  Outcome out;
  for (int i = 0; i < plan.Count; ++i) {
    if (i == plan.Failing_Item) {
      out.Error = "item " + std::to_string(i);
      break;
    }
    out.Results.push_back(Value_Of(i));
  }
  return out;
}

Settings With_Jobs(int jobs) {
  Settings s;
  s.Jobs = jobs;
  s.In_Flight_Per_Job = 2;
  return s;
}

// Labels: threaded
TEST(Ordered_Work, Results_And_Errors_Come_In_Order_For_Every_Job_Count) {
  for (const int failing : {-1, 0, 13, 59}) {
    Plan plan;
    plan.Failing_Item = failing;
    for (const int jobs : {1, 2, 3, 8, 16}) {
      EXPECT_EQ(Run_Items(plan, With_Jobs(jobs)), By_Hand(plan))
          << "failing item " << failing << ", jobs " << jobs;
    }
  }
}

// Labels: threaded
TEST(Ordered_Work, Holds_At_Most_Its_Window_And_Starts_No_Thread_For_One_Job) {
  Engine<int, int, Bench> one(With_Jobs(1), [] { return std::make_unique<Bench>(); },
                              [](Bench&, int& i) { return i; });
  EXPECT_EQ(one.Window(), 1u);
  one.Submit(5);
  EXPECT_FALSE(one.Has_Room());
  EXPECT_THROW(one.Submit(6), std::logic_error);
  EXPECT_EQ(one.Take(), 5);
  EXPECT_EQ(one.Workers(), 0);

  Engine<int, int, Bench> four(With_Jobs(4), [] { return std::make_unique<Bench>(); },
                               [](Bench&, int& i) { return i; });
  EXPECT_EQ(four.Window(), 8u);
  for (int i = 0; i < 8; ++i) four.Submit(i);
  EXPECT_FALSE(four.Has_Room());
  for (int i = 0; i < 8; ++i) EXPECT_EQ(four.Take(), i);
  EXPECT_TRUE(four.Empty());
}

// Threads refused from the start or after some, a worker's bench that
// cannot be made, memory short on workers at any step, or on the calling
// thread while workers run: the results are those of one thread.
// Labels: threaded
TEST(Ordered_Work, Refused_Threads_And_Memory_At_Each_Step_Change_Nothing) {
  for (const int failing : {-1, 31}) {
    Plan base;
    base.Failing_Item = failing;
    const Outcome expected = By_Hand(base);
    for (int step = 0; step < 12; ++step) {
      Settings fewer = With_Jobs(6);
      fewer.Most_Workers_Started = step % 6;
      EXPECT_EQ(Run_Items(base, fewer), expected) << "threads refused after " << step % 6;

      Plan no_bench = base;
      no_bench.Failing_Bench = 1 + step;
      EXPECT_EQ(Run_Items(no_bench, With_Jobs(6)), expected) << "bench " << 1 + step << " refused";

      Plan short_often = base;
      for (int k = 0; k < 4; ++k) short_often.Short_Calls.push_back(step + 3 * k);
      for (const int jobs : {2, 6, 16}) {
        EXPECT_EQ(Run_Items(short_often, With_Jobs(jobs)), expected)
            << "jobs " << jobs << ", workers short of memory from call " << step;
      }
      Plan short_here = base;
      short_here.Short_Own_Calls = {step % 3};
      Settings all_at_once = With_Jobs(4);
      all_at_once.Start_Weight = 0;
      EXPECT_EQ(Run_Items(short_here, all_at_once), expected)
          << "calling thread short of memory at its call " << step % 3;
    }
  }
}

// Labels: threaded
TEST(Ordered_Work, The_Lack_Of_Memory_Fails_Where_No_Other_Thread_Can_Do_The_Item) {
  Plan plan;
  plan.Short_Own_Calls = {10};
  plan.Short_Calls = {10};
  // One thread alone: the item's error, after the items before it.
  const Outcome alone = Run_Items(plan, With_Jobs(1));
  EXPECT_EQ(alone.Error, "out of memory");
  EXPECT_EQ(alone.Results.size(), 10u);
  // Items that must not be done twice: the error stands with workers too.
  Settings once = With_Jobs(4);
  once.Retry_Short_Of_Memory = false;
  const Outcome no_retry = Run_Items(plan, once);
  EXPECT_EQ(no_retry.Error, "out of memory");
  // A calling thread that cannot make its bench makes no engine.
  Plan no_own;
  no_own.Failing_Bench = 0;
  EXPECT_EQ(Run_Items(no_own, With_Jobs(4)).Error, "out of memory");
}

// Labels: threaded
TEST(Ordered_Work, Items_In_Flight_At_Destruction_Are_Released) {
  auto* count = new std::atomic<int>(0);
  struct Counted {
    std::shared_ptr<int> Life;
  };
  {
    Engine<Counted, int, Bench> engine(
        With_Jobs(4), [] { return std::make_unique<Bench>(); },
        [count](Bench&, Counted& c) {
          std::this_thread::sleep_for(std::chrono::microseconds(100));
          *count += *c.Life;
          return 0;
        });
    for (int i = 0; i < 8; ++i) engine.Submit(Counted{std::make_shared<int>(1)});
  }
  // No leak for the sanitizers to find, no hang; the items begun were done.
  EXPECT_LE(count->load(), 8);
  delete count;
}

}  // namespace
