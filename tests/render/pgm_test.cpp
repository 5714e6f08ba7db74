// The PGM writer and reader: exact bytes, top row first, and the refusals.
#include "render/pgm.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "render/glyph_images.hpp"
#include "text/memory_streams.hpp"

namespace {

using gray_images::Gray_Image_Record;

std::string Written(const Gray_Image_Record& image) {
  memory_streams::Memory_Stream out;
  pgm::Write_PGM(out, image);
  return out.Output();
}

TEST(Pgm, Writes_Exact_Bytes_Top_Row_First) {
  Gray_Image_Record white(1, 1);
  white.Set_Pixel(1, 1, 255);
  EXPECT_EQ(Written(white), std::string("P5 1 1 255\n\xff"));

  Gray_Image_Record two_rows(3, 2);
  for (int k = 1; k <= 3; ++k) {
    two_rows.Set_Pixel(1, k, 0);
    two_rows.Set_Pixel(2, k, 255);
  }
  EXPECT_EQ(Written(two_rows), std::string("P5 3 2 255\n\xff\xff\xff\0\0\0", 17));

  // A glyph image is written like any gray image.
  glyph_images::Glyph_Image_Record glyph(2, 2);
  glyph.Pixels.assign(4, 191);
  memory_streams::Memory_Stream out;
  pgm::Write_PGM(out, glyph);
  EXPECT_EQ(out.Output(), "P5 2 2 255\n\xbf\xbf\xbf\xbf");
}

// Rows go out gathered into pieces of 2^20 bytes, and a row of that size or
// more on its own: around that size every row must still come out once, in
// order.
TEST(Pgm, Writes_Every_Row_Of_Wide_Pictures) {
  constexpr int piece = 1 << 20;
  struct Case {
    int width, height;
  };
  const Case cases[] = {{piece - 1, 3}, {piece / 2 + 1, 3}, {piece, 2}, {piece + 3, 2}};
  for (const Case& c : cases) {
    Gray_Image_Record image(c.width, c.height);
    std::string expected = "P5 " + std::to_string(c.width) + " " + std::to_string(c.height) +
                           " 255\n";
    for (int r = c.height; r >= 1; --r) {
      std::uint8_t* row = image.Row(r);
      for (int k = 0; k < c.width; ++k) row[k] = static_cast<std::uint8_t>(k * 7 + r * 101);
      expected.append(reinterpret_cast<const char*>(row), static_cast<std::size_t>(c.width));
    }
    const std::string written = Written(image);
    EXPECT_EQ(written.size(), expected.size()) << c.width;
    EXPECT_TRUE(written == expected) << c.width;
  }
}

TEST(Pgm, Read_Back_Equals_Written) {
  Gray_Image_Record image(5, 3);
  for (std::size_t i = 0; i < image.Pixels.size(); ++i) image.Pixels[i] = static_cast<uint8_t>(i * 17);
  memory_streams::Memory_Stream in(Written(image));
  const auto back = pgm::Read_PGM(in);
  EXPECT_TRUE(*back == image);

  // Through a real file, as the named-file variants use them.
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  pipes::Pipe_Stream out(pipes::Pipe_Mode::Write_Only, file);
  pgm::Write_PGM(out, image);
  std::rewind(file);
  pipes::Pipe_Stream again(pipes::Pipe_Mode::Read_Only, file);
  EXPECT_TRUE(*pgm::Read_PGM(again) == image);
  std::fclose(file);
}

TEST(Pgm, Refusals) {
  struct Case {
    std::string input;
    std::string name;
    std::string message;
  };
  const Case cases[] = {
      // A PBM of 8 x 2 pixels whose raster bytes read as a maxval of 1.
      {"P4\n8 2\n1\n", "PGM.EXPECT_P5", "not a PGM file: expected \"P5\" but found \"P4\""},
      {"P5 1 1 65535\n\0\0", "PGM.EXPECT_MAXVAL_255", "maxval must be 255, is 65535"},
      {"P5 2 2 255\n\x01\x02\x03", "IO.END_ERROR", ""},
  };
  for (const Case& c : cases) {
    memory_streams::Memory_Stream in(c.input);
    try {
      pgm::Read_PGM(in);
      ADD_FAILURE() << "no error for " << c.input;
    } catch (const errors::Error& e) {
      EXPECT_EQ(e.Full_Name(), c.name);
      if (!c.message.empty()) {
        EXPECT_EQ(e.Message(), c.message);
      }
    }
  }
}

TEST(Pgm, Named_Files) {
  EXPECT_THROW(pgm::Read_PGM(std::string("no-such-dir/none.pgm")), errors::Name_Error);
  Gray_Image_Record image(1, 1);
  EXPECT_THROW(pgm::Write_PGM(std::string("no-such-dir/none.pgm"), image), errors::Name_Error);
}

}  // namespace
