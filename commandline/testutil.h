// Test fixture of the command line interface: terminal lines from memory, the
// print unit captured line by line, a fresh interface state per test, run in
// a fresh temporary directory.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "commandline/cmdfiles.h"
#include "commandline/state.h"
#include "platform/test_dir.h"
#include "platform/units.h"
#include "runtime/args.h"
#include "runtime/frameservices.h"
#include "runtime/messages.h"
#include "runtime/registry.h"

namespace cli {

class CliTest : public platform::testing::TempDirTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(TempDirTest::SetUp());
    runtime::ArgResetForTest();
    runtime::RegResetForTest();
    runtime::SetMessageWindowActive(false);
    platform::SetStandardOutputForTest(&log_);
    Terminal({});
    std::int32_t nstars = 5;
    std::int32_t mstaru = 5;
    runtime::MESSAG(6, nstars, mstaru);
    runtime::MSGDSU(2);
    INICMD(3, 2147483647, 5, 6);
    FRCEXT("OFF");
    log_.clear();
    // Files are named relative to the test's directory, as a user names them.
    home_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }

  void TearDown() override {
    platform::CloseUnit(68);
    platform::CloseUnit(5);
    platform::SetStandardInputForTest(nullptr);
    platform::SetStandardOutputForTest(nullptr);
    runtime::SetMessageWindowActive(true);
    std::error_code ec;
    std::filesystem::current_path(home_, ec);
    TempDirTest::TearDown();
  }

  // The terminal's next lines; after the last one it reports the end of input.
  void Terminal(std::vector<std::string> lines) {
    terminal_ = std::move(lines);
    platform::SetStandardInputForTest(&terminal_);
  }

  // Writes a file in the test's directory (the current one) and returns its name.
  std::string WriteFile(const std::string& name, const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    TempDirTest::WriteFile(dir_ / name, text);
    return name;
  }

  // The print unit's records joined with line feeds.
  std::string Log() const {
    std::string all;
    for (const auto& l : log_) all += l + "\n";
    return all;
  }

  bool LogHas(const std::string& text) const { return Log().find(text) != std::string::npos; }

  // The logged line so far.
  static std::string Logged() {
    const CliCommon& c = CLICOM();
    return std::string(c.logged.data(), static_cast<std::size_t>(c.log_pos));
  }

  std::vector<std::string> terminal_;
  std::vector<std::string> log_;
  std::filesystem::path home_;
};

}  // namespace cli
