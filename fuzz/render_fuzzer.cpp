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
  // Larger pictures and denser outlines are valid but only cost time: when
  // instrumented, a crossing of a sub-row costs about a microsecond to sort
  // and sweep, and threads that share the coverage counters take several
  // times that. The refusal of huge pictures is the rasterizer's and still
  // runs for every input.
  std::int64_t pixels = std::int64_t{1} << 20;
  std::int64_t crossings = std::int64_t{1} << 21;
  const std::size_t mode = input.size();
  if ((mode & 1) != 0) {
    // Bands of a row, as many as a tall picture allows without a million
    // hand-overs between the threads.
    parameters.Split.Jobs = 3;
    parameters.Split.Most_Band_Rows = 1;
    parameters.Split.Most_Bands = 1024;
    parameters.Split.Threaded_Crossings = 0;
    parameters.Split.Threaded_Pixels = 0;
    pixels /= 8;
    crossings /= 8;
  }
  if ((mode & 2) != 0) {
    // Passes of a sub-row, each with the cost of a pass.
    parameters.Split.Working_Budget = 0;
    pixels /= 4;
    crossings /= 4;
  }
  parameters.Pixel_Limit = pixels;
  parameters.Crossing_Limit = crossings;
  memory_streams::Memory_Stream pgm_file;
  render_pipeline::Render_EPS(parser.get(), pgm_file, parameters);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz_input::Run(data, size, Render);
}
