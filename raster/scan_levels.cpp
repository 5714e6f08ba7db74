#include "raster/scan_levels.hpp"

#include <algorithm>
#include <cmath>

namespace scan_levels {

namespace {

constexpr double Paper_Share = 0.9;
constexpr double Ink_Share = 0.03;
// Ink differs from its paper by more than this share of the paper.
constexpr float Least_Contrast = 0.25f;

std::int32_t Blocks_Over(std::int32_t pixels, std::int32_t block) {
  return static_cast<std::int32_t>((static_cast<std::int64_t>(pixels) + block - 1) / block);
}

}  // namespace

std::int32_t Block_Size(Real staff) {
  const Real quarter = std::fabs(staff) / 4.0;
  if (!(quarter > 4.0)) return 4;
  return quarter >= 65536.0 ? 65536 : static_cast<std::int32_t>(std::lround(quarter));
}

Leveller::Leveller(std::int32_t width, std::int32_t height, std::int32_t maxval,
                   std::int32_t block)
    : width_(width), height_(height), maxval_(maxval), block_(block),
      block_columns_(Blocks_Over(width, block)), block_rows_(Blocks_Over(height, block)) {}

bool Leveller::Needs_Row() const {
  const std::int64_t y = next_row_;
  const auto k1 = static_cast<std::int32_t>(
      std::min<std::int64_t>(std::max<std::int64_t>(0, (2 * y + 1 - block_) / (2 * block_)) + 1,
                             block_rows_ - 1));
  if (levelled_count_ > k1) return false;
  const std::int64_t last = std::min(k1 + 1, block_rows_ - 1);
  return rows_taken_ < std::min<std::int64_t>((last + 1) * block_, height_);
}

void Leveller::Take_Row(std::vector<std::uint16_t>& row) {
  raw_.emplace_back();
  raw_.back().swap(row);
  if (!spare_.empty()) {
    row.swap(spare_.back());
    spare_.pop_back();
  }
  rows_taken_ += 1;
}

// The 90th and 3rd percentiles of each block of the next block row.
void Leveller::Measure_Block_Row() {
  const std::int32_t m = first_measured_ + static_cast<std::int32_t>(measured_.size());
  const std::int64_t top = static_cast<std::int64_t>(m) * block_;
  const std::int64_t bottom = std::min<std::int64_t>(top + block_, height_);
  const std::int64_t bins = std::min<std::int64_t>(std::int64_t{maxval_} + 1, 1024);
  histogram_.assign(static_cast<std::size_t>(bins), 0);
  Blocks measured;
  measured.Paper.resize(static_cast<std::size_t>(block_columns_));
  measured.Ink.resize(static_cast<std::size_t>(block_columns_));
  for (std::int32_t b = 0; b < block_columns_; ++b) {
    const std::int64_t left = static_cast<std::int64_t>(b) * block_;
    const std::int64_t right = std::min<std::int64_t>(left + block_, width_);
    std::fill(histogram_.begin(), histogram_.end(), 0);
    for (std::int64_t y = top; y < bottom; ++y) {
      const std::uint16_t* row = raw_[static_cast<std::size_t>(y - next_row_)].data();
      for (std::int64_t x = left; x < right; ++x) {
        histogram_[static_cast<std::size_t>(row[x] * bins / (std::int64_t{maxval_} + 1))] += 1;
      }
    }
    const std::int64_t count = (bottom - top) * (right - left);
    const auto level_at = [&](double share) {
      const auto wanted = static_cast<std::int64_t>(share * static_cast<double>(count));
      std::int64_t seen = 0, bin = 0;
      while (bin + 1 < bins && seen + histogram_[static_cast<std::size_t>(bin)] <= wanted) {
        seen += histogram_[static_cast<std::size_t>(bin)];
        bin += 1;
      }
      return static_cast<float>((static_cast<double>(bin) + 0.5) *
                                    (static_cast<double>(maxval_) + 1.0) /
                                    static_cast<double>(bins) -
                                0.5);
    };
    measured.Paper[static_cast<std::size_t>(b)] = level_at(Paper_Share);
    measured.Ink[static_cast<std::size_t>(b)] = level_at(Ink_Share);
  }
  measured_.push_back(std::move(measured));
}

// The paper and ink of block row K from the block rows around it.
void Leveller::Level_Block_Row(std::int32_t k) {
  Blocks levelled;
  levelled.Paper.resize(static_cast<std::size_t>(block_columns_));
  levelled.Ink.resize(static_cast<std::size_t>(block_columns_));
  const std::int32_t low = std::max(0, k - 1), high = std::min(block_rows_ - 1, k + 1);
  for (std::int32_t b = 0; b < block_columns_; ++b) {
    float paper = 0.0f, ink = static_cast<float>(maxval_);
    for (std::int32_t r = low; r <= high; ++r) {
      const Blocks& m = measured_[static_cast<std::size_t>(r - first_measured_)];
      for (std::int32_t c = std::max(0, b - 1); c <= std::min(block_columns_ - 1, b + 1); ++c) {
        paper = std::max(paper, m.Paper[static_cast<std::size_t>(c)]);
        ink = std::min(ink, m.Ink[static_cast<std::size_t>(c)]);
      }
    }
    if (paper - ink > Least_Contrast * paper) {
      ratio_ = ink / paper;
    } else {
      ink = ratio_ * paper;
    }
    levelled.Paper[static_cast<std::size_t>(b)] = paper;
    levelled.Ink[static_cast<std::size_t>(b)] = ink;
  }
  levelled_.push_back(std::move(levelled));
  levelled_count_ += 1;
  // Block row K + 1 is levelled from K on.
  while (first_measured_ < k) {
    measured_.pop_front();
    first_measured_ += 1;
  }
}

const std::vector<float>& Leveller::Next_Row() {
  const std::int64_t y = next_row_;
  // Between the centres of block rows K0 and K1.
  const double fy = (static_cast<double>(y) + 0.5) / block_ - 0.5;
  const auto k0 = static_cast<std::int32_t>(std::min<double>(std::max(0.0, std::floor(fy)),
                                                             block_rows_ - 1));
  const std::int32_t k1 = std::min(k0 + 1, block_rows_ - 1);
  const auto wy = static_cast<float>(std::clamp(fy - k0, 0.0, 1.0));
  while (levelled_count_ <= k1) {
    const std::int32_t needed = std::min(levelled_count_ + 1, block_rows_ - 1);
    while (first_measured_ + static_cast<std::int32_t>(measured_.size()) <= needed) {
      Measure_Block_Row();
    }
    Level_Block_Row(levelled_count_);
  }
  while (first_levelled_ < k0) {
    levelled_.pop_front();
    first_levelled_ += 1;
  }
  if (column_block_.empty()) {
    // Made once a whole row is there to level.
    column_block_.resize(static_cast<std::size_t>(width_));
    column_weight_.resize(static_cast<std::size_t>(width_));
    for (std::int64_t x = 0; x < width_; ++x) {
      const double fx = (static_cast<double>(x) + 0.5) / block_ - 0.5;
      const auto b0 = static_cast<std::int32_t>(
          std::min<double>(std::max(0.0, std::floor(fx)), block_columns_ - 1));
      column_block_[static_cast<std::size_t>(x)] = b0;
      column_weight_[static_cast<std::size_t>(x)] = static_cast<float>(std::clamp(fx - b0, 0.0, 1.0));
    }
    out_.resize(static_cast<std::size_t>(width_));
  }
  const Blocks& upper = levelled_[static_cast<std::size_t>(k0 - first_levelled_)];
  const Blocks& lower = levelled_[static_cast<std::size_t>(k1 - first_levelled_)];
  const std::uint16_t* row = raw_.front().data();
  const std::int32_t last_column = block_columns_ - 1;
  for (std::size_t x = 0; x < static_cast<std::size_t>(width_); ++x) {
    const auto b0 = static_cast<std::size_t>(column_block_[x]);
    const std::size_t b1 = std::min<std::size_t>(b0 + 1, static_cast<std::size_t>(last_column));
    const float wx = column_weight_[x];
    const float paper_up = upper.Paper[b0] + (upper.Paper[b1] - upper.Paper[b0]) * wx;
    const float paper_down = lower.Paper[b0] + (lower.Paper[b1] - lower.Paper[b0]) * wx;
    const float ink_up = upper.Ink[b0] + (upper.Ink[b1] - upper.Ink[b0]) * wx;
    const float ink_down = lower.Ink[b0] + (lower.Ink[b1] - lower.Ink[b0]) * wx;
    const float paper = paper_up + (paper_down - paper_up) * wy;
    const float ink = ink_up + (ink_down - ink_up) * wy;
    const float span = paper - ink;
    const float level = span > 0.0f ? (paper - static_cast<float>(row[x])) / span : 0.0f;
    out_[x] = std::clamp(level, 0.0f, 1.0f);
  }
  spare_.push_back(std::move(raw_.front()));
  raw_.pop_front();
  next_row_ += 1;
  return out_;
}

}  // namespace scan_levels
