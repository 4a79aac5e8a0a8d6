#include "platform/prefault.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

namespace platform {
namespace {

constexpr std::size_t kBytes = 8 << 20;

struct Region {
  std::uint32_t* words = nullptr;
  std::size_t count = kBytes / sizeof(std::uint32_t);
  Region() {
    void* p = ::mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p != MAP_FAILED) words = static_cast<std::uint32_t*>(p);
  }
  ~Region() {
    if (words != nullptr) ::munmap(words, kBytes);
  }
  // Pages of the region that are mapped in.
  std::size_t Resident() const {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> in(kBytes / page);
    if (::mincore(words, kBytes, in.data()) != 0) return 0;
    std::size_t n = 0;
    for (unsigned char c : in) n += c & 1;
    return n;
  }
};

bool KernelPopulates(void* p, std::size_t n) {
  return ::madvise(p, n, MADV_POPULATE_WRITE) == 0 || errno != EINVAL;
}

// The helper maps pages in and changes nothing: what the program wrote before and
// while it ran is there afterwards, every other word reads as zero.
TEST(Prefault, KeepsWhatTheProgramWritesMeanwhile) {
  Region r;
  ASSERT_NE(r.words, nullptr);
  for (std::size_t i = 0; i < r.count / 4; ++i) r.words[i] = static_cast<std::uint32_t>(i) | 1u;
  PrefaultForWrite(r.words, kBytes);
  // Every 37th word from the middle on, while the helper may be anywhere.
  for (std::size_t i = r.count / 2; i < r.count; i += 37) r.words[i] = static_cast<std::uint32_t>(~i);
  WaitForPrefaults();
  for (std::size_t i = 0; i < r.count; ++i) {
    std::uint32_t want = 0;
    if (i < r.count / 4) want = static_cast<std::uint32_t>(i) | 1u;
    if (i >= r.count / 2 && (i - r.count / 2) % 37 == 0) want = static_cast<std::uint32_t>(~i);
    ASSERT_EQ(r.words[i], want) << "word " << i;
  }
}

TEST(Prefault, MapsInTheWholeRegionOfAnUnalignedRequest) {
  Region r;
  ASSERT_NE(r.words, nullptr);
  {
    Region probe;
    if (!KernelPopulates(probe.words, 4096)) GTEST_SKIP() << "the kernel does not prefault";
  }
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  EXPECT_EQ(r.Resident(), 0u);
  // From the middle of the first page to the middle of the last.
  PrefaultForWrite(reinterpret_cast<char*>(r.words) + 100, kBytes - 200);
  WaitForPrefaults();
  EXPECT_EQ(r.Resident(), kBytes / page);
}

// A region unmapped before or while the helper reaches it is skipped.
TEST(Prefault, RegionUnmappedMeanwhileIsHarmless) {
  for (int i = 0; i < 20; ++i) {
    void* p = ::mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(p, MAP_FAILED);
    PrefaultForWrite(p, kBytes);
    ::munmap(p, kBytes);
  }
  WaitForPrefaults();
}

// The same on the calling thread, at once: every page mapped in, nothing changed; a
// zeroed block reads as zeros however large.
TEST(Prefault, PopulateNowAndZeroedBlocks) {
  Region r;
  ASSERT_NE(r.words, nullptr);
  for (std::size_t i = 0; i < r.count; i += 1000) r.words[i] = static_cast<std::uint32_t>(i) + 7;
  PopulateForWrite(reinterpret_cast<char*>(r.words) + 1, kBytes - 2);
  PopulateForWrite(nullptr, 100);
  PopulateForWrite(r.words, 0);
  for (std::size_t i = 0; i < r.count; ++i)
    ASSERT_EQ(r.words[i], i % 1000 == 0 ? static_cast<std::uint32_t>(i) + 7 : 0u) << "word " << i;
  {
    Region probe;
    if (KernelPopulates(probe.words, 4096)) {
      Region fresh;
      PopulateForWrite(fresh.words, kBytes);
      EXPECT_EQ(fresh.Resident(), kBytes / static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)));
    }
  }
  // Small blocks come from the heap, large ones (a length that is no whole number of
  // large pages too) are mappings of their own: all writable to their last byte.
  for (const std::size_t bytes : {std::size_t{0}, std::size_t{40}, kLargeBlockBytes - 1, (std::size_t{3} << 20) + 5,
                                  std::size_t{48} << 20}) {
    const Block b = ZeroedBlock(bytes);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b.get()) % 16, 0u);
    for (std::size_t i = 0; i < bytes; i += 4093) ASSERT_EQ(b[i], std::byte{0}) << bytes << " at " << i;
    if (bytes > 0) {
      PopulateForWrite(b.get(), bytes);
      b[bytes - 1] = std::byte{9};
      EXPECT_EQ(b[bytes - 1], std::byte{9});
      EXPECT_EQ(b[0], std::byte{0});
    }
  }
}

}  // namespace
}  // namespace platform
