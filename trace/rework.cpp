/*
 * Takes one closed path through its clean-up to a final outline, noting in Done which steps were
 * applied. Specks are dropped first, paths to be kept as pixels return early, and the rest are
 * evened out and then fitted with curves; scan settings send a path down a separate branch with
 * its own tests. A path is either released here or handed back in Outline.
 */
#include "trace/rework.hpp"

#include "front/ordered_work.hpp"
#include "trace/specks.hpp"
#include "trace/stairs.hpp"

namespace rework {

Reworked Reworker::Rework(glyphs::Path path) {
  Reworked r;
  if (settings_.Scan != nullptr) return Rework_Scan(path);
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
  // Stairs are removed only where smoothing is off or Smooth_Path returns false, so a path
  // reaching this point gets exactly one of the two marks.
  if (settings_.Smoothing.Radius > 0.0 && smoother_.Smooth_Path(path, settings_.Smoothing)) {
    r.Done |= Smoothed;
  } else {
    path = stairs::Remove_Path_Stairs(path, Stair_Tolerance);
    r.Done |= Stairs_Removed;
  }
  if (!settings_.Straight) {
    Make_Curves(path, 1.0);
    r.Done |= Curves_Made;
  }
  r.Outline = path;
  return r;
}

Reworked Reworker::Rework_Scan(glyphs::Path path) {
  Reworked r;
  if (scan_paths::Is_Speck(path, *settings_.Scan)) {
    glyphs::Release_Path(path);
    r.Done = Speck_Dropped;
    return r;
  }
  if (settings_.Pixels) {
    r.Outline = path;
    r.Done = Pixels_Kept;
    return r;
  }
  if (smoother_.Smooth_Points(path, settings_.Scan->Smoothing)) r.Done |= Smoothed;
  if (!settings_.Straight) {
    // Its outline lies on the edge to a fraction of a pixel, with no
    // stairs to flatten: the curves keep closer to it.
    Make_Curves(path, scan_paths::Curve_Tolerance_Share);
    r.Done |= Curves_Made;
  }
  r.Outline = path;
  return r;
}

void Reworker::Make_Curves(glyphs::Path& path, Real share) {
  const curves::Parallel parallel = [jobs = settings_.Jobs](
                                        std::size_t count,
                                        const std::function<void(std::size_t)>& work) {
    ordered_work::For_Each(jobs, count, work);
  };
  const curves::Parallel* on_threads = settings_.Jobs > 1 ? &parallel : nullptr;
  fitter_.Clear();
  // Each pass refits the path the previous one returned. With a share of 0.5, a tolerance of 0.4
  // is applied as 0.2, and skipped if the least error is 0.3.
  for (const Real tolerance : Curve_Tolerances) {
    // A pass that could merge nothing is not walked.
    if (tolerance * share < fitter_.Least_Error()) continue;
    path = fitter_.Make_Path_Curves(path, tolerance * share, on_threads);
  }
}

}  // namespace rework
