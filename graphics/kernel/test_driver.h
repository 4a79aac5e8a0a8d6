// Test helper: a recording driver that can be put into any driver slot. Each
// call becomes one line of the trace:
//   "init", "release",
//   "instr OP/SUB VALUE" with " : p1 p2 ..." for the parameter words (floats
//     for opcodes 4 and 5, integers otherwise; opcode 5 has no count field),
//   "esc CLASS/C" (C the code's character), followed by " a1 a2 a3 a4 a5 a6"
//     for the escapes with arguments ("@", "A", "B", "E").
// Scripted answers: the status of the next interpret calls, the class and
// capability flags answered to the open escape, the status of the status
// check, the answer words of the describe escape.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>

#include <bit>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "graphics/kernel/devices.h"
#include "graphics/kernel/init.h"
#include "graphics/kernel/kstate.h"
#include "platform/test_dir.h"
#include "platform/units.h"
#include "runtime/startup.h"

namespace quib::testing {

struct Recorder {
  std::vector<std::string> trace;
  std::deque<std::int32_t> statuses;   // status of the next interpret calls (then 0)
  std::int32_t open_class = 4;
  std::int32_t open_text = 0;
  std::int32_t open_flags = 0;
  std::int32_t check_status = 0;       // answered to the status check "C"
  std::vector<float> answers;          // answer words of the describe escape
  std::vector<std::int32_t> open_args; // the 16 arguments of the last open
  bool echo = false;                   // also write each line on the print unit
};

inline Recorder& Rec() {
  static Recorder r;
  return r;
}

inline std::string Num(float f) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(f));
  return buf;
}

// The trace line of the instruction now in the interface block.
inline std::string DecodeInstruction() {
  InterfaceBlock& b = IFB();
  const std::int32_t w = b(kInstruction);
  const std::int32_t op = w & 15;
  const std::int32_t sub = (w >> 4) & 15;
  std::string line = "instr " + std::to_string(op) + "/" + std::to_string(sub);
  if (op != 5) line += " " + std::to_string(w >> 8);
  if (b(kWordCount) > 1) {
    line += " :";
    for (std::int32_t i = 1; i < b(kWordCount); ++i) {
      line += " ";
      line += (op == 4 || op == 5) ? Num(b.Float(kInstruction + i))
                                   : std::to_string(b(kInstruction + i));
    }
  }
  return line;
}

inline void Echo();

inline void RecordingDriver(std::int32_t& fcode) {
  Recorder& r = Rec();
  InterfaceBlock& b = IFB();
  struct EchoLast {
    ~EchoLast() { Echo(); }
  } echo_last;
  switch (fcode) {
    case 1:
      r.trace.push_back("init");
      break;
    case 2:
      r.trace.push_back(DecodeInstruction());
      if (!r.statuses.empty()) {
        b(kStatus) = r.statuses.front();
        r.statuses.pop_front();
      }
      break;
    case 3:
      r.trace.push_back("release");
      break;
    case 4: {
      const std::int32_t word = b(kEscapeWord);
      std::string line = "esc " + std::to_string(word / 256) + "/" +
                         std::string(1, static_cast<char>(word & 255));
      const char code = static_cast<char>(word & 255);
      // Only the escapes that carry arguments show them.
      if (code == '@' || code == 'A' || code == 'B' || code == 'E') {
        for (int k = 1; k <= 6; ++k) line += " " + std::to_string(b(kEscapeWord + k));
      }
      r.trace.push_back(line);
      if (code == '@') {
        r.open_args.clear();
        for (int k = 1; k <= 16; ++k) r.open_args.push_back(b(kEscapeWord + k));
        b(kEscapeWord + 4) = r.open_class;
        b(kEscapeWord + 5) = r.open_text;
        b(kEscapeWord + 6) = r.open_flags;
      } else if (code == 'C') {
        b(kEscapeArg) = r.check_status;
      } else if (code == 'A') {
        for (std::size_t i = 0; i < r.answers.size(); ++i) {
          b.SetFloat(kAnswer + static_cast<int>(i), r.answers[i]);
        }
      }
      break;
    }
    default:
      r.trace.push_back("fcode " + std::to_string(fcode));
      break;
  }
}

