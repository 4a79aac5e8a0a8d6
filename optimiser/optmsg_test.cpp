// Tests of the program's numbered messages: their lines in the buffer and the
// stop on a misused number.
#include "optimiser/optmsg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/messages.h"

namespace nivro {
namespace {

// Checks the stored text by putting messages into the buffer and popping them back out until the
// returned length is negative. Each call therefore also empties the buffer, which lets one test
// check several messages in turn without earlier lines showing up.
std::vector<std::string> Buffer() {
  std::vector<std::string> lines;
  for (;;) {
    char line[80];
    std::int32_t len = 0;
    runtime::MSGPOP(runtime::TextRef(line), len);
    if (len < 0) break;
    lines.emplace_back(line, static_cast<std::size_t>(len));
  }
  return lines;
}

class OptmsgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::int32_t nstars = 5, mstaru = 5;
    runtime::MESSAG(6, nstars, mstaru);
  }
};

TEST_F(OptmsgTest, LinesOfTheNumberedMessages) {
  OPTMSG(-6);
  EXPECT_EQ(Buffer(), (std::vector<std::string>{
                          "Degree of a node too high",
                          "Maximum degree of any node : $$$$$$$$$$$$$$", "Too many nodes",
                          "The current element is not optimized"}));
  // The blank line comes back with length 0, which still counts as a line because only a negative
  // length ends the loop.
  OPTMSG(-8);
  EXPECT_EQ(Buffer(), (std::vector<std::string>{""}));
  OPTMSG(-15);
  EXPECT_EQ(Buffer(), (std::vector<std::string>{"PROFILE    AFTER         : $$$$$$$$$$$$$$"}));
  OPTMSG(-20);
  EXPECT_EQ(Buffer(), (std::vector<std::string>{"NUMBER OF SUPERNODES     : $$$$$$$$$$$$$$"}));
}

TEST_F(OptmsgTest, MisusedNumbersStop) {
  EXPECT_EXIT(OPTMSG(3), ::testing::ExitedWithCode(1), "");
  // The first number past the table. The empty pattern accepts any error output, so only the exit
  // code 1 is checked.
  EXPECT_EXIT(OPTMSG(-21), ::testing::ExitedWithCode(1), "");
}

}  // namespace
}  // namespace nivro
