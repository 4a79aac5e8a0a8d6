// The hooks of the PICK and screen-window services: an installed hook takes
// the call, an empty table restores the stand-ins.
#include "commandline/pickservices.h"

#include <gtest/gtest.h>

#include <string>

namespace cli {
namespace {

std::string g_seen;

TEST(PickServices, InstalledHooksTakeTheCalls) {
  PickServices s;
  s.ask_abort = [](std::int32_t& n) { n = 1; };
  s.pckqry = [](std::int32_t& f) { f = 1; };
  s.pckprm = [](std::string_view prompt, std::string_view suffix, std::string_view) {
    g_seen = std::string(prompt) + std::string(suffix);
  };
  s.pckinp = [](std::int32_t kunit, runtime::TextRef, std::int32_t& istat) { istat = kunit; };
  SetPickServices(s);
  std::int32_t n = 0;
  AskAbort(n);
  EXPECT_EQ(n, 1);
  std::int32_t flag = 0;
  PCKQRY(flag);
  EXPECT_EQ(flag, 1);
  PCKPRM("NAME", "?", "");
  EXPECT_EQ(g_seen, "NAME?");
  char line[8];
  std::int32_t istat = 0;
  PCKINP(7, runtime::TextRef(line, sizeof line), istat);
  EXPECT_EQ(istat, 7);
  PCKALE();  // an empty member keeps the stand-in

  SetPickServices(PickServices{});
  AskAbort(n);
  EXPECT_EQ(n, 0);
  PCKQRY(flag);
  EXPECT_EQ(flag, 0);
  PCKINP(7, runtime::TextRef(line, sizeof line), istat);
  EXPECT_EQ(istat, 0);
}

}  // namespace
}  // namespace cli
