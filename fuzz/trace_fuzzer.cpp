// Arbitrary bytes through the whole inktrace pipeline, in memory: PBM
// tracing with stair removal and the five curve passes on each path as it
// closes, centring, scaling and the EPS writer. A module error is the
// expected end of a bad input; anything else (another exception, a crash, a
// sanitizer report) is a finding.
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <sstream>
#include <streambuf>
#include <string>

#include "eps/eps.hpp"
#include "fuzz/fuzz_input.hpp"
#include "front/errors.hpp"
#include "front/storage.hpp"
#include "outline/transforms.hpp"
#include "text/memory_streams.hpp"
#include "trace/curves.hpp"
#include "trace/read_pbm.hpp"
#include "trace/stairs.hpp"

namespace {

using real_numbers::Real;

constexpr Real Stair_Tolerance = 2.5;
constexpr Real Curve_Tolerances[] = {0.1, 0.2, 0.3, 0.4, 0.5};
constexpr Real Staff_Height = 40.0;
constexpr Real Center_X = 3.0;
constexpr Real Center_Y = 4.0;

// Swallows everything: the pipeline's diagnostics would drown the fuzzer's.
void Trace(const std::string& input) {
  memory_streams::Memory_Stream stream(input);
  curves::Curve_Fitter fitter;
  auto finish = [&](glyphs::Path path) {
    path = stairs::Remove_Path_Stairs(path, Stair_Tolerance);
    for (const Real tolerance : Curve_Tolerances) path = fitter.Make_Path_Curves(path, tolerance);
    fitter.Clear();
    return path;
  };
  const glyphs::Glyph g = read_pbm::Read_PBM(stream, finish);
  if (lists::Length(glyphs::Paths(g)) == 0) return;
  transforms::Translate(g, {-Center_X, Center_Y - glyphs::Height(g)});
  transforms::Scale(g, 400.0 / Staff_Height);
  std::ostringstream eps_text;
  eps::Write_Glyph(g, eps_text, false);
  eps::Write_Glyph(g, eps_text, true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz_input::Run(data, size, Trace);
}
