// The render cache: a glyph's last picture handed out again for the same
// three parameters only, and every picture it handed out kept alive.
#include "render/render_cache.hpp"

#include <gtest/gtest.h>

#include "front/errors.hpp"
#include "outline/straights.hpp"

namespace {

glyphs::Glyph Unit_Square() {
  const glyphs::Glyph g = glyphs::New_Glyph();
  glyphs::Set_Frame(g, 0, 0, 1, 1);
  glyphs::Path path = nullptr;
  for (const vectors::Vector v : {vectors::Vector{0, 1}, {1, 1}, {1, 0}, {0, 0}}) {
    path = lists::Append(path, straights::New_Straight(v));
  }
  glyphs::Add_Path(g, path);
  return g;
}

TEST(Render_Cache, Is_Keyed_By_The_Glyph_And_All_Three_Parameters) {
  const glyphs::Glyph g = Unit_Square();
  glyph_images::Glyph_Image_Record* const first = render_cache::Cached_Render(g, 4, 1, 4);
  EXPECT_EQ(render_cache::Cached_Render(g, 4, 1, 4), first);
  EXPECT_EQ(first->Pixel(1, 1), 191);
  struct Request {
    double staff_height, factor;
    int oversampling;
  };
  const Request others[] = {{8, 1, 4}, {4, 2, 4}, {4, 1, 2}};
  for (const Request& q : others) {
    glyph_images::Glyph_Image_Record* const again = render_cache::Cached_Render(g, 4, 1, 4);
    glyph_images::Glyph_Image_Record* const other =
        render_cache::Cached_Render(g, q.staff_height, q.factor, q.oversampling);
    EXPECT_NE(other, again);
    EXPECT_EQ(other->Staff_Height, q.staff_height);
    EXPECT_EQ(other->Horizontal_Factor, q.factor);
    EXPECT_EQ(other->Oversampling, q.oversampling);
    EXPECT_EQ(render_cache::Cached_Render(g, q.staff_height, q.factor, q.oversampling), other);
    // The replaced picture is still there to read.
    EXPECT_EQ(again->Pixel(1, 1), 191);
  }
  // Another glyph of the same shape has a picture of its own.
  const glyphs::Glyph twin = Unit_Square();
  glyph_images::Glyph_Image_Record* const own = render_cache::Cached_Render(twin, 4, 1, 4);
  EXPECT_NE(own, render_cache::Cached_Render(g, 4, 1, 4));
  EXPECT_TRUE(*own == *render_cache::Cached_Render(g, 4, 1, 4));
  EXPECT_THROW(render_cache::Cached_Render(nullptr, 4, 1, 4), errors::Index_Error);
}

}  // namespace
