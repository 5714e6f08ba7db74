#include "render/sweeps.hpp"

#include <algorithm>
#include <string>
#include <type_traits>

#include "front/errors.hpp"
#include "text/number_strings.hpp"

namespace sweeps {

namespace {

using edges::Edge;

[[noreturn]] void Fail(const std::string& message) { throw errors::Range_Error(message); }

// real_numbers::Nearest, inline for the sweep: halves away from zero, and
// out of its range the same error.
std::int32_t Nearest(Real x) {
  if (!(x > -1073741824.0 && x < 1073741824.0)) return real_numbers::Nearest(x);
  auto whole = static_cast<std::int32_t>(x);
  const Real fraction = x - static_cast<Real>(whole);
  if (fraction >= 0.5) whole += 1;
  if (fraction <= -0.5) whole -= 1;
  return whole;
}

// The first column past the pixel that holds X - 0.5 at its right edge, for
// X - 0.5 >= 1: floor(X - 0.5) + 1, or W + 1 when that lies beyond W.
std::int64_t Past(Real x_minus_half, std::int64_t w) {
  return x_minus_half >= static_cast<Real>(w) ? w + 1
                                              : static_cast<std::int64_t>(x_minus_half) + 1;
}

}  // namespace

// The steps of Make are inline, as they were when the sweep lived in an
// anonymous namespace: used once each, here, so that the compiler folds
// them into Make and the sweep as it did then.

void Band_Maker::Make(Band& band) {
  band.Rows_Done = 0;
  band.Pixels.resize(static_cast<std::size_t>(band.Rows() * g_.W));
  if (partial_.empty()) {
    partial_.assign(static_cast<std::size_t>(g_.W) + 2, 0);
    runs_.assign(static_cast<std::size_t>(g_.W) + 2, 0);
  }
  // What a band that failed half-way left.
  for (const std::int64_t e : events_) {
    partial_[static_cast<std::size_t>(e)] = 0;
    runs_[static_cast<std::size_t>(e)] = 0;
  }
  events_.clear();
  event_runs_.clear();
  for (const std::uint32_t b : touched_) windings_[b] = 0;
  touched_.clear();

  const std::int64_t a = g_.A;
  const std::int64_t j_top = band.Top_Row * a;
  const std::int64_t j_bottom = (band.Bottom_Row - 1) * a + 1;
  Find_Strips(band, j_top, j_bottom);
  // The next row to store: every row above the sub-row being swept is done.
  std::int64_t row = band.Top_Row;
  const auto store_rows_above = [&](std::int64_t r) {
    for (; row > r; --row) {
      Store_Row(band.Pixels.data() + static_cast<std::size_t>((band.Top_Row - row) * g_.W));
      band.Rows_Done += 1;
    }
  };
  // Passes of sub-rows from the top whose crossings fit the budget, a
  // sub-row at least.
  std::size_t s = 0;
  std::int64_t at = strips_.empty() ? 0 : strips_[0].Top;
  while (s < strips_.size()) {
    pass_.clear();
    std::int64_t total = 0;
    std::int64_t slots = 0;
    while (s < strips_.size()) {
      const Strip& strip = strips_[s];
      const std::int64_t left = at - strip.Bottom + 1;
      std::int64_t n = std::min(left, (d_.Budget_Crossings - total) / strip.Count);
      if (pass_.empty()) n = std::max<std::int64_t>(n, 1);
      if (n <= 0) break;
      pass_.push_back({at, at - n + 1, strip.Count, slots});
      slots += n;
      total += n * strip.Count;
      at -= n;
      if (n < left) break;
      if (++s < strips_.size()) at = strips_[s].Top;
    }
    Collect(band);
    for (const Strip& piece : pass_) {
      for (std::int64_t j = piece.Top; j >= piece.Bottom; --j) {
        store_rows_above((j - 1) / a + 1);
        Sweep(crossings_.data() + starts_[static_cast<std::size_t>(piece.First_Slot + piece.Top - j)],
              piece.Count);
      }
    }
  }
  store_rows_above(band.Bottom_Row - 1);
}

// The strips of the band's sub-rows J_TOP down to J_BOTTOM that have
// crossings: where each edge begins and ends, sorted, then counted down.
inline void Band_Maker::Find_Strips(const Band& band, std::int64_t j_top, std::int64_t j_bottom) {
  changes_.clear();
  For_Each_Active_Edge(band, [&](const Edge& e) {
    const std::int64_t lo = std::max(e.First, j_bottom);
    const std::int64_t hi = std::min(e.Last, j_top);
    if (lo > hi) return;
    changes_.push_back({hi, 1});
    changes_.push_back({lo - 1, -1});
  });
  strips_.clear();
  const std::int64_t sub_rows = j_top - j_bottom + 1;
  if (sub_rows <= 4 * static_cast<std::int64_t>(changes_.size())) {
    // Few sub-rows for the edges (the usual case): counted on each.
    dense_.assign(static_cast<std::size_t>(sub_rows) + 1, 0);
    for (const auto& [j, delta] : changes_) dense_[static_cast<std::size_t>(j_top - j)] += delta;
    std::int64_t count = 0;
    for (std::int64_t k = 0; k < sub_rows; ++k) {
      const std::int64_t before = count;
      count += dense_[static_cast<std::size_t>(k)];
      if (count == 0) continue;
      if (count == before && !strips_.empty() && strips_.back().Bottom == j_top - k + 1) {
        strips_.back().Bottom -= 1;
      } else {
        strips_.push_back({j_top - k, j_top - k, count});
      }
    }
    return;
  }
  std::sort(changes_.begin(), changes_.end(),
            [](const auto& x, const auto& y) { return x.first > y.first; });
  std::int64_t count = 0;
  std::int64_t at = 0;
  for (const auto& [j, delta] : changes_) {
    if (count > 0 && at > j) strips_.push_back({at, j + 1, count});
    count += delta;
    at = j;
  }
}

// The crossings of the sub-rows of the pass, each sub-row's in outline
// order, as they would have gone into its heap.
inline void Band_Maker::Collect(const Band& band) {
  const std::int64_t slots = pass_.back().First_Slot + (pass_.back().Top - pass_.back().Bottom + 1);
  starts_.resize(static_cast<std::size_t>(slots));
  std::int64_t total = 0;
  for (const Strip& piece : pass_) {
    for (std::int64_t i = 0; i <= piece.Top - piece.Bottom; ++i) {
      starts_[static_cast<std::size_t>(piece.First_Slot + i)] = total;
      total += piece.Count;
    }
  }
  if (crossings_.size() < static_cast<std::size_t>(total)) {
    crossings_.resize(static_cast<std::size_t>(total));
  }
  const std::int64_t j_hi = pass_.front().Top;
  const std::int64_t j_lo = pass_.back().Bottom;
  heaps::Crossing* const items = crossings_.data();
  std::int64_t* const next = starts_.data();
  For_Each_Active_Edge(band, [&](const Edge& e) {
    const std::int64_t lo = std::max(e.First, j_lo);
    const std::int64_t hi = std::min(e.Last, j_hi);
    if (lo > hi) return;
    // Every sub-row an edge crosses has crossings, so from HI down they
    // lie in pieces one after the other, slot after slot.
    const auto piece = std::lower_bound(pass_.begin(), pass_.end(), hi,
                                        [](const Strip& p, std::int64_t j) { return p.Bottom > j; });
    std::int64_t* const slot = next + (piece->First_Slot + piece->Top - hi);
    if (e.Vertical) {
      for (std::int64_t j = hi; j >= lo; --j) items[slot[hi - j]++] = {e.M_Or_X, e.Up, e.Block};
      return;
    }
    for (std::int64_t j = hi; j >= lo; --j) {
      items[slot[hi - j]++] = {edges::Crossing_X(g_, e.P, e.M_Or_X, j), e.Up, e.Block};
    }
  });
  // Back to the starts, which the collection moved to the ends.
  for (const Strip& piece : pass_) {
    for (std::int64_t i = 0; i <= piece.Top - piece.Bottom; ++i) {
      next[piece.First_Slot + i] -= piece.Count;
    }
  }
}

// Sweeps one sub-row, its COUNT crossings at ITEMS, from left to right.
inline void Band_Maker::Sweep(heaps::Crossing* items, std::int64_t count) {
  event_runs_.push_back(events_.size());
  for (std::int64_t i = 2; i <= count; ++i) heaps::Sift_Up(items, i);
  std::int64_t winding = 0;
  std::int64_t c = 1;
  carry_ = 0.0;
  if (d_.Blocks_Alone) {
    // Black where the winding number is not 0: a stretch starts where it
    // leaves 0, either way, and ends where it comes back.
    while (count > 0) {
      const heaps::Crossing e = heaps::Remove_First(items, count);
      if (e.White_To_Black) {
        winding += 1;
        if (winding == 1) {
          c = Start_Black(e.X, c);
        } else if (winding == 0) {
          c = End_Black(e.X, c);
        }
      } else {
        if (winding == 1) {
          c = End_Black(e.X, c);
        } else if (winding == 0) {
          c = Start_Black(e.X, c);
        }
        winding -= 1;
      }
      if (c > g_.W) break;
    }
  } else {
    // Black where any block paints, each by its own rule: WINDING counts
    // the blocks that do.
    if (windings_.empty()) windings_.assign(d_.Outline.Blocks.size(), 0);
    while (count > 0) {
      const heaps::Crossing e = heaps::Remove_First(items, count);
      std::int64_t& w = windings_[e.Block];
      if (w == 0) touched_.push_back(e.Block);
      const bool odd = d_.Outline.Blocks[e.Block].Rule == packed_outlines::Fill_Rule::Even_Odd;
      const bool was = odd ? w % 2 != 0 : w != 0;
      w += e.White_To_Black ? 1 : -1;
      const bool is = odd ? w % 2 != 0 : w != 0;
      if (is && !was) {
        winding += 1;
        if (winding == 1) c = Start_Black(e.X, c);
      } else if (was && !is) {
        if (winding == 1) c = End_Black(e.X, c);
        winding -= 1;
      }
      if (c > g_.W) break;
    }
    for (const std::uint32_t b : touched_) windings_[b] = 0;
    touched_.clear();
  }
  if (c <= g_.W) c = Start_Black(static_cast<Real>(g_.W) + 2.0, c);
}

// Pixel C ends at or before the current event: its white share is settled.
inline void Band_Maker::Settle(std::int64_t c) {
  const std::int32_t white = Nearest((1.0 - carry_) * 255.0);
  if (white < 0) {
    Fail("outline reaches left of its frame (column " + number_strings::Integer_Image(c) +
         " is more than wholly black on a sub-row)");
  }
  if (white < 255) {
    partial_[static_cast<std::size_t>(c)] += 255 - white;
    events_.push_back(c);
  }
  carry_ = 0.0;
}

inline std::int64_t Band_Maker::Start_Black(Real x, std::int64_t c) {
  // For a whole c, c <= floor(x - 0.5) exactly when c <= x - 0.5.
  const Real last_white = x - 0.5;
  if (c <= g_.W && static_cast<Real>(c) <= last_white) {
    Settle(c);
    c += 1;
    // The wholly white pixels up to floor(x - 0.5) add nothing.
    if (c <= g_.W && static_cast<Real>(c) <= last_white) c = Past(last_white, g_.W);
  }
  span_start_ = x;
  return c;
}

inline std::int64_t Band_Maker::End_Black(Real x, std::int64_t c) {
  if (x <= static_cast<Real>(c) + 0.5) {
    carry_ = (carry_ + x) - span_start_;
    return c;
  }
  carry_ = (carry_ + (static_cast<Real>(c) + 0.5)) - span_start_;
  const Real last_black = x - 0.5;
  if (c <= g_.W && static_cast<Real>(c) <= last_black) {
    Settle(c);
    c += 1;
  }
  if (c <= g_.W && static_cast<Real>(c) <= last_black) {
    const std::int64_t end = Past(last_black, g_.W);
    runs_[static_cast<std::size_t>(c)] += 255;
    runs_[static_cast<std::size_t>(end)] -= 255;
    events_.push_back(c);
    events_.push_back(end);
    c = end;
  }
  span_start_ = static_cast<Real>(c) - 0.5;
  carry_ = (carry_ + x) - span_start_;
  return c;
}

// The gray levels of one pixel row: the mean white share of its sub-rows,
// truncated.
inline void Band_Maker::Store_Row(std::uint8_t* row) {
  const std::int32_t a = g_.A;
  const std::int32_t full = 255 * a;
  // White sums are never negative, so a shift divides them exactly as '/'.
  int shift = -1;
  if ((a & (a - 1)) == 0) {
    shift = 0;
    while ((std::int32_t{1} << shift) < a) shift += 1;
  }
  const auto level = [a, shift](std::int32_t white) {
    return static_cast<std::uint8_t>(shift >= 0 ? white >> shift : white / a);
  };
  Merge_Events();
  events_.erase(std::unique(events_.begin(), events_.end()), events_.end());
  const std::int64_t w = g_.W;
  std::int32_t run = 0;
  std::int64_t next = 1;  // the first column not yet stored
  for (const std::int64_t e : events_) {
    if (e > w) break;
    std::fill(row + (next - 1), row + (e - 1), level(full - run));
    const std::size_t k = static_cast<std::size_t>(e);
    run += runs_[k];
    row[e - 1] = level(full - (partial_[k] + run));
    next = e + 1;
  }
  std::fill(row + (next - 1), row + w, level(full - run));
  for (const std::int64_t e : events_) {
    partial_[static_cast<std::size_t>(e)] = 0;
    runs_[static_cast<std::size_t>(e)] = 0;
  }
  events_.clear();
  event_runs_.clear();
}

// Merges the rising runs of events_ that the sub-rows left, pairwise.
inline void Band_Maker::Merge_Events() {
  event_runs_.push_back(events_.size());
  const auto at = [this](std::size_t i) {
    return events_.begin() + static_cast<std::ptrdiff_t>(event_runs_[i]);
  };
  while (event_runs_.size() > 2) {
    std::size_t kept = 0;
    std::size_t i = 0;
    for (; i + 2 < event_runs_.size(); i += 2) {
      std::inplace_merge(at(i), at(i + 1), at(i + 2));
      event_runs_[kept++] = event_runs_[i];
    }
    for (; i < event_runs_.size(); ++i) event_runs_[kept++] = event_runs_[i];
    event_runs_.resize(kept);
  }
}

void Band_Maker::Release() noexcept {
  // Swapped with empty ones: clear() would keep the capacity.
  const auto drop = [](auto& v) { std::remove_reference_t<decltype(v)>().swap(v); };
  drop(changes_);
  drop(dense_);
  drop(strips_);
  drop(pass_);
  drop(starts_);
  drop(crossings_);
  drop(partial_);
  drop(runs_);
  drop(events_);
  drop(windings_);
  drop(touched_);
  drop(event_runs_);
}

}  // namespace sweeps
