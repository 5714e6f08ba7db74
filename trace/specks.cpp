#include "trace/specks.hpp"


namespace specks {

std::int64_t Enclosed_Area(glyphs::Path path) {
  if (lists::Is_Empty(path)) return 0;
  // The shoelace sum in whole numbers. Twice the area of a path within a
  // bitmap is below 2^63, so the sum taken modulo 2^64 (where unsigned
  // arithmetic wraps, as signed may not) is exact.
  std::uint64_t twice = 0;
  vectors::Vector from = lists::Last_Element(path)->End_Point;
  for (lists::Node<lines::Segment> n = lists::First_Node(path); n != nullptr;
       n = lists::Next_Node(n)) {
    const vectors::Vector to = lists::Element_Of(n)->End_Point;
    twice += static_cast<std::uint64_t>(from.X) * static_cast<std::uint64_t>(to.Y) -
             static_cast<std::uint64_t>(to.X) * static_cast<std::uint64_t>(from.Y);
    from = to;
  }
  const std::uint64_t magnitude = twice >> 63 != 0 ? 0 - twice : twice;
  return static_cast<std::int64_t>(magnitude / 2);
}

bool Is_Speck(glyphs::Path path, std::int64_t n) {
  if (n <= 0 || lists::Length(path) / 4 > n) return false;
  return Enclosed_Area(path) <= n;
}

}  // namespace specks
