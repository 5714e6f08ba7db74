// band_planner: the picture cut into bands of whole rows from the top down,
// each with the spans that reach into it.
//
// Each band is sized anew from the crossings of its top sub-row, taken as
// the band's density: as many rows as fit the working budget, within the
// split's band bytes and rows, one at least, and enough that the picture
// has no more than the split's Most_Bands. A span's edges are made (into
// EDGES, indexed like the spans) when the first band that needs it is
// planned, and released once the bands planned before the span was left
// behind have been handed on, so that only the spans of the bands in flight
// hold edges. The bands, their rows and spans do not depend on when they
// are handed on.
//
// The planner runs on one thread; the drawing, the spans and EDGES must
// outlive it, and an edge list is changed only by Plan (made) and Handed_On
// (released), never while a band that reads it is in flight.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

#include "render/edges.hpp"
#include "render/sweeps.hpp"
#include "render/work_splits.hpp"

namespace band_planner {

class Band_Planner {
public:
  Band_Planner(const sweeps::Drawing& d, std::vector<edges::Edge_List>& edges,
               const work_splits::Work_Split& split);

  // The next band's rows and spans; false when the picture is done.
  bool Plan(sweeps::Band& band);
  // The first HANDED_ON bands have been handed on: the edges that only
  // they needed go.
  void Handed_On(std::int64_t handed_on);

private:
  // Adds the spans whose last sub-row is J or above, in outline order, and
  // makes their edges.
  void Take_Spans_To(std::int64_t j);

  const sweeps::Drawing& d_;
  std::vector<edges::Edge_List>& edges_;
  const work_splits::Work_Split& split_;
  // The spans, highest last sub-row first; the next one to take.
  std::vector<std::size_t> order_;
  std::size_t next_ = 0;
  std::vector<std::size_t> active_;
  std::int64_t next_top_ = 0;
  // The fewest rows a band may have, for the split's Most_Bands.
  std::int64_t least_rows_ = 1;
  std::int64_t planned_ = 0;
  // Spans taken out of the active ones, with the number of bands planned
  // before that.
  std::deque<std::pair<std::int64_t, std::size_t>> done_with_;
};

}  // namespace band_planner
