/*
 * Turns a raw PBM or PGM into one gray byte per pixel. The header is read number by number with a
 * shared position, which then marks the start of the raster. A wrong raster size is reported to
 * the test, yet the result still has one byte for each pixel.
 */
#include "support/netpbm_pictures.hpp"

#include <gtest/gtest.h>

#include <cctype>

namespace netpbm_pictures {

namespace {

// Skips blanks and '#' comments, then reads one header number.
int Header_Number(const std::string& data, std::size_t& at) {
  for (;;) {
    while (at < data.size() && std::isspace(static_cast<unsigned char>(data[at]))) ++at;
    if (at < data.size() && data[at] == '#') {
      while (at < data.size() && data[at] != '\n') ++at;
      // Blanks or another comment may follow, so the skipping starts over.
      continue;
    }
    break;
  }
  int n = 0;
  while (at < data.size() && std::isdigit(static_cast<unsigned char>(data[at]))) {
    n = n * 10 + (data[at++] - '0');
  }
  return n;
}

}  // namespace

Picture Read(const std::string& data) {
  Picture p;
  const bool bitmap = data.compare(0, 2, "P4") == 0;
  if (!bitmap && data.compare(0, 2, "P5") != 0) {
    ADD_FAILURE() << "neither a raw PBM nor a raw PGM";
    return p;
  }
  std::size_t at = 2;
  p.Width = Header_Number(data, at);
  p.Height = Header_Number(data, at);
  // Read only to move past the maxval: samples are kept unscaled.
  if (!bitmap) Header_Number(data, at);
  // Just one byte, since the raster itself may begin with a value that looks like white space.
  ++at;  // the byte that ends the header
  const std::size_t pixels = static_cast<std::size_t>(p.Width) * p.Height;
  if (!bitmap) {
    p.Gray = data.substr(std::min(at, data.size()));
    EXPECT_EQ(p.Gray.size(), pixels) << "raster size";
    // Keeps Picture::At within the string when the raster is short.
    p.Gray.resize(pixels);
    return p;
  }
  const std::size_t row = (static_cast<std::size_t>(p.Width) + 7) / 8;
  EXPECT_EQ(data.size() - std::min(at, data.size()), row * p.Height) << "raster size";
  p.Gray.assign(pixels, static_cast<char>(255));
  for (int r = 0; r < p.Height; ++r) {
    for (int c = 0; c < p.Width; ++c) {
      const std::size_t byte = at + r * row + c / 8;
      // The leftmost pixel is the highest bit: column 10 is bit 5 of the row's second byte.
      if (byte < data.size() && ((static_cast<unsigned char>(data[byte]) >> (7 - c % 8)) & 1) != 0) {
        p.Gray[static_cast<std::size_t>(r) * p.Width + c] = 0;
      }
    }
  }
  return p;
}

}  // namespace netpbm_pictures
