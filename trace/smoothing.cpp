#include "trace/smoothing.hpp"

#include <algorithm>
#include <cmath>

#include "outline/straights.hpp"

namespace smoothing {

namespace {

using Node = lists::Node<lines::Segment>;

constexpr Real Degrees_Per_Radian = 57.29577951308232;

// The turn at a sample, in degrees, between the chords to the samples REACH
// before and after it.
Real Turn(Vector before, Vector at, Vector after) {
  const Vector a{at.X - before.X, at.Y - before.Y};
  const Vector b{after.X - at.X, after.Y - at.Y};
  const Real cross = a.X * b.Y - a.Y * b.X;
  const Real dot = a.X * b.X + a.Y * b.Y;
  return std::fabs(std::atan2(cross, dot)) * Degrees_Per_Radian;
}

}  // namespace

glyphs::Path Smoother::Smooth_Path(glyphs::Path path, const Settings& settings) {
  if (settings.Radius <= 0.0 || lists::Is_Empty(path)) return path;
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
  const std::int64_t count = static_cast<std::int64_t>(samples_.size());
  const std::int64_t reach = std::max<std::int64_t>(2, std::llround(1.5 * settings.Radius));
  // Too small to have a shape of its own to smooth towards.
  if (count < 4 * reach) return path;
  const auto at = [count](std::int64_t i) {
    return static_cast<std::size_t>(((i % count) + count) % count);
  };

  turn_.assign(samples_.size(), 0.0);
  for (std::int64_t i = 0; i < count; ++i) {
    turn_[at(i)] = Turn(samples_[at(i - reach)], samples_[at(i)], samples_[at(i + reach)]);
  }
  // A corner turns most within its reach; of equal turns the first.
  corner_.assign(samples_.size(), 0);
  std::vector<std::int64_t> corners;
  for (std::int64_t i = 0; i < count; ++i) {
    const Real t = turn_[at(i)];
    if (t <= settings.Corner_Degrees) continue;
    bool most = true;
    for (std::int64_t j = i - reach; j <= i + reach && most; ++j) {
      const Real u = turn_[at(j)];
      most = j < i ? u < t : u <= t;
    }
    if (most) {
      corner_[at(i)] = 1;
      corners.push_back(i);
    }
  }

  const std::int64_t radius = std::min<std::int64_t>(
      static_cast<std::int64_t>(std::ceil(3.0 * settings.Radius)), (count - 1) / 2);
  weights_.resize(static_cast<std::size_t>(radius) + 1);
  for (std::int64_t j = 0; j <= radius; ++j) {
    const Real d = static_cast<Real>(j) / settings.Radius;
    weights_[static_cast<std::size_t>(j)] = std::exp(-0.5 * d * d);
  }
  // How far each window reaches back and on; none reaches across a corner.
  std::vector<std::int64_t> back(samples_.size(), radius), on(samples_.size(), radius);
  for (std::size_t c = 0; c < corners.size(); ++c) {
    const std::int64_t a = corners[c];
    const std::int64_t b = c + 1 < corners.size() ? corners[c + 1] : corners[0] + count;
    back[at(a)] = on[at(a)] = 0;
    for (std::int64_t i = a + 1; i < b; ++i) {
      back[at(i)] = std::min(radius, i - a);
      on[at(i)] = std::min(radius, b - i);
    }
  }
  const auto average = [&](const std::vector<Vector>& source, std::vector<Vector>& target) {
    target.resize(source.size());
    for (std::int64_t i = 0; i < count; ++i) {
      const std::size_t k = at(i);
      const std::int64_t lo = i - back[k];
      const std::int64_t hi = i + on[k];
      Real x = 0.0, y = 0.0, total = 0.0;
      for (std::int64_t j = lo; j <= hi; ++j) {
        const Real w = weights_[static_cast<std::size_t>(j < i ? i - j : j - i)];
        const Vector s = source[at(j)];
        x += w * s.X;
        y += w * s.Y;
        total += w;
      }
      target[k] = {x / total, y / total};
    }
  };
  average(samples_, first_);
  for (std::size_t k = 0; k < samples_.size(); ++k) {
    samples_[k] = {samples_[k].X - first_[k].X, samples_[k].Y - first_[k].Y};
  }
  average(samples_, rest_);

  glyphs::Path smooth = nullptr;
  for (std::size_t k = 0; k < samples_.size(); ++k) {
    smooth = lists::Append(smooth, straights::New_Straight(
                                       {first_[k].X + rest_[k].X, first_[k].Y + rest_[k].Y}));
  }
  glyphs::Release_Path(path);
  return smooth;
}

}  // namespace smoothing
