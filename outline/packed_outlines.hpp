// packed_outlines: an outline of closed paths held in a few flat arrays, so
// that one of millions of segments costs a few dozen bytes a segment.
//
// Points holds, for each path, its start point and then, segment by segment,
// the end point of a straight or the two control points and the end point of
// a cubic. A segment is the index of its first point, with the lowest bit
// set for a cubic; it starts at the point just before that index. A path is
// the index just past its last segment, and its start point is the end point
// of its last segment, so its first segment starts where its last one ends,
// as in a glyph. A fill block is the index just past its last path and the
// rule its paths are painted with; every path lies in a block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "outline/glyphs.hpp"
#include "outline/vectors.hpp"

namespace packed_outlines {

using real_numbers::Real;
using vectors::Vector;

// The rules of PostScript's fill and eofill.
enum class Fill_Rule : std::uint8_t {
  // Black where the winding number is not 0 (edges running up count +1,
  // down -1).
  Nonzero_Winding,
  // Black where it is odd.
  Even_Odd,
};

// An array of plain values in one block of the C heap that grows by
// realloc: a large block then moves its pages instead of having its bytes
// copied, so an outline of hundreds of megabytes is read without the copies
// and fresh pages of doubling arrays.
template <typename T>
class Flat_Array {
  static_assert(std::is_trivially_copyable_v<T>);

public:
  Flat_Array() = default;
  ~Flat_Array() { std::free(data_); }
  Flat_Array(const Flat_Array& other) { *this = other; }
  Flat_Array(Flat_Array&& other) noexcept { Swap(other); }
  Flat_Array& operator=(const Flat_Array& other) {
    if (this != &other) {
      resize(0);
      Reserve(other.size_);
      if (other.size_ != 0) std::memcpy(data_, other.data_, other.size_ * sizeof(T));
      size_ = other.size_;
    }
    return *this;
  }
  Flat_Array& operator=(Flat_Array&& other) noexcept {
    Flat_Array moved(std::move(other));
    Swap(moved);
    return *this;
  }

  void push_back(const T& v) {
    if (size_ == capacity_) Reserve(size_ + 1);
    data_[size_++] = v;
  }
  void pop_back() { size_ -= 1; }
  // A longer array gets values of T{}.
  void resize(std::size_t n) {
    Reserve(n);
    for (std::size_t i = size_; i < n; ++i) data_[i] = T{};
    size_ = n;
  }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T* data() { return data_; }
  const T* data() const { return data_; }
  T& operator[](std::size_t i) { return data_[i]; }
  const T& operator[](std::size_t i) const { return data_[i]; }
  T& front() { return data_[0]; }
  const T& front() const { return data_[0]; }
  T& back() { return data_[size_ - 1]; }
  const T& back() const { return data_[size_ - 1]; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }

private:
  void Reserve(std::size_t n) {
    if (n <= capacity_) return;
    std::size_t capacity = capacity_ < 8 ? 8 : capacity_;
    while (capacity < n) {
      if (capacity > static_cast<std::size_t>(-1) / (2 * sizeof(T))) throw std::bad_alloc();
      capacity *= 2;
    }
    void* block = std::realloc(data_, capacity * sizeof(T));
    if (block == nullptr) throw std::bad_alloc();
    data_ = static_cast<T*>(block);
    capacity_ = capacity;
  }
  void Swap(Flat_Array& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
  }

  T* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

struct Fill_Block {
  std::size_t Path_End;
  Fill_Rule Rule;
};

struct Packed_Outline {
  vectors::Box Frame{};
  Flat_Array<Vector> Points;
  Flat_Array<std::uint64_t> Segments;
  Flat_Array<std::size_t> Paths;
  std::vector<Fill_Block> Blocks;
};

inline bool Is_Cubic(std::uint64_t segment) { return (segment & 1) != 0; }
inline std::size_t First_Point(std::uint64_t segment) {
  return static_cast<std::size_t>(segment >> 1);
}

// The building steps, in this order for each path: Start_Path with its start
// point, its segments, End_Path (which drops a path without segments); then
// End_Block for the paths since the last block.
void Start_Path(Packed_Outline& o, Vector start);
void Add_Straight(Packed_Outline& o, Vector end);
void Add_Cubic(Packed_Outline& o, Vector control_1, Vector control_2, Vector end);
void End_Path(Packed_Outline& o);
void End_Block(Packed_Outline& o, Fill_Rule rule);

// Every point and the frame's corners multiplied by FACTOR, as
// transforms::Scale does it to a glyph.
void Scale(Packed_Outline& o, Real factor);

// The glyph's frame and paths (those without segments left out), in one
// block painted by nonzero winding. The glyph is not changed.
Packed_Outline From_Glyph(glyphs::Glyph g);
// A new glyph with the outline's frame and paths; the blocks are not kept.
glyphs::Glyph To_Glyph(const Packed_Outline& o);

}  // namespace packed_outlines
