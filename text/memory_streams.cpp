#include "text/memory_streams.hpp"

#include <algorithm>
#include <utility>

namespace memory_streams {

Memory_Stream::Memory_Stream(std::string input) : input_(std::move(input)) {}

std::size_t Memory_Stream::Read(std::uint8_t* buffer, std::size_t size) {
  const std::size_t n = std::min(size, input_.size() - position_);
  std::copy_n(input_.data() + position_, n, reinterpret_cast<char*>(buffer));
  position_ += n;
  return n;
}

void Memory_Stream::Write(const std::uint8_t* buffer, std::size_t size) {
  output_.append(reinterpret_cast<const char*>(buffer), size);
  writes_ += 1;
}

}  // namespace memory_streams
