// images: the common base of the raster images that rendering produces.
//
// An image has a size in pixels, fixed when it is made, and the two rendering
// parameters the picture was made with (zero until the rasterizer sets them).
// The pixels live in the derived types; they are indexed by row 1 .. Height
// (row 1 at the bottom) and column 1 .. Width. A negative size raises
// errors::Range_Error, and so does copying one image onto another of a
// different size.
#pragma once

#include <cstdint>

#include "text/real_numbers.hpp"

namespace images {

using real_numbers::Real;

class Image_Record {
public:
  const std::int32_t Width;
  const std::int32_t Height;
  Real Staff_Height = 0.0;
  Real Horizontal_Factor = 0.0;

  virtual ~Image_Record() = default;

protected:
  Image_Record(std::int32_t width, std::int32_t height);
  Image_Record(const Image_Record&) = default;
  // Copies the two parameters; the sizes must agree.
  Image_Record& operator=(const Image_Record& other);
};

}  // namespace images
