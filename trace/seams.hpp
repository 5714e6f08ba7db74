// seams: outlines made whole again from the pieces that strips of a bitmap,
// traced side by side, leave at their seams.
//
// The strips are joined in order from the top. The pieces of the strips
// joined so far that are still open hang from the bottom seam as chains,
// each a run of pieces whose corners follow one another, with both ends at
// that seam. The next strip's pieces meet them there, end for end by
// position: chains and pieces that now close into a ring are whole
// outlines; the rest are the new chains. A whole outline closes, in the
// sweep of the whole bitmap, at the last event of its pieces in the strip
// that completes it, and starts at the corner after the edge of that event:
// so it is given here, its corners those the whole sweep would give, with
// the number of that event.
//
// Join either joins the strip or, where it runs short of memory, raises
// std::bad_alloc and leaves the joiner and the pieces as they were, so
// that it can be called again. Memory: the corners of the chains, nothing
// else between strips; a whole outline keeps its pieces' corners, not a
// copy, until it is destroyed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "trace/sweep.hpp"

namespace seams {

class Joiner;

// The pieces of a whole outline; moved, never copied.
class Whole_Outline {
public:
  Whole_Outline() = default;
  Whole_Outline(Whole_Outline&& other) noexcept { *this = std::move(other); }
  Whole_Outline& operator=(Whole_Outline&& other) noexcept;
  ~Whole_Outline();

  // The strip's event that closed it.
  std::int64_t Event = -1;

  std::size_t Size() const;
  // Calls EACH (corner) for its corners in order, from its first.
  template <typename F>
  void Each_Corner(F&& each) const;

private:
  friend class Joiner;
  struct Link {
    sweep::Corners Points;
    Link* Next = nullptr;
    std::int64_t Event = -1;
    std::size_t After_Edge = 0;
  };
  static void Free(Link* head) noexcept;
  // The closing piece first, whose corners from Cut on come first and the
  // rest last, then the others in order.
  Link* head_ = nullptr;
  std::size_t cut_ = 0;
};

class Joiner {
public:
  Joiner() = default;
  Joiner(const Joiner&) = delete;
  Joiner& operator=(const Joiner&) = delete;
  ~Joiner();

  // The next strip's PIECES, whose top ends meet the ends the strips above
  // left, and BOTTOM_ENDS, the number of ends at its bottom. Appends the
  // outlines completed in it to WHOLE, in no particular order; the pieces'
  // corners are taken.
  void Join(std::vector<sweep::Piece>& pieces, std::int32_t bottom_ends,
            std::vector<Whole_Outline>& whole);

  // Ends at the bottom seam of the strips joined so far.
  std::int32_t Open_Ends() const { return static_cast<std::int32_t>(bottom_.size()); }

private:
  using Link = Whole_Outline::Link;
  struct Chain {
    Link* Head = nullptr;
    Link* Tail = nullptr;
    std::int32_t Back = 0;  // the bottom position of its last piece's back
  };
  static void Append(Link*& head, Link*& tail, Link* link);

  // The chains at the bottom seam, by the position of their fronts; null at
  // back ends.
  std::vector<Chain*> bottom_;
};

template <typename F>
void Whole_Outline::Each_Corner(F&& each) const {
  if (head_ == nullptr) return;
  const sweep::Corners& first = head_->Points;
  for (std::size_t i = cut_; i < first.size(); ++i) each(first[i]);
  for (const Link* l = head_->Next; l != nullptr; l = l->Next) {
    for (const sweep::Corner c : l->Points) each(c);
  }
  for (std::size_t i = 0; i < cut_; ++i) each(first[i]);
}

}  // namespace seams
