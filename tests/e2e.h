// Helpers of the end-to-end tests: a fresh directory to run nivro in, model files,
// lines searched in order in a log, and interface files compared with their reference.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/test_dir.h"
#include "runtime/cards.h"

namespace e2e {

// Success when each entry of WANT, in order, is matched by a later line of LINES than the
// one before (other lines may lie between); MATCH(line, entry) decides a match.
template <typename Match>
::testing::AssertionResult InOrder(const std::vector<std::string>& lines,
                                   const std::vector<std::string>& want, Match match) {
  std::size_t at = 0;
  for (const std::string& entry : want) {
    while (at < lines.size() && !match(lines[at], entry)) ++at;
    if (at == lines.size()) {
      return ::testing::AssertionFailure() << "missing in order: [" << entry << "]";
    }
    ++at;
  }
  return ::testing::AssertionSuccess();
}

// The lines of WANT appear in LINES in their order.
inline ::testing::AssertionResult LinesInOrder(const std::vector<std::string>& lines,
                                               const std::vector<std::string>& want) {
  return InOrder(lines, want, [](const std::string& l, const std::string& w) { return l == w; });
}

// The texts of WANT appear in LINES in their order, each within a line (a prompt and a
// message may share one).
inline ::testing::AssertionResult TextsInOrder(const std::vector<std::string>& lines,
                                               const std::vector<std::string>& want) {
  return InOrder(lines, want, [](const std::string& l, const std::string& w) {
    return l.find(w) != std::string::npos;
  });
}

// An interface file equal to the expected one line by line, except the columns where the
// expected line holds '@'.
inline void ExpectSameFem(const std::vector<std::string>& got,
                          const std::vector<std::string>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    std::string masked = got[i];
    for (std::size_t c = 0; c < want[i].size() && c < masked.size(); ++c) {
      if (want[i][c] == '@') masked[c] = '@';
    }
    ASSERT_EQ(masked, want[i]) << "line " << i + 1;
  }
}

namespace fs = std::filesystem;

inline void WriteLines(const fs::path& p, const std::vector<std::string>& lines) {
  std::ofstream out(p);
  for (const std::string& l : lines) out << l << '\n';
}

// The formatted card line of NAME and four values.
inline std::string Card(std::string_view name, float v1 = 0, float v2 = 0, float v3 = 0,
                        float v4 = 0) {
  const std::array<float, 4> v{v1, v2, v3, v4};
  std::array<char, runtime::kCardLineLength> line{};
  runtime::FormatCard(name, std::span<const float, 4>(v), std::span<char, 72>(line));
  return std::string(line.data(), line.size());
}

// Where the reference model NAME lives (the project's own copy).
inline fs::path ModelDir(const std::string& name) {
  return fs::path(NIVRO_TEST_DATA) / "models" / name;
}

// A model of IDENT level LEVEL with N nodes on a chain of beams.
inline std::vector<std::string> ChainModel(int level, int n) {
  std::vector<std::string> lines = {Card("IDENT", static_cast<float>(level), 1)};
  for (int i = 1; i <= n; ++i) {
    lines.push_back(Card("GCOORD", static_cast<float>(i), static_cast<float>(i)));
  }
  for (int i = 1; i < n; ++i) {
    lines.push_back(Card("GELMNT1", static_cast<float>(i), static_cast<float>(i), 15));
    lines.push_back(Card("", static_cast<float>(i), static_cast<float>(i + 1)));
  }
  lines.push_back(Card("IEND"));
  return lines;
}

// A fresh directory per test (dir_), removed afterwards.
class NivroRun : public platform::testing::TempDirTest {
 protected:
  // Runs nivro with ARGS in the directory, standard input from the lines
  // STDIN_LINES; PREFIX is shell text put before the program (a ulimit, say).
  // Returns the exit code (-1 when the process did not exit normally).
  int Run(const std::string& args, const std::vector<std::string>& stdin_lines = {},
          const std::string& prefix = "") {
    WriteLines(dir_ / "stdin.txt", stdin_lines);
    const std::string cmd = "cd '" + dir_.string() + "' && " + prefix + "'" + NIVRO_BINARY +
                            "' " + args + " < stdin.txt > stdout.txt 2> stderr.txt";
    const int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }
  int RunCommandFile(const std::string& jnl) {
    return Run("/INTERFACE=LINE /COMMAND-FILE=" + jnl + " /FORCED-EXIT");
  }

  void Copy(const fs::path& from, const std::string& to) {
    fs::copy_file(from, dir_ / to, fs::copy_options::overwrite_existing);
  }
  std::vector<std::string> Lines(const std::string& name) const { return ReadLines(dir_ / name); }
  bool Exists(const std::string& name) const { return fs::exists(dir_ / name); }
  // Temporary output files in the directory (".NAME.nivro-PID.tmp", any ".tmp").
  int TemporaryFiles() const {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir_)) {
      const std::string name = e.path().filename().string();
      n += e.path().extension() == ".tmp" || name.find(".nivro-") != std::string::npos;
    }
    return n;
  }
  // True when the lines of EXPECTED appear in the log NIVRO.MLG in their order.
  ::testing::AssertionResult LogHas(const std::vector<std::string>& expected) const {
    return LinesInOrder(Lines("NIVRO.MLG"), expected);
  }
  // True when the texts of EXPECTED appear in the log in their order, each
  // within a record (a prompt and a message may share one).
  ::testing::AssertionResult LogMentions(const std::vector<std::string>& expected) const {
    return TextsInOrder(Lines("NIVRO.MLG"), expected);
  }
};

}  // namespace e2e
