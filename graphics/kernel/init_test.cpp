// Kernel initialisation and the option routines.
#include "graphics/kernel/init.h"

#include <gtest/gtest.h>

#include <string>

#include "graphics/kernel/devices.h"
#include "graphics/kernel/test_driver.h"

namespace quib {
namespace {

using testing::KernelTest;
using testing::ShortLines;
using testing::StopLines;
using testing::StopTest;

TEST_F(KernelTest, StartingValues) {
  const KernelState& k = K();
  EXPECT_EQ(k.err.version, 9408);
  EXPECT_EQ(k.err.print_mode, 0);
  EXPECT_EQ(k.err.error_unit, 12);
  EXPECT_EQ(k.cur_type, -1);
  EXPECT_EQ(k.cur_entry, 0);
  // The member's own default is 0, so the 64 shows that the initialisation went on to set up the
  // slots.
  EXPECT_EQ(k.slot_count, 64);
  EXPECT_EQ(k.no_segment_flag, -1);
  EXPECT_EQ(k.line_type, 1);
  EXPECT_EQ(k.colour_index, 1);
  EXPECT_EQ(k.escape_char, 42);
  EXPECT_FLOAT_EQ(k.csizes[0], 0.0125f);
  EXPECT_FLOAT_EQ(k.csizes[1], 0.025f);
  EXPECT_FLOAT_EQ(k.csizel[0], 0.7f);
  EXPECT_FLOAT_EQ(k.ls_min_distance, 1e-6f);
  EXPECT_EQ(k.pick_pass_through, 1);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(k.matrix[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
  EXPECT_EQ(k.window_limits, (std::array<float, 6>{0, 1, 0, 1, 0, 1}));
  EXPECT_EQ(k.viewport_sc, (std::array<float, 6>{1, 0.5f, 1, 0.5f, 1, 0.5f}));
}

TEST_F(KernelTest, SetfnuUnits) {
  const struct {
    // Positive units are taken, -1 restores 12, and 0 and -5 leave the unit alone; the 66 passed
    // first must never show up.
    std::int32_t before, unit, after;
  } cases[] = {{67, 0, 67}, {67, -1, 12}, {67, -5, 67}, {12, 67, 67}, {12, 1, 1}};
  for (const auto& c : cases) {
    K().err.error_unit = c.before;
    SETFNU(66, c.unit);
    EXPECT_EQ(K().err.error_unit, c.after) << c.unit;
  }
}

TEST_F(KernelTest, NitoptSetsTheFirstCountOptionsAndClearsTheRestUpToTen) {
  // The filler 9 tells untouched options from those set to 0.
  K().int_options.fill(9);
  const std::int32_t values[] = {4, 5, 6, 7};
  // The fourth value, 7, lies beyond the count, so index 3 must be 0 and not 7.
  NITOPT(values, 3);
  EXPECT_EQ(K().int_options[0], 4);
  EXPECT_EQ(K().int_options[2], 6);
  for (int i = 3; i < 10; ++i) EXPECT_EQ(K().int_options[i], 0) << i;
  EXPECT_EQ(K().int_options[10], 9);  // options 11-20 are not touched
}

TEST_F(KernelTest, DevoptCounts) {
  const std::int32_t ints[] = {11, 12, 13};
  const float reals[] = {1.5f, 2.5f};
  const std::string_view texts[] = {"ABCDEFG   ", "     "};
  // The count -5 stores the first integer, 11, as option 5 and leaves option 1 at 0, while the
  // positive counts fill options 1 and 2.
  DEVOPT(ints, -5, reals, 2, texts, 2);
  EXPECT_EQ(K().int_options[4], 11);
  EXPECT_EQ(K().int_options[0], 0);
  EXPECT_EQ(K().real_options[1], 2.5f);
  EXPECT_EQ(K().text_lengths[0], 7);
  // An all-blank text has length 0.
  EXPECT_EQ(K().text_lengths[1], 0);
  EXPECT_EQ(std::string(K().text_options[0].data(), 40), "ABCDEFG" + std::string(33, ' '));
  const std::string_view long_text[] = {std::string_view("0123456789012345678901234567890123456789XYZ")};
  // The text has 43 characters, so its length is cut to 40; -3 stores it as the third option.
  DEVOPT(ints, 0, reals, 0, long_text, -3);
  EXPECT_EQ(K().text_lengths[2], 40);
  EXPECT_EQ(K().int_options[4], 11);  // a count of 0 changes nothing
}

TEST_F(KernelTest, CescapeTakesTheLowByte) {
  // 300 is 256 + 44, and the low byte 44 lies within 32 to 127.
  CESCAP(300);
  EXPECT_EQ(K().escape_char, 44);
}

TEST_F(StopTest, OptionRangeErrorsStopWith113) {
  // Eleven elements are supplied, so the count alone causes the error.
  const std::int32_t values[11] = {};
  EXPECT_EQ(StopLines(PrintFile(), [&] { NITOPT(values, 11); }),
            ShortLines(11, 3, 2, 14, 0, 11));
  EXPECT_EQ(StopLines(PrintFile(), [] { CESCAP(10); }), ShortLines(11, 3, 2, 91, 1, 10));
  EXPECT_EQ(StopLines(PrintFile(), [] { DEVOPT({}, 0, {}, 21, {}, 0); }),
            ShortLines(11, 3, 2, 19, 4, 21));
}

TEST_F(KernelTest, QuibForgetsOpenDevices) {
  NITDEV(testing::kRecType);
  EXPECT_EQ(K().cur_type, testing::kRecType);
  QUIB();
  EXPECT_EQ(K().cur_type, -1);
  // The entry is free again although the driver got no release call.
  EXPECT_EQ(K().entry_slot[0], 0);
  Trace().clear();
  NITDEV(testing::kRecType);  // opens again without error, the driver is not released
  EXPECT_TRUE(out_.empty());
  // The trace was cleared after QUIB, so "init" comes from the second opening and shows that the
  // device starts from the beginning.
  EXPECT_EQ(Trace().front(), "init");
}

}  // namespace
}  // namespace quib
