// Test helpers of the optimiser's tests: interface files written card by card
// into a temporary directory and opened on the FEM units.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "optimiser/optuni.h"
#include "platform/test_dir.h"
#include "platform/units.h"
#include "runtime/cards.h"
#include "runtime/messages.h"

namespace nivro::testing {

// The formatted card line (72 columns) of NAME and four values.
inline std::string CardLine(std::string_view name, float v1 = 0, float v2 = 0, float v3 = 0,
                            float v4 = 0) {
  const std::array<float, 4> v{v1, v2, v3, v4};
  std::array<char, runtime::kCardLineLength> line{};
  runtime::FormatCard(name, std::span<const float, 4>(v), std::span<char, 72>(line));
  return std::string(line.data(), line.size());
}

// A text line of 72 characters.
inline std::string TextLine(std::string_view text) {
  std::string s(text);
  s.resize(72, ' ');
  return s;
}

// A GELMNT1 element of the given type and nodes: the card and its node cards,
// four nodes a card, the last padded with zeros.
inline void AddGelmnt1(std::vector<std::string>& lines, int number, int type,
                       const std::vector<int>& nodes) {
  lines.push_back(CardLine("GELMNT1", static_cast<float>(number), static_cast<float>(number),
                           static_cast<float>(type)));
  for (std::size_t i = 0; i < nodes.size() || i == 0; i += 4) {
    float v[4] = {0, 0, 0, 0};
    for (std::size_t k = 0; k < 4 && i + k < nodes.size(); ++k) v[k] = static_cast<float>(nodes[i + k]);
    lines.push_back(CardLine("", v[0], v[1], v[2], v[3]));
  }
}

// The element type of an element of N nodes in the reference models.
inline int TypeForNodes(std::size_t n) {
  switch (n) {
    case 2: return 15;
    case 3: return 25;
    case 4: return 24;
    case 6: return 26;
    case 8: return 21;
    case 10: return 31;
    case 27: return 163;
    default: return 0;
  }
}

// A fresh directory and the FEM units closed after each test.
class FemFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OPTDEF();
    FillNodeRecordTable();
    std::int32_t nstars = 5;
    std::int32_t mstaru = 5;
    runtime::MESSAG(6, nstars, mstaru);
    const std::string made = platform::testing::MakeTempDir();
    ASSERT_FALSE(made.empty());
    dir_ = made;
  }
  void TearDown() override {
    platform::CloseUnit(OPTUNI().fem_in);
    platform::CloseUnit(OPTUNI().fem_out);
    platform::testing::RemoveTempDir(dir_);
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  // Writes LINES as the file NAME and opens it as the FEM input.
  void OpenInput(const std::vector<std::string>& lines, const std::string& name = "IN.FEM") {
    std::ofstream out(Path(name));
    for (const std::string& l : lines) out << l << '\n';
    out.close();
    platform::OpenParams p;
    p.file = Path(name);
    p.status = platform::OpenStatus::kOld;
    ASSERT_EQ(platform::OpenUnit(OPTUNI().fem_in, p), 0);
  }
  // Opens the FEM output on a new file NAME.
  void OpenOutput(const std::string& name = "OUT.FEM") {
    platform::OpenParams p;
    p.file = Path(name);
    p.status = platform::OpenStatus::kNew;
    ASSERT_EQ(platform::OpenUnit(OPTUNI().fem_out, p), 0);
  }
  // The lines of file NAME.
  std::vector<std::string> Lines(const std::string& name) const {
    return platform::testing::ReadLines(Path(name));
  }

  std::filesystem::path dir_;
};

}  // namespace nivro::testing
