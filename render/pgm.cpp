/*
 * Turns gray images into PGM bytes and back, on a stream or a named file. The functions taking a
 * name open the file, wrap it in a stream and hand over to the stream versions, while a closer
 * object guards the file against early exits. Since row 1 is the bottom of a picture and the file
 * starts at the top, both directions walk the rows downwards from Height.
 */
#include "render/pgm.hpp"

#include <vector>

#include <cstdio>

#include "raster/pnm.hpp"
#include "text/number_strings.hpp"

namespace pgm {

Expect_P5::Expect_P5(std::string message) : Error("PGM.EXPECT_P5", std::move(message)) {}

Expect_Maxval_255::Expect_Maxval_255(std::string message)
    : Error("PGM.EXPECT_MAXVAL_255", std::move(message)) {}

namespace {

const pnm::Magic_Number P5 = {'P', '5'};

// Closes a named file however its reading or writing ends.
class File_Closer {
public:
  explicit File_Closer(std::FILE* file) : file_(file) {}
  ~File_Closer() {
    if (file_ != nullptr) std::fclose(file_);
  }
  File_Closer(const File_Closer&) = delete;
  File_Closer& operator=(const File_Closer&) = delete;
  // Closes now; false when the system reports a failure.
  bool Close() {
    // Cleared before closing, so that the destructor does not close the file a second time. Call
    // this at most once: a second call would hand fclose a null pointer.
    std::FILE* file = file_;
    file_ = nullptr;
    return std::fclose(file) == 0;
  }

private:
  std::FILE* file_;
};

}  // namespace

void Write_PGM_Header(pipes::Byte_Stream& stream, std::int32_t width, std::int32_t height) {
  pnm::Write_Header(stream, P5, width, height, 255);
}

void Write_PGM(pipes::Byte_Stream& stream, const gray_images::Gray_Image_Record& image) {
  Write_PGM_Header(stream, image.Width, image.Height);
  // The header is then the whole file.
  if (image.Width == 0) return;
  const std::size_t width = static_cast<std::size_t>(image.Width);
  // Rows go out gathered into large pieces: one write per row would cost a
  // system call for every few kilobytes of a large picture.
  constexpr std::size_t piece = std::size_t{1} << 20;
  // Rows this long are already large pieces, and gathering them would only add a copy.
  if (width >= piece) {
    for (std::int32_t row = image.Height; row >= 1; --row) stream.Write(image.Row(row), width);
    return;
  }
  std::vector<std::uint8_t> buffer;
  buffer.reserve(piece);
  for (std::int32_t row = image.Height; row >= 1; --row) {
    // Emptied before a row would overfill it, so the buffer stays within its reserve. At width
    // 1000 it takes 1048 rows (1048000 bytes); one more would pass 1048576.
    if (buffer.size() + width > piece) {
      stream.Write(buffer.data(), buffer.size());
      buffer.clear();
    }
    buffer.insert(buffer.end(), image.Row(row), image.Row(row) + width);
  }
  // The rows gathered since the last full piece.
  stream.Write(buffer.data(), buffer.size());
}

void Write_PGM(const gray_images::Gray_Image_Record& image) {
  Write_PGM(*pipes::Standard_Output_Stream(), image);
}

void Write_PGM(const std::string& name, const gray_images::Gray_Image_Record& image) {
  std::FILE* file = std::fopen(name.c_str(), "wb");
  if (file == nullptr) throw errors::Name_Error("cannot create " + name);
  File_Closer closer(file);
  pipes::Pipe_Stream stream(pipes::Pipe_Mode::Write_Only, file);
  Write_PGM(stream, image);
  // stdio may hold bytes back until the close, so a full disk may show only here. The destructor
  // ignores that result, which is why a write closes explicitly.
  if (!closer.Close()) throw errors::Device_Error("cannot write " + name);
}

Pgm_Size Read_PGM_Header(pipes::Byte_Stream& stream) {
  const pnm::Pnm_Header_With_Maxval header = pnm::Read_Header_With_Maxval(stream);
  // Tested before maxval, so a file wrong in both is reported for its magic number.
  if (header.Magic != P5) {
    throw Expect_P5(std::string("not a PGM file: expected \"P5\" but found \"") +
                    header.Magic[0] + header.Magic[1] + "\"");
  }
  if (header.Maxval != 255) {
    throw Expect_Maxval_255("maxval must be 255, is " +
                            number_strings::Integer_Image(header.Maxval));
  }
  return {header.Width, header.Height};
}

std::unique_ptr<gray_images::Gray_Image_Record> Read_PGM(pipes::Byte_Stream& stream) {
  const Pgm_Size size = Read_PGM_Header(stream);
  auto image = std::make_unique<gray_images::Gray_Image_Record>(size.Width, size.Height);
  const std::size_t width = static_cast<std::size_t>(size.Width);
  for (std::int32_t row = size.Height; row >= 1; --row) {
    // At height 3 the first bytes read land in row 3, at offset 2 x Width. A width of 0 reads
    // nothing and cannot fall short. When the input ends early, the unique_ptr frees the partly
    // filled image.
    if (stream.Read(image->Row(row), width) < width) throw errors::End_Error();
  }
  return image;
}

std::unique_ptr<gray_images::Gray_Image_Record> Read_PGM(const std::string& name) {
  std::FILE* file = std::fopen(name.c_str(), "rb");
  if (file == nullptr) throw errors::Name_Error("cannot open " + name);
  // Declared before the stream, so the stream is destroyed first and the file closes after it,
  // also when reading throws.
  File_Closer closer(file);
  pipes::Pipe_Stream stream(pipes::Pipe_Mode::Read_Only, file);
  return Read_PGM(stream);
}

}  // namespace pgm
