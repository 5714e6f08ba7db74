// fuzz_input: what both fuzz targets do around their pipeline.
//
// Standard error is silenced (the readers echo and diagnose), a module error
// is the expected end of a refused input, and every pooled object is dropped
// after each input so that the process does not grow. Any other exception
// escapes and is a finding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iostream>
#include <streambuf>
#include <string>

#include "front/errors.hpp"
#include "front/storage.hpp"

namespace fuzz_input {

class Null_Buffer final : public std::streambuf {
protected:
  int overflow(int c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

template <typename Pipeline>
int Run(const std::uint8_t* data, std::size_t size, Pipeline pipeline) {
  // Never destroyed: std::cerr still uses it when the streams are flushed at
  // exit, after the destruction of any static object made here.
  static Null_Buffer* const null_buffer = new Null_Buffer;
  static std::streambuf* const saved = std::cerr.rdbuf(null_buffer);
  (void)saved;
  try {
    pipeline(std::string(reinterpret_cast<const char*>(data), size));
  } catch (const errors::Error&) {
    // A refused input: the programs report it and exit with 1.
  }
  storage::Release_All();
  return 0;
}

}  // namespace fuzz_input
