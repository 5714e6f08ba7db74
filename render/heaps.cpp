/*
 * Keeps crossings as a binary heap in a flat array, where the children of item i stand at 2i and
 * 2i + 1. The handle functions add a count, a capacity and growth around the sifting routines,
 * which work on bare arrays. Growth always goes through Resize, which replaces the block, so a
 * handle passed to it must not be used again.
 */
#include "render/heaps.hpp"

#include <cstddef>
#include <cstring>
#include <new>
#include <utility>

#include "front/errors.hpp"
#include "text/digits_strings.hpp"
#include "text/number_strings.hpp"

namespace heaps {

std::string Image(const Crossing& e) {
  std::string text = digits_strings::Real_Image(e.X);
  text += e.White_To_Black ? "WB" : "BW";
  return text;
}

std::int32_t Length(Heap h) { return h == nullptr ? 0 : h->Count; }

void Free(Heap h) {
  if (h != nullptr) ::operator delete(h);
}

Heap Resize(Heap h, std::int32_t capacity) {
  if (capacity < 0) {
    throw errors::Range_Error("heap capacity " + number_strings::Integer_Image(capacity) +
                              " is negative");
  }
  const std::size_t bytes =
      sizeof(Heap_Record) + static_cast<std::size_t>(capacity) * sizeof(Crossing);
  // Allocated before H is touched, so a failed allocation leaves the old heap whole.
  Heap fresh = new (::operator new(bytes)) Heap_Record{capacity, 0};
  std::int32_t count = h == nullptr ? 0 : h->Count;
  // Shrinking drops items from the end; what stays is still a heap, since a parent stands before
  // its children.
  if (count > capacity) count = capacity;
  if (count > 0) {
    std::memcpy(fresh->Items(), h->Items(), static_cast<std::size_t>(count) * sizeof(Crossing));
  }
  fresh->Count = count;
  Free(h);
  return fresh;
}

Heap Grow(Heap h) {
  if (h == nullptr) return Resize(h, 8);
  // The largest size let through gives 2 x 1073741823 = 2147483646, which still fits 32 bits. A
  // size of 0, which Resize allows, would never grow by doubling.
  if (h->Size < 1 || h->Size > 1073741823) {
    throw errors::Range_Error("heap capacity " + number_strings::Integer_Image(h->Size) +
                              " cannot be doubled");
  }
  return Resize(h, 2 * h->Size);
}

namespace {

// ITEMS(I), 1-based.
Crossing& At(Crossing* items, std::int64_t i) { return items[i - 1]; }

void Sift_Down(Crossing* items, std::int64_t count, std::int64_t i) {
  for (;;) {
    std::int64_t c = 2 * i;
    if (c > count) return;
    if (At(items, c) < At(items, i)) {
      if (c + 1 <= count && At(items, c + 1) < At(items, c)) c = c + 1;
    } else {
      // The left child is not less than the parent, so only the right one can be: 4, 6, 2 becomes
      // 2, 6, 4.
      c = c + 1;
      if (c > count || !(At(items, c) < At(items, i))) return;
    }
    std::swap(At(items, c), At(items, i));
    i = c;
  }
}

}  // namespace

void Sift_Up(Crossing* items, std::int64_t i) {
  while (i > 1) {
    const std::int64_t p = i / 2;
    if (!(At(items, i) < At(items, p))) return;
    std::swap(At(items, i), At(items, p));
    i = p;
  }
}

Crossing Remove_First(Crossing* items, std::int64_t& count) {
  const Crossing e = At(items, 1);
  // With one item left this copies it onto itself, and Sift_Down returns at once on a count of 0.
  At(items, 1) = At(items, count);
  count -= 1;
  Sift_Down(items, count, 1);
  return e;
}

Heap Insert(Heap h, Crossing e) {
  if (h == nullptr || h->Count == h->Size) h = Grow(h);
  h->Count += 1;
  h->Item(h->Count) = e;
  Sift_Up(h->Items(), h->Count);
  return h;
}

Crossing Remove_First(Heap h) {
  if (Length(h) < 1) throw errors::Index_Error("remove from an empty heap");
  // The array version counts in 64 bits by reference, so the count is copied out and written back.
  std::int64_t count = h->Count;
  const Crossing e = Remove_First(h->Items(), count);
  h->Count = static_cast<std::int32_t>(count);
  return e;
}

void Put(pipes::Byte_Stream& stream, Heap h) {
  std::string text;
  if (h == nullptr) {
    text = "null";
  } else {
    for (std::int32_t i = 1; i <= h->Count; ++i) {
      if (i > 1) text += ',';
      text += Image(h->Item(i));
    }
  }
  text += '\n';
  stream.Write_String(text);
}

void Put(Heap h) { Put(*pipes::Standard_Output_Stream(), h); }

}  // namespace heaps
