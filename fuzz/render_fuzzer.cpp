// Arbitrary text through the whole inkrender pipeline, in memory: the EPS
// reader, scaling to rasterizer units, rendering at a fixed staff height and
// the PGM writer. A module error is the expected end of a bad input; anything
// else (another exception, a crash, a sanitizer report) is a finding.
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <memory>
#include <sstream>
#include <streambuf>
#include <string>

#include "eps/eps.hpp"
#include "fuzz/fuzz_input.hpp"
#include "front/errors.hpp"
#include "front/storage.hpp"
#include "outline/transforms.hpp"
#include "render/pgm.hpp"
#include "render/render_glyphs.hpp"
#include "text/memory_streams.hpp"
#include "text/parsers.hpp"

namespace {

using real_numbers::Real;

constexpr Real Units_Factor = 4.0 / 400.0;
constexpr Real Staff_Height = 40.0;
constexpr std::int32_t Oversampling = 4;
// Larger pictures are valid but only cost time filling white pixels; the
// refusal of huge ones is Layout's and still runs for every input.
constexpr std::int64_t Pixel_Budget = std::int64_t{1} << 22;

struct Parser_Closer {
  void operator()(parsers::Parser_Record* p) const { parsers::Close(p); }
};

void Render(const std::string& input) {
  std::istringstream text(input);
  const std::unique_ptr<parsers::Parser_Record, Parser_Closer> parser(
      parsers::Open_Stream(text));
  const glyphs::Glyph g = eps::Read_Glyph(parser.get());
  transforms::Scale(g, Units_Factor);
  const render_glyphs::Picture_Layout layout =
      render_glyphs::Layout(g, Staff_Height, 1.0, Oversampling);
  if (std::int64_t{layout.Width} * layout.Height > Pixel_Budget) return;
  // The glyph dies with the pools; its picture is the harness's to free.
  const std::unique_ptr<glyph_images::Glyph_Image_Record> image(
      render_glyphs::Cached_Render(g, Staff_Height, 1.0, Oversampling));
  g->Cached_Image = nullptr;
  memory_streams::Memory_Stream pgm_file;
  pgm::Write_PGM(pgm_file, *image);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz_input::Run(data, size, Render);
}
