/*
 * Serves reads from a string held in memory and gathers writes in a second one; sequential reads
 * share one position, which reads at an offset neither use nor move.
 */
#include "text/memory_streams.hpp"

#include <algorithm>
#include <utility>

namespace memory_streams {

Memory_Stream::Memory_Stream(std::string input, bool positioned)
    : input_(std::move(input)), positioned_(positioned) {}

std::size_t Memory_Stream::Read(std::uint8_t* buffer, std::size_t size) {
  // position_ never passes the size, so the difference cannot wrap; at the end it is 0.
  const std::size_t n = std::min(size, input_.size() - position_);
  std::copy_n(input_.data() + position_, n, reinterpret_cast<char*>(buffer));
  position_ += n;
  return n;
}

bool Memory_Stream::Positioned(std::uint64_t& offset) {
  offset = position_;
  return positioned_;
}

std::size_t Memory_Stream::Read_At(std::uint64_t offset, std::uint8_t* buffer, std::size_t size) {
  // Tested first, since the unsigned subtraction below would wrap.
  if (offset >= input_.size()) return 0;
  const std::size_t n = std::min<std::uint64_t>(size, input_.size() - offset);
  std::copy_n(input_.data() + offset, n, reinterpret_cast<char*>(buffer));
  return n;
}

void Memory_Stream::Write(const std::uint8_t* buffer, std::size_t size) {
  output_.append(reinterpret_cast<const char*>(buffer), size);
  writes_ += 1;
}

}  // namespace memory_streams
