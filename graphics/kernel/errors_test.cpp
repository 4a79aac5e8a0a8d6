// Entry check, error routine, short and long error print, fatal shutdown.
#include "graphics/kernel/errors.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "graphics/kernel/devices.h"
#include "graphics/kernel/lines.h"
#include "graphics/kernel/stream.h"
#include "graphics/kernel/syslayer.h"
#include "graphics/kernel/test_driver.h"
#include "graphics/kernel/transform.h"
#include "runtime/text.h"

namespace quib {
namespace {

using testing::Join;
using testing::KernelTest;
using testing::ShortLines;
using testing::StopLines;
using testing::StopTest;

TEST_F(KernelTest, FirstEntryCheckInitialisesAndCountsFromOne) {
  // Clipping 1 and unit 40 are leftovers that the reset has to wipe out, while the window limit of
  // 2 must survive because WINDW stores it after its entry check.
  K().clipping = 1;
  K().err.error_unit = 40;
  K().initialised = 0;
  const float limits[4] = {0, 2, 0, 2};
  WINDW(limits);  // any entry routine initialises the kernel first
  EXPECT_EQ(K().initialised, 1);
  EXPECT_EQ(K().err.call, 1);
  EXPECT_EQ(K().err.routine, 20);
  EXPECT_EQ(K().clipping, 0);
  EXPECT_EQ(K().err.error_unit, 12);
  EXPECT_EQ(K().window_limits[1], 2.0f);
}

TEST_F(KernelTest, NoSegmentIsReportedOnceUntilASegmentBeginsOrEnds) {
  OpenRecorder();
  const std::int32_t before = K().err.call;
  LINE(1, 1, 1);
  // ShortLines takes number, severity, call, routine, argument and value, so code 82 appears as 8,
  // 2.
  EXPECT_EQ(out_, ShortLines(8, 2, before + 1, 106, 0, 0));
  out_.clear();
  LINE(2, 2, 1);
  // The flag is now 1, so the second LINE returns without a report and without driver output,
  // though it still counts as a call.
  EXPECT_TRUE(out_.empty());
  EXPECT_TRUE(Trace().empty());
  // The current user point is still updated.
  EXPECT_EQ(K().user_point[0], 2.0f);
  BeginSegment(3);
  EndOpenSegment();
  out_.clear();
  LINE(3, 3, 1);
  // Ending the segment set the flag back to -1, so error 8 is reported again. The three LINE calls
  // make this before + 3; the segment helpers do not go through a counted entry check.
  EXPECT_EQ(out_, ShortLines(8, 2, before + 3, 106, 0, 0));
}

TEST_F(KernelTest, StateTwoOrThreeClosesAnOpenSegmentWithCode72) {
  OpenRecorder();
  BeginSegment(5);
  const float limits[4] = {0, 1, 0, 1};
  // Taken before VPORT, whose own entry check adds the one.
  const std::int32_t call = K().err.call + 1;
  VPORT(limits);
  // The value 5 is the number of the segment that was still open when the error was raised.
  EXPECT_EQ(out_, ShortLines(7, 2, call, 40, 0, 5));
  // The flush escape while the segment was open, then the end of the segment.
  EXPECT_EQ(Trace(), (std::vector<std::string>{"esc 0/G", "instr 10/0 0"}));
  EXPECT_EQ(K().open_segment, 0);
  EXPECT_EQ(K().no_segment_flag, -1);
}

TEST_F(StopTest, StateOneWithoutDeviceStopsWith43) {
  const auto lines = StopLines(PrintFile(), [] {
    std::int32_t ints[1];
    float reals[1];
    DATDEV(ints, 1, reals, 1);
  });
  // Code 43 splits into 4 and 3; call 1 was the QUIB of the set-up, so DATDEV is call 2.
  EXPECT_EQ(lines, ShortLines(4, 3, 2, 300, 0, 0));
}

TEST_F(StopTest, RangeErrorPrintsThenReleasesEveryOpenDevice) {
  const auto lines = StopLines(PrintFile(), [] {
    NITDEV(testing::kRecType);
    NITDEV(testing::kRecType2);
    BeginSegment(1);
    // The colour 256 is out of range as argument 3, which ends in code 113 while a segment is open
    // and two devices are in use.
    LINE(1, 1, 256);
  });
  // QUIB is call 1, the two NITDEV calls 2 and 3, LINE 4; the recorder's
  // lines of the openings come first.
  ASSERT_GT(lines.size(), 6u);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(lines[i].rfind("TRACE ", 0), 0u) << lines[i];
  const std::vector<std::string> rest(lines.begin() + 6, lines.end());
  // The order is the point: the escape goes out before the seven error lines, the segment is ended
  // once after them, and then each device in turn is cleared and released.
  EXPECT_EQ(rest, Join({{"TRACE esc 0/G"},
                        ShortLines(11, 3, 4, 106, 3, 256),
                        {"TRACE instr 10/0 0", "TRACE instr 8/4 255", "TRACE release",
                         "TRACE instr 8/4 255", "TRACE release"}}));
}

TEST_F(KernelTest, ErrorsOfSeverityOneAndTwoReturn) {
  ERRREP(161, 9);
  // Routine 17 and call 1 are left from QUIB, as ERRREP itself does not count as a call.
  EXPECT_EQ(out_, ShortLines(16, 1, 1, 17, 0, 9));
  EXPECT_EQ(K().initialised, 1);
}

TEST_F(KernelTest, LongFormFromTheTable) {
  K().err.print_mode = 1;
  // Ten levels fill the transformation stack, so the eleventh BGNTRN raises error 16. With QUIB as
  // call 1, that one is call 12.
  for (int i = 0; i < 10; ++i) BGNTRN();
  out_.clear();
  BGNTRN();
  // Table rows are 63 characters wide; without the three key columns and the continuation column
  // 59 remain.
  const std::string text = runtime::PaddedString(
      "Stack error - too many nested levels or unmatched calls.", 59);
  // Each line carries one more leading blank than the text in ERRLNG, added by LongLine. Error 16
  // is not an argument error, so no argument lines appear.
  const std::vector<std::string> expected = {
      " ",
      "   ****************************",
      "   *** QUIB-F Error message ***",
      "   ****************************",
      " ",
      "   ** " + text,
      " ",
      "   * Routine giving error : BGNTRN",
      "   * Severity code        :      2",
      "   * Call no.             :     12",
      "   * QUIB-F version       :   9408",
      " ",
  };
  EXPECT_EQ(out_, expected);
}

TEST_F(KernelTest, LongFormAddsArgumentLinesAndContinuations) {
  K().err.print_mode = 1;
  K().err.argument = 2;
  ERRREP(112, -77);
  // Five banner lines, two message lines, a blank, six detail lines and a closing blank make 15.
  ASSERT_EQ(out_.size(), 15u);
  EXPECT_EQ(out_[5], "   ** " + runtime::PaddedString("Illegal value of argument.", 59));
  EXPECT_EQ(out_[6], "      " + runtime::PaddedString("Argument outside allowable range.", 59));
  EXPECT_EQ(out_[8], "   * Routine giving error : QUIB  ");
  EXPECT_EQ(out_[11], "   * Argument no.         :      2");
  EXPECT_EQ(out_[12], "   * Value of argument    :    -77");
}

TEST_F(KernelTest, LongFormFromTheUsersMessageFile) {
  const std::string dir = platform::testing::MakeTempDir();
  ASSERT_FALSE(dir.empty());
  // Record 015 must be skipped, 016 and the "+" record after it each pull in one more, and the
  // blank fourth column of the third ends the message before 017.
  platform::testing::WriteFile(dir + "/msg.txt",
                               "015 Not this one\n016+First line of mine\n   +second\n    third\n017 next\n");
  K().err.print_mode = 1;
  K().err.error_unit = 67;
  K().user_error_file = 1;
  runtime::CopyText(runtime::TextRef(K().error_file_name.data(), K().error_file_name.size()),
                    dir + "/msg.txt");
  ERRREP(162, 4);
  ASSERT_GE(out_.size(), 9u);
  // The width is 76 because user records are padded to 80 and lose their first four columns.
  EXPECT_EQ(out_[5], "   " + runtime::PaddedString("First line of mine", 76));
  EXPECT_EQ(out_[6], "   " + runtime::PaddedString("second", 76));
  EXPECT_EQ(out_[7], "   " + runtime::PaddedString("third", 76));
  EXPECT_EQ(out_[8], " ");
  EXPECT_EQ(out_[9], "   * Routine giving error : QUIB  ");
  // The unit must be closed after a successful search too, or the next error could not open it
  // afresh.
  EXPECT_FALSE(platform::UnitIsOpen(67));
  out_.clear();
  platform::testing::RemoveTempDir(dir);
  ERRREP(162, 4);  // the file is gone: the table
  EXPECT_EQ(out_[0], " Could not open user supplied error message file");
  // The line about the failed open comes first, which moves the message text from index 5 to 6.
  EXPECT_EQ(out_[6], "   ** " + runtime::PaddedString(
                                   "Stack error - too many nested levels or unmatched calls.", 59));
}

TEST_F(KernelTest, LongFormLines) {
  ERRLIN("AB", 4, -12, 5);
  // The line ends at column 7, so six digits start at column 2 and overwrite "BCD". The blank in
  // front of each expected line comes from LongLine.
  ERRLIN("ABCD", 4, 123456, 3);  // too wide: runs into the text
  ERRLIN("AB", 4, 7, 0);
  EXPECT_EQ(out_, (std::vector<std::string>{" AB    -12", " A123456", " AB  "}));
}

TEST_F(KernelTest, LongFormFallsBackToShortForGood) {
  K().err.print_mode = 1;
  ERRREP(992, 5);  // error 99 has no message
  // The search for "099" fails before anything is written, so the output is just the seven short
  // lines.
  EXPECT_EQ(out_, ShortLines(99, 2, 1, 17, 0, 5));
  EXPECT_EQ(K().err.print_mode, 0);
  out_.clear();
  // Error 16 does have a message in the table; it comes out short because the first failure
  // changed the mode.
  ERRREP(162, 1);
  EXPECT_EQ(out_, ShortLines(16, 2, 1, 17, 0, 1));
}

TEST(KernelTables, RoutineTableHas380UniqueRows) {
  const auto rows = RoutineTable();
  ASSERT_EQ(rows.size(), 380u);
  std::set<int> numbers;
  for (const RoutineRow& r : rows) {
    // ERRLNG takes the first row with a matching number, so a duplicate would hide the later name.
    EXPECT_TRUE(numbers.insert(r.number).second) << r.number;
    // Names are padded to 6 columns in the long form.
    EXPECT_LE(std::string_view(r.name).size(), 6u);
  }
  EXPECT_EQ(rows.front().number, 1);
  EXPECT_STREQ(rows.front().name, "NITDEV");
  EXPECT_EQ(rows.back().number, 790);
  EXPECT_STREQ(rows.back().name, "P3TEXT");
}

TEST(KernelTables, MessageLinesAreFramedAndContinued) {
  const auto lines = MessageTable();
  ASSERT_EQ(lines.size(), 127u);
  bool continued = false;
  for (std::string_view l : lines) {
    // The fixed width also guarantees that reading column 4 and cutting off the first four columns
    // stay within the row.
    ASSERT_EQ(l.size(), 63u) << l;
    EXPECT_TRUE(l[3] == ' ' || l[3] == '+') << l;
    // A continuation line has blank number columns; a first line has digits.
    if (continued) {
      // Blank columns can never equal a three-digit key, so a search cannot start in the middle of
      // a message.
      EXPECT_EQ(l.substr(0, 3), "   ") << l;
    }
    continued = l[3] == '+';
  }
  // Returns the row after the one with the key, which is the continuation when the first row is
  // marked '+'.
  auto second_line = [&](std::string_view key) {
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
      if (std::string_view(lines[i]).substr(0, 3) == key) {
        return runtime::TrimmedText(std::string_view(lines[i + 1]).substr(4));
      }
    }
    return std::string_view();
  };
  EXPECT_EQ(second_line("025"), "                 picture code.");
  EXPECT_EQ(second_line("004"), "Graphical output generated but no device is \"current\".");
  EXPECT_EQ(second_line("064"), "\"next to previous\".");
}

}  // namespace
}  // namespace quib

