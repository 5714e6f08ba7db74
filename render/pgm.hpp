// pgm: gray images as raw PGM files ("P5", maxval 255), written and read.
//
// The file is the netpbm header with maxval, then the rows from the top of
// the picture (row Height) down to row 1, each row from column 1, one byte
// per pixel. The reader refuses other magic numbers with PGM.EXPECT_P5 and
// other maxvals with PGM.EXPECT_MAXVAL_255; the header's own errors are
// pnm's, and input that ends inside the raster raises errors::End_Error.
// Named files that cannot be opened raise errors::Name_Error; a file that
// cannot be closed after writing raises errors::Device_Error.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "front/errors.hpp"
#include "render/gray_images.hpp"
#include "text/pipes.hpp"

namespace pgm {

class Expect_P5 : public errors::Error {
public:
  explicit Expect_P5(std::string message);
};

class Expect_Maxval_255 : public errors::Error {
public:
  explicit Expect_Maxval_255(std::string message);
};

struct Pgm_Size {
  std::int32_t Width;
  std::int32_t Height;
};

// The header alone, for a writer that sends the rows as they are made.
void Write_PGM_Header(pipes::Byte_Stream& stream, std::int32_t width, std::int32_t height);
void Write_PGM(pipes::Byte_Stream& stream, const gray_images::Gray_Image_Record& image);
// On standard output.
void Write_PGM(const gray_images::Gray_Image_Record& image);
void Write_PGM(const std::string& name, const gray_images::Gray_Image_Record& image);

Pgm_Size Read_PGM_Header(pipes::Byte_Stream& stream);
// A new image; its two parameters stay 0, since the file does not hold them.
std::unique_ptr<gray_images::Gray_Image_Record> Read_PGM(pipes::Byte_Stream& stream);
std::unique_ptr<gray_images::Gray_Image_Record> Read_PGM(const std::string& name);

}  // namespace pgm
