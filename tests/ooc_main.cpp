// nivro for the end-to-end tests of the out-of-core road. The first word is the mode:
// "core" (as nivro), "ooc" (every model out of core), "ooc-small" (out of core with a
// pool of four buffers), or "fail-W-N-E" / "fail-R-N-E" (ooc-small, and the Nth write or
// read of the MD file fails with errno E; E 0: the write makes no progress). A mode
// after "file-" keeps the lists on the file wherever they are built and read. The clock
// is fixed, so that two runs write the same bytes. The rest are nivro's words.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "datahandling/ciofiles.h"
#include "datahandling/params.h"
#include "optimiser/connectivity.h"
#include "optimiser/entry.h"
#include "optimiser/mdwords.h"
#include "optimiser/run.h"
#include "runtime/test_clock.h"
#include "runtime/startup.h"

namespace {

bool Always(std::int32_t, std::int64_t, std::int64_t) { return true; }

// Four buffers and no extended buffer, so that every stage reaches the disk.
void SmallPool() {
  quardo::DHSPAR().LENGT = 4600;
  quardo::DHSPAR().LENEXT = 0;
}

// The MD-file transfers of the run, on standard error at exit.
void ReportTransfers() {
  std::fprintf(stderr, "MD transfers: reads %lld writes %lld\n",
               static_cast<long long>(quardo::CioTransferCountForTest(2)),
               static_cast<long long>(quardo::CioTransferCountForTest(1)));
}

}  // namespace

int main(int argc, char** argv) {
  std::atexit(ReportTransfers);
  if (argc < 2) return 3;
  std::string mode = argv[1];
  if (mode.rfind("file-", 0) == 0) {
    nivro::MdListsHeldWords() = 0;
    mode = mode.substr(5);
  }
  const runtime::ClockReading fixed{2026, 12, 31, 12, 0, 0};
  runtime::SetClockForTest(&fixed);
  if (mode != "core") nivro::SetOutOfCoreDecision(Always);
  if (mode != "core" && mode != "ooc") nivro::SetMdOpeningHook(SmallPool);
  if (mode.rfind("fail-", 0) == 0 && mode.size() > 7) {
    const std::int32_t dir = mode[5] == 'W' ? 1 : 2;
    const std::size_t dash = mode.find('-', 7);
    const int n = std::atoi(mode.substr(7, dash - 7).c_str());
    const int err = dash == std::string::npos ? 0 : std::atoi(mode.substr(dash + 1).c_str());
    quardo::CioFailNthTransferForTest(dir, n, err);
  }
  std::vector<std::string_view> words;
  for (int i = 2; i < argc; ++i) words.emplace_back(argv[i]);
  runtime::STOPRC(nivro::ProgramEntry(words));
}
