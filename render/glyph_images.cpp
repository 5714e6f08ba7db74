/*
 * Both operators pass the inherited part to the gray image's own operator before they treat
 * Oversampling, so an assignment that throws there leaves Oversampling unchanged.
 */
#include "render/glyph_images.hpp"

namespace glyph_images {

Glyph_Image_Record& Glyph_Image_Record::operator=(const Glyph_Image_Record& other) {
  Gray_Image_Record::operator=(other);
  Oversampling = other.Oversampling;
  return *this;
}

bool operator==(const Glyph_Image_Record& a, const Glyph_Image_Record& b) {
  return static_cast<const gray_images::Gray_Image_Record&>(a) ==
             static_cast<const gray_images::Gray_Image_Record&>(b) &&
         a.Oversampling == b.Oversampling;
}

}  // namespace glyph_images
