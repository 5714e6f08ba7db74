// pbm_art: P4 bitmaps for the tests, drawn as ASCII art so that the picture
// is readable in the test itself: '#' is a black pixel, anything else white.
// All rows must have the same length.
#pragma once

#include <string>
#include <vector>

namespace pbm_art {

std::string Pbm(const std::vector<std::string>& rows);
// A WIDTH x HEIGHT bitmap whose pixel (column, row), both from 0 at the top
// left, is black where BLACK says so.
template <typename Black>
std::string Pbm(int width, int height, Black black) {
  std::vector<std::string> rows(static_cast<std::size_t>(height), std::string(width, '.'));
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width; ++c) {
      if (black(c, r)) rows[r][c] = '#';
    }
  }
  return Pbm(rows);
}

}  // namespace pbm_art
