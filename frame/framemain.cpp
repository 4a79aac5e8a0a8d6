// The frame main in its console form.
#include "frame/framemain.h"

#include <string>

#include "runtime/args.h"
#include "runtime/frameservices.h"
#include "runtime/keywords.h"
#include "runtime/strings.h"

namespace frame {

std::int32_t KymMain(std::int32_t hinst, std::string_view name, std::string_view args,
                     std::int32_t /*show*/) {
  // The argument store reads a command line as program name and argument text;
  // argument-file lines are taken from the section named after the program.
  const std::string program(name);
  const std::string text(args);
  const char* const argv[] = {program.c_str(), text.c_str()};
  if (runtime::ArgParse(program.c_str(), 2, argv) == -99) return 1;
  if (runtime::ArgAddInt("HWND", kMainWindowHandle) == -99) return 1;
  if (runtime::ArgAddInt("HINST", hinst) == -99) return 1;

  bool minimised = false;
  if (runtime::ArgGiven("INTERFACE") != 0 && runtime::ArgGiven("FORCED-EXIT") != 0) {
    std::int32_t status = 0;
    const runtime::String interface = runtime::ArgString("INTERFACE", status);
    minimised = status == 0 && runtime::KeyMatch(interface, "LINE") != 0;
  }
  runtime::SetMessageWindowActive(!minimised);
  return 0;
}

}  // namespace frame
