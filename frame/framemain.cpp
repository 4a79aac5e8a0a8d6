// The frame main in its console form.
#include "frame/framemain.h"

#include <string>

#include "runtime/args.h"
#include "runtime/frameservices.h"
#include "runtime/text.h"

namespace frame {
namespace {

// The argument's value, trimmed; empty when it is not set.
std::string ArgumentValue(std::string_view key) {
  char value[80];
  std::int32_t istat = 0;
  runtime::ARGSTR(key, runtime::TextRef(value), istat);
  if (istat != 0 && istat != -4) return {};
  return std::string(runtime::TrimmedText(std::string_view(value, sizeof value)));
}

}  // namespace

std::int32_t KymMain(std::int32_t hinst, std::string_view /*name*/, std::string_view args,
                     std::int32_t /*show*/) {
  const std::string text(args);
  if (runtime::ArgParseText(text) == -99) return 1;
  if (runtime::ArgAddInt("HWND", kMainWindowHandle) == -99) return 1;
  if (runtime::ArgAddInt("HINST", hinst) == -99) return 1;
  const bool minimised = ArgumentValue("INTERFACE") == "LINE" && ArgumentValue("FORCED-EXIT") == "ON";
  runtime::SetMessageWindowActive(!minimised);
  return 0;
}

}  // namespace frame
