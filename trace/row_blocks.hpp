// row_blocks: the rows of a sweep made on a thread of their own, a few
// blocks of rows ahead of the tracing.
//
// A Reader calls ROW once for each of HEIGHT rows, top first, on its thread:
// ROW adds the row's colour changes to the changes it is given (and, for a
// scan, the row's levels to the levels). The tracing takes them back row by
// row, in order, with Next. A failure in ROW (the lack of memory included)
// is kept in the block of its row and raised by Next when the tracing
// reaches that row, so that exactly the rows before it are traced, as when
// reading row by row. Memory: Blocks blocks of Rows_Per_Block rows. The
// thread is stopped and joined by the destructor; ROW and what it refers to
// must outlive the Reader.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace row_blocks {

using Make_Row = std::function<void(std::vector<std::int32_t>& changes, std::vector<float>& levels)>;

class Reader {
public:
  // Starts the thread (std::system_error where the system gives none).
  Reader(std::int32_t height, std::size_t rows_per_block, Make_Row row);
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;
  ~Reader();

  // The next row's changes into CHANGES; with LEVELS, its WIDTH levels
  // into LEVELS too.
  void Next(std::vector<std::int32_t>& changes, std::vector<float>* levels = nullptr,
            std::size_t width = 0);

private:
  static constexpr std::size_t Blocks = 4;

  struct Block {
    std::vector<std::int32_t> Changes;
    std::vector<std::size_t> Ends;  // where each row's changes end
    std::vector<float> Levels;
    std::size_t Rows = 0;
    std::exception_ptr Error;  // raised after the block's rows
  };

  void Take_Block();
  void Read_All() noexcept;

  const std::int32_t height_;
  const std::size_t rows_per_block_;
  const Make_Row row_;
  std::mutex mutex_;
  std::condition_variable filled_;
  std::condition_variable space_;
  std::vector<Block> blocks_;
  std::size_t head_ = 0;
  std::size_t count_ = 0;
  bool stopping_ = false;
  Block taken_;
  std::size_t row_in_block_ = 0;
  // Last: the thread starts in the constructor and uses every member above,
  // so they must be made before it; the destructor joins it before any of
  // them goes.
  std::thread thread_;
};

}  // namespace row_blocks