namespace quib {
namespace {

using testing::KernelTest;

TEST_F(KernelTest, ShutdownFreesTheBufferChainAndForgetsTheKernel) {
  OpenRecorder();
  // Two buffers: the first of two blocks (through word 7), the next buffer
  // named by word 1 of the first block.
  std::int32_t a = 0, a2 = 0, b = 0;
  MEMGET(40, a);
  MEMGET(40, a2);
  MEMGET(40, b);
  std::int32_t w = a2;
  // The last argument 1 makes MOVWRD write, where SHUTDN passes 0 to read. The links left unset in
  // a2 and b must read as 0 for the walk to end.
  MOVWRD(a, 7, std::span<std::int32_t>(&w, 1), 1, 1);
  w = b;
  MOVWRD(a, 1, std::span<std::int32_t>(&w, 1), 1, 1);
  K().memory_mode = 2;
  K().chain_head = a;
  BeginSegment(3);
  SHUTDN();
  // No escape comes first here, since SHUTDN is called directly and no error is raised.
  EXPECT_EQ(Trace(), (std::vector<std::string>{"instr 10/0 0", "instr 8/4 255", "release"}));
  EXPECT_EQ(BlockWords(a), 0);
  EXPECT_EQ(BlockWords(a2), 0);
  EXPECT_EQ(BlockWords(b), 0);
  EXPECT_EQ(K().initialised, 0);
  EXPECT_EQ(K().chain_head, 0);
  EXPECT_EQ(K().cur_type, -1);
  EXPECT_EQ(K().entry_slot[0], 0);
}

TEST_F(KernelTest, InstalledSegmentEndReplacesTheMinimalOne) {
  // Static because the handler is a plain function pointer, and a lambda that captured a local
  // could not be converted to one.
  static int ended = 0;
  ended = 0;
  SetSegmentEndHandler([] {
    ++ended;
    // The handler has to clear the segment itself, as EndOpenSegment returns right after calling
    // it.
    K().open_segment = 0;
  });
  OpenRecorder();
  BeginSegment(2);
  const float limits[4] = {0, 1, 0, 1};
  VPORT(limits);
  // Removed before the checks because the pointer is not part of the kernel state and would carry
  // over into later tests.
  SetSegmentEndHandler(nullptr);
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(Trace(), (std::vector<std::string>{"esc 0/G"}));
}

}  // namespace
}  // namespace quib
