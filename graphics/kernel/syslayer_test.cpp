// System layer: memory blocks, byte files by descriptor, environment, clock,
// device-open parameters.
#include "graphics/kernel/syslayer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <string>

#include "graphics/kernel/init.h"
#include "graphics/kernel/test_driver.h"
#include "platform/test_dir.h"

namespace quib {
namespace {

using testing::KernelTest;
using testing::ShortLines;
using testing::StopLines;
using testing::StopTest;

// Widens each char to a 32-bit word, giving the one-character-per-word text that the layer's calls
// take.
std::vector<std::int32_t> Words(std::string_view s) { return {s.begin(), s.end()}; }

TEST_F(KernelTest, WordMovesStayInsideTheirBlock) {
  std::int32_t block = 0;
  MEMGET(40, block);  // 10 words
  ASSERT_NE(block, 0);
  EXPECT_EQ(BlockWords(block), 10);
  std::array<std::int32_t, 3> in = {7, 8, 9};
  // Words 8 to 10 are the last three, since 8 + 3 - 1 = 10, so this range touches the block's end
  // without passing it.
  MOVWRD(block, 8, in, 3, 1);
  std::array<std::int32_t, 4> out = {-1, -1, -1, -1};
  // Word 7 was never written, so reading 0 over the -1 already in out shows both that new blocks
  // are zeroed and that the read stored something.
  MOVWRD(block, 7, out, 4, 0);
  EXPECT_EQ(out, (std::array<std::int32_t, 4>{0, 7, 8, 9}));
  MOVWRD(block, 1, out, 0, 1);  // N = 0 moves nothing either way
  MOVWRD(block, 1, out, 0, 0);
  EXPECT_EQ(out[1], 7);
  MOVDIR(block, 9, out, 1, "Read");
  EXPECT_EQ(out[0], 8);
  std::int32_t other = 0;
  // Allocated while the first block is still held, so neither the handle nor the base index may
  // repeat.
  MEMGET(4, other);
  EXPECT_NE(other, block);
  EXPECT_NE(BlockBaseIndex(other), BlockBaseIndex(block));
  MEMFRE(block);
  EXPECT_EQ(BlockWords(block), 0);
  MEMFRE(other);
  // The armed failure is used up by the first request; the second one must succeed without
  // disarming.
  FailAllocationsForTest(1);
  MEMGET(40, block);
  EXPECT_EQ(block, 0);
  MEMGET(40, block);
  EXPECT_NE(block, 0);
  MEMFRE(block);
}

TEST_F(StopTest, WordMoveOutsideTheBlockStopsWith194) {
  std::int32_t block = 0;
  MEMGET(40, block);
  // Two words from word 10 would end at word 11 of 10. The block is allocated before the child
  // process starts, so its handle is valid there, and it is the value the error lines must show.
  EXPECT_EQ(StopLines(PrintFile(), [&] {
              std::array<std::int32_t, 2> a{};
              MOVWRD(block, 10, a, 2, 1);
            }),
            ShortLines(19, 4, 1, 17, 0, block));
  // Word 1 alone would fit any non-empty block, so here only the unknown handle can cause the
  // stop.
  EXPECT_EQ(StopLines(PrintFile(), [&] {
              std::array<std::int32_t, 1> a{};
              MOVWRD(block + 100, 1, a, 1, 0);
            }),
            ShortLines(19, 4, 1, 17, 0, block + 100));
  MEMFRE(block);
}

TEST(KernelSystemLayer, LocIsStablePerVariable) {
  int a = 0;
  int b = 0;
  EXPECT_EQ(LOC(&a), LOC(&a));
  EXPECT_NE(LOC(&a), LOC(&b));
  EXPECT_NE(LOC(&a), 0);
}

TEST(KernelSystemLayer, CharactersThroughDescriptors) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const std::string long_line(100, 'x');
  const auto words = Words(long_line + "\nabc\n");
  // 100 + 1 + 3 + 1 = 105 characters need more than one piece of at most 80 bytes, yet fit in the
  // pipe's buffer, so the write finishes before anything reads.
  EXPECT_EQ(WRTCHR(fds[1], words, static_cast<std::int32_t>(words.size())), 105);
  EXPECT_EQ(WRTCHR(fds[1], words, 0), 0);
  ::close(fds[1]);
  std::array<std::int32_t, 10> t{};
  EXPECT_EQ(REDCHR(fds[0], t, 10), 10);  // the rest of the line is dropped
  EXPECT_EQ(t[9], 'x');
  t.fill(0);
  // Had the other 90 x's stayed in the pipe, this would return 10 of them instead of "abc".
  EXPECT_EQ(REDCHR(fds[0], t, 10), 3);
  EXPECT_EQ(t[0], 'a');
  EXPECT_EQ(t[2], 'c');
  // Gives 0 only because the write end was closed above; with it open, the read would block.
  EXPECT_EQ(REDCHR(fds[0], t, 10), 0);  // end of input
  ::close(fds[0]);
}

TEST(KernelSystemLayer, FilesAreCreatedAndTruncated) {
  // OPNFIL uses at most 79 characters of a name, so the temporary path has to stay within that.
  const std::string dir = platform::testing::MakeTempDir();
  ASSERT_FALSE(dir.empty());
  const std::string path = dir + "/out.bin";
  // Longer than the later text on purpose: without truncation the file would end up as "new
  // contents".
  platform::testing::WriteFile(path, "old contents");
  const auto name = Words(path + "   ");
  // The count leaves out the three blanks at the end of name, so N and not the span's size decides
  // where the name stops.
  const std::int32_t fd = OPNFIL(name, static_cast<std::int32_t>(path.size()));
  ASSERT_GE(fd, 0);
  const auto text = Words("new");
  WRTCHR(fd, text, 3);
  EXPECT_EQ(CLSFIL(fd), 0);
  EXPECT_EQ(platform::testing::ReadFile(path), "new");
  const auto missing = Words(dir + "/no/such/file");
  EXPECT_EQ(OPNFIL(missing, static_cast<std::int32_t>(missing.size())), -1);
  platform::testing::RemoveTempDir(dir);
}

TEST(KernelSystemLayer, NewFilesGetMode0644) {
  const std::string dir = platform::testing::MakeTempDir();
  ASSERT_FALSE(dir.empty());
  // With a zero umask the file keeps exactly the mode OPNFIL asks for. The old mask is put back
  // before the first assertion that could leave the test.
  const mode_t old = ::umask(0);
  const std::string path = dir + "/mode.bin";
  const auto name = Words(path);
  const std::int32_t fd = OPNFIL(name, static_cast<std::int32_t>(name.size()));
  ::umask(old);
  ASSERT_GE(fd, 0);
  CLSFIL(fd);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  platform::testing::RemoveTempDir(dir);
}

TEST(KernelSystemLayer, EnvironmentValues) {
  ::setenv("NIVRO_ENVTXT_TEST", std::string(70, 'v').c_str(), 1);
  const auto name = Words("NIVRO_ENVTXT_TEST");
  // Larger than the 60-character limit, so v[60] can show that the 70-character value was cut and
  // nothing was stored past the limit.
  std::array<std::int32_t, 80> v{};
  std::int32_t l = -1;
  ENVTXT(name, static_cast<std::int32_t>(name.size()), v, l);
  EXPECT_EQ(l, 60);
  EXPECT_EQ(v[59], 'v');
  EXPECT_EQ(v[60], 0);
  ::unsetenv("NIVRO_ENVTXT_TEST");
  ENVTXT(name, static_cast<std::int32_t>(name.size()), v, l);
  EXPECT_EQ(l, 0);
}

TEST(KernelSystemLayer, TimeTexts) {
  std::array<std::int32_t, 30> t{};
  std::int32_t l = 0;
  TIMTXT(5, t, l);
  ASSERT_EQ(l, 24);
  EXPECT_NE(t[23], '\n');
  // In "Www Mmm dd hh:mm:ss yyyy" the colons are at 13 and 16, counted from 0.
  EXPECT_EQ(t[13], ':');
  EXPECT_EQ(t[16], ':');
  TIMTXT(4, t, l);
  EXPECT_EQ(l, 8);
  EXPECT_EQ(t[2], ':');
  TIMTXT(3, t, l);
  EXPECT_EQ(l, 15);
  // Kind 3 is the first 11 characters, "Www Mmm dd ", followed by the 4 of the year, so a blank
  // stays at 10.
  EXPECT_EQ(t[10], ' ');
  TIMTXT(7, t, l);
  EXPECT_EQ(l, 0);
  std::array<char, 24> id{};
  IDNTXT(1, id, l);
  // The text has no terminator, so the string must be built from the returned length.
  EXPECT_EQ(std::string(id.data(), l), "TALVO(QUIB-F)");
  IDNTXT(2, id, l);
  EXPECT_EQ(std::string(id.data(), l), "?");
  IDNTXT(4, id, l);
  EXPECT_EQ(l, 8);
  EXPECT_EQ(DSPFAC(), 1.0f);
}

TEST_F(KernelTest, DeviceOpenParameters) {
  const std::int32_t ints[] = {1, 2, 3};
  const float reals[] = {0.5f};
  const std::string_view texts[] = {"file.dat", "  "};
  DEVOPT(ints, 3, reals, 1, texts, 2);
  std::array<std::int32_t, 4> ia{};
  std::array<float, 2> ra{};
  std::array<std::int32_t, 2> la = {-1, -1};
  std::array<char, 12> t1{};
  std::array<char, 4> t2{};
  std::array<std::span<char>, 2> ta = {std::span<char>(t1), std::span<char>(t2)};
  // Asks for four integers where three were set; the fourth comes back as 0.
  DEVPAR(ia, 4, ra, 2, la, ta, 2);
  EXPECT_EQ(ia, (std::array<std::int32_t, 4>{1, 2, 3, 0}));
  EXPECT_EQ(ra[0], 0.5f);
  // The length leaves out trailing blanks, so the all-blank text counts as 0. The arrays began as
  // zero bytes, so the blanks checked below must have been written by DEVPAR.
  EXPECT_EQ(la, (std::array<std::int32_t, 2>{8, 0}));
  EXPECT_EQ(std::string(t1.data(), 12), "file.dat    ");
  EXPECT_EQ(std::string(t2.data(), 4), "    ");
}

}  // namespace
}  // namespace quib
