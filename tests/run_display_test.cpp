// The nivro program on a real display (Xvfb in CI): a line-mode run shows its
// main, message and print windows, tiled along the bottom of the screen, and
// a line-mode run with a forced exit makes no window and writes what it
// writes without a display.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/gfx/display_test_util.h"
#include "platform/gfx/gfx.h"
#include "platform/test_dir.h"

namespace {

namespace fs = std::filesystem;
namespace gfx = platform::gfx;
using gfx::testing::WindowsTitled;
using gfx::testing::XWindowGeometry;

constexpr gfx::Rgb kGrey{192, 192, 192};

// Polls DONE() every 20 ms for at most LIMIT_MS; returns DONE().
template <typename F>
bool Within(F done, int limit_ms = 10000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// nivro started in the background on a FIFO that the test holds open, so
// that it waits for each answer the test writes.
class Fed {
 public:
  Fed(const fs::path& dir, const std::string& args, bool with_display) : dir_(dir) {
    const fs::path fifo = dir / "in.fifo";
    ::mkfifo(fifo.c_str(), 0600);
    fd_ = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);  // read-write: never blocks, never ends
    const std::string env = with_display ? "" : "DISPLAY= ";
    const std::string cmd = "cd '" + dir.string() + "' && " + env + "'" + NIVRO_BINARY + "' " + args +
                            " < in.fifo > stdout.txt 2> stderr.txt & echo $! > '" + (dir / "pid.txt").string() + "'";
    std::system(cmd.c_str());
    std::ifstream(dir / "pid.txt") >> pid_;
  }
  ~Fed() {
    if (Running()) ::kill(pid_, SIGKILL);
    if (fd_ >= 0) ::close(fd_);
  }
  void Answer(const std::string& line) {
    const std::string text = line + "\n";
    ASSERT_EQ(::write(fd_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  bool Running() const { return pid_ > 0 && ::kill(pid_, 0) == 0; }
  // Waits for the end of the run.
  bool Ended() const { return Within([&] { return !Running(); }, 20000); }
  // Standard output holds TEXT (the prompt of a question being asked).
  bool Asked(const std::string& text, int times = 1) const {
    return Within([&] {
      const std::string out = platform::testing::ReadFile(dir_ / "stdout.txt");
      int n = 0;
      for (std::size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + 1)) ++n;
      return n >= times;
    });
  }

 private:
  fs::path dir_;
  int fd_ = -1;
  pid_t pid_ = 0;
};

const std::vector<std::string> kAnswers = {"MODEL", "NO", "YES", "OUT", "YES", "OUT", "BANDWIDTH"};

class NivroOnDisplay : public platform::testing::TempDirTest {
 protected:
  void SetUp() override {
    NIVRO_NEED_DISPLAY();
    TempDirTest::SetUp();
    fs::copy_file(fs::path(NIVRO_TEST_DATA) / "models/chain/MODEL.FEM", dir_ / "MODEL.FEM");
  }
  std::uint64_t Only(const std::string& title) {
    std::vector<std::uint64_t> ids;
    Within([&] { return (ids = WindowsTitled(title)).size() == 1; });
    EXPECT_EQ(ids.size(), 1u) << title;
    return ids.empty() ? 0 : ids[0];
  }
};

TEST_F(NivroOnDisplay, LineModeShowsItsWindowsAlongTheBottom) {
  Fed run(dir_, "/INTERFACE=LINE", true);
  ASSERT_TRUE(run.Asked("FEM INPUT FILE NAME?"));
  Only("NIVRO: System window");
  const std::uint64_t msg = Only("NIVRO  5.8-04    Message");
  const std::uint64_t print = Only("NIVRO  5.8-04    Print");
  ASSERT_NE(msg, 0u);
  ASSERT_NE(print, 0u);

  gfx::Rect screen;
  bool mapped = false;
  {
    gfx::Open(true);
    ASSERT_TRUE(gfx::DesktopRect(screen));
  }
  gfx::Rect m, p;
  ASSERT_TRUE(XWindowGeometry(msg, m, mapped));
  EXPECT_FALSE(mapped);  // shown with its first line
  ASSERT_TRUE(XWindowGeometry(print, p, mapped));
  EXPECT_FALSE(mapped);  // nothing is printed to it in this run
  EXPECT_EQ(m.left, 0);
  EXPECT_EQ(m.bottom, screen.bottom);
  EXPECT_EQ(p.left, 0);
  EXPECT_EQ(p.top, screen.bottom - 2 * p.height());
  EXPECT_GT(p.height(), 2 * m.height());  // 24 rows against 8

  // A file that is not there: the message window shows the report.
  run.Answer("NOSUCH");
  ASSERT_TRUE(run.Asked("FEM INPUT FILE NAME?", 2));
  ASSERT_TRUE(Within([&] { return XWindowGeometry(msg, m, mapped) && mapped; }));
  EXPECT_EQ(m.bottom, screen.bottom);
  gfx::Handle shot = 0;
  gfx::Rect ink;
  // The text area is light grey, with the message's characters on it.
  ASSERT_TRUE(Within([&] {
    gfx::SurfaceDestroy(shot);
    shot = gfx::testing::GrabWindow(msg, m.width(), m.height());
    return gfx::CountColour(shot, kGrey) > m.width() * m.height() / 2 &&
           gfx::BoundingBox(shot, kGrey, ink) && ink.top < m.height() / 2;
  }));
  gfx::SurfaceWritePng(shot, (dir_ / "message.png").string());

  for (const std::string& a : kAnswers) run.Answer(a);
  ASSERT_TRUE(run.Ended());
  EXPECT_TRUE(fs::exists(dir_ / "OUT.FEM"));
  EXPECT_TRUE(fs::exists(dir_ / "OUT.PRT"));
}

// The lines of FILE with every digit masked (dates, times, process numbers).
std::vector<std::string> Masked(const fs::path& file) {
  std::vector<std::string> lines = platform::testing::ReadLines(file);
  for (std::string& l : lines) l = std::regex_replace(l, std::regex("[0-9]"), "#");
  return lines;
}

TEST_F(NivroOnDisplay, ForcedExitMakesNoWindowAndWritesTheSame) {
  const fs::path plain = dir_ / "plain";
  fs::create_directory(plain);
  fs::copy_file(dir_ / "MODEL.FEM", plain / "MODEL.FEM");

  const int before = gfx::testing::TopLevelWindows();
  {
    Fed run(dir_, "/INTERFACE=LINE /FORCED-EXIT", true);
    ASSERT_TRUE(run.Asked("FEM INPUT FILE NAME?"));
    EXPECT_EQ(gfx::testing::TopLevelWindows(), before);
    EXPECT_TRUE(WindowsTitled("NIVRO: System window").empty());
    for (const std::string& a : kAnswers) run.Answer(a);
    ASSERT_TRUE(run.Ended());
  }
  {
    Fed run(plain, "/INTERFACE=LINE /FORCED-EXIT", false);
    for (const std::string& a : kAnswers) run.Answer(a);
    ASSERT_TRUE(run.Ended());
  }
  for (const char* name : {"stdout.txt", "stderr.txt", "NIVRO.MLG", "OUT.PRT"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Masked(dir_ / name), Masked(plain / name));
  }
  EXPECT_FALSE(platform::testing::ReadLines(dir_ / "NIVRO.MLG").empty());
}

}  // namespace
