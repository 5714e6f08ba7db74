// gray_images: a raster of 8-bit gray levels, 0 black and 255 white.
//
// Pixels holds Height rows of Width bytes, row 1 (the bottom of the picture)
// first, nothing between rows; its size never changes. The accessors take
// row and column from 1 and raise errors::Index_Error outside the picture.
// An image is a value: it may be copied onto one of the same size only
// (errors::Range_Error otherwise), and two images are equal when their sizes,
// parameters and pixels are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "raster/images.hpp"

namespace gray_images {

void* Allocate_Zeroed(std::size_t bytes);
void Release_Zeroed(void* p, std::size_t bytes) noexcept;

// Hands out memory that the system has already cleared (calloc; fresh pages
// for large pictures, as huge pages where the system offers them), and
// leaves new elements as they are: a picture of zeros costs no pass over it.
template <typename T>
struct Zeroed_Allocator {
  static_assert(std::is_trivial_v<T>);
  using value_type = T;
  Zeroed_Allocator() = default;
  template <typename U>
  Zeroed_Allocator(const Zeroed_Allocator<U>&) noexcept {}
  T* allocate(std::size_t n) { return static_cast<T*>(Allocate_Zeroed(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { Release_Zeroed(p, n * sizeof(T)); }
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  template <typename U>
  bool operator==(const Zeroed_Allocator<U>&) const noexcept {
    return true;
  }
};

class Gray_Image_Record : public images::Image_Record {
public:
  // All pixels 0 until they are set.
  Gray_Image_Record(std::int32_t width, std::int32_t height);
  Gray_Image_Record(const Gray_Image_Record&) = default;
  Gray_Image_Record& operator=(const Gray_Image_Record& other);

  std::vector<std::uint8_t, Zeroed_Allocator<std::uint8_t>> Pixels;

  std::uint8_t Pixel(std::int32_t row, std::int32_t column) const;
  void Set_Pixel(std::int32_t row, std::int32_t column, std::uint8_t level);
  // The Width bytes of ROW, column 1 first.
  std::uint8_t* Row(std::int32_t row);
  const std::uint8_t* Row(std::int32_t row) const;
};

bool operator==(const Gray_Image_Record& a, const Gray_Image_Record& b);

}  // namespace gray_images
