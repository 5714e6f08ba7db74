// glyph_images: the picture the rasterizer makes of a glyph.
//
// A gray image that also records how many sub-rows per pixel row it was
// sampled with; with the two inherited parameters that is the key of a
// glyph's render cache. Copying and equality as for gray images, with
// Oversampling included.
#pragma once

#include <cstdint>

#include "render/gray_images.hpp"

namespace glyph_images {

class Glyph_Image_Record : public gray_images::Gray_Image_Record {
public:
  Glyph_Image_Record(std::int32_t width, std::int32_t height)
      : Gray_Image_Record(width, height) {}
  Glyph_Image_Record(const Glyph_Image_Record&) = default;
  Glyph_Image_Record& operator=(const Glyph_Image_Record& other);

  std::int32_t Oversampling = 0;
};

bool operator==(const Glyph_Image_Record& a, const Glyph_Image_Record& b);

}  // namespace glyph_images
