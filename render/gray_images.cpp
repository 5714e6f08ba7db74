/*
 * Backs the gray raster: one bounds check turns a 1-based row and column into a byte offset for
 * pixel and row access, and a pair of functions gives the pixel vector zeroed memory and takes it
 * back. The byte count alone tells on release how the memory was obtained, so it must be the count
 * that was allocated.
 */
#include "render/gray_images.hpp"

#include <cstddef>
#include <cstdlib>

#include <sys/mman.h>

#include "front/errors.hpp"
#include "text/number_strings.hpp"

namespace gray_images {

namespace {
// In an image 5 wide and 3 high, row 2, column 3 gives 1 x 5 + 2 = 7. The factors are widened
// before they are multiplied, since the product can pass 32 bits.
std::size_t Offset(const Gray_Image_Record& image, std::int32_t row, std::int32_t column) {
  if (row < 1 || row > image.Height || column < 1 || column > image.Width) {
    throw errors::Index_Error("pixel (row " + number_strings::Integer_Image(row) + ", column " +
                              number_strings::Integer_Image(column) + ") outside a " +
                              number_strings::Integer_Image(image.Width) + " x " +
                              number_strings::Integer_Image(image.Height) + " image");
  }
  return static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(image.Width) +
         static_cast<std::size_t>(column - 1);
}
}  // namespace

namespace {
// Pictures this large get pages of their own.
constexpr std::size_t Large = std::size_t{8} << 20;
}  // namespace

void* Allocate_Zeroed(std::size_t bytes) {
  if (bytes >= Large) {
    void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    (void)::madvise(p, bytes, MADV_HUGEPAGE);
#endif
    return p;
  }
  // calloc may answer a request for 0 bytes with null, which would pass for a failure, so an empty
  // picture asks for one byte.
  void* p = std::calloc(bytes == 0 ? 1 : bytes, 1);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void Release_Zeroed(void* p, std::size_t bytes) noexcept {
  if (bytes >= Large) {
    (void)::munmap(p, bytes);
  } else {
    std::free(p);
  }
}

Gray_Image_Record::Gray_Image_Record(std::int32_t width, std::int32_t height)
    : Image_Record(width, height),
      Pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {}

Gray_Image_Record& Gray_Image_Record::operator=(const Gray_Image_Record& other) {
  // Comes first so that Pixels is untouched if it throws.
  Image_Record::operator=(other);
  Pixels = other.Pixels;
  return *this;
}

std::uint8_t Gray_Image_Record::Pixel(std::int32_t row, std::int32_t column) const {
  return Pixels[Offset(*this, row, column)];
}

void Gray_Image_Record::Set_Pixel(std::int32_t row, std::int32_t column, std::uint8_t level) {
  Pixels[Offset(*this, row, column)] = level;
}

std::uint8_t* Gray_Image_Record::Row(std::int32_t row) {
  // A row of no width has no column 1, so Offset would refuse even a valid row.
  if (Width == 0 && row >= 1 && row <= Height) return Pixels.data();
  return Pixels.data() + Offset(*this, row, 1);
}

const std::uint8_t* Gray_Image_Record::Row(std::int32_t row) const {
  if (Width == 0 && row >= 1 && row <= Height) return Pixels.data();
  return Pixels.data() + Offset(*this, row, 1);
}

bool operator==(const Gray_Image_Record& a, const Gray_Image_Record& b) {
  // Pixels alone would not do: 2 x 3 and 3 x 2 images both hold six bytes.
  return a.Width == b.Width && a.Height == b.Height && a.Staff_Height == b.Staff_Height &&
         a.Horizontal_Factor == b.Horizontal_Factor && a.Pixels == b.Pixels;
}

}  // namespace gray_images
