// Tests of bandwidth and profile (BWPROF) and list compaction (CMPCON), in core and on
// an in-memory stand-in of the MD file.
#include "optimiser/bwprof.h"
#include "optimiser/mdwords_standin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <string>
#include <vector>

namespace nivro {
namespace {

using runtime::OneBased;

using testing::Md;
using testing::UseMdStandIn;
using testing::DropMdStandIn;

// Slotted layout: node i's list at 1 + (i-1)*slot, as the connectivity stage lays it.
struct Slotted {
  std::vector<std::int32_t> degree, rstart, connec;
};

Slotted slotted(const std::vector<std::vector<std::int32_t>>& lists, std::int32_t slot) {
  Slotted s;
  const std::int32_t n = static_cast<std::int32_t>(lists.size());
  s.connec.assign(static_cast<std::size_t>(n) * slot, -9);
  for (std::int32_t i = 0; i < n; ++i) {
    s.degree.push_back(static_cast<std::int32_t>(lists[i].size()));
    s.rstart.push_back(1 + i * slot);
    std::copy(lists[i].begin(), lists[i].end(), s.connec.begin() + i * slot);
  }
  s.rstart.push_back(1 + n * slot);
  return s;
}

struct Figures {
  std::int32_t status;
  std::int64_t bandw, profil;
};

Figures measure(const Slotted& s, std::int32_t ifile, std::size_t buffer = 0) {
  const std::int32_t n = static_cast<std::int32_t>(s.degree.size());
  std::vector<std::int32_t> connec = ifile > 0 ? std::vector<std::int32_t>(buffer) : s.connec;
  std::vector<std::int32_t> number(n);
  Figures f{};
  f.status = BWPROF(n, OneBased<const std::int32_t>(s.degree.data(), n),
                    OneBased<const std::int32_t>(s.rstart.data(), n + 1),
                    OneBased<std::int32_t>(connec.data(), connec.size()), ifile, f.bandw,
                    f.profil, OneBased<std::int32_t>(number.data(), n));
  for (std::int32_t i = 0; i < n; ++i) EXPECT_EQ(number[i], i + 1);
  return f;
}

TEST(Bwprof, DefinitionExamples) {
  struct Case {
    std::vector<std::vector<std::int32_t>> lists;
    std::int64_t bandw, profil;
  };
  const std::vector<Case> cases = {
      {{{2}, {1, 3}, {2}}, 1, 2},                  // chain 1-2-3
      {{{2, 3}, {1, 3}, {2, 1}}, 2, 3},            // elements 1-2, 2-3, 1-3
      {{{3}, {5, 4}, {1, 5}, {2}, {3, 2}}, 3, 7},  // chain 1-3-5-2-4
      {{{2}, {1}, {}, {}}, 1, 1},                  // nodes in no element add nothing
      {{{1, 1}}, 0, 0},                            // self entries: no width
  };
  for (const Case& c : cases) {
    const Slotted s = slotted(c.lists, 4);
    const Figures in = measure(s, 0);
    EXPECT_EQ(in.status, 0);
    EXPECT_EQ(in.bandw, c.bandw);
    EXPECT_EQ(in.profil, c.profil);
    // On the file, with a buffer of one word (lists read in pieces) and of four.
    UseMdStandIn(s.connec);
    for (std::size_t buffer : {1u, 4u}) {
      const Figures on = measure(s, 1, buffer);
      EXPECT_EQ(on.status, 0);
      EXPECT_EQ(on.bandw, c.bandw);
      EXPECT_EQ(on.profil, c.profil);
    }
    DropMdStandIn();
  }
}

// A level-0 model of 200,000 nodes, each joined to node 1: row widths 0..N-1 sum to
// N(N-1)/2, far above 2^31.
TEST(Bwprof, ProfileAbove2To31) {
  const std::int32_t n = 200000;
  std::vector<std::vector<std::int32_t>> lists(n);
  for (std::int32_t i = 2; i <= n; ++i) {
    lists[0].push_back(i);
    lists[i - 1].push_back(1);
  }
  Slotted s;
  for (const auto& l : lists) {
    s.degree.push_back(static_cast<std::int32_t>(l.size()));
    s.rstart.push_back(static_cast<std::int32_t>(s.connec.size()) + 1);
    s.connec.insert(s.connec.end(), l.begin(), l.end());
  }
  s.rstart.push_back(static_cast<std::int32_t>(s.connec.size()) + 1);
  const Figures f = measure(s, 0);
  EXPECT_EQ(f.bandw, n - 1);
  EXPECT_EQ(f.profil, static_cast<std::int64_t>(n) * (n - 1) / 2);
  EXPECT_GT(f.profil, std::int64_t{INT32_MAX});
}

TEST(Bwprof, BadListsAreReported) {
  Slotted s = slotted({{2}, {7}}, 2);  // entry past N
  Figures f = measure(s, 0);
  EXPECT_EQ(f.status, -1);
  EXPECT_EQ(f.bandw, -1);
  EXPECT_EQ(f.profil, -1);
  s = slotted({{2}, {1}}, 1);
  s.degree[1] = 3;  // list past CONNEC
  EXPECT_EQ(measure(s, 0).status, -1);
  // On the file with no read routine set.
  DropMdStandIn();
  EXPECT_EQ(measure(slotted({{2}, {1}}, 2), 1, 2).status, -1);
}

TEST(Cmpcon, ClosesGapsInCoreAndOnFile) {
  const std::vector<std::vector<std::int32_t>> lists = {{2, 3}, {1}, {}, {1, 2, 3}, {4}};
  // Expected: the lists packed one after the other; RSTART(N+1) untouched.
  const std::vector<std::int32_t> packed = {2, 3, 1, 1, 2, 3, 4};
  const std::vector<std::int32_t> starts = {1, 3, 4, 4, 7, 1 + 5 * 5};
  Slotted s = slotted(lists, 5);
  EXPECT_EQ(CMPCON(5, OneBased<const std::int32_t>(s.degree.data(), 5),
                   OneBased<std::int32_t>(s.rstart.data(), 6),
                   OneBased<std::int32_t>(s.connec.data(), s.connec.size()), 0),
            0);
  EXPECT_EQ(s.rstart, starts);
  EXPECT_TRUE(std::equal(packed.begin(), packed.end(), s.connec.begin()));

  for (std::size_t buffer : {1u, 2u, 8u}) {
    Slotted f = slotted(lists, 5);
    UseMdStandIn(f.connec);
    std::vector<std::int32_t> buf(buffer);
    EXPECT_EQ(CMPCON(5, OneBased<const std::int32_t>(f.degree.data(), 5),
                     OneBased<std::int32_t>(f.rstart.data(), 6),
                     OneBased<std::int32_t>(buf.data(), buf.size()), 1),
              0);
    EXPECT_EQ(f.rstart, starts) << buffer;
    EXPECT_TRUE(std::equal(packed.begin(), packed.end(), Md().words.begin())) << buffer;
    // The packed lists measure as the slotted ones did.
    const Figures before = measure(slotted(lists, 5), 0);
    const Figures after = measure(f, 1, buffer);
    EXPECT_EQ(after.bandw, before.bandw);
    EXPECT_EQ(after.profil, before.profil);
  }
  // A failing write is reported.
  Slotted f = slotted(lists, 5);
  UseMdStandIn(f.connec);
  Md().fail_write_at = 1;
  std::vector<std::int32_t> buf(4);
  EXPECT_EQ(CMPCON(5, OneBased<const std::int32_t>(f.degree.data(), 5),
                   OneBased<std::int32_t>(f.rstart.data(), 6),
                   OneBased<std::int32_t>(buf.data(), buf.size()), 1),
            -7);
  DropMdStandIn();
}

// On the file, lists read and moved a run at a time give what the list-at-a-time road
// gives in core: lists in node order with gaps of any size (empty lists among them),
// and lists out of that order (one placed below the one before), for buffers shorter
// than a list, holding a few lists, and holding them all; a failed read is reported.
TEST(Cmpcon, RunsOnTheFilePackAsInCore) {
  std::mt19937 rng(2024);
  for (int it = 0; it < 300; ++it) {
    const std::int32_t n = 2 + static_cast<std::int32_t>(rng() % 12);
    Slotted s;
    std::int32_t at = 1;
    for (std::int32_t i = 0; i < n; ++i) {
      const std::int32_t len = rng() % 4 == 0 ? 0 : 1 + static_cast<std::int32_t>(rng() % 5);
      at += static_cast<std::int32_t>(rng() % 4 == 0 ? rng() % 20 : rng() % 2);
      s.degree.push_back(len);
      s.rstart.push_back(at);
      s.connec.resize(static_cast<std::size_t>(at - 1 + len), -9);
      for (std::int32_t k = 0; k < len; ++k)
        s.connec[static_cast<std::size_t>(at - 1 + k)] = 1 + static_cast<std::int32_t>(rng() % n);
      at += len;
    }
    s.rstart.push_back(at + 3);
    if (it % 3 == 0) {
      // Out of node order: a list placed over the end of the one before it.
      const std::size_t i = 1 + rng() % (static_cast<std::size_t>(n) - 1);
      s.rstart[i] = std::max(1, s.rstart[i - 1] + s.degree[i - 1] / 2);
      s.connec.resize(std::max<std::size_t>(s.connec.size(), static_cast<std::size_t>(s.rstart[i] - 1 + s.degree[i])), -9);
    }
    Slotted core = s;
    const Figures before = measure(s, 0);
    ASSERT_EQ(CMPCON(n, OneBased<const std::int32_t>(core.degree.data(), n),
                     OneBased<std::int32_t>(core.rstart.data(), n + 1),
                     OneBased<std::int32_t>(core.connec.data(), core.connec.size()), 0),
              0);
    for (std::size_t buffer : {1u, 3u, 7u, 200u}) {
      const std::string what = "case " + std::to_string(it) + " buffer " + std::to_string(buffer);
      UseMdStandIn(s.connec);
      const Figures on_file = measure(s, 1, buffer);
      EXPECT_EQ(on_file.status, before.status) << what;
      EXPECT_EQ(on_file.bandw, before.bandw) << what;
      EXPECT_EQ(on_file.profil, before.profil) << what;
      Slotted f = s;
      std::vector<std::int32_t> buf(buffer);
      const std::int64_t reads_before = Md().reads;
      ASSERT_EQ(CMPCON(n, OneBased<const std::int32_t>(f.degree.data(), n),
                       OneBased<std::int32_t>(f.rstart.data(), n + 1),
                       OneBased<std::int32_t>(buf.data(), buf.size()), 1),
                0)
          << what;
      EXPECT_EQ(f.rstart, core.rstart) << what;
      for (std::int32_t i = 0; i < n; ++i)
        for (std::int32_t k = 0; k < f.degree[i]; ++k)
          ASSERT_EQ(Md().words[static_cast<std::size_t>(f.rstart[i] - 1 + k)],
                    core.connec[static_cast<std::size_t>(core.rstart[i] - 1 + k)])
              << what << " list " << i + 1;
      // Every read that fails is reported.
      const std::int64_t reads = Md().reads - reads_before;
      for (std::int64_t k = 1; k <= reads && it % 10 == 0; ++k) {
        Slotted g = s;
        UseMdStandIn(s.connec);
        Md().fail_read_at = k;
        EXPECT_LT(CMPCON(n, OneBased<const std::int32_t>(g.degree.data(), n),
                         OneBased<std::int32_t>(g.rstart.data(), n + 1),
                         OneBased<std::int32_t>(buf.data(), buf.size()), 1),
                  0)
            << what << " read " << k;
      }
      DropMdStandIn();
    }
  }
}

}  // namespace
}  // namespace nivro
