// captured_messages: a fixture for tests of the command-line front end. Each
// test starts from fresh messages state, with standard output and standard
// error captured (Out, Err), and leaves the state fresh again.
#pragma once

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>

#include "front/messages.hpp"

namespace captured_messages {

class Captured_Messages : public ::testing::Test {
protected:
  void SetUp() override {
    messages::Reset_For_Test();
    old_out_ = std::cout.rdbuf(out_.rdbuf());
    old_err_ = std::cerr.rdbuf(err_.rdbuf());
  }
  void TearDown() override {
    std::cout.rdbuf(old_out_);
    std::cerr.rdbuf(old_err_);
    messages::Reset_For_Test();
  }

  std::string Out() const { return out_.str(); }
  std::string Err() const { return err_.str(); }

  std::ostringstream out_, err_;

private:
  std::streambuf* old_out_ = nullptr;
  std::streambuf* old_err_ = nullptr;
};

}  // namespace captured_messages
