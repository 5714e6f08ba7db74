// Arbitrary text through the whole inkrender pipeline, in memory: the EPS
// reader, scaling to rasterizer units, rendering at a fixed staff height and
// the PGM writer. The input's length picks how the picture is cut up and
// shared out (threads and bands of a row, passes of a sub-row), so that the
// corpus covers every way without a byte of the text being spent on it. A
// module error is the expected end of a bad input; anything else (another
// exception, a crash, a sanitizer report) is a finding.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_input.hpp"
#include "render/render_pipeline.hpp"
#include "text/memory_streams.hpp"
#include "text/parsers.hpp"

namespace {

void Render(const std::string& input) {
  memory_streams::Memory_Stream text(input);
  const parsers::Owned_Parser parser(parsers::Open_Stream(text));
  render_pipeline::Parameters parameters;
  parameters.Staff_Height = 40.0;
  // Larger pictures are valid but only cost time (a column of four million
  // pixels takes seconds when instrumented); the refusal of huge ones is the
  // rasterizer's and still runs for every input.
  parameters.Pixel_Limit = std::int64_t{1} << 20;
  const std::size_t mode = input.size();
  if ((mode & 1) != 0) {
    parameters.Split.Jobs = 3;
    parameters.Split.Most_Band_Rows = 1;
    parameters.Split.Threaded_Crossings = 0;
    parameters.Split.Threaded_Pixels = 0;
  }
  if ((mode & 2) != 0) parameters.Split.Working_Budget = 0;
  memory_streams::Memory_Stream pgm_file;
  render_pipeline::Render_EPS(parser.get(), pgm_file, parameters);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz_input::Run(data, size, Render);
}
