// System identification queries: host name, user name, the kernel's name,
// release and machine, the hardware addresses of the network interfaces, the
// process id and environment values.
//
// Each query asks the system afresh; callers that want a value kept for the
// run cache it themselves. Tests replace the system's answers with
// SetSystemInfoForTest, so that no test depends on the machine it runs on.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A 6-byte hardware (MAC) address, first byte first.
using HardwareAddress = std::array<unsigned char, 6>;

// The system's answers to the identification queries.
struct SystemInfo {
  std::string host_name;   // empty when the system gives none
  std::string user_name;   // empty when the system gives none
  std::string os_name;     // uname sysname ("Linux")
  std::string os_release;  // uname release ("6.1.0-18-amd64")
  std::string machine;     // uname machine ("x86_64")
  std::vector<HardwareAddress> addresses;  // see HardwareAddresses
  std::int64_t pid = 0;    // process id
};

// The host name (gethostname); empty when it cannot be had.
std::string HostName();

// The user's login name: the password entry of the effective user, else the
// environment variable USER; empty when neither gives one.
std::string UserName();

// uname(2): on success fills the three texts and returns true; on failure
// leaves them empty and returns false.
bool KernelIdentity(std::string& os_name, std::string& os_release, std::string& machine);

// The 6-byte hardware addresses of the network interfaces, in the order the
// system lists the interfaces. Interfaces without a 6-byte address and those
// whose address is all zeros (the loopback) are left out; an empty list when
// there is no such interface or the enumeration fails.
std::vector<HardwareAddress> HardwareAddresses();

// The process id.
std::int64_t ProcessId();

// The value of environment variable NAME, or nothing when it is unset.
std::optional<std::string> EnvValue(const std::string& name);

// Test seam: every query above except EnvValue answers from `*info` (copied)
// instead of the system; nullptr restores the system's answers.
void SetSystemInfoForTest(const SystemInfo* info);

}  // namespace platform
