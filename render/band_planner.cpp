#include "render/band_planner.hpp"

#include <algorithm>

namespace band_planner {

Band_Planner::Band_Planner(const sweeps::Drawing& d, std::vector<edges::Edge_List>& edges,
                           const work_splits::Work_Split& split)
    : d_(d), edges_(edges), split_(split) {
  order_.resize(d.Spans.size());
  for (std::size_t i = 0; i < order_.size(); ++i) order_[i] = i;
  // Highest last sub-row first; the bands take them in that order.
  std::stable_sort(order_.begin(), order_.end(), [&](std::size_t a, std::size_t b) {
    return d.Spans[a].Last > d.Spans[b].Last;
  });
  next_top_ = d.Shape.N / d.Shape.A;
  const std::int64_t most_bands = std::max<std::int64_t>(1, split.Most_Bands);
  least_rows_ = next_top_ / most_bands + (next_top_ % most_bands != 0 ? 1 : 0);
}

bool Band_Planner::Plan(sweeps::Band& band) {
  if (next_top_ < 1) return false;
  const std::int64_t a = d_.Shape.A;
  const std::int64_t j_top = next_top_ * a;
  // Spans wholly above the band are done with, once the bands planned
  // before this one are handed on.
  std::erase_if(active_, [&](std::size_t k) {
    if (d_.Spans[k].First <= j_top) return false;
    done_with_.push_back({planned_, k});
    return true;
  });
  Take_Spans_To(j_top);
  // As many rows as the crossings of the band's top sub-row, taken for
  // the band's density, fit the budget, within the band's bytes.
  const std::int64_t density = std::max<std::int64_t>(1, static_cast<std::int64_t>(active_.size()));
  std::int64_t rows = std::min(d_.Budget_Crossings / (a * density),
                               split_.Band_Bytes / std::max<std::int64_t>(1, d_.Shape.W));
  rows = std::clamp<std::int64_t>(rows, 1, std::max<std::int64_t>(1, split_.Most_Band_Rows));
  rows = std::max(rows, least_rows_);
  const std::int64_t bottom = std::max<std::int64_t>(1, next_top_ - rows + 1);
  Take_Spans_To((bottom - 1) * a + 1);
  band.Top_Row = next_top_;
  band.Bottom_Row = bottom;
  band.Active = active_;
  band.Rows_Done = 0;
  next_top_ = bottom - 1;
  planned_ += 1;
  return true;
}

void Band_Planner::Handed_On(std::int64_t handed_on) {
  while (!done_with_.empty() && done_with_.front().first <= handed_on) {
    edges_[done_with_.front().second] = edges::Edge_List{};
    done_with_.pop_front();
  }
}

void Band_Planner::Take_Spans_To(std::int64_t j) {
  const std::size_t old = active_.size();
  while (next_ < order_.size() && d_.Spans[order_[next_]].Last >= j) {
    const std::size_t k = order_[next_++];
    edges_[k] = edges::Edges_Of(d_.Outline, d_.Shape, d_.Spans[k].Segment);
    active_.push_back(k);
  }
  if (active_.size() == old) return;
  const auto middle = active_.begin() + static_cast<std::ptrdiff_t>(old);
  std::sort(middle, active_.end());
  std::inplace_merge(active_.begin(), middle, active_.end());
}

}  // namespace band_planner
