// The pools across threads: what one thread makes and another releases is
// handed back for reuse, and no object is ever handed out twice.
#include "front/storage.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <thread>
#include <vector>

namespace {

struct Item {
  std::uint64_t Value[3];
};

// Labels: threaded
TEST(Storage, Objects_Released_By_Another_Thread_Are_Reused) {
  // One thread makes, another releases, as the tracer's reading thread and
  // its workers do. Without the hand-back the maker's pool would grow by a
  // round every round.
  constexpr int Rounds = 60;
  constexpr int Per_Round = 20000;
  std::set<Item*> seen;
  for (int round = 0; round < Rounds; ++round) {
    std::vector<Item*> made;
    for (int i = 0; i < Per_Round; ++i) {
      Item* item = storage::New<Item>();
      item->Value[0] = static_cast<std::uint64_t>(round);
      item->Value[1] = static_cast<std::uint64_t>(i);
      made.push_back(item);
    }
    const std::set<Item*> live(made.begin(), made.end());
    ASSERT_EQ(live.size(), made.size()) << "an object handed out twice";
    seen.insert(made.begin(), made.end());
    std::thread releaser([&made, round] {
      for (std::size_t i = 0; i < made.size(); ++i) {
        EXPECT_EQ(made[i]->Value[0], static_cast<std::uint64_t>(round));
        EXPECT_EQ(made[i]->Value[1], i);
        storage::Delete(made[i]);
      }
      storage::Hand_Back_Thread_Caches();
    });
    releaser.join();
  }
  // A few rounds' worth at most: the slots come back.
  EXPECT_LT(seen.size(), static_cast<std::size_t>(4 * Per_Round));
}

// Labels: threaded
TEST(Storage, Threads_Making_And_Releasing_At_Once_Never_Share_An_Object) {
  constexpr int Threads = 6;
  constexpr int Steps = 40000;
  std::vector<std::thread> threads;
  std::vector<std::vector<Item*>> kept(Threads);
  for (int t = 0; t < Threads; ++t) {
    threads.emplace_back([t, &kept] {
      std::vector<Item*> mine;
      std::uint64_t state = 0x2545F4914F6CDD1Dull * static_cast<std::uint64_t>(t + 1);
      for (int s = 0; s < Steps; ++s) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        if (mine.empty() || state % 3 != 0) {
          Item* item = storage::New<Item>();
          item->Value[0] = static_cast<std::uint64_t>(t);
          item->Value[2] = reinterpret_cast<std::uintptr_t>(item);
          mine.push_back(item);
        } else {
          Item* item = mine[state % mine.size()];
          mine[state % mine.size()] = mine.back();
          mine.pop_back();
          // Still ours and untouched by any other thread.
          EXPECT_EQ(item->Value[0], static_cast<std::uint64_t>(t));
          EXPECT_EQ(item->Value[2], reinterpret_cast<std::uintptr_t>(item));
          storage::Delete(item);
        }
      }
      kept[static_cast<std::size_t>(t)] = mine;
    });
  }
  for (std::thread& t : threads) t.join();
  std::set<Item*> all;
  std::size_t count = 0;
  for (int t = 0; t < Threads; ++t) {
    for (Item* item : kept[static_cast<std::size_t>(t)]) {
      EXPECT_EQ(item->Value[0], static_cast<std::uint64_t>(t));
      all.insert(item);
      count += 1;
    }
  }
  EXPECT_EQ(all.size(), count) << "an object handed out twice";
  for (Item* item : all) storage::Delete(item);
}

}  // namespace
