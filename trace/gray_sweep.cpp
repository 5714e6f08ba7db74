#include "trace/gray_sweep.hpp"

#include <vector>

#include "raster/pgm_rows.hpp"
#include "raster/scan_levels.hpp"

namespace gray_sweep {

namespace {

class Gray_Rows final : public read_pbm::Row_Source {
public:
  Gray_Rows(pipes::Byte_Stream& stream, const pgm_rows::Header& header, std::int32_t block)
      : stream_(stream), header_(header),
        leveller_(header.Width, header.Height, header.Maxval, block), y_(header.Height) {}

  void Next_Row(std::vector<std::int32_t>& changes) override {
    while (leveller_.Needs_Row()) {
      pgm_rows::Read_Row(stream_, header_, bytes_, raw_);
      leveller_.Take_Row(raw_);
    }
    above_.swap(below_);
    below_ = leveller_.Next_Row();
    bool ink = false;
    for (std::size_t x = 0; x < below_.size(); ++x) {
      if ((below_[x] >= edge_points::Ink_From) != ink) {
        changes.push_back(static_cast<std::int32_t>(x));
        ink = !ink;
      }
    }
    if (ink) changes.push_back(header_.Width);
    points_.Set(y_ == header_.Height ? nullptr : above_.data(), below_.data(), header_.Width, y_);
    y_ -= 1;
  }

  void After_Last_Row() override { points_.Set(below_.data(), nullptr, header_.Width, 0); }

  const edge_points::Boundary& Points() const override { return points_; }

private:
  pipes::Byte_Stream& stream_;
  const pgm_rows::Header header_;
  scan_levels::Leveller leveller_;
  std::vector<std::uint8_t> bytes_;
  std::vector<std::uint16_t> raw_;
  std::vector<float> above_, below_;
  edge_points::Boundary points_;
  std::int32_t y_;
};

}  // namespace

std::int64_t Trace_Picture(pipes::Byte_Stream& stream, real_numbers::Real staff_height,
                           const std::function<void(Picture)>& sized,
                           const std::function<void(glyphs::Path)>& closed, read_pbm::Rows rows) {
  const pnm::Magic_Number magic = pnm::Read_Magic(stream);
  if (magic[0] != 'P' || magic[1] != '5') {
    return read_pbm::Trace_Paths(
        stream, magic, [&](pbm::Size size) { sized({size, false}); }, closed, rows);
  }
  const pgm_rows::Header header = pgm_rows::Read_Header_After_Magic(stream);
  sized({{header.Width, header.Height}, true});
  Gray_Rows source(stream, header, scan_levels::Block_Size(staff_height));
  return read_pbm::Trace_Rows({header.Width, header.Height}, source, closed);
}

}  // namespace gray_sweep
