// System identification queries over gethostname, the password file, uname and
// getifaddrs.
#include "platform/sysinfo.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform {
namespace {

// The stand-in answers of SetSystemInfoForTest.
struct SysInfoSeam {
  bool active = false;  // answer from `info` instead of the system
  SystemInfo info;
};
// One instance serves the whole process: the queries below read it without a lock and
// SetSystemInfoForTest alone writes it.
SysInfoSeam seam;

}  // namespace

std::string HostName() {
  if (seam.active) return seam.info.host_name;
  char buf[HOST_NAME_MAX + 1] = {};
  // The last byte of the zeroed buffer is never offered to the call, so the text ends in a zero
  // even when the name fills everything it was given.
  if (gethostname(buf, sizeof buf - 1) != 0) return {};
  return std::string(buf, strnlen(buf, sizeof buf));
}

std::string UserName() {
  if (seam.active) return seam.info.user_name;
  // sysconf gives -1 when the system names no limit; the buffer is then 16384 bytes.
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buf(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd pw{};
  passwd* result = nullptr;
  // A user without a password entry yields return code 0 with a null result, so both are tested.
  // The name points into buf and must be copied into the returned string before buf goes away.
  if (getpwuid_r(geteuid(), &pw, buf.data(), buf.size(), &result) == 0 && result != nullptr &&
      result->pw_name != nullptr && result->pw_name[0] != '\0') {
    return result->pw_name;
  }
  const char* env = std::getenv("USER");
  return env != nullptr ? std::string(env) : std::string();
}

bool KernelIdentity(std::string& os_name, std::string& os_release, std::string& machine) {
  if (seam.active) {
    os_name = seam.info.os_name;
    os_release = seam.info.os_release;
    machine = seam.info.machine;
    return true;
  }
  // Cleared before the call, so that a failure cannot leave a caller's earlier values standing.
  os_name.clear();
  os_release.clear();
  machine.clear();
  utsname u{};
  if (uname(&u) != 0) return false;
  os_name = u.sysname;
  os_release = u.release;
  machine = u.machine;
  return true;
}

std::vector<HardwareAddress> HardwareAddresses() {
  if (seam.active) return seam.info.addresses;
  std::vector<HardwareAddress> out;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return out;
  for (const ifaddrs* a = list; a != nullptr; a = a->ifa_next) {
    // An interface is listed once per address it has, and some entries carry no address at all.
    // Only the link-level (AF_PACKET) entries hold the hardware address.
    if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_PACKET) continue;
    const auto* ll = reinterpret_cast<const sockaddr_ll*>(a->ifa_addr);
    if (ll->sll_halen != 6) continue;
    HardwareAddress mac{};
    std::copy(ll->sll_addr, ll->sll_addr + 6, mac.begin());
    if (std::all_of(mac.begin(), mac.end(), [](unsigned char b) { return b == 0; })) continue;
    out.push_back(mac);
  }
  // The list belongs to this function once getifaddrs succeeds; out holds copies of the bytes, so
  // nothing refers to it afterwards.
  freeifaddrs(list);
  return out;
}

std::int64_t ProcessId() {
  if (seam.active) return seam.info.pid;
  return static_cast<std::int64_t>(getpid());
}

std::optional<std::string> EnvValue(const std::string& name) {
  const char* v = std::getenv(name.c_str());
  if (v == nullptr) return std::nullopt;
  return std::string(v);
}

void SetSystemInfoForTest(const SystemInfo* info) {
  seam.active = info != nullptr;
  // Null also resets the stored answers, so nothing from one test is left for the next.
  seam.info = info != nullptr ? *info : SystemInfo{};
}

}  // namespace platform
