#include "trace/gray_sweep.hpp"

#include <condition_variable>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "raster/pgm_rows.hpp"
#include "raster/scan_levels.hpp"

namespace gray_sweep {

namespace {

// Below this many pixels a reading thread costs more than it saves.
constexpr std::int64_t Read_Ahead_Pixels = std::int64_t{1} << 20;

// The scan's rows, levelled, one after the other.
class Levelled_Rows {
public:
  Levelled_Rows(pipes::Byte_Stream& stream, const pgm_rows::Header& header, std::int32_t block)
      : stream_(stream), header_(header),
        leveller_(header.Width, header.Height, header.Maxval, block) {}

  // The next row's levels, and its colour changes added to CHANGES.
  const std::vector<float>& Next(std::vector<std::int32_t>& changes) {
    while (leveller_.Needs_Row()) {
      pgm_rows::Read_Row(stream_, header_, bytes_, raw_);
      leveller_.Take_Row(raw_);
    }
    const std::vector<float>& row = leveller_.Next_Row();
    // Which pixels are ink first (on vectors), then the changes, eight
    // pixels at a time through runs of one colour.
    const std::size_t width = row.size();
    ink_.resize(width);
    for (std::size_t x = 0; x < width; ++x) ink_[x] = row[x] > edge_points::Ink_From ? 1 : 0;
    std::uint8_t colour = 0;
    for (std::size_t x = 0; x < width;) {
      const std::uint64_t same = colour != 0 ? 0x0101010101010101u : 0;
      for (std::uint64_t word; x + 8 <= width; x += 8) {
        std::memcpy(&word, ink_.data() + x, 8);
        if (word != same) break;
      }
      for (; x < width && ink_[x] == colour; ++x) {
      }
      if (x < width) {
        changes.push_back(static_cast<std::int32_t>(x));
        colour ^= 1;
      }
    }
    if (colour != 0) changes.push_back(header_.Width);
    return row;
  }

private:
  pipes::Byte_Stream& stream_;
  const pgm_rows::Header header_;
  scan_levels::Leveller leveller_;
  std::vector<std::uint8_t> bytes_;
  std::vector<std::uint16_t> raw_;
  std::vector<std::uint8_t> ink_;
};

// Levels rows on a thread of its own, a few blocks of rows ahead of the
// sweep. An error is kept in the block of its row and raised when the sweep
// reaches that row, so that exactly the rows before it are traced.
class Rows_Ahead {
public:
  Rows_Ahead(pipes::Byte_Stream& stream, const pgm_rows::Header& header, std::int32_t block)
      : rows_(stream, header, block), width_(static_cast<std::size_t>(header.Width)),
        height_(header.Height), blocks_(Blocks), thread_([this] { Level_All(); }) {}

  Rows_Ahead(const Rows_Ahead&) = delete;
  Rows_Ahead& operator=(const Rows_Ahead&) = delete;

  ~Rows_Ahead() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    space_.notify_all();
    thread_.join();
  }

  // The next row's levels into ROW, its changes into CHANGES.
  void Next(std::vector<float>& row, std::vector<std::int32_t>& changes) {
    if (row_in_block_ == taken_.Rows) Take_Block();
    const auto from = taken_.Levels.begin() + static_cast<std::ptrdiff_t>(row_in_block_ * width_);
    row.assign(from, from + static_cast<std::ptrdiff_t>(width_));
    const std::size_t first = row_in_block_ == 0 ? 0 : taken_.Ends[row_in_block_ - 1];
    changes.assign(taken_.Changes.begin() + static_cast<std::ptrdiff_t>(first),
                   taken_.Changes.begin() + static_cast<std::ptrdiff_t>(taken_.Ends[row_in_block_]));
    row_in_block_ += 1;
  }

private:
  static constexpr std::size_t Blocks = 4;
  static constexpr std::size_t Rows_Per_Block = 16;

