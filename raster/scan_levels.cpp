#include "raster/scan_levels.hpp"

#include <algorithm>
#include <cmath>

namespace scan_levels {

namespace {

// A block whose paper covers less than this share of it takes its paper
// from the blocks around it.
constexpr float Least_Paper_Share = 0.25f;
// Ink differs from its paper by more than this share of the paper.
constexpr float Least_Contrast = 0.25f;

// Whole blocks, the last one taking a remainder of less than half a block:
// a sliver of a few rows tells nothing of its paper and ink.
std::int32_t Blocks_Over(std::int32_t pixels, std::int32_t block) {
  return static_cast<std::int32_t>(
      std::max<std::int64_t>(1, (static_cast<std::int64_t>(pixels) + block / 2) / block));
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
  return rows_taken_ < (last == block_rows_ - 1 ? height_ : (last + 1) * block_);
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
  const std::int64_t bottom = m == block_rows_ - 1 ? height_ : top + block_;
  // A bin per level up to a maxval of 1023, else levels shifted into 1024
  // bins or fewer.
  int shift = 0;
  while ((maxval_ >> shift) >= 1024) shift += 1;
  const std::int64_t bins = (std::int64_t{maxval_} >> shift) + 1;
  histogram_.resize(static_cast<std::size_t>(bins));
  Blocks measured;
  measured.Paper.resize(static_cast<std::size_t>(block_columns_));
  measured.Ink.resize(static_cast<std::size_t>(block_columns_));
  measured.Share.resize(static_cast<std::size_t>(block_columns_));
  measured.Darkest.resize(static_cast<std::size_t>(block_columns_));
  for (std::int32_t b = 0; b < block_columns_; ++b) {
    const std::int64_t left = static_cast<std::int64_t>(b) * block_;
    const std::int64_t right = b == block_columns_ - 1 ? width_ : left + block_;
    std::fill(histogram_.begin(), histogram_.end(), 0);
    // Of a large block every other pixel of every other row: a quarter of
    // it tells its levels as well.
    const std::int64_t step = block_ >= 16 ? 2 : 1;
    std::int64_t count = 0;
    for (std::int64_t y = top; y < bottom; y += step) {
      const std::uint16_t* row = raw_[static_cast<std::size_t>(y - next_row_)].data();
      for (std::int64_t x = left; x < right; x += step) histogram_[row[x] >> shift] += 1;
      count += (right - left + step - 1) / step;
    }
    // Split in two where the classes differ most (Otsu's threshold).
    double total = 0.0;
    for (std::int64_t bin = 0; bin < bins; ++bin) {
      total += static_cast<double>(bin) * static_cast<double>(histogram_[static_cast<std::size_t>(bin)]);
    }
    double best = -1.0, dark_sum = 0.0;
    std::int64_t split = 0, dark = 0;
    for (std::int64_t bin = 0, below = 0; bin + 1 < bins; ++bin) {
      below += histogram_[static_cast<std::size_t>(bin)];
      dark_sum += static_cast<double>(bin) * static_cast<double>(histogram_[static_cast<std::size_t>(bin)]);
      if (below == 0 || below == count) continue;
      const double mean_dark = dark_sum / static_cast<double>(below);
      const double mean_light = (total - dark_sum) / static_cast<double>(count - below);
      const double between = static_cast<double>(below) * static_cast<double>(count - below) *
                             (mean_light - mean_dark) * (mean_light - mean_dark);
      if (between > best) {
        best = between;
        split = bin;
        dark = below;
      }
    }
    // The least level of the bin that holds the WANTED-th pixel from FIRST on.
    const auto median = [&](std::int64_t first, std::int64_t wanted) {
      std::int64_t bin = first;
      for (std::int64_t seen = 0; bin + 1 < bins; ++bin) {
        seen += histogram_[static_cast<std::size_t>(bin)];
        if (seen > wanted) break;
      }
      return static_cast<float>(bin << shift);
    };
    float paper = median(split + 1, (count - dark) / 2);
    float ink = median(0, dark / 2);
    float share = static_cast<float>(count - dark) / static_cast<float>(count);
    // Ink is there when its darkest pixels differ enough from the paper
    // (the dark class of a block with a thin stroke is mostly its blurred
    // edge).
    const float darkest = median(0, count * 3 / 100);
    if (dark == 0 || !(paper - darkest > Least_Contrast * paper)) {
      // One level with its noise (or one level alone): paper only.
      paper = median(0, count / 2);
      ink = paper;
      share = 1.0f;
    }
    measured.Paper[static_cast<std::size_t>(b)] = paper;
    measured.Ink[static_cast<std::size_t>(b)] = ink;
    measured.Darkest[static_cast<std::size_t>(b)] = darkest;
    measured.Share[static_cast<std::size_t>(b)] = share;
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
    const Blocks& own = measured_[static_cast<std::size_t>(k - first_measured_)];
    float paper = own.Paper[static_cast<std::size_t>(b)];
    const bool own_paper = own.Share[static_cast<std::size_t>(b)] >= Least_Paper_Share;
    float around = 0.0f, brightest = 0.0f, ink = static_cast<float>(maxval_) + 1.0f;
    float darkest = ink;
    for (std::int32_t r = low; r <= high; ++r) {
      const Blocks& m = measured_[static_cast<std::size_t>(r - first_measured_)];
      for (std::int32_t c = std::max(0, b - 1); c <= std::min(block_columns_ - 1, b + 1); ++c) {
        const auto i = static_cast<std::size_t>(c);
        brightest = std::max(brightest, m.Paper[i]);
        if (m.Share[i] >= Least_Paper_Share) around = std::max(around, m.Paper[i]);
        if (m.Share[i] < 1.0f) {
          ink = std::min(ink, m.Ink[i]);
          darkest = std::min(darkest, m.Darkest[i]);
        }
      }
    }
    if (!own_paper) paper = around > 0.0f ? around : brightest;
    if (ink < paper && paper - darkest > Least_Contrast * paper) {
      ratio_ = ink / paper;
    } else {
      ink = ratio_ * paper;
    }
    // A black picture's paper is black: all of it paper still.
    ink = std::min(ink, paper - 1.0f);
    levelled.Paper[static_cast<std::size_t>(b)] = paper;
    levelled.Ink[static_cast<std::size_t>(b)] = ink;
  }
  // Blended between the block centres along the row, once for all its rows.
  if (column_block_.empty()) {
    column_block_.resize(static_cast<std::size_t>(width_));
    column_weight_.resize(static_cast<std::size_t>(width_));
    for (std::int64_t x = 0; x < width_; ++x) {
      const double fx = (static_cast<double>(x) + 0.5) / block_ - 0.5;
      const auto b0 = static_cast<std::int32_t>(
          std::min<double>(std::max(0.0, std::floor(fx)), block_columns_ - 1));
      column_block_[static_cast<std::size_t>(x)] = b0;
      column_weight_[static_cast<std::size_t>(x)] =
          static_cast<float>(std::clamp(fx - b0, 0.0, 1.0));
    }
    out_.resize(static_cast<std::size_t>(width_));
  }
  Blocks columns;
  columns.Paper.resize(static_cast<std::size_t>(width_));
  columns.Ink.resize(static_cast<std::size_t>(width_));
  const auto last = static_cast<std::size_t>(block_columns_ - 1);
  for (std::size_t x = 0; x < static_cast<std::size_t>(width_); ++x) {
    const auto b0 = static_cast<std::size_t>(column_block_[x]);
    const std::size_t b1 = std::min(b0 + 1, last);
    const float wx = column_weight_[x];
    columns.Paper[x] = levelled.Paper[b0] + (levelled.Paper[b1] - levelled.Paper[b0]) * wx;
    columns.Ink[x] = levelled.Ink[b0] + (levelled.Ink[b1] - levelled.Ink[b0]) * wx;
  }
  levelled_.push_back(std::move(columns));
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
  const Blocks& upper = levelled_[static_cast<std::size_t>(k0 - first_levelled_)];
  const Blocks& lower = levelled_[static_cast<std::size_t>(k1 - first_levelled_)];
  const std::uint16_t* row = raw_.front().data();
  const float* paper_up = upper.Paper.data();
  const float* paper_down = lower.Paper.data();
  const float* ink_up = upper.Ink.data();
  const float* ink_down = lower.Ink.data();
  float* out = out_.data();
  for (std::size_t x = 0; x < static_cast<std::size_t>(width_); ++x) {
    const float paper = paper_up[x] + (paper_down[x] - paper_up[x]) * wy;
    const float ink = ink_up[x] + (ink_down[x] - ink_up[x]) * wy;
    // Without branches, so that the loop runs on vectors: the ink always
    // lies below the paper.
    out[x] = (paper - static_cast<float>(row[x])) / (paper - ink);
  }
  spare_.push_back(std::move(raw_.front()));
  raw_.pop_front();
  next_row_ += 1;
  return out_;
}

}  // namespace scan_levels
