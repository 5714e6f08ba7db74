// The crossing heap: order by X, the tie rules, growth and its text form.
#include "render/heaps.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "front/errors.hpp"
#include "text/memory_streams.hpp"

namespace {

using heaps::Crossing;
using heaps::Heap;

// Frees the heap at the end of a test.
struct Held {
  Heap h = nullptr;
  ~Held() { heaps::Free(h); }
};

std::string Drain(Heap h) {
  std::string text;
  while (heaps::Length(h) > 0) {
    if (!text.empty()) text += ' ';
    text += heaps::Image(heaps::Remove_First(h));
  }
  return text;
}

TEST(Heaps, Empty_Handle) {
  EXPECT_EQ(heaps::Length(nullptr), 0);
  EXPECT_THROW(heaps::Remove_First(nullptr), errors::Index_Error);
  Held held;
  held.h = heaps::Insert(held.h, {1, true});
  heaps::Remove_First(held.h);
  EXPECT_EQ(heaps::Length(held.h), 0);
  EXPECT_THROW(heaps::Remove_First(held.h), errors::Index_Error);
}

TEST(Heaps, Comes_Out_In_Order_Of_X) {
  struct Case {
    std::vector<Crossing> in;
    std::string out;
  };
  const Case cases[] = {
      {{{2, true}, {1, true}, {3, true}}, "1WB 2WB 3WB"},
      // Equal X come out before any larger X, whatever their direction.
      {{{5, true}, {2, false}, {2, true}, {1.5, false}}, "1.5BW 2BW 2WB 5WB"},
      {{{9, true}, {8, false}, {7, true}, {6, false}, {5, true}, {4, false}, {3, true},
        {2, false}, {1, true}, {0.5, false}, {-1, true}},
       "-1WB .5BW 1WB 2BW 3WB 4BW 5WB 6BW 7WB 8BW 9WB"},
  };
  for (const Case& c : cases) {
    Held held;
    for (const Crossing& e : c.in) held.h = heaps::Insert(held.h, e);
    EXPECT_EQ(Drain(held.h), c.out);
  }
}

// The sift rules decide the order of equal X; the sweep's results rest on it.
TEST(Heaps, Ties_Follow_The_Sift_Rules) {
  struct Case {
    std::vector<Crossing> in;
    std::string array_after_inserts;
    std::string out;
  };
  const Case cases[] = {
      // An item equal to its parent stays below it.
      {{{1, true}, {1, false}}, "1WB,1BW\n", "1WB 1BW"},
      // Root removed: the last item comes up and the left child wins a tie.
      {{{0, true}, {1, true}, {1, false}, {2, true}}, "0WB,1WB,1BW,2WB\n", "0WB 1WB 1BW 2WB"},
      // Left child not smaller, right child smaller: swapped with the right.
      {{{0, true}, {3, true}, {1, false}, {3, false}}, "0WB,3WB,1BW,3BW\n",
       "0WB 1BW 3BW 3WB"},
  };
  for (const Case& c : cases) {
    Held held;
    for (const Crossing& e : c.in) held.h = heaps::Insert(held.h, e);
    memory_streams::Memory_Stream out;
    heaps::Put(out, held.h);
    EXPECT_EQ(out.Output(), c.array_after_inserts);
    EXPECT_EQ(Drain(held.h), c.out);
  }
}

TEST(Heaps, Grows_From_8_To_16_Keeping_Heap_Order) {
  Held held;
  for (int i = 8; i >= 1; --i) held.h = heaps::Insert(held.h, {static_cast<double>(i), true});
  EXPECT_EQ(held.h->Size, 8);
  memory_streams::Memory_Stream before;
  heaps::Put(before, held.h);
  held.h = heaps::Insert(held.h, {9, false});
  EXPECT_EQ(held.h->Size, 16);
  EXPECT_EQ(heaps::Length(held.h), 9);
  memory_streams::Memory_Stream after;
  heaps::Put(after, held.h);
  EXPECT_EQ(after.Output(), before.Output().substr(0, before.Output().size() - 1) + ",9BW\n");
  EXPECT_EQ(Drain(held.h), "1WB 2WB 3WB 4WB 5WB 6WB 7WB 8WB 9BW");
}

TEST(Heaps, Capacity_Limits) {
  Held held;
  held.h = heaps::Resize(nullptr, 1);
  held.h->Size = 1073741824;  // as if grown that far: only the doubling is tried
  EXPECT_THROW(held.h = heaps::Grow(held.h), errors::Range_Error);
  held.h->Size = 0;
  EXPECT_THROW(held.h = heaps::Grow(held.h), errors::Range_Error);
  EXPECT_THROW(heaps::Resize(nullptr, -1), errors::Range_Error);
}

TEST(Heaps, Resize_Keeps_The_Items_That_Fit) {
  Held held;
  for (int i = 1; i <= 5; ++i) held.h = heaps::Insert(held.h, {static_cast<double>(i), true});
  held.h = heaps::Resize(held.h, 3);
  EXPECT_EQ(held.h->Size, 3);
  EXPECT_EQ(Drain(held.h), "1WB 2WB 3WB");
}

TEST(Heaps, Put_Text) {
  Held held;
  memory_streams::Memory_Stream empty;
  heaps::Put(empty, held.h);
  EXPECT_EQ(empty.Output(), "null\n");
  held.h = heaps::Insert(held.h, {1, true});
  held.h = heaps::Insert(held.h, {2, false});
  testing::internal::CaptureStdout();
  heaps::Put(held.h);
  std::fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "1WB,2BW\n");
}

}  // namespace
