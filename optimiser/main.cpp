// The nivro program: the interface-file optimiser's process entry.
#include <string_view>
#include <vector>

#include "optimiser/entry.h"
#include "platform/prefault.h"
#include "runtime/startup.h"

int main(int argc, char** argv) {
  platform::KeepFreedMemory();
  std::vector<std::string_view> words;
  for (int i = 1; i < argc; ++i) words.emplace_back(argv[i]);
  runtime::STOPRC(nivro::ProgramEntry(words));
}
