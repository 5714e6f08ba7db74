// scan_levels: the paper and ink levels of a grayscale scan, found locally,
// and each pixel's level between them.
//
// A scan's paper is not white nor its ink black: lighting, shadows and
// yellowed paper move both across the page, and faded or heavy ink moves the
// ink. The picture is cut into square blocks (Block_Size pixels, a quarter
// of the staff height: smaller than a symbol's blank space, larger than its
// strokes). Of each block the 90th percentile of its levels is its paper,
// the 3rd its ink; a pixel's paper is the brightest paper of the 3 x 3
// blocks around its block, its ink the darkest ink there, blended between
// block centres so that no seam shows. Where the blocks around hold no ink
// (their ink differs from the paper by less than a quarter of it) the ink
// is the paper times the ratio of ink to paper last found in reading order
// (one fifth before any ink), and always a level below the paper. A pixel's
// level is then 0 on its paper and 1 on its ink (less on brighter paper,
// more on darker ink): ink above a half, so a picture of one level is all
// paper.
//
// Rows go in top first and come out in the same order, a little more than
// two rows of blocks later: memory is about 3 Block_Size rows whatever the
// picture's height. The result depends only on the levels, never on how the
// rows were handed in.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "text/real_numbers.hpp"

namespace scan_levels {

using real_numbers::Real;

// The block size for a staff height of STAFF pixels: a quarter, 4 at least.
std::int32_t Block_Size(Real staff);

class Leveller {
public:
  Leveller(std::int32_t width, std::int32_t height, std::int32_t maxval, std::int32_t block);

  // Whether Next_Row needs another row taken first.
  bool Needs_Row() const;
  // Takes the next row of levels (0 to the maxval, Width of them), top first;
  // ROW is left empty or holds a spare row's storage.
  void Take_Row(std::vector<std::uint16_t>& row);
  // The next row of ink levels, Width of them, 0 on paper and 1 on ink;
  // valid until the next call. Needs_Row must be false.
  const std::vector<float>& Next_Row();

private:
  struct Blocks {
    std::vector<float> Paper, Ink;
    // The share of a measured block that is paper, and its 3rd percentile.
    std::vector<float> Share, Darkest;
  };
  void Measure_Block_Row();
  void Level_Block_Row(std::int32_t k);

  const std::int32_t width_, height_, maxval_, block_;
  const std::int32_t block_columns_, block_rows_;
  // Raw rows from next_row_ on.
  std::deque<std::vector<std::uint16_t>> raw_;
  std::vector<std::vector<std::uint16_t>> spare_;
  std::int32_t rows_taken_ = 0;
  std::int32_t next_row_ = 0;
  // Percentiles of each block row measured so far, and the paper and ink
  // of the block rows from first_levelled_ on, blended along the row (a
  // level per column).
  std::deque<Blocks> measured_;
  std::int32_t first_measured_ = 0;
  std::deque<Blocks> levelled_;
  std::int32_t first_levelled_ = 0;
  std::int32_t levelled_count_ = 0;
  float ratio_ = 0.2f;
  std::vector<std::int32_t> column_block_;
  std::vector<float> column_weight_;
  std::vector<std::uint32_t> histogram_;
  std::vector<float> out_;
};

}  // namespace scan_levels
