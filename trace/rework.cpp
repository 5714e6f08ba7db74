#include "trace/rework.hpp"

#include "front/ordered_work.hpp"
#include "trace/specks.hpp"
#include "trace/stairs.hpp"

namespace rework {

Reworked Reworker::Rework(glyphs::Path path) {
  Reworked r;
  if (specks::Is_Speck(path, settings_.Specks)) {
    glyphs::Release_Path(path);
    r.Done = Speck_Dropped;
    return r;
  }
  if (settings_.Pixels || stairs::Is_Dot(path, Stair_Tolerance) ||
      stairs::Collapses(path, Stair_Tolerance)) {
    r.Outline = path;
    r.Done = Pixels_Kept;
    return r;
  }
  if (settings_.Smoothing.Radius > 0.0 && smoother_.Smooth_Path(path, settings_.Smoothing)) {
    r.Done |= Smoothed;
  } else {
    path = stairs::Remove_Path_Stairs(path, Stair_Tolerance);
    r.Done |= Stairs_Removed;
  }
  if (!settings_.Straight) {
    const curves::Parallel parallel = [jobs = settings_.Jobs](
                                          std::size_t count,
                                          const std::function<void(std::size_t)>& work) {
      ordered_work::For_Each(jobs, count, work);
    };
    const curves::Parallel* on_threads = settings_.Jobs > 1 ? &parallel : nullptr;
    fitter_.Clear();
    for (const Real tolerance : Curve_Tolerances) {
      // A pass that could merge nothing is not walked.
      if (tolerance < fitter_.Least_Error()) continue;
      path = fitter_.Make_Path_Curves(path, tolerance, on_threads);
    }
    r.Done |= Curves_Made;
  }
  r.Outline = path;
  return r;
}

}  // namespace rework
