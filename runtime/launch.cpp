// Launching suite programs, batch files and system commands.
#include "runtime/launch.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/osfile.h"
#include "platform/process.h"
#include "platform/sysinfo.h"
#include "runtime/config.h"
#include "runtime/keywords.h"
#include "runtime/paths.h"
#include "runtime/registry.h"

namespace runtime {
namespace {

// Launcher settings of the process.
struct Launcher {
  String batch_dir;   // directory of batch files, or none
  String batch_name;  // name of the next batch file, or none (the default)
  std::int32_t trace = 0;  // sys_command echoes its command when not 0
};
Launcher launcher;

constexpr const char* kDefaultBatchName = "runbatch.bat";


}  // namespace

void STALST(std::int32_t& istat) {
  String program = CallVersion("VERSION_0", "PROGRAM");
  if (!program.none() && str_ieq(program, "TALVO MANAGER") != 0) program = String();
  String version;
  if (!program.none()) {
    version = CallVersion("VERSION_0", "VERSION");
    if (!version.none()) {
      std::string_view v = version.view();
      v = v.substr(0, v.find(' '));
      if (!v.empty() && v.front() == 'V') v.remove_prefix(1);
      version = (v.empty() || v.front() == 'D' || v.front() == 'M') ? String()
                                                                   : String::copy_of(v);
    }
  }
  String args;
  if (!program.none()) {
    args = str_cat("/program=", program);
    if (!version.none()) {
      str_append(args, "/version=");
      str_append(args, version);
    }
  }
  String path = prog_find(0, "STATUS_MOTIF");
  if (path.none()) path = prog_find(0, "status");
  if (path.none()) {
    istat = 1;
    return;
  }
  prog_start("Status List", path, args, 'W', 1);
  istat = 0;
}

String suite_bin_dir() {
  char home[255];
  HOMDIR(home);
  const std::string_view h = TrimmedText(std::string_view(home, sizeof home));
  if (h.empty()) return String();
  // The home directory is used as it stands; on this system both forms of the
  // rule end in "/bin/".
  return str_cat(String::copy_of(h), "/bin/");
}

String prog_find(std::int32_t use_env, StrRef name) {
  if (name.none()) return String();
  if (use_env != 0) {
    const std::optional<std::string> v = platform::EnvValue("TALVO_" + std::string(name.view()));
    if (v && file_access(*v, "x") != 0) return String::copy_of(*v);
  }
  String path = suite_bin_dir();
  String lower = str_lower_dup(name);
  str_append(path, lower);
  str_append(path, ".exe");
  if (!path.none() && file_access(path, "x") != 0) return path;
  return String();
}

std::int32_t prog_spawn(StrRef path, StrRef args, std::int32_t nowait) {
  if (path.none()) return 0;
  std::vector<std::string> argv{std::string(path.view())};
  if (!args.none()) argv.emplace_back(args.view());
  return platform::SpawnProgram(argv[0], argv, nowait == 0);
}

void prog_start(StrRef /*title*/, StrRef path, StrRef args, char /*kind*/, std::int32_t nowait) {
  prog_spawn(path, args, nowait);
}

void prog_run(StrRef program, StrRef args, StrRef input, StrRef output, StrRef dir,
              StrRef before, StrRef after, char mode) {
  if (program.none()) return;
  if (mode == 'F' || mode == 'f') {
    if (!before.none() && prog_spawn(before, nullptr, 0) != 0) return;
    const std::int32_t rc = prog_spawn(program, args, 0);
    if (!after.none() && rc == 0) prog_spawn(after, nullptr, 0);
    return;
  }
  if (mode == 'B' || mode == 'b') {
    String name = launcher.batch_name.none() ? String::copy_of(kDefaultBatchName)
                                             : std::move(launcher.batch_name);
    launcher.batch_name = String();
    String path = batch_write(name, program, args, input, output, dir, before, after);
    if (!path.none()) prog_spawn(path, nullptr, 1);
  }
}

String batch_write(StrRef name, StrRef program, StrRef args, StrRef input, StrRef output,
                   StrRef dir, StrRef before, StrRef after) {
  if (name.none()) return String();
  String path = launcher.batch_dir.none() ? str_dup(name) : path_join(launcher.batch_dir, name);
  if (path.none()) return path;
  std::string text = "REM Run a program in batch from DOS\r\nREM\r\n";
  if (!dir.none()) text += "CHDIR " + std::string(dir.view()) + "\r\n";
  if (!before.none()) text += "CALL " + std::string(before.view()) + "\r\n";
  text += std::string(program.view()) + " ";
  if (!args.none()) text += std::string(args.view()) + " ";
  if (!input.none()) text += "< " + std::string(input.view()) + " ";
  if (!output.none()) text += "> " + std::string(output.view()) + " ";
  text += "\r\n";
  if (!after.none()) text += std::string(after.view()) + "\r\n";

  const int fd = platform::OsOpen(path.view(), platform::kOsWrite | platform::kOsCreate |
                                                    platform::kOsTruncate, nullptr);
  if (fd < 0) return String();
  const bool written =
      platform::OsPwrite(fd, std::as_bytes(std::span<const char>(text)), 0, nullptr) >= 0;
  const bool closed = platform::OsClose(fd, nullptr) == 0;
  if (!written || !closed) return String();
  return path;
}

void batch_set_dir(String dir) { launcher.batch_dir = std::move(dir); }

void batch_set_name(String name) {
  if (str_is_empty(name) != 0 || str_is_blank(name) != 0) {
    launcher.batch_name = String();
    return;
  }
  launcher.batch_name = std::move(name);
}

void sys_command(StrRef command) {
  if (launcher.trace != 0) {
    if (command.none()) {
      std::fputs("Attempt to pass NULL string to system!\n", stdout);
      std::fflush(stdout);
      return;
    }
    std::fputs(command.get(), stdout);
    std::fputs("\n", stdout);
    std::fflush(stdout);
  }
  if (!command.none()) RunCommand(command, 0, 0);
}

std::int32_t sys_option(char op, StrRef name, std::int32_t* pvalue) {
  if (pvalue == nullptr || str_ieq(name, "SYSTEM") == 0) return 0;
  if (op == 'G' || op == 'g') {
    *pvalue = launcher.trace;
    return 1;
  }
  if (op == 'P' || op == 'p' || op == 'S' || op == 's') {
    launcher.trace = *pvalue;
    return 1;
  }
  return 0;
}

void LaunchResetForTest() { launcher = Launcher{}; }

}  // namespace runtime
