// nivro for the end-to-end tests of the row-table path: the first word is the ERROR
// that the in-core level-structure driver is taken to return; the rest are nivro's.
#include <cstdlib>
#include <string_view>
#include <vector>

#include "optimiser/entry.h"
#include "optimiser/run.h"
#include "runtime/startup.h"

namespace {

std::int32_t g_forced_error = 0;

// Fails as the level-structure driver does: ERROR set, BANDWD = PROFIL = SPACE = -1.
void FailingDriver(std::int32_t, runtime::OneBased<std::int32_t>,
                   runtime::OneBased<const std::int32_t>, runtime::OneBased<std::int32_t>,
                   std::int32_t, std::int32_t, std::int32_t, runtime::OneBased<std::int32_t>,
                   runtime::OneBased<std::int32_t>, std::int64_t& bandwd, std::int64_t& profil,
                   std::int32_t& error, std::int32_t& space) {
  bandwd = profil = -1;
  error = g_forced_error;
  space = -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 3;
  g_forced_error = std::atoi(argv[1]);
  if (g_forced_error > 0) nivro::SetLevelStructureDriver(FailingDriver);
  std::vector<std::string_view> words;
  for (int i = 2; i < argc; ++i) words.emplace_back(argv[i]);
  runtime::STOPRC(nivro::ProgramEntry(words));
}
