// sweep: the row-boundary sweep that traces pixel outlines, over the whole
// bitmap or over one strip of its rows.
//
// At each boundary between two rows, from the top down, the colour changes
// of the row below are matched against the open path ends left by the row
// above: a run that touches nothing above starts a path, an end that goes
// on is extended, two neighbouring ends with nothing below between them
// are joined (or, when they are the two ends of one path, close it). Paths
// are closed polygons of straight segments in pixel units, y upwards, one
// vertex per corner and none elsewhere, black on the right; each closed
// path starts at the far end of the edge that closed it. Every join or
// close is an event, numbered in the order of the scan (boundary by
// boundary, left to right): the paths close in that order.
//
// A strip starts under the colour changes of the row above its top, each
// an open end whose path lies above (a stub). Outlines that close within
// the strip are handed on as they close; the rest leave the strip as
// pieces, each a run of corners from the end where the outline is
// followed into it (its front) to the end where it leaves (its back),
// attached at the top or the bottom of the strip by their positions among
// the ends there. Where an outline's pieces meet at a seam, the corners of
// one follow those of the other; at a top end whose position is odd, and
// at a bottom end whose position is even, a piece is entered (its front).
//
// Working memory: the open paths, a corner in 8 bytes, nothing per row. The
// pieces and paths are made on the thread that sweeps; what is left open
// when a sweep is destroyed is released.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "outline/glyphs.hpp"
#include "trace/edge_points.hpp"

namespace sweep {

struct Corner {
  std::int32_t X;
  std::int32_t Y;
  bool operator==(const Corner&) const = default;
};
using Corners = std::vector<Corner>;

// Where a piece's end lies: at the strip's top or bottom, by its position
// among the ends there from the left.
struct Attachment {
  bool Top;
  std::int32_t Position;
};

struct Piece {
  Corners Points;
  Attachment Front;
  Attachment Back;
  // For a piece whose ends are both at the top: the event that joined its
  // last two open ends, and the index in Points of the corner after the
  // edge it joined them with. Where the outline closes there, its path
  // starts at that corner.
  std::int64_t Event = -1;
  std::size_t After_Edge = 0;
};

// The x positions where the colour changes along a row of WIDTH pixels
// (packed 8 to a byte, most significant bit first, 1 black), from white at
// the left, appended to CHANGES.
void Row_Changes(const std::uint8_t* row, std::int32_t width, std::vector<std::int32_t>& changes);

class Sweep {
public:
  // Takes each path that closes, with its event.
  using Closed = std::function<void(glyphs::Path, std::int64_t event)>;

  explicit Sweep(const Closed& closed) : closed_(closed) {}
  // With POINTS (a grayscale scan's, set before each boundary by its
  // reader), a vertex at the point of every unit edge instead of every
  // corner (edge_points), in the same order along the outline; for the
  // sweep of the whole picture, not a strip's (pieces keep corners). Each
  // point takes two corners' room in the chains, its two coordinates' bits.
  Sweep(const Closed& closed, const edge_points::Boundary* points)
      : closed_(closed), points_(points) {}
  Sweep(const Sweep&) = delete;
  Sweep& operator=(const Sweep&) = delete;
  ~Sweep();

  // Begins a strip under a row whose colour changes are ABOVE (none at the
  // top of the bitmap): one stub each.
  void Start(const std::vector<std::int32_t>& above);

  // The colour changes of the row below the next boundary (none below the
  // bottom boundary, 0); Scan_Boundary uses and clears them.
  std::vector<std::int32_t> Changes;
  void Scan_Boundary(std::int32_t y);

  // Events so far.
  std::int64_t Events() const { return events_; }

  // After the strip's last boundary: the pieces that leave it, and in
  // BOTTOM_ENDS the number of ends at its bottom. Releases their paths.
  std::vector<Piece> Take_Pieces(std::int32_t& bottom_ends);

private:
  struct Open_Path;
  struct Path_End {
    Open_Path* Open;
    std::int32_t X;
  };
  using End_List = lists::List<Path_End>;
  using End_Node = lists::Node<Path_End>;
  // An open path's corners in blocks, filled from the back of the first
  // block and the front of the last, so that the path grows at both ends
  // and two paths join without copying.
  static constexpr int Block_Corners = 30;
  struct Block {
    Corner Items[Block_Corners];
    Block* Next;
    std::int32_t First;
    std::int32_t End;
  };
  struct Chain {
    Block* Head = nullptr;
    Block* Tail = nullptr;
    std::int64_t Count = 0;
  };
  // An open path and its two ends: either the node of Ends that names it,
  // or, for an end at the top of the strip, its position there.
  struct Open_Path {
    Chain Outline;
    End_Node Ends[2];
    std::int32_t Top[2];
    // Set when the path's last open end went: see Piece.
    std::int64_t Event;
    std::int64_t After_Edge;
    // For releasing what is left: see the destructor.
    bool Gathered;
    Open_Path* Next_Gathered;
  };

  bool Has_Change() const { return next_change_ < Changes.size(); }
  static void Prepend(Chain& chain, Corner c);
  static void Append(Chain& chain, Corner c);
  static void Release(Chain& chain);
  static glyphs::Path Path_Of(const Chain& chain);
  Corner Corner_At(std::int32_t x) const { return {x, y_}; }
  // A scan's point, in two corners' room, at the chain's start or its end.
  static void Put(Chain& chain, vectors::Vector p, bool prepend);
  // The points of the horizontal unit edges from X towards TO, the one at
  // X first, put at the chain's start (PREPEND) or at its end.
  void Run_Points(Chain& chain, std::int32_t x, std::int32_t to, bool prepend) const;
  // The point of the vertical unit edge at X in the row above the boundary.
  vectors::Vector Side_Point(std::int32_t x) const { return points_->Vertical(x); }
  // The closed path of a chain of points.
  static glyphs::Path Path_Of_Points(const Chain& chain);
  void Start_Run();
  void Close_Ends();
  void Continue_End();
  Open_Path* New_Open();
  void Release(Open_Path* open);
  void Clear_Ends();

  const Closed& closed_;
  const edge_points::Boundary* points_ = nullptr;
  End_List ends_ = nullptr;
  // Paths whose ends are both at the top, in the order they were made so.
  std::vector<Open_Path*> hanging_;
  std::size_t next_change_ = 0;
  std::int32_t y_ = 0;
  bool outside_ = true;
  std::int64_t events_ = 0;
};

}  // namespace sweep
