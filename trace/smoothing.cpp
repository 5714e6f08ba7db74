#include "trace/smoothing.hpp"

#include <algorithm>
#include <cmath>

#include "outline/straights.hpp"

namespace smoothing {

namespace {

using Node = lists::Node<lines::Segment>;

constexpr Real Degrees_Per_Radian = 57.29577951308232;

// The turn at AT, in degrees, between the chords from BEFORE and to AFTER.
Real Turn(Vector before, Vector at, Vector after) {
  const Vector a{at.X - before.X, at.Y - before.Y};
  const Vector b{after.X - at.X, after.Y - at.Y};
  const Real cross = a.X * b.Y - a.Y * b.X;
  const Real dot = a.X * b.X + a.Y * b.Y;
  return std::fabs(std::atan2(cross, dot)) * Degrees_Per_Radian;
}

// How many samples before and after a sample its turn is measured over:
// far enough that the wander of a ragged edge does not look like a corner.
std::int64_t Corner_Reach(Real radius) {
  return std::max<std::int64_t>(2, std::llround(std::min(1.5 * radius, 1e15)));
}

}  // namespace

glyphs::Path Smoother::Smooth_Path(glyphs::Path path, const Settings& settings) {
  if (!(settings.Radius > 0.0) || lists::Is_Empty(path)) return path;
  // The middle of every unit of every edge: one sample per pixel of outline.
  samples_.clear();
  Vector from = lists::Last_Element(path)->End_Point;
  for (Node n = lists::First_Node(path); n != nullptr; n = lists::Next_Node(n)) {
    const Vector to = lists::Element_Of(n)->End_Point;
    const Real length = std::fabs(to.X - from.X) + std::fabs(to.Y - from.Y);
    const Vector step{(to.X - from.X) / length, (to.Y - from.Y) / length};
    for (Real j = 0.5; j < length; j += 1.0) {
      samples_.push_back({from.X + step.X * j, from.Y + step.Y * j});
    }
    from = to;
  }
  const auto count = static_cast<std::int64_t>(samples_.size());
  const std::int64_t reach = Corner_Reach(settings.Radius);
  // Too small to have a shape of its own to smooth towards.
  if (count < 4 * reach) return path;
  const auto at = [count](std::int64_t i) {
    return static_cast<std::size_t>(((i % count) + count) % count);
  };

  turns_.resize(samples_.size());
  for (std::int64_t i = 0; i < count; ++i) {
    turns_[at(i)] = Turn(samples_[at(i - reach)], samples_[at(i)], samples_[at(i + reach)]);
  }
  // A corner turns most within its reach; of equal turns the first.
  corners_.clear();
  for (std::int64_t i = 0; i < count; ++i) {
    const Real t = turns_[at(i)];
    if (t <= settings.Corner_Degrees) continue;
    bool most = true;
    for (std::int64_t j = i - reach; j <= i + reach && most; ++j) {
      const Real u = turns_[at(j)];
      most = j < i ? u < t : u <= t;
    }
    if (most) corners_.push_back(i);
  }

  const std::int64_t radius = std::min<std::int64_t>(
      static_cast<std::int64_t>(std::ceil(3.0 * settings.Radius)), (count - 1) / 2);
  weights_.resize(static_cast<std::size_t>(radius) + 1);
  for (std::int64_t j = 0; j <= radius; ++j) {
    const Real d = static_cast<Real>(j) / settings.Radius;
    weights_[static_cast<std::size_t>(j)] = std::exp(-0.5 * d * d);
  }
  // Calls USE (i, average of SOURCE around i, whether i is a corner) for
  // every sample in order, from the first corner on; no window reaches
  // across a corner, and a corner is its own average.
  const auto average = [&](const std::vector<Vector>& source, auto use) {
    const auto window = [&](std::int64_t i, std::int64_t lo, std::int64_t hi) {
      Real x = 0.0, y = 0.0, total = 0.0;
      for (std::int64_t j = lo; j <= hi; ++j) {
        const Real w = weights_[static_cast<std::size_t>(j < i ? i - j : j - i)];
        const Vector s = source[at(j)];
        x += w * s.X;
        y += w * s.Y;
        total += w;
      }
      use(at(i), Vector{x / total, y / total}, false);
    };
    if (corners_.empty()) {
      for (std::int64_t i = 0; i < count; ++i) window(i, i - radius, i + radius);
      return;
    }
    for (std::size_t c = 0; c < corners_.size(); ++c) {
      const std::int64_t a = corners_[c];
      const std::int64_t b = c + 1 < corners_.size() ? corners_[c + 1] : corners_[0] + count;
      use(at(a), source[at(a)], true);
      for (std::int64_t i = a + 1; i < b; ++i) {
        window(i, std::max(a, i - radius), std::min(b, i + radius));
      }
    }
  };
  // Twice over: what the first average took away is averaged and given
  // back, which keeps curves from shrinking.
  averaged_.resize(samples_.size());
  average(samples_, [&](std::size_t k, Vector v, bool) { averaged_[k] = v; });
  for (std::size_t k = 0; k < samples_.size(); ++k) {
    samples_[k] = {samples_[k].X - averaged_[k].X, samples_[k].Y - averaged_[k].Y};
  }
  // What varies within half the radius is gone: a vertex every so many
  // samples (and at every corner) holds the whole shape, for less work in
  // the curve fitting.
  const std::int64_t step = std::max<std::int64_t>(
      1, static_cast<std::int64_t>(std::min(settings.Radius / 2.0, 1e15)));
  std::int64_t since = 0;
  glyphs::Path smooth = nullptr;
  average(samples_, [&](std::size_t k, Vector v, bool corner) {
    since = corner ? 0 : since + 1;
    if (since % step != 0) return;
    smooth = lists::Append(smooth, straights::New_Straight(
                                       {averaged_[k].X + v.X, averaged_[k].Y + v.Y}));
  });
  glyphs::Release_Path(path);
  return smooth;
}

}  // namespace smoothing
