// The tracer against a plain sweep written from the rules themselves, with
// the absorbed path's remaining end found by walking the ends from the start:
// the tracer finds it in constant time and must give the same outline, path
// for path and vertex for vertex.
#include "trace/read_pbm.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "outline/straights.hpp"
#include "text/memory_streams.hpp"
#include "support/pbm_art.hpp"

namespace {

using Point = std::pair<std::int64_t, std::int64_t>;
using Outline = std::vector<std::vector<Point>>;

// The plain sweep. Paths are vectors of vertices that grow at both ends.
class Plain_Tracer {
public:
  // Each row must be as long as the first, whose length is taken as the width; no rows at all give
  // an empty outline. done_ is not emptied between calls, so each picture needs a Plain_Tracer of
  // its own.
  Outline Trace(const std::vector<std::string>& rows) {
    const int height = static_cast<int>(rows.size());
    const int width = height == 0 ? 0 : static_cast<int>(rows[0].size());
    // y is the height of the row's top edge above the bottom of the picture: of 3 rows, rows[0] is
    // scanned at 3 and rows[2] at 1.
    for (int y = height; y >= 1; --y) {
      const std::string& row = rows[height - y];
      std::vector<int> changes;
      bool previous = false;
      for (int i = 1; i <= width; ++i) {
        const bool b = row[i - 1] == '#';
        if (b != previous) changes.push_back(i - 1);
        previous = b;
      }
      // Ink that reaches the right side ends at the width, so changes always come in pairs: "#.#"
      // gives 0, 1, 2, 3.
      if (previous) changes.push_back(width);
      Scan(y, changes);
    }
    // Below the last row is paper, so the ends still open close here in pairs and complete their
    // paths.
    Scan(0, {});
    return done_;
  }

private:
  // A vertical edge at x, still growing downwards. An open path has exactly two of these in ends_,
  // one for its front and one for its back.
  struct End {
    int path;
    int x;
  };

  void Front(int p, int x, int y) { paths_[p].insert(paths_[p].begin(), {x, y}); }
  void Back(int p, int x, int y) { paths_[p].push_back({x, y}); }

  void Scan(int y, std::vector<int> changes) {
    // True while the rows above and below are both paper just left of the current position, false
    // while both are ink. An end met outside is the front of its path, one met inside is the back;
    // the three steps below all rely on this.
    bool outside = true;
    std::size_t e = 0;  // the current end
    std::size_t c = 0;  // the current change
    auto start_run = [&] {
      const int a = changes[c], b = changes[c + 1];
      c += 2;
      const int p = static_cast<int>(paths_.size());
      paths_.push_back({});
      // With a = 2 and b = 5 a run starts as 2, 5 and a hole as 5, 2. Either way the front lies
      // where ink begins and the back where it stops.
      if (outside) {
        Back(p, a, y);
        Back(p, b, y);
      } else {
        Back(p, b, y);
        Back(p, a, y);
      }
      // Inserted in place to keep ends_ sorted by x, then stepped over, so that later changes at
      // this boundary are not matched with them.
      ends_.insert(ends_.begin() + static_cast<std::ptrdiff_t>(e), {{p, a}, {p, b}});
      e += 2;
    };
    auto close_ends = [&] {
      const End e1 = ends_[e], e2 = ends_[e + 1];
      // Erased before the search below, so that the one end still naming an absorbed path is its
      // far end. Without moving, e now stands at the next end.
      ends_.erase(ends_.begin() + static_cast<std::ptrdiff_t>(e),
                  ends_.begin() + static_cast<std::ptrdiff_t>(e + 2));
      if (outside) {
        Front(e1.path, e1.x, y);
        Back(e2.path, e2.x, y);
      } else {
        Back(e1.path, e1.x, y);
        Front(e2.path, e2.x, y);
      }
      // Both ends belong to one path, so it is complete; the edge from its last vertex back to its
      // first is implied.
      if (e1.path == e2.path) {
        done_.push_back(paths_[e1.path]);
        return;
      }
      // The path whose back is at this boundary survives, because the other, whose front is here,
      // can then be appended in order.
      const int joined = outside ? e2.path : e1.path;
      const int absorbed = outside ? e1.path : e2.path;
      std::vector<Point>& first = paths_[outside ? e2.path : e1.path];
      const std::vector<Point>& second = paths_[outside ? e1.path : e2.path];
      first.insert(first.end(), second.begin(), second.end());
      for (End& end : ends_) {
        if (end.path == absorbed) {
          end.path = joined;
          break;
        }
      }
    };
    while (e < ends_.size() && c < changes.size()) {
      // Both comparisons are strict, so pairs that merely touch are matched instead. Ends at 1 and
      // 2 over changes at 2 and 3 neither close nor open: they move to 2 and 3 on the same path.
      if (c + 1 < changes.size() && changes[c + 1] < ends_[e].x) {
        start_run();
      } else if (e + 1 < ends_.size() && ends_[e + 1].x < changes[c]) {
        close_ends();
      } else {
        const int x = changes[c++];
        End& end = ends_[e];
        // An edge going straight down adds no vertex; one that shifts adds two, where it stops and
        // where it goes on.
        if (x != end.x) {
          if (outside) {
            Front(end.path, end.x, y);
            Front(end.path, x, y);
          } else {
            Back(end.path, end.x, y);
            Back(end.path, x, y);
          }
          end.x = x;
        }
        outside = !outside;
        ++e;
      }
    }
    while (c < changes.size()) start_run();
    while (e < ends_.size()) close_ends();
  }

