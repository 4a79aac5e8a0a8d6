// HELP topics: a menu of topics, each a routine registered under "HELP MENU "
// and the topic name, and the four topics the interface installs.
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/registry.h"
#include "runtime/text.h"

namespace cli {

// Installs TOPIC (upper-cased, 60 characters) with ROUTINE, registered as
// "HELP MENU " + TOPIC. ISTAT 0 installed, 1 already in the menu, 2 menu full
// (20 topics), -1 the registration failed; a failure is reported with severity 1.
void HLPINS(std::string_view topic, runtime::TextRoutine routine, std::int32_t& istat);

// The topic routines. Each prints only when TOPIC is its own name, except
// STATUS_LIST, which starts the suite's status list whatever TOPIC is.
void SUPPORT(runtime::TextRef topic);         // "SUPPORT"
void GENERAL_SYNTAX(runtime::TextRef topic);  // "GENERAL-SYNTAX"
void SPECIAL_KEYS(runtime::TextRef topic);    // "SPECIAL-KEYS"
void STATUS_LIST(runtime::TextRef topic);     // "STATUS-LIST"

}  // namespace cli
