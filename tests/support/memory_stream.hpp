// A byte stream over a string, for tests of the readers and writers.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "text/pipes.hpp"

namespace memory_stream {

class Memory_Stream final : public pipes::Byte_Stream {
public:
  explicit Memory_Stream(std::string input = "") : input_(std::move(input)) {}

  std::size_t Read(std::uint8_t* buffer, std::size_t size) override {
    // position_ never passes the end, so the subtraction cannot wrap. Once the input is used up n
    // is 0, and a read of 0 bytes tells the end.
    const std::size_t n = std::min(size, input_.size() - position_);
    std::copy_n(input_.data() + position_, n, reinterpret_cast<char*>(buffer));
    position_ += n;
    return n;
  }
  void Write(const std::uint8_t* buffer, std::size_t size) override {
    output_.append(reinterpret_cast<const char*>(buffer), size);
    // Counts calls, not bytes, so a test can tell whether output was gathered into larger blocks.
    writes_ += 1;
  }

  const std::string& Output() const { return output_; }
  int Writes() const { return writes_; }

private:
  std::string input_;
  std::size_t position_ = 0;
  std::string output_;
  int writes_ = 0;
};

}  // namespace memory_stream