  // Indexed by End::path, so finished and absorbed paths keep their places.
  std::vector<std::vector<Point>> paths_;
  std::vector<End> ends_;
  // In the order the paths close, which is compared too.
  Outline done_;
};

// A glyph without a path list gives an empty outline. The order of paths and the first vertex of
// each are kept, so a rotated path counts as different.
Outline Outline_Of(glyphs::Glyph g) {
  Outline outline;
  for (lists::Node<glyphs::Path> p = glyphs::Paths(g) ? glyphs::Paths(g)->First : nullptr; p != nullptr;
       p = p->Next) {
    outline.emplace_back();
    for (lists::Node<lines::Segment> s = p->Element->First; s != nullptr; s = s->Next) {
      const vectors::Vector v = s->Element->End_Point;
      outline.back().push_back({static_cast<std::int64_t>(v.X), static_cast<std::int64_t>(v.Y)});
    }
  }
  return outline;
}

Outline Traced(const std::vector<std::string>& rows) {
  memory_streams::Memory_Stream input(pbm_art::Pbm(rows));
  return Outline_Of(read_pbm::Read_PBM(input));
}

// The generator is shared by reference, so each call continues its sequence. How
// bernoulli_distribution uses the numbers is up to the standard library, so the pictures may
// differ between libraries.
std::vector<std::string> Random_Rows(std::mt19937& random, int width, int height, double black) {
  std::bernoulli_distribution pixel(black);
  std::vector<std::string> rows(height, std::string(width, '.'));
  for (std::string& row : rows) {
    for (char& c : row) c = pixel(random) ? '#' : '.';
  }
  return rows;
}

TEST(Read_PBM, GivesTheOutlineOfThePlainSweep) {
  std::mt19937 random(12345);
  for (int i = 0; i < 300; ++i) {
    const int width = 1 + static_cast<int>(random() % 40);
    const int height = 1 + static_cast<int>(random() % 30);
    const double black = (random() % 9 + 1) / 10.0;
    const auto rows = Random_Rows(random, width, height, black);
    ASSERT_EQ(Traced(rows), Plain_Tracer().Trace(rows)) << width << " x " << height;
  }
}

TEST(Read_PBM, GivesTheOutlineOfThePlainSweepOnWorstCases) {
  std::mt19937 random(7);
  std::vector<std::string> checks(120, std::string(150, '.'));
  // Each row's 150 changes lie one column from the ends above, so in the plain sweep every end
  // shifts at every inner boundary and 75 paths stay open until the bottom.
  for (int r = 0; r < 120; ++r) {
    for (int c = 0; c < 150; ++c) checks[r][c] = (r + c) % 2 == 0 ? '#' : '.';
  }
  EXPECT_EQ(Traced(checks), Plain_Tracer().Trace(checks));
  const auto noise = Random_Rows(random, 200, 160, 0.5);
  EXPECT_EQ(Traced(noise), Plain_Tracer().Trace(noise));
}

TEST(Read_PBM, FrameIsTheBitmapAndWhiteGivesNoPaths) {
  memory_streams::Memory_Stream input(pbm_art::Pbm({".....", "....."}));
  const glyphs::Glyph g = read_pbm::Read_PBM(input);
  // Without ink there is no outline to measure, so the frame has to come from the bitmap's size.
  EXPECT_EQ(lists::Length(glyphs::Paths(g)), 0);
  EXPECT_EQ(glyphs::Frame(g).High.X, 5);
  EXPECT_EQ(glyphs::Frame(g).High.Y, 2);
  EXPECT_EQ(glyphs::Frame(g).Low.X, 0);
}

TEST(Read_PBM, HandsEachPathOnAsItClosesAndKeepsWhatTheHookReturns) {
  // The hole closes at the boundary below the middle row, the outer square at
  // the bottom; the glyph keeps the path the hook returns, not the one it was
  // given.
  memory_streams::Memory_Stream input(pbm_art::Pbm({"###", "#.#", "###"}));
  std::vector<std::int64_t> lengths;
  std::vector<glyphs::Path> returned;
  const glyphs::Glyph g = read_pbm::Read_PBM(input, [&](glyphs::Path p) {
    lengths.push_back(lists::Length(p));
    glyphs::Path other = nullptr;
    other = lists::Append(other, straights::New_Straight({0.0, 0.0}));
    returned.push_back(other);
    return other;
  });
  // One vertex for each corner, of the hole first and then of the square.
  EXPECT_EQ(lengths, (std::vector<std::int64_t>{4, 4}));
  glyphs::Path_List paths = glyphs::Paths(g);
  std::vector<glyphs::Path> kept;
  lists::Reset(paths);
  while (lists::Next(paths)) kept.push_back(lists::Current_Element(paths));
  // Paths are pointers, so this checks for the very lists the hook returned, in the same order.
  EXPECT_EQ(kept, returned);
}

TEST(Read_PBM, SpareBitsOfARowAreNotPixels) {
  // Rows of width 5 padded with ones instead of zeros: the three spare bits
  // of each row's byte must not add ink at the right edge.
  const std::vector<std::string> art = {"#...#", ".#.#.", "..#.."};
  std::string padded = pbm_art::Pbm(art);
  // Five pixels fit in one byte, so the last three bytes are the rows. The first pixel is the high
  // bit: "#...#" is 0x88 and becomes 0x8F.
  for (std::size_t i = padded.size() - art.size(); i < padded.size(); ++i) padded[i] |= 0x07;
  memory_streams::Memory_Stream input(padded);
  EXPECT_EQ(Outline_Of(read_pbm::Read_PBM(input)), Plain_Tracer().Trace(art));
}

}  // namespace
