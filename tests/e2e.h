// Helpers of the end-to-end tests: lines searched in order in a log, and interface files
// compared with their reference.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

}  // namespace e2e
