// heaps: a min-heap of sub-row crossings, ordered by X alone.
//
// A heap is one block (capacity Size, Count items, the items right after the
// two counts) reached through a handle; the null handle is the empty heap.
// Insert may move the heap to a bigger block and returns the handle to use
// from then on (the old block is released). Capacity starts at 8 and
// doubles; doubling past 2^31 - 1 raises errors::Range_Error. Remove_First on
// an empty heap raises errors::Index_Error. Whoever holds a handle owns the
// block and gives it back with Free.
//
// Ties: an item moves only past one whose X is strictly greater. Insert puts
// the new item last and lifts it while it is less than its parent; an equal
// parent stops it. Remove_First puts the last item first and lowers it past
// the smaller of its children while that child is less, the left child when
// both are equal. So crossings of equal X leave in an order fixed by the
// sequence of Inserts and Remove_Firsts alone, whatever their White_To_Black.
// The rasterizer relies on that order: whether an upward or a downward
// crossing at the same X comes first decides where a black stretch is split,
// and so how its shares add up in floating point.
#pragma once

#include <cstdint>
#include <string>

#include "text/pipes.hpp"
#include "text/real_numbers.hpp"

namespace heaps {

using real_numbers::Real;

struct Crossing {
  Real X;
  // True where an upward edge crosses: scanning right, the outline is entered.
  bool White_To_Black;
  // The fill block of the edge, for an outline of several.
  std::uint32_t Block = 0;
};

// By X only, strictly.
inline bool operator<(const Crossing& a, const Crossing& b) { return a.X < b.X; }

// Real_Image of X, then "WB" or "BW".
std::string Image(const Crossing& e);

struct alignas(Crossing) Heap_Record {
  std::int32_t Size;
  std::int32_t Count;

  // Items(1 .. Size), 1-based.
  Crossing& Item(std::int32_t i) { return Items()[i - 1]; }
  Crossing* Items() {
    return reinterpret_cast<Crossing*>(reinterpret_cast<unsigned char*>(this) +
                                       sizeof(Heap_Record));
  }
};
static_assert(sizeof(Heap_Record) % alignof(Crossing) == 0);

using Heap = Heap_Record*;

std::int32_t Length(Heap h);
Heap Insert(Heap h, Crossing e);
Crossing Remove_First(Heap h);
// The items in array order, "," between them, then a line end.
void Put(pipes::Byte_Stream& stream, Heap h);
// The same on standard output ("null" for the empty heap).
void Put(Heap h);
void Free(Heap h);

// The same order on the items ITEMS[0 .. COUNT) of any array, so that many
// heaps can share one buffer: Sift_Up lifts the item at 1-based position I,
// and COUNT Sift_Ups from position 1 on leave the array as COUNT Inserts of
// its items in that order would; Remove_First takes the smallest item out
// as a heap's Remove_First does (COUNT at least 1).
void Sift_Up(Crossing* items, std::int64_t i);
Crossing Remove_First(Crossing* items, std::int64_t& count);

// A new block of CAPACITY holding the first items of H (H released).
Heap Resize(Heap h, std::int32_t capacity);
// Resize to 8 when empty, else to twice the capacity.
Heap Grow(Heap h);

}  // namespace heaps
