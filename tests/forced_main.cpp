// nivro for the end-to-end tests of the row-table path: the first word is the ERROR
// that the in-core level-structure driver is taken to return; the rest are nivro's.
#include <cstdlib>
#include <string_view>
#include <vector>

#include "optimiser/entry.h"
#include "optimiser/rowtable.h"
#include "runtime/startup.h"

int main(int argc, char** argv) {
  if (argc < 2) return 3;
  nivro::SetForcedLevelStructureErrorForTest(std::atoi(argv[1]));
  std::vector<std::string_view> words;
  for (int i = 2; i < argc; ++i) words.emplace_back(argv[i]);
  runtime::STOPRC(nivro::ProgramEntry(words));
}
