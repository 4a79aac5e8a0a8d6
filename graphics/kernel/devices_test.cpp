// Device table, opening, selection, release, device data, stubs.
#include "graphics/kernel/devices.h"

#include <gtest/gtest.h>

#include <string>

#include "graphics/kernel/init.h"
#include "graphics/kernel/test_driver.h"

namespace quib {
namespace {

using testing::Join;
using testing::KernelTest;
using testing::kRecSlot;
using testing::kRecType;
using testing::kRecType2;
using testing::Rec;
using testing::RecordingDriver;
using testing::ShortLines;
using testing::StopLines;
using testing::StopTest;

TEST_F(KernelTest, OpeningSendsInitOpenAndStatusCheck) {
  SetDriverSlot(57, &RecordingDriver);
  const std::int32_t options[] = {7, 8, 9};
  NITOPT(options, 3);
  NITDEV(172);
  // Type 72 sits in slot 57. Word 0 is 1, the qualifier in the first entry; word 2 is 256 * 72 + 2
  // = 18434.
  EXPECT_EQ(Trace(), (std::vector<std::string>{"init", "esc 16/@ 1 0 18434 0 0 0", "esc 1/C"}));
  ASSERT_EQ(Rec().open_args.size(), 16u);
  EXPECT_EQ(Rec().open_args[6], 7);
  EXPECT_EQ(Rec().open_args[8], 9);
  EXPECT_EQ(K().cur_type, 72);
  EXPECT_EQ(K().int_options[0], 0);  // the options are consumed
  Trace().clear();
  NITDEV(kRecType);  // the second entry
  // Entry 2 adds 4096 to the qualifier 0, and 514 is 256 * 2 + 2.
  EXPECT_EQ(Trace()[1], "esc 16/@ 4096 0 514 0 0 0");
}

TEST_F(KernelTest, TheSameTypeWithQualifierZero) {
  SetDriverSlot(57, &RecordingDriver);
  NITDEV(72);
  EXPECT_EQ(Rec().open_args[0], 0);
}

TEST_F(KernelTest, DeviceRecordFromTheOpenAnswers) {
  Rec().open_class = 4;
  Rec().open_text = 258;
  // Pattern field 3, hatch field 15 (stored as 127).
  Rec().open_flags = 1 | (3 << 7) | (15 << 11);
  NITDEV(kRecType);
  // Field 3 is stored as 3 + 2 = 5, field 15 as 127 because 15 + 2 = 17.
  EXPECT_EQ(K().device_record[0], (std::array<std::int32_t, 5>{4, 258, Rec().open_flags, 5, 127}));
  EXPECT_EQ(K().device_window[0], 1);
  EXPECT_EQ(K().colour_codes[0], (std::array<std::int32_t, 8>{100, 0, 60, 30, 20, 50, 10, 40}));
}

TEST_F(KernelTest, NullDeviceCallsNoDriver) {
  NITDEV(1);
  // The opening still runs in full: slot 2's stub returns at once, the status word stays 0 and no
  // error line appears.
  EXPECT_TRUE(Trace().empty());
  EXPECT_TRUE(out_.empty());
  EXPECT_EQ(K().cur_type, 1);
  EXPECT_EQ(K().device_record[0][2], 1);
  EXPECT_EQ(K().device_record[0][0], 0);
  CLRDEV(1, 0);
  RLSDEV(1);
  EXPECT_EQ(K().cur_type, -1);
}

TEST_F(KernelTest, DriverStatusOfSeverityBelowThreeKeepsTheDevice) {
  Rec().check_status = 12;
  // 12 ends in 2, below severity 3: the error line is written and the opening is completed.
  NITDEV(kRecType);
  EXPECT_EQ(out_, ShortLines(1, 2, 2, 1, 1, kRecType));
  EXPECT_EQ(K().cur_type, kRecType);
}

TEST_F(StopTest, OpeningFailures) {
  // Slots 9, 5 and 6 hold types 8, 4 and 5. With stubs there, an earlier opening in a case could
  // already stop with 133, before the table rule under test is reached.
  SetDriverSlot(9, &RecordingDriver);
  SetDriverSlot(5, &RecordingDriver);
  SetDriverSlot(6, &RecordingDriver);
  const struct {
    const char* name;
    void (*body)();
    std::int32_t call, value;
  } cases[] = {
      {"type 8 twice", [] { NITDEV(8); NITDEV(8); }, 3, 8},
      {"fifth device", [] { NITDEV(1); NITDEV(2); NITDEV(3); NITDEV(4); NITDEV(5); }, 6, 5},
      {"type 17 unknown", [] { NITDEV(17); }, 2, 17},
      {"select a type not open", [] { NITDEV(2); SELDEV(3); }, 3, 3},
  };
  // Expected call numbers are one above the calls made in the body: five openings give 6.
  for (const auto& c : cases) {
    std::vector<std::string> lines = StopLines(PrintFile(), c.body);
    std::vector<std::string> errors;
    for (const std::string& l : lines) {
      // The recording driver's TRACE lines land among the error lines and depend on how far a case
      // got, so they are left out of the comparison.
      if (l.rfind("TRACE ", 0) != 0) errors.push_back(l);
    }
    // Routine number as passed to ENTCHK: 3 in SELDEV, 1 in NITDEV.
    const std::int32_t routine = std::string(c.name).rfind("select", 0) == 0 ? 3 : 1;
    EXPECT_EQ(errors, ShortLines(13, 3, c.call, routine, 1, c.value)) << c.name;
  }
}

TEST_F(StopTest, StubWritesItsLineThenTheOpeningStops) {
  // Takes out the fixture's drivers as well, so type 2 falls to the stub of slot 3. Initialising
  // prints the SNAP line, then the 'C' check reads 133 and the opening is refused.
  ResetDriverSlots();
  const auto lines = StopLines(PrintFile(), [] { NITDEV(2); });
  EXPECT_EQ(lines, Join({{" SNAP-Driver not impl. or at least not loaded          0"},
                         ShortLines(13, 3, 2, 1, 1, 2)}));
}

TEST_F(StopTest, ReleaseOnShutdownReachesOnlyOpenDevices) {
  // A failed opening empties its entry: the shutdown releases the first device only.
  const auto lines = StopLines(PrintFile(), [] {
    NITDEV(kRecType);
    // Set between the openings so that just the second fails; 133 has severity 3, and the entry is
    // emptied before the error ends the run.
    Rec().check_status = 133;
    NITDEV(kRecType2);
  });
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "TRACE instr 8/4 255");
  EXPECT_EQ(lines.back(), "TRACE release");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "TRACE release"), 1);
}

