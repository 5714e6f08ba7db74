#include "trace/smoothing.hpp"

#include <algorithm>
#include <cmath>

#include "outline/straights.hpp"

namespace smoothing {

namespace {

using Node = lists::Node<lines::Segment>;

constexpr Real Degrees_Per_Radian = 57.29577951308232;

// How sharply the outline turns at AT, between the chords from BEFORE and
// to AFTER: minus the cosine of the turn, which grows with the angle.
Real Sharpness(Vector before, Vector at, Vector after) {
  const Vector a{at.X - before.X, at.Y - before.Y};
  const Vector b{after.X - at.X, after.Y - at.Y};
  const Real lengths = std::sqrt((a.X * a.X + a.Y * a.Y) * (b.X * b.X + b.Y * b.Y));
  return lengths > 0.0 ? -(a.X * b.X + a.Y * b.Y) / lengths : -1.0;
}

// How many samples before and after a sample its turn is measured over:
// far enough that the wander of a ragged edge does not look like a corner.
std::int64_t Corner_Reach(Real radius) {
  return std::max<std::int64_t>(2, std::llround(std::min(1.5 * radius, 1e15)));
}

// How many samples before and after a sample its average reaches: three
// standard deviations, where the Gaussian's weight is down to 1 %.
std::int64_t Window_Span(Real radius) {
  return static_cast<std::int64_t>(std::ceil(std::min(3.0 * radius, 1e15)));
}

}  // namespace

bool Smoother::Smooth_Path(glyphs::Path& path, const Settings& settings) {
  if (!(settings.Radius > 0.0) || lists::Is_Empty(path)) return false;
  const std::int64_t reach = Corner_Reach(settings.Radius);
  const std::int64_t span = Window_Span(settings.Radius);
  // The middle of every unit of every edge: one sample per pixel of outline.
  // Of a long edge only the ends, as far as an average or a turn there
  // reaches: what lies between is on the same line and adds nothing but
  // memory. No average reaches across the gap (it would pull the samples
  // along the line, past the edge's ends).
  const std::int64_t end_samples = span + reach + 1;
  samples_.clear();
  gaps_.clear();
  Vector from = lists::Last_Element(path)->End_Point;
  for (Node n = lists::First_Node(path); n != nullptr; n = lists::Next_Node(n)) {
    const Vector to = lists::Element_Of(n)->End_Point;
    const Real length = std::fabs(to.X - from.X) + std::fabs(to.Y - from.Y);
    const Vector step{(to.X - from.X) / length, (to.Y - from.Y) / length};
    const auto units = static_cast<std::int64_t>(length);
    for (std::int64_t u = 0; u < units; ++u) {
      if (u == end_samples && units > 2 * end_samples) {
        gaps_.push_back(static_cast<std::int64_t>(samples_.size()) - 1);
        u = units - end_samples;
      }
      const Real j = static_cast<Real>(u) + 0.5;
      samples_.push_back({from.X + step.X * j, from.Y + step.Y * j});
    }
    from = to;
  }
  return Smooth_Samples(path, settings);
}

bool Smoother::Smooth_Points(glyphs::Path& path, const Settings& settings) {
  if (!(settings.Radius > 0.0) || lists::Is_Empty(path)) return false;
  samples_.clear();
  gaps_.clear();
  for (Node n = lists::First_Node(path); n != nullptr; n = lists::Next_Node(n)) {
    samples_.push_back(lists::Element_Of(n)->End_Point);
  }
  return Smooth_Samples(path, settings);
}

bool Smoother::Smooth_Samples(glyphs::Path& path, const Settings& settings) {
  const std::int64_t reach = Corner_Reach(settings.Radius);
  const std::int64_t span = Window_Span(settings.Radius);
  const auto count = static_cast<std::int64_t>(samples_.size());
  // Arrays grown for a long path are not kept for the short ones after it.
  const auto fit = [count](auto& array) {
    if (array.capacity() > 4 * static_cast<std::size_t>(count) + 4096) {
      array.clear();
      array.shrink_to_fit();
    }
  };
  fit(line_);
  fit(averaged_);
  fit(turns_);
  if (samples_.capacity() > 4 * static_cast<std::size_t>(count) + 4096) samples_.shrink_to_fit();
  // Too small to have a shape of its own to smooth towards.
  if (count < 4 * reach) return false;
  const auto at = [count](std::int64_t i) {
    return static_cast<std::size_t>(((i % count) + count) % count);
  };

  turns_.resize(samples_.size());
  for (std::int64_t i = 0; i < count; ++i) {
    turns_[at(i)] = Sharpness(samples_[at(i - reach)], samples_[at(i)], samples_[at(i + reach)]);
  }
  // A corner turns most within its reach; of equal turns the first.
  const Real corner = -std::cos(settings.Corner_Degrees / Degrees_Per_Radian);
  corners_.clear();
  for (std::int64_t i = 0; i < count; ++i) {
    const Real t = turns_[at(i)];
    if (!(t > corner)) continue;
    bool most = true;
    for (std::int64_t j = i - reach; j <= i + reach && most; ++j) {
      const Real u = turns_[at(j)];
      most = j < i ? u < t : u <= t;
    }
    if (most) corners_.push_back(i);
  }

  const std::int64_t radius = std::min(span, (count - 1) / 2);
  // The Gaussian from -radius to radius: weights_[radius + d] for the
  // sample d away.
  weights_.resize(static_cast<std::size_t>(2 * radius + 1));
  for (std::int64_t j = 0; j <= radius; ++j) {
    const Real d = static_cast<Real>(j) / settings.Radius;
    weights_[static_cast<std::size_t>(radius + j)] = weights_[static_cast<std::size_t>(radius - j)] =
        std::exp(-0.5 * d * d);
  }
  // Where the windows stop: at corners, which stay where they are, and at
  // the gaps of long edges (between a sample and the next). In order, the
  // corner first where both fall on one sample.
  stops_.clear();
  for (std::size_t c = 0, g = 0; c < corners_.size() || g < gaps_.size();) {
    if (g == gaps_.size() || (c < corners_.size() && corners_[c] <= gaps_[g])) {
      stops_.push_back({corners_[c++], true});
    } else {
      stops_.push_back({gaps_[g++], false});
    }
  }
  // The samples from the first stop on (from the sample after it, for a
  // gap), in a line with the outline's wrap copied before and after it, so
  // that no window needs a modulo: sample i from there is line_[radius + i].
  // The first stop then closes the outline again: a corner as sample count,
  // a gap after sample count - 1.
  std::int64_t first = 0;
  if (!stops_.empty()) {
    const Stop anchor = stops_.front();
    first = anchor.Corner ? anchor.At : anchor.At + 1;
    for (Stop& stop : stops_) stop.At = static_cast<std::int64_t>(at(stop.At - first));
    if (anchor.Corner) {
      stops_.push_back({count, true});
    } else {
      stops_.erase(stops_.begin());
      stops_.push_back({count - 1, false});
    }
  }
  line_.resize(static_cast<std::size_t>(count + 2 * radius + 1));
  for (std::int64_t i = -radius; i <= count + radius; ++i) {
    line_[static_cast<std::size_t>(radius + i)] = samples_[at(first + i)];
  }
  // The average of the line around sample I, from LO to HI.
  const auto window = [&](std::int64_t i, std::int64_t lo, std::int64_t hi) {
    Real x = 0.0, y = 0.0, total = 0.0;
    const Vector* s = &line_[static_cast<std::size_t>(radius + lo)];
    const Real* w = &weights_[static_cast<std::size_t>(radius + lo - i)];
    for (std::int64_t j = lo; j <= hi; ++j, ++s, ++w) {
      x += *w * s->X;
      y += *w * s->Y;
      total += *w;
    }
    return Vector{x / total, y / total};
  };
  // Calls USE (i, lo, hi, whether i is a corner) for every sample in order
  // from the first stop, with the window no average reaches out of.
  const auto each = [&](auto use) {
    if (stops_.empty()) {
      for (std::int64_t i = 0; i < count; ++i) use(i, i - radius, i + radius, false);
      return;
    }
    std::int64_t left = 0;
    std::size_t next = 0;
    for (std::int64_t i = 0; i < count; ++i) {
      for (; stops_[next].At < i; ++next) {
        left = stops_[next].Corner ? stops_[next].At : stops_[next].At + 1;
      }
      if (stops_[next].Corner && stops_[next].At == i) {
        use(i, i, i, true);
        left = i;
      } else {
        use(i, std::max(left, i - radius), std::min(stops_[next].At, i + radius), false);
      }
    }
  };
  // Twice over: what the first average took away is averaged and given
  // back, which keeps curves from shrinking.
  averaged_.resize(static_cast<std::size_t>(count));
  each([&](std::int64_t i, std::int64_t lo, std::int64_t hi, bool) {
    averaged_[static_cast<std::size_t>(i)] = window(i, lo, hi);
  });
  for (std::int64_t i = -radius; i <= count + radius; ++i) {
    const Vector a = averaged_[static_cast<std::size_t>(((i % count) + count) % count)];
    Vector& v = line_[static_cast<std::size_t>(radius + i)];
    v = {v.X - a.X, v.Y - a.Y};
  }
  // What varies within half the radius is gone: a vertex every so many
  // samples (and at every corner) holds the whole shape, for less work in
  // the curve fitting.
  const std::int64_t step = std::max<std::int64_t>(
      1, static_cast<std::int64_t>(std::min(settings.Radius / 2.0, 1e15)));
  std::int64_t since = 0;
  glyphs::Path smooth = nullptr;
  each([&](std::int64_t i, std::int64_t lo, std::int64_t hi, bool is_corner) {
    since = is_corner ? 0 : since + 1;
    if (since % step != 0) return;
    const Vector a = averaged_[static_cast<std::size_t>(i)];
    const Vector rest = window(i, lo, hi);
    smooth = lists::Append(smooth, straights::New_Straight({a.X + rest.X, a.Y + rest.Y}));
  });
  glyphs::Release_Path(path);
  path = smooth;
  return true;
}

}  // namespace smoothing
