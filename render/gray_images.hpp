// gray_images: a raster of 8-bit gray levels, 0 black and 255 white.
//
// Pixels holds Height rows of Width bytes, row 1 (the bottom of the picture)
// first, nothing between rows; its size never changes. The accessors take
// row and column from 1 and raise errors::Index_Error outside the picture.
// An image is a value: it may be copied onto one of the same size only
// (errors::Range_Error otherwise), and two images are equal when their sizes,
// parameters and pixels are.
#pragma once

#include <cstdint>
#include <vector>

#include "raster/images.hpp"

namespace gray_images {

class Gray_Image_Record : public images::Image_Record {
public:
  // All pixels 0 until they are set.
  Gray_Image_Record(std::int32_t width, std::int32_t height);
  Gray_Image_Record(const Gray_Image_Record&) = default;
  Gray_Image_Record& operator=(const Gray_Image_Record& other);

  std::vector<std::uint8_t> Pixels;

  std::uint8_t Pixel(std::int32_t row, std::int32_t column) const;
  void Set_Pixel(std::int32_t row, std::int32_t column, std::uint8_t level);
  // The Width bytes of ROW, column 1 first.
  std::uint8_t* Row(std::int32_t row);
  const std::uint8_t* Row(std::int32_t row) const;
};

bool operator==(const Gray_Image_Record& a, const Gray_Image_Record& b);

}  // namespace gray_images