  struct Block {
    std::vector<float> Levels;
    std::vector<std::int32_t> Changes;
    std::vector<std::size_t> Ends;  // where each row's changes end
    std::size_t Rows = 0;
    std::exception_ptr Error;  // raised after the block's rows
  };

  void Take_Block() {
    if (taken_.Error) std::rethrow_exception(taken_.Error);
    std::unique_lock<std::mutex> lock(mutex_);
    filled_.wait(lock, [this] { return count_ > 0; });
    std::swap(taken_, blocks_[head_]);
    head_ = (head_ + 1) % Blocks;
    count_ -= 1;
    lock.unlock();
    space_.notify_one();
    row_in_block_ = 0;
    if (taken_.Rows == 0 && taken_.Error) std::rethrow_exception(taken_.Error);
  }

  void Level_All() noexcept {
    std::int32_t left = height_;
    Block block;
    while (left > 0) {
      block.Levels.clear();
      block.Changes.clear();
      block.Ends.clear();
      block.Rows = 0;
      block.Error = nullptr;
      try {
        while (left > 0 && block.Rows < Rows_Per_Block) {
          const std::vector<float>& row = rows_.Next(block.Changes);
          block.Levels.insert(block.Levels.end(), row.begin(), row.end());
          block.Ends.push_back(block.Changes.size());
          block.Rows += 1;
          left -= 1;
        }
      } catch (...) {
        block.Error = std::current_exception();
        left = 0;
      }
      std::unique_lock<std::mutex> lock(mutex_);
      space_.wait(lock, [this] { return stopping_ || count_ < Blocks; });
      if (stopping_) return;
      std::swap(block, blocks_[(head_ + count_) % Blocks]);
      count_ += 1;
      lock.unlock();
      filled_.notify_one();
    }
  }

  Levelled_Rows rows_;
  const std::size_t width_;
  const std::int32_t height_;
  std::mutex mutex_;
  std::condition_variable filled_;
  std::condition_variable space_;
  std::vector<Block> blocks_;
  std::size_t head_ = 0;
  std::size_t count_ = 0;
  bool stopping_ = false;
  Block taken_;
  std::size_t row_in_block_ = 0;
  // Last: the thread starts in the constructor and uses every member above.
  std::thread thread_;
};

class Gray_Rows final : public read_pbm::Row_Source {
public:
  Gray_Rows(pipes::Byte_Stream& stream, const pgm_rows::Header& header, std::int32_t block,
            read_pbm::Rows rows)
      : header_(header), here_(stream, header, block), y_(header.Height) {
    if (rows == read_pbm::Rows::Read_Ahead &&
        static_cast<std::int64_t>(header.Width) * header.Height >= Read_Ahead_Pixels) {
      try {
        ahead_ = std::make_unique<Rows_Ahead>(stream, header, block);
      } catch (const std::exception&) {
        // No thread (or no memory for one) to be had: the rows are levelled here.
      }
    }
  }

  void Next_Row(std::vector<std::int32_t>& changes) override {
    above_.swap(below_);
    if (ahead_) {
      ahead_->Next(below_, changes);
    } else {
      below_ = here_.Next(changes);
    }
    points_.Set(y_ == header_.Height ? nullptr : above_.data(), below_.data(), header_.Width, y_);
    y_ -= 1;
  }

  void After_Last_Row() override { points_.Set(below_.data(), nullptr, header_.Width, 0); }

  const edge_points::Boundary& Points() const override { return points_; }

private:
  const pgm_rows::Header header_;
  // The rows are levelled here, or ahead on a thread (which reads the
  // stream then; here_ never does).
  Levelled_Rows here_;
  std::unique_ptr<Rows_Ahead> ahead_;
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
  Gray_Rows source(stream, header, scan_levels::Block_Size(staff_height), rows);
  return read_pbm::Trace_Rows({header.Width, header.Height}, source, closed);
}

}  // namespace gray_sweep
