// Images: sizes fixed at construction, copying between equal sizes only,
// equality over sizes, parameters and pixels.
#include "raster/images.hpp"

#include <gtest/gtest.h>

#include "front/errors.hpp"
#include "render/glyph_images.hpp"
#include "render/gray_images.hpp"

namespace {

using glyph_images::Glyph_Image_Record;
using gray_images::Gray_Image_Record;

TEST(Images, New_Image) {
  const Gray_Image_Record image(3, 2);
  EXPECT_EQ(image.Width, 3);
  EXPECT_EQ(image.Height, 2);
  EXPECT_EQ(image.Staff_Height, 0.0);
  EXPECT_EQ(image.Horizontal_Factor, 0.0);
  EXPECT_EQ(image.Pixels.size(), 6u);
  // A size of zero is accepted and gives no pixels (0 * 5 = 0); only a negative width or height is
  // refused.
  const Glyph_Image_Record empty(0, 5);
  EXPECT_TRUE(empty.Pixels.empty());
  EXPECT_EQ(empty.Oversampling, 0);
  EXPECT_THROW(Gray_Image_Record(-1, 1), errors::Range_Error);
  EXPECT_THROW(Gray_Image_Record(1, -1), errors::Range_Error);
}

TEST(Images, Row_1_Is_The_Bottom_And_Indexes_Are_Checked) {
  Gray_Image_Record image(3, 2);
  image.Set_Pixel(1, 1, 10);
  // The constructor takes width then height, but pixels are addressed by row then column, both
  // from 1. In a picture 3 wide, (2, 3) lands at (2 - 1) * 3 + (3 - 1) = 5, the last of the six.
  image.Set_Pixel(2, 3, 20);
  EXPECT_EQ(image.Pixels[0], 10);
  EXPECT_EQ(image.Pixels[5], 20);
  EXPECT_EQ(image.Pixel(2, 3), 20);
  // Row numbers start at 1, but the row handed back is indexed from 0, so [2] is column 3.
  EXPECT_EQ(image.Row(2)[2], 20);
  // Row and column need their own checks: (1, 4) would give index 3, which is inside Pixels but
  // belongs to (2, 1).
  const struct {
    int row, column;
  } outside[] = {{0, 1}, {3, 1}, {1, 0}, {1, 4}, {-1, -1}};
  for (const auto& p : outside) {
    EXPECT_THROW(image.Pixel(p.row, p.column), errors::Index_Error) << p.row << "," << p.column;
    EXPECT_THROW(image.Set_Pixel(p.row, p.column, 0), errors::Index_Error);
  }
  EXPECT_THROW(image.Row(3), errors::Index_Error);
}

TEST(Images, Copy_Only_Onto_The_Same_Size) {
  Glyph_Image_Record a(2, 2);
  a.Staff_Height = 4;
  a.Horizontal_Factor = 1;
  a.Oversampling = 4;
  a.Set_Pixel(2, 1, 191);
  Glyph_Image_Record b(2, 2);
  b = a;
  // Holds only if the assignment carries the parameters over with the pixels, since equality
  // compares both.
  EXPECT_TRUE(b == a);
  EXPECT_EQ(b.Pixel(2, 1), 191);
  Glyph_Image_Record wider(3, 2);
  EXPECT_THROW(wider = a, errors::Range_Error);
  Gray_Image_Record gray(2, 2);
  EXPECT_THROW(gray = Gray_Image_Record(2, 1), errors::Range_Error);
}

TEST(Images, Equality_Sees_Every_Member) {
  Glyph_Image_Record base(2, 1);
  base.Staff_Height = 4;
  base.Horizontal_Factor = 1;
  base.Oversampling = 4;
  // Shows that an unchanged copy is equal, without which the inequalities below would prove
  // nothing.
  EXPECT_TRUE(base == Glyph_Image_Record(base));
  // Each change is made to a fresh copy of base, so every call tests one difference alone.
  const auto changed = [&](auto change) {
    Glyph_Image_Record other(base);
    change(other);
    return other == base;
  };
  // Parameters are compared exactly, with no tolerance.
  EXPECT_FALSE(changed([](Glyph_Image_Record& i) { i.Staff_Height = 4.000001; }));
  EXPECT_FALSE(changed([](Glyph_Image_Record& i) { i.Horizontal_Factor = 2; }));
  EXPECT_FALSE(changed([](Glyph_Image_Record& i) { i.Oversampling = 2; }));
  EXPECT_FALSE(changed([](Glyph_Image_Record& i) { i.Set_Pixel(1, 2, 1); }));
  // Both hold two pixels, so the pixel count cannot tell them apart.
  EXPECT_FALSE(Gray_Image_Record(2, 1) == Gray_Image_Record(1, 2));
  // Images without pixels compare on their sizes and parameters.
  EXPECT_TRUE(Gray_Image_Record(0, 3) == Gray_Image_Record(0, 3));
  EXPECT_FALSE(Gray_Image_Record(0, 3) == Gray_Image_Record(3, 0));
}

}  // namespace
