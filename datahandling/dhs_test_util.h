// Test fixture of the data handling system: a fresh temporary directory as
// TMPDIR, the parameter record at its start values and the print unit captured.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "datahandling/ciofiles.h"
#include "datahandling/mdaccess.h"
#include "datahandling/opening.h"
#include "datahandling/params.h"
#include "platform/osfile.h"
#include "platform/test_dir.h"
#include "platform/units.h"
#include "runtime/memsize.h"

namespace quardo::testing {

class DhsTest : public platform::testing::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    const char* t = std::getenv("TMPDIR");
    had_tmp_ = t != nullptr;
    if (t) saved_tmp_ = t;
    ::setenv("TMPDIR", dir_.c_str(), 1);
    runtime::MemsizeResetForTest();
    DhsCloseFiles();
    DhsResetForTest();
    CioResetForTest();
    platform::OsClearFaultsForTest();
    platform::SetStandardOutputForTest(&out_);
  }
  void TearDown() override {
    DhsCloseFiles();
    DhsResetForTest();
    CioResetForTest();
    platform::OsClearFaultsForTest();
    platform::SetStandardOutputForTest(nullptr);
    if (had_tmp_) ::setenv("TMPDIR", saved_tmp_.c_str(), 1);
    else ::unsetenv("TMPDIR");
    runtime::MemsizeResetForTest();
    TempDirTest::TearDown();
  }

  // Opens one scratch MD-file on unit 11 in mode MNWS, as the program does;
  // LENGT and LENEXT set first (0 keeps the default / no extended buffer).
  void OpenOne(std::int32_t mnws = 1, std::int32_t lengt = 0, std::int32_t lenext = 800000) {
    if (lengt > 0) IDHS00("LENGT", lengt, 1);
    IDHS00("LENEXT", lenext, 1);
    std::int32_t ncda = 0, nsf = 0, nwr = 1024;
    std::int32_t mnwsr[1] = {0};
    const std::int32_t mn[1] = {mnws}, mcdfu[2] = {0, 0}, mmdfu[1] = {-11}, msfu[1] = {0};
    OPEN00(ncda, 1, nsf, nwr, mnwsr, mn, mcdfu, mmdfu, msfu);
    const std::int32_t one[1] = {1};
    MDPR00(1, one, one);
  }

  bool Printed(const std::string& text) const {
    for (const std::string& l : out_)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }

  std::vector<std::string> out_;
  bool had_tmp_ = false;
  std::string saved_tmp_;
};

}  // namespace quardo::testing
