// Test helper: a fresh temporary directory per test, with small file helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace platform::testing {

// Makes a fresh, empty directory under the system's temporary directory and
// returns its path; empty when none could be made. For fixtures that cannot
// derive from TempDirTest.
inline std::string MakeTempDir() {
  std::string templ = (std::filesystem::temp_directory_path() / "nivro_test_XXXXXX").string();
  if (::mkdtemp(templ.data()) == nullptr) return std::string();
  return templ;
}

// Removes DIR and everything in it; errors are ignored.
inline void RemoveTempDir(const std::filesystem::path& dir) {
  if (dir.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

// The whole file as bytes (empty when it cannot be read).
inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The file's lines without their line feeds (none when it cannot be read).
inline std::vector<std::string> ReadLines(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Replaces the file's contents with CONTENT, byte for byte.
inline void WriteFile(const std::filesystem::path& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string made = MakeTempDir();
    ASSERT_FALSE(made.empty());
    dir_ = made;
  }
  void TearDown() override { RemoveTempDir(dir_); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  static std::string ReadFile(const std::filesystem::path& path) {
    return ::platform::testing::ReadFile(path);
  }
  static std::vector<std::string> ReadLines(const std::filesystem::path& path) {
    return ::platform::testing::ReadLines(path);
  }
  // The first `n` bytes of the file (fewer when it is shorter).
  static std::string ReadPrefix(const std::string& path, std::size_t n) {
    std::ifstream in(path, std::ios::binary);
    std::string s(n, '\0');
    in.read(s.data(), static_cast<std::streamsize>(n));
    s.resize(static_cast<std::size_t>(in.gcount()));
    return s;
  }
  static void WriteFile(const std::filesystem::path& path, const std::string& content) {
    ::platform::testing::WriteFile(path, content);
  }
  std::size_t EntryCount() const {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir_),
                                                  std::filesystem::directory_iterator()));
  }

  std::filesystem::path dir_;
};

}  // namespace platform::testing
