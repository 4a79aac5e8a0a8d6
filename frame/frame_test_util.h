// Fixture of the frame's headless tests: the window layer's twin standing in
// for a display, a fresh argument store and registry, and the program's
// version routine.
#pragma once

#include <gtest/gtest.h>

#include "frame/framemain.h"
#include "platform/gfx/gfx.h"
#include "platform/test_dir.h"
#include "runtime/args.h"
#include "runtime/registry.h"

namespace frame::testing {

inline void ProgramVersion(runtime::TextRef ident, runtime::TextRef title, runtime::TextRef version,
                           runtime::TextRef impupd, runtime::TextRef notes, runtime::TextRef date) {
  ident.assign("NIVRO");
  title.assign("Interface file optimalization program");
  version.assign("5.8-04");
  impupd.assign("");
  notes.assign("");
  date.assign("18-JAN-2011");
}

class FrameTest : public platform::testing::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    platform::gfx::UseHeadlessForTest();
    ASSERT_EQ(platform::gfx::Open(true), platform::gfx::Backend::kHeadless);
    runtime::ArgResetForTest();
    runtime::RegResetForTest();
    runtime::REGVRS(&ProgramVersion);
    ResetFrameForTest();
  }
  void TearDown() override {
    ResetFrameForTest();
    runtime::ArgResetForTest();
    runtime::RegResetForTest();
    TempDirTest::TearDown();
  }
};

}  // namespace frame::testing