// Writes the newest trace line on the print unit when echo is on (for stops,
// whose trace lives in a child process).
inline void Echo() {
  Recorder& r = Rec();
  if (!r.echo || r.trace.empty()) return;
  std::int32_t in = 0;
  std::int32_t pr = 0;
  runtime::GETUNI(2, in, pr);
  platform::WriteRecord(pr, "TRACE " + r.trace.back());
}

// The slot of device type 2 (a stub otherwise): the recorder opens as NITDEV(2).
inline constexpr std::int32_t kRecSlot = 3;
inline constexpr std::int32_t kRecType = 2;
// A second recorder slot: type 3.
inline constexpr std::int32_t kRecSlot2 = 4;
inline constexpr std::int32_t kRecType2 = 3;

// A fresh kernel with the recorder in slots 3 and 4, unit 6 captured.
class KernelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetDriverSlots();
    SetDriverSlot(kRecSlot, &RecordingDriver);
    SetDriverSlot(kRecSlot2, &RecordingDriver);
    Rec() = Recorder{};
    platform::SetStandardOutputForTest(&out_);
    QUIB();
  }
  void TearDown() override {
    platform::SetStandardOutputForTest(nullptr);
    ResetDriverSlots();
  }
  // Opens the recorder as device type 2 and forgets the opening's trace.
  static void OpenRecorder() {
    NITDEV(kRecType);
    Rec().trace.clear();
  }
  // A segment is open, as at the start of a segment: a move is pending, line type 1.
  static void BeginSegment(std::int32_t n = 1) {
    KernelState& k = K();
    k.open_segment = n;
    k.no_segment_flag = 0;
    k.pending_move = 1;
    k.line_type = 1;
  }
  static std::vector<std::string>& Trace() { return Rec().trace; }

  std::vector<std::string> out_;
};

// The seven short error lines, as MSGLIN writes them.
inline std::vector<std::string> ShortLines(std::int32_t number, std::int32_t severity,
                                           std::int32_t call, std::int32_t routine,
                                           std::int32_t argument, std::int32_t value) {
  const char* labels[] = {"**QUIB ERROR   ", "* SEVERITY     ", "* CALL NO.     ",
                          "* ROUTINE NO.  ", "* ARGUMENT NO. ", "* VALUE        ",
                          "**QUIB VERSION "};
  const std::int32_t values[] = {number, severity, call, routine, argument, value, 9408};
  std::vector<std::string> lines;
  for (int i = 0; i < 7; ++i) {
    char buf[64];
    std::snprintf(buf, sizeof buf, " %s %10d", labels[i], static_cast<int>(values[i]));
    lines.push_back(buf);
  }
  return lines;
}

}  // namespace quib::testing

namespace quib::testing {

// Runs BODY in a child process whose print unit is the file PATH and expects
// it to stop with exit code 1; returns the lines of the print unit.
template <typename Body>
std::vector<std::string> StopLines(const std::string& path, Body body) {
  EXPECT_EXIT(
      {
        platform::OpenParams p;
        p.file = path;
        p.status = platform::OpenStatus::kUnknown;
        if (platform::OpenUnit(20, p) != 0) std::exit(3);
        std::int32_t in = 5;
        std::int32_t pr = 20;
        runtime::GETUNI(1, in, pr);
        Rec().echo = true;
        body();
        std::exit(0);
      },
      ::testing::ExitedWithCode(1), "");
  std::vector<std::string> lines;
  platform::OpenParams p;
  p.file = path;
  p.status = platform::OpenStatus::kOld;
  p.read_only = true;
  if (platform::OpenUnit(21, p) != 0) return lines;
  std::string rec;
  while (platform::ReadRecord(21, rec) == 0) lines.push_back(rec);
  platform::CloseUnit(21);
  return lines;
}

// A temporary directory for the print files of stops.
class StopTest : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    dir_ = platform::testing::MakeTempDir();
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override {
    platform::testing::RemoveTempDir(dir_);
    KernelTest::TearDown();
  }
  std::string PrintFile() const { return dir_ + "/print.txt"; }
  std::string dir_;
};

// Concatenates line lists.
inline std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

}  // namespace quib::testing