// The release rule holds: the buffer device does not become current again.
TEST_F(KernelTest, ReleasingTheCurrentDeviceLeavesNoneCurrent) {
  SetDriverSlot(1, &RecordingDriver);
  NITDEV(0);
  NITDEV(kRecType);
  Trace().clear();
  RLSDEV(kRecType);
  EXPECT_EQ(Trace(), (std::vector<std::string>{"instr 8/4 255", "release"}));
  EXPECT_EQ(K().entry_slot[1], 0);
  EXPECT_EQ(K().cur_type, -1);
  // Selecting type 0 works only because its entry was left in the table.
  SELDEV(0);
  Trace().clear();
  RLSDEV(0);
  EXPECT_EQ(Trace(), (std::vector<std::string>{"instr 8/4 255", "release"}));
  EXPECT_EQ(K().cur_type, -1);
  EXPECT_EQ(K().cur_entry, 0);
}

TEST_F(KernelTest, ReleasingAnotherDeviceKeepsTheCurrentOne) {
  NITDEV(kRecType);
  NITDEV(kRecType2);
  // Opening left kRecType2 current, so this makes the released device differ from the kept one.
  SELDEV(kRecType);
  RLSDEV(kRecType2);
  EXPECT_EQ(K().cur_type, kRecType);
}

