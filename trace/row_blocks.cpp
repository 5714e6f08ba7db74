/*
 * Passes blocks of rows from a producer thread to the tracing through a ring: Read_All fills a
 * block unlocked and swaps it in at the tail, Take_Block swaps out the head, and Next cuts rows
 * from it. The mutex guards the ring and stopping_. Next may be called at most height times, as
 * nothing would end a further wait.
 */
#include "trace/row_blocks.hpp"

#include <utility>

namespace row_blocks {

Reader::Reader(std::int32_t height, std::size_t rows_per_block, Make_Row row)
    : height_(height), rows_per_block_(rows_per_block), row_(std::move(row)), blocks_(Blocks),
      thread_([this] { Read_All(); }) {}

Reader::~Reader() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Set under the lock, or the thread could miss it between testing its condition and sleeping,
    // and the join would hang.
    stopping_ = true;
  }
  space_.notify_all();
  thread_.join();
}

void Reader::Next(std::vector<std::int32_t>& changes, std::vector<float>* levels,
                  std::size_t width) {
  if (row_in_block_ == taken_.Rows) Take_Block();
  // With Ends {3, 3, 8}, row 1 is empty and row 2 has changes 3 to 7.
  const std::size_t from = row_in_block_ == 0 ? 0 : taken_.Ends[row_in_block_ - 1];
  const std::size_t to = taken_.Ends[row_in_block_];
  changes.assign(taken_.Changes.begin() + static_cast<std::ptrdiff_t>(from),
                 taken_.Changes.begin() + static_cast<std::ptrdiff_t>(to));
  if (levels != nullptr) {
    const auto first = taken_.Levels.begin() + static_cast<std::ptrdiff_t>(row_in_block_ * width);
    levels->assign(first, first + static_cast<std::ptrdiff_t>(width));
  }
  row_in_block_ += 1;
}

void Reader::Take_Block() {
  if (taken_.Error) std::rethrow_exception(taken_.Error);
  std::unique_lock<std::mutex> lock(mutex_);
  filled_.wait(lock, [this] { return count_ > 0; });
  // The used block goes back into the slot, so its arrays' memory serves again.
  std::swap(taken_, blocks_[head_]);
  head_ = (head_ + 1) % Blocks;
  count_ -= 1;
  lock.unlock();
  space_.notify_one();
  row_in_block_ = 0;
  // A failure in a block's first row leaves nothing to return before it.
  if (taken_.Rows == 0 && taken_.Error) std::rethrow_exception(taken_.Error);
}

// Nothing escapes the thread: a failure, the lack of memory for a row
// included, is the error of the block it stopped.
void Reader::Read_All() noexcept {
  std::int32_t left = height_;
  Block block;
  while (left > 0) {
    block.Changes.clear();
    block.Ends.clear();
    block.Levels.clear();
    block.Rows = 0;
    block.Error = nullptr;
    try {
      while (left > 0 && block.Rows < rows_per_block_) {
        // If this throws midway, the row's partial changes stay uncounted in Ends and Rows, so
        // Next never returns them.
        row_(block.Changes, block.Levels);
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

}  // namespace row_blocks
