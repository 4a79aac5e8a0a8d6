// The program's numbered messages.
#include "optimiser/optmsg.h"

#include <array>
#include <span>
#include <string_view>

#include "runtime/messages.h"

namespace nivro {
namespace {

// Holds the text of twenty numbered messages as fixed arrays of lines and puts the chosen one,
// line by line, into the runtime's message buffer. Callers pass the number negated, so -6 picks
// the sixth entry and its four lines go out in order. The "$" runs go out unchanged.
constexpr std::string_view kBlank34 = "                                  ";

// The position in kMessages, not the array's name, gives a message its number. Inserting one in
// the middle would renumber all those after it, and a longer table needs its size of 20 raised
// too.
constexpr std::array<std::string_view, 1> m1 = {"FAILURE TO OPEN FILE"};
constexpr std::array<std::string_view, 1> m2 = {"Only 1.level implemented"};
constexpr std::array<std::string_view, 2> m3 = {"Too many nodes",
                                                "Maximum number of nodes : $$$$$$$$$$$$$$"};
constexpr std::array<std::string_view, 1> m4 = {"Too many nodes in this element"};
constexpr std::array<std::string_view, 1> m5 = {"LOCAL CHARACTER VARIABLE TOO SHORT"};
constexpr std::array<std::string_view, 4> m6 = {
    "Degree of a node too high", "Maximum degree of any node : $$$$$$$$$$$$$$",
    "Too many nodes ", "The current element is not optimized"};
constexpr std::array<std::string_view, 2> m7 = {"Too many nodes ",
                                                "The current element is not optimized"};
// One line of blanks, not an empty array, so -8 still puts a line into the buffer.
constexpr std::array<std::string_view, 1> m8 = {kBlank34};
constexpr std::array<std::string_view, 1> m9 = {"No IDENT cards on interface file"};
constexpr std::array<std::string_view, 1> m10 = {"TOTAL NUMBER OF NODES    : $$$$$$$$$$$$$$"};
constexpr std::array<std::string_view, 1> m11 = {"NUMBER OF NODES EXCLUDED : $$$$$$$$$$$$$$"};
constexpr std::array<std::string_view, 1> m12 = {"BANDWIDTH BEFORE         : $$$$$$$$$$$$$$"};
constexpr std::array<std::string_view, 1> m13 = {"PROFILE   BEFORE         : $$$$$$$$$$$$$$"};
constexpr std::array<std::string_view, 1> m14 = {"BANDWIDTH  AFTER         : $$$$$$$$$$$$$$"};
constexpr std::array<std::string_view, 1> m15 = {"PROFILE    AFTER         : $$$$$$$$$$$$$$"};
constexpr std::array<std::string_view, 3> m16 = {
    "DUMMY Data Handling System routine called.",
    "Out of core version of optimizer not available.",
    "Use standalone NIVRO program for this element."};
constexpr std::array<std::string_view, 1> m17 = {
    "Working array allocated  : $$$$$$$$$$$$$$ words."};
constexpr std::array<std::string_view, 2> m18 = {
    "Not allowed to allocate sufficient memory to perform optimization.",
    "MSIZE-NIVRO-OPTIMIZE must be: $$$$$$$$$$$$"};
constexpr std::array<std::string_view, 3> m19 = {
    "Unable to allocate sufficient memory to perform optimization",
    "Check user limitations and operating system quotas.",
    "Memory needed for optimization: $$$$$$$$$$$$ bytes."};
constexpr std::array<std::string_view, 1> m20 = {"NUMBER OF SUPERNODES     : $$$$$$$$$$$$$$"};

// Message -I is kMessages[-I - 1].
const std::array<std::span<const std::string_view>, 20> kMessages = {
    m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20};

}  // namespace

void OPTMSG(std::int32_t i) {
  if (i > 0) {
    runtime::MSGILL("OPTMSG", "\"I\" MUST BE NEGATIVE, I=", i);
    return;
  }
  // Widened before the sign change, since negating the lowest 32-bit value would overflow.
  const std::int64_t k = -static_cast<std::int64_t>(i);
  // Zero passes the test above and is caught here as k = 0. The upper bound follows the table
  // size: -20 gives k = 20 and reads index 19, while -21 is refused.
  if (k < 1 || k > static_cast<std::int64_t>(kMessages.size())) {
    runtime::MSGILL("PSTMSG", "NO ERROR MESSAGE CORRESPONDING TO I=", i);
    return;
  }
  for (std::string_view line : kMessages[k - 1]) runtime::MSGPUT(line);
}

}  // namespace nivro
