// edge_points: where a scan's edge crosses between two pixels, to a
// fraction of a pixel.
//
// The sweep over a grayscale scan traces the pixel outline of its ink (the
// pixels whose ink level, scan_levels::Leveller's, is above a half); every
// unit edge of that outline separates one ink pixel from one paper pixel.
// At the sweep's boundary Y between two rows (y upwards, the frame's rows
// from Height at the top down to 0), a horizontal unit edge lies between
// the pixels of one column in the row above and the row below, a vertical
// one between two neighbouring pixels of the row above. Its point lies on
// the line through the two pixels' centres, where the level interpolated
// between them crosses a half: the contour of marching squares, joined as
// the sweep joins the edges. Outside the picture is paper (level 0); a
// level above 1 counts as 1, one below 0 as 0. Ink being above a half
// strictly, each point lies strictly between the two centres: neighbouring
// points never swap places or meet, and the outline crosses itself nowhere
// the pixel outline does not.
#pragma once

#include <cstdint>

#include "outline/vectors.hpp"

namespace edge_points {

using vectors::Vector;

// A pixel of a level above this is ink.
inline constexpr float Ink_From = 0.5f;

class Boundary {
public:
  // The rows above and below boundary Y (null where the row lies outside
  // the picture): each its WIDTH levels, then the WIDTH thresholds its
  // pixels are ink above. The rows must outlive the calls below.
  void Set(const float* above, const float* below, std::int32_t width, std::int32_t y) {
    above_ = above;
    below_ = below;
    width_ = width;
    y_ = y;
  }
  // The point of the horizontal unit edge over column C (C to C + 1).
  Vector Horizontal(std::int32_t c) const;
  // The point of the vertical unit edge at X in the row above.
  Vector Vertical(std::int32_t x) const;

private:
  float Level(const float* row, std::int64_t x) const {
    return row == nullptr || x < 0 || x >= width_ ? 0.0f : row[x];
  }
  float Threshold(const float* row, std::int64_t x) const {
    return row == nullptr || x < 0 || x >= width_ ? Ink_From : row[width_ + x];
  }
  const float* above_ = nullptr;
  const float* below_ = nullptr;
  std::int32_t width_ = 0;
  std::int32_t y_ = 0;
};

}  // namespace edge_points
