// sweeps: the rows of one band of the picture, made from its edges.
//
// A Band is whole pixel rows Top_Row down to Bottom_Row (row 1 at the
// bottom) and the spans whose edges reach into it. A Band_Maker makes its
// rows: it collects the crossings of the band's sub-rows, in passes from the
// top whose crossings fit the budget (a sub-row at least), sorts each
// sub-row's crossings as heaps::Sift_Up and Remove_First order them, and
// sweeps it from left to right, measuring the black stretches exactly: a
// pixel's white share on a sub-row is rounded to 1/255, its gray level the
// mean over its sub-rows, truncated. A point is black where any fill block
// paints it, each by its rule: where its winding number is not 0, or odd.
// The rows do not depend on the band's size or the passes.
//
// Errors: errors::Range_Error when the outline reaches left of its frame
// far enough to give a pixel more than its width of black on a sub-row;
// Rows_Done then counts the band's rows made above the one where it was
// found. Out of memory as std::bad_alloc, Rows_Done likewise.
//
// A Band_Maker keeps its working storage (8 bytes per column, the
// crossings of a pass) from band to band and is used by one thread at a
// time; it reads the Drawing, which must outlive it and which nothing may
// change while it makes a band (the edge lists of the band's spans
// included).
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "outline/packed_outlines.hpp"
#include "render/edges.hpp"
#include "render/heaps.hpp"

namespace sweeps {

using real_numbers::Real;

// Bands and band makers are kept side by side for the threads that write
// them; each on lines of its own, so that no two threads write one line.
inline constexpr std::size_t Line_Bytes = 128;

struct alignas(Line_Bytes) Band {
  std::int64_t Top_Row = 0;
  std::int64_t Bottom_Row = 0;
  // The spans that reach into the band, in outline order.
  std::vector<std::size_t> Active;
  // Its rows, the top one first.
  std::vector<std::uint8_t> Pixels;
  // The rows made, from the top.
  std::int64_t Rows_Done = 0;

  std::int64_t Rows() const { return Top_Row - Bottom_Row + 1; }
};

// What every band of one rendering is made from.
struct Drawing {
  const packed_outlines::Packed_Outline& Outline;
  const edges::Geometry& Shape;
  const std::vector<edges::Span>& Spans;
  // Crossings a pass may hold.
  std::int64_t Budget_Crossings;
  // Indexed like Spans: the edges of each span a band needs.
  const std::vector<edges::Edge_List>& Edges;
  // One block painted by nonzero winding: the plain sweep.
  bool Blocks_Alone;
};

class alignas(Line_Bytes) Band_Maker {
public:
  explicit Band_Maker(const Drawing& d) : d_(d), g_(d.Shape) {}

  // Makes BAND's Pixels, from the start, also after a band that failed.
  void Make(Band& band);
  // Gives the working storage back; the next Make takes it anew.
  void Release() noexcept;

private:
  // F(edge) for the band's edges in outline order.
  template <typename F>
  void For_Each_Active_Edge(const Band& band, F&& f) {
    for (const std::size_t k : band.Active) {
      const edges::Edge_List& list = d_.Edges[k];
      for (std::size_t i = 0; i < list.Count; ++i) f(list.Edges[i]);
    }
  }

  // Sub-rows Top down to Bottom of the band, each crossed Count times; in
  // a pass, the first of them is the pass's sub-row First_Slot.
  struct Strip {
    std::int64_t Top;
    std::int64_t Bottom;
    std::int64_t Count;
    std::int64_t First_Slot = 0;
  };

  void Find_Strips(const Band& band, std::int64_t j_top, std::int64_t j_bottom);
  void Collect(const Band& band);
  void Sweep(heaps::Crossing* items, std::int64_t count);
  void Settle(std::int64_t c);
  std::int64_t Start_Black(Real x, std::int64_t c);
  std::int64_t End_Black(Real x, std::int64_t c);
  void Store_Row(std::uint8_t* row);
  void Merge_Events();

  const Drawing& d_;
  const edges::Geometry& g_;
  // Where the counts of crossings change, from the top: at sub-row J and
  // below, by DELTA.
  std::vector<std::pair<std::int64_t, std::int64_t>> changes_;
  std::vector<std::int64_t> dense_;
  // The band's sub-rows that have crossings, from the top, and those of the
  // current pass; where each pass sub-row's crossings begin in crossings_.
  std::vector<Strip> strips_;
  std::vector<Strip> pass_;
  std::vector<std::int64_t> starts_;
  std::vector<heaps::Crossing> crossings_;
  // Row_Sums kept as black shares, in units of 1/255: partial_ holds the
  // settled pixels, runs_ the wholly black stretches as differences (+255 at
  // the first pixel, -255 after the last), so that white pixels cost nothing.
  // The white share of a pixel is then 255 x A minus its black share.
  std::vector<std::int32_t> partial_;
  std::vector<std::int32_t> runs_;
  // The columns where partial_ or runs_ may be non-zero in the current pixel
  // row; between them the black share is constant, so a row is stored in
  // stretches and only these entries need clearing.
  std::vector<std::int64_t> events_;
  // The winding number of each block on the sub-row being swept, and the
  // blocks whose number it changed.
  std::vector<std::int64_t> windings_;
  std::vector<std::uint32_t> touched_;
  // Where each sub-row's events begin in events_: each sub-row adds its own
  // in rising order, so a row's are merged, not sorted.
  std::vector<std::size_t> event_runs_;
  Real carry_ = 0.0;
  Real span_start_ = 0.0;
};

}  // namespace sweeps
