/*
 * Guards the size of an image when it is made and when another is assigned to it. Pixels are not
 * touched here; a derived type copies its own.
 */
#include "raster/images.hpp"

#include "front/errors.hpp"
#include "text/number_strings.hpp"

namespace images {

Image_Record::Image_Record(std::int32_t width, std::int32_t height)
    : Width(width), Height(height) {
  // A size of 0 passes; only negative ones are refused.
  if (width < 0 || height < 0) {
    throw errors::Range_Error("image size " + number_strings::Integer_Image(width) + " x " +
                              number_strings::Integer_Image(height) + " is negative");
  }
}

Image_Record& Image_Record::operator=(const Image_Record& other) {
  // Width and Height are const and cannot follow the source, so a mismatch throws before either
  // parameter changes.
  if (other.Width != Width || other.Height != Height) {
    throw errors::Range_Error("cannot copy a " + number_strings::Integer_Image(other.Width) +
                              " x " + number_strings::Integer_Image(other.Height) +
                              " image onto a " + number_strings::Integer_Image(Width) + " x " +
                              number_strings::Integer_Image(Height) + " one");
  }
  Staff_Height = other.Staff_Height;
  Horizontal_Factor = other.Horizontal_Factor;
  return *this;
}

}  // namespace images
