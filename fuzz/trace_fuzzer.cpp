// Arbitrary bytes through the whole inktrace pipeline, in memory, once with
// one job and once with three, in strips of a few rows. The input's length picks the options, where the
// output fails and whether the outline's numbers can be written, so that
// the corpus covers every mode and failing runs without a byte of the
// bitmap being spent on them. A module error is the
// expected end of a bad input; a difference between the two runs (their
// bytes, their error's name and message, what Trace returns), another
// exception, a crash or a sanitizer report is a finding.
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <streambuf>
#include <string>

#include "front/errors.hpp"
#include "fuzz/fuzz_input.hpp"
#include "text/memory_streams.hpp"
#include "trace/trace_pipeline.hpp"

namespace {

// Takes LIMIT bytes, then refuses every write.
class Limited_Output final : public std::streambuf {
public:
  explicit Limited_Output(std::size_t limit) : limit_(limit) {}
  std::string Taken;

protected:
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    const std::size_t room = limit_ - Taken.size();
    const std::size_t size = static_cast<std::size_t>(n) < room ? static_cast<std::size_t>(n) : room;
    Taken.append(s, size);
    return static_cast<std::streamsize>(size);
  }
  int overflow(int c) override {
    if (c == traits_type::eof()) return traits_type::not_eof(c);
    if (Taken.size() == limit_) return traits_type::eof();
    Taken += static_cast<char>(c);
    return c;
  }

private:
  std::size_t limit_;
};

struct Ending {
  std::string Text;
  std::string Error;
  trace_pipeline::Traced Traced;
  bool operator==(const Ending&) const = default;
};

Ending Run(const std::string& input, trace_pipeline::Parameters p, std::size_t limit,
           bool positioned) {
  memory_streams::Memory_Stream stream(input, positioned);
  Limited_Output buffer(limit);
  std::ostream eps_text(&buffer);
  Ending ending;
  try {
    const trace_pipeline::Traced traced = trace_pipeline::Trace(stream, eps_text, p);
    ending.Traced = traced;
  } catch (const errors::Error& e) {
    ending.Error = e.Full_Name() + " : " + e.Message();
  }
  ending.Text = buffer.Taken;
  return ending;
}

void Trace(const std::string& input) {
  const std::size_t mode = input.size();
  trace_pipeline::Parameters p;
  p.Staff_Height = 40.0;
  p.Center_X = 3.0;
  p.Center_Y = 4.0;
  p.Pixels = (mode & 1) != 0;
  p.Straight = (mode & 2) != 0;
  p.Debug = (mode & 4) != 0;
  // One input in four drops specks, one in four smooths.
  if ((mode & 32) != 0) p.Specks = static_cast<std::int64_t>(1 + mode / 128 % 5);
  if ((mode & 64) != 0) p.Smoothing.Radius = 0.5 + static_cast<double>(mode / 128 % 4);
  // A grayscale scan: the same asked of its cleaning (else its preset's),
  // at staff heights of 8 to 248 pixels, whose blocks of paper and ink
  // levels are 4 to 62 pixels wide.
  if (input.rfind("P5", 0) == 0) {
    if ((mode & 32) != 0) p.Gray_Specks = p.Specks;
    if ((mode & 64) != 0) p.Gray_Radius = p.Smoothing.Radius;
    p.Staff_Height = static_cast<double>(8 + mode / 16 % 7 * 40);
  }
  // One input in four has an output that fails somewhere in its first
  // kilobytes, one in four numbers too large to write beyond 6 to 20 pixels
  // from the centre (in the header, or in some paths only).
  const std::size_t variant = (mode >> 3) % 4;
  const std::size_t limit = variant == 1 ? mode * 37 % 4000 : ~std::size_t{0};
  if (variant == 2) {
    p.Staff_Height = glyphs::Units_Per_Staff_Height / (1e308 / static_cast<double>(6 + mode % 15));
  }
  p.Jobs = 1;
  const Ending one = Run(input, p, limit, true);
  // Strips of one to four rows, read at their offsets or in order.
  p.Hand_Over.Strip_Pixels = 0;
  p.Hand_Over.Strip_Rows = static_cast<std::int32_t>(1 + mode / 7 % 4);
  p.Hand_Over.Most_In_Flight = 2;
  p.Jobs = 3;
  const Ending three = Run(input, p, limit, (mode / 5) % 2 == 0);
  if (!(one == three)) {
    throw std::logic_error("one job and three end differently: " + one.Error + " / " +
                           three.Error + ", " + std::to_string(one.Text.size()) + " / " +
                           std::to_string(three.Text.size()) + " bytes");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz_input::Run(data, size, Trace);
}
