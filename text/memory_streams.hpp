// memory_streams: a byte stream over a string, for pipelines that run in
// memory (the fuzz targets, the tests of the readers and writers).
//
// Memory_Stream reads the string it was made with, from its start, and
// collects what is written to it in Output(); Writes() counts the Write
// calls, so that a caller can see how its writer batches the bytes. It can
// be read at offsets, as a file, unless made as a pipe (POSITIONED false).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "text/pipes.hpp"

namespace memory_streams {

class Memory_Stream final : public pipes::Byte_Stream {
public:
  explicit Memory_Stream(std::string input = "", bool positioned = true);

  std::size_t Read(std::uint8_t* buffer, std::size_t size) override;
  void Write(const std::uint8_t* buffer, std::size_t size) override;
  bool Positioned(std::uint64_t& offset) override;
  std::size_t Read_At(std::uint64_t offset, std::uint8_t* buffer, std::size_t size) override;

  const std::string& Output() const { return output_; }
  int Writes() const { return writes_; }

private:
  std::string input_;
  bool positioned_;
  std::size_t position_ = 0;
  std::string output_;
  int writes_ = 0;
};

}  // namespace memory_streams