TEST_F(KernelTest, SelectionAndClearing) {
  NITDEV(kRecType);
  NITDEV(kRecType2);
  Trace().clear();
  SELDEV(kRecType2);  // already current: nothing is sent
  EXPECT_TRUE(Trace().empty());
  CLRDEV(kRecType, 7);
  EXPECT_EQ(Trace(), (std::vector<std::string>{"instr 8/4 7"}));
  EXPECT_EQ(K().cur_type, kRecType2);  // the kept device is current again
  // Switching devices while a segment is open flushes the old one first
  // (SELDEV would close the segment; the input tools switch inside one).
  BeginSegment(2);
  Trace().clear();
  std::int32_t result = 0;
  TOOLID((kRecType << 10) + 101, 1, result);
  // The G escape is sent while kRecType2 is still current; selecting an open device sends nothing
  // more.
  EXPECT_EQ(Trace(), (std::vector<std::string>{"esc 0/G"}));
  EXPECT_EQ(K().cur_type, kRecType);
}

TEST_F(KernelTest, DeviceData) {
  NITDEV(kRecType);
  const struct {
    std::vector<float> answers;
    float seventh;
  } cases[] = {
      {{0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f}, 0.5f},        // left at 1.0: the fifth
      {{0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.99f}, 0.99f},  // not above 0.99: kept
      {{0.1f, 0.2f, 0.3f, 0.4f, 0.25f, 0.6f, 2.0f}, 0.25f},
  };
  // The second case sits on the boundary: the rule is strictly above 0.99, so 0.99 stays, while
  // 2.0 in the third gives way to the fifth answer, 0.25.
  for (const auto& c : cases) {
    Rec().answers = c.answers;
    Trace().clear();
    std::int32_t ints[3] = {5, 5, 5};
    float reals[8] = {};
    DATDEV(ints, 2, reals, 8);
    EXPECT_EQ(Trace(), (std::vector<std::string>{"esc 4/A 2 1 8 81 0 0"}));
    EXPECT_EQ(reals[6], c.seventh);
    EXPECT_EQ(reals[7], 1.0f);  // not answered: the 1.0 set before the escape
    EXPECT_EQ(ints[0], 0);
    EXPECT_EQ(ints[2], 5);
  }
}

TEST_F(KernelTest, StubsAnswerProbesAndTheUisdCode) {
  ResetDriverSlots();
  IFB()(kInstruction) = 0;
  std::int32_t code = 2;
  DriverSlot(kRecSlot)(code);
  EXPECT_EQ(IFB()(kInstruction), -1);
  code = 99;
  // Called through DriverSlot, as DRVDSP would lose the -99 answered in the code.
  DriverSlot(62)(code);
  EXPECT_EQ(code, -99);
  IFB()(kEscapeArg) = 0;
  code = 4;
  DriverSlot(62)(code);
  EXPECT_EQ(IFB()(kEscapeArg), 133);
}

TEST_F(StopTest, StubAskedToInterpretStopsWith134) {
  ResetDriverSlots();
  const auto lines = StopLines(PrintFile(), [] {
    // A word other than 0 is an instruction, not a probe; 53 is 5 + 16 * 3. The stub then reports
    // 134 with the function code 2 as its value.
    IFB()(kInstruction) = 53;
    std::int32_t code = 2;
    DriverSlot(kRecSlot)(code);
  });
  EXPECT_EQ(lines, ShortLines(13, 4, 1, 17, 0, 2));
}

TEST_F(KernelTest, ToolWordsSelectTheirDevice) {
  NITDEV(kRecType);
  NITDEV(kRecType2);
  std::int32_t result = 0;
  TOOLID((kRecType << 10) + 211, 1, result);
  EXPECT_EQ(K().cur_type, kRecType);
  EXPECT_EQ(result, 2 * 256 + 11);
  // 412 has severity 2, so TOOLID goes on and still converts: 105 + 156 = 261 = 256 + 5.
  TOOLID((kRecType2 << 10) + 105, 0, result);  // selection not allowed: 412, no change
  EXPECT_EQ(K().cur_type, kRecType);
  EXPECT_EQ(out_, ShortLines(41, 2, 3, 1, 1, (kRecType2 << 10) + 105));
  EXPECT_EQ(result, 256 + 5);
}

}  // namespace
}  // namespace quib
