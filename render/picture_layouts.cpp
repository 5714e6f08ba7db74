#include "render/picture_layouts.hpp"

#include <algorithm>
#include <cmath>

#include "front/errors.hpp"
#include "text/number_strings.hpp"

namespace picture_layouts {

namespace {

[[noreturn]] void Fail(const std::string& message) { throw errors::Range_Error(message); }

// ceiling(V), but V within TOLERANCE of a whole number is that number.
Real Snapped_Ceiling(Real v, Real tolerance) {
  const Real whole = std::round(v);
  if (std::fabs(v - whole) <= tolerance) return whole;
  return std::ceil(v);
}

// The tolerance in pixels for frame edges FRAME_TOLERANCE from a pixel edge
// in units at SCALE pixels per unit: at least the rounding of the products,
// and small enough that an outline on a frame edge so moved stays inside the
// frame's sub-rows and gives a pixel of column 1 no more than its width of
// black (1 + 1/510).
Real Pixel_Tolerance(Real frame_tolerance, Real scale, std::int32_t oversampling) {
  const Real most = std::min(1e-3, 0.25 / static_cast<Real>(oversampling));
  const Real t = frame_tolerance * std::fabs(scale);
  return std::isfinite(t) ? std::clamp(t, Frame_Rounding, most) : Frame_Rounding;
}

}  // namespace

std::string Count_Text(Real v) {
  if (v > -9.0e18 && v < 9.0e18) {
    return number_strings::Integer_Image(static_cast<std::int64_t>(v));
  }
  return v < 0 ? "below -9e18" : "above 9e18";
}

void Check_Oversampling(std::int32_t oversampling) {
  if (oversampling < 1 || oversampling > Maximum_Oversampling) {
    Fail("oversampling " + number_strings::Integer_Image(oversampling) + " is outside 1 .. " +
         number_strings::Integer_Image(Maximum_Oversampling));
  }
}

Picture_Layout Layout(const vectors::Box& frame, Real staff_height, Real horizontal_factor,
                      std::int32_t oversampling, Real frame_tolerance) {
  Check_Oversampling(oversampling);
  const Real sy = staff_height / Units_Per_Staff_Height;
  const Real sx = sy * horizontal_factor;
  const Real tx = Pixel_Tolerance(frame_tolerance, sx, oversampling);
  const Real ty = Pixel_Tolerance(frame_tolerance, sy, oversampling);
  // Whole numbers computed as Reals, so that no value can overflow on the way.
  const Real x0 = Snapped_Ceiling(-0.5 - sx * frame.Low.X, tx) + 1.0;
  const Real y0 = Snapped_Ceiling(-0.5 - sy * frame.Low.Y, ty) + 1.0;
  Real w = Snapped_Ceiling(sx * frame.High.X - 0.5, tx) + x0;
  Real h = Snapped_Ceiling(sy * frame.High.Y - 0.5, ty) + y0;
  if (std::isnan(w) || std::isnan(h) || std::isinf(x0) || std::isinf(y0)) {
    Fail("frame or scale is not a finite number");
  }
  // A frame of no width or no height on a pixel edge would be no pixel wide
  // or high: it is one, as anywhere else.
  if (frame.Low.X == frame.High.X) w = std::max(w, 1.0);
  if (frame.Low.Y == frame.High.Y) h = std::max(h, 1.0);
  if (w < 1.0 || h < 1.0) {
    Fail("picture would be " + Count_Text(w) + " x " + Count_Text(h) +
         " pixels; width and height must be at least 1");
  }
  const Real most = static_cast<Real>(Maximum_Side);
  if (w > most || h > most) {
    Fail("picture too large: " + Count_Text(w) + " x " + Count_Text(h) + " pixels (at most " +
         number_strings::Integer_Image(Maximum_Side) + " each way)");
  }
  return {real_numbers::To_Integer(w), real_numbers::To_Integer(h), x0, y0, sx, sy};
}

Picture_Layout Layout(glyphs::Glyph g, Real staff_height, Real horizontal_factor,
                      std::int32_t oversampling) {
  if (g == nullptr) throw errors::Index_Error("render the null glyph");
  return Layout(glyphs::Frame(g), staff_height, horizontal_factor, oversampling);
}

}  // namespace picture_layouts
