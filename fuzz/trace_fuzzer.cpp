// Arbitrary bytes through the whole inktrace pipeline, in memory. The
// input's length picks the options and the thread count, so that the corpus
// covers every mode without a byte of the bitmap being spent on them. A
// module error is the expected end of a bad input; anything else (another
// exception, a crash, a sanitizer report) is a finding.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "fuzz/fuzz_input.hpp"
#include "text/memory_streams.hpp"
#include "trace/trace_pipeline.hpp"

namespace {

void Trace(const std::string& input) {
  const std::size_t mode = input.size();
  trace_pipeline::Parameters p;
  p.Staff_Height = 40.0;
  p.Center_X = 3.0;
  p.Center_Y = 4.0;
  p.Pixels = (mode & 1) != 0;
  p.Straight = (mode & 2) != 0;
  p.Debug = (mode & 4) != 0;
  p.Jobs = (mode & 8) != 0 ? 3 : 1;
  if ((mode & 16) != 0) p.Specks = static_cast<std::int64_t>(1 + mode / 64 % 5);
  if ((mode & 32) != 0) p.Smoothing.Radius = 0.5 + static_cast<double>(mode / 64 % 4);
  memory_streams::Memory_Stream stream(input);
  std::ostringstream eps_text;
  trace_pipeline::Trace(stream, eps_text, p);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz_input::Run(data, size, Trace);
}
