// Test helper: loads a configuration table from given key lines through a
// temporary home directory and ini file, and fixes the system's answers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ini.h"
#include "platform/sysinfo.h"
#include "platform/test_dir.h"
#include "runtime/config.h"
#include "runtime/sysident.h"

namespace runtime::testhelp {

// While alive: the configuration table holds LINES (each the text of columns
// 3..72 of a record, e.g. "INSTALLATION ACME"), the ini files and the suite
// home point into a temporary directory, and the system answers with INFO.
class ConfigScope {
 public:
  explicit ConfigScope(const std::vector<std::string>& lines,
                       const platform::SystemInfo& info = DefaultInfo()) {
    const std::string made = platform::testing::MakeTempDir();
    if (made.empty()) throw std::runtime_error("ConfigScope: no temporary directory");
    root_ = made;
    std::filesystem::create_directories(root_ / "home" / "etc");
    std::filesystem::create_directories(root_ / "ini");
    platform::SetIniSearchDirsForTest({(root_ / "ini").string()});
    platform::SetSuiteDefaultHomeForTest((root_ / "builtin").string() + "/");
    platform::testing::WriteFile(root_ / "ini" / "morventa.ini",
                                 "[General]\nMORVENTA_HOME=" + Home() + "\n");
    std::string cfg = ". test configuration\n";
    for (const std::string& l : lines) cfg += "  " + l + "\n";
    platform::testing::WriteFile(root_ / "home" / "etc" / "lconfig.cfg", cfg);
    std::int32_t istat = 0;
    RDCONF(99, "NIVRO", istat);
    platform::SetSystemInfoForTest(&info);
    SysIdentResetForTest();
  }
  ~ConfigScope() {
    platform::SetSystemInfoForTest(nullptr);
    platform::SetIniSearchDirsForTest({});
    platform::SetSuiteDefaultHomeForTest("");
    SysIdentResetForTest();
    platform::testing::RemoveTempDir(root_);
  }
  ConfigScope(const ConfigScope&) = delete;
  ConfigScope& operator=(const ConfigScope&) = delete;

  // The suite home directory (with a final "/").
  std::string Home() const { return (root_ / "home").string() + "/"; }
  const std::filesystem::path& Root() const { return root_; }

  static platform::SystemInfo DefaultInfo() {
    platform::SystemInfo i;
    i.host_name = "TESTHOST";
    i.user_name = "tester";
    i.os_name = "Linux";
    i.os_release = "6.1.0";
    i.machine = "x86_64";
    i.addresses = {{0x00, 0x11, 0x22, 0x33, 0x44, 0x55}};
    i.pid = 123456;
    return i;
  }

 private:
  std::filesystem::path root_;
};

}  // namespace runtime::testhelp
