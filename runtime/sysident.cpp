// System identification: the values of SYSIDN and USRINF, gathered once.
#include "runtime/sysident.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "runtime/args.h"
#include "runtime/config.h"
#include "runtime/dates.h"

namespace runtime {
namespace {

constexpr std::size_t kIdentTextLength = 50;  // computer text, processor type, OS
constexpr std::size_t kComputerNameBuffer = 50;
constexpr std::size_t kEnvValueMax = 255;
constexpr std::size_t kEnvNameMax = 79;

// Values kept for the run once gathered.
struct SysIdentCache {
  std::optional<std::string> computer_name;  // host name cut at 50; "" when none
  std::optional<std::string> user_name;      // login name; "" when none
  std::optional<std::int32_t> cpu_id;        // machine identifier
  std::optional<std::string> opsys;          // operating-system text
  std::optional<bool> batch;                 // RUN-MODE is BATCH
  bool sysidn_done = false;                  // the SYSIDN values below are set
  std::string computer;                      // SYSIDN's computer text (50)
  std::string cputype;                       // SYSIDN's processor type (50)
  std::string opsys_text;                    // SYSIDN's operating system (50)
  std::int32_t sysidn_cpuid = 0;
  std::int32_t sysidn_case = 0;
};
SysIdentCache cache;

const std::string& ComputerName() {
  if (!cache.computer_name) {
    std::string n = platform::HostName();
    if (n.size() > kComputerNameBuffer) n.resize(kComputerNameBuffer);
    cache.computer_name = n;
  }
  return *cache.computer_name;
}

const std::string& UserName() {
  if (!cache.user_name) cache.user_name = platform::UserName();
  return *cache.user_name;
}

// The first value of configuration key KEY, cut or padded to LEN; blank when
// the key gives none. NFOUND = the number of values found (at most 1).
std::string FirstConfigValue(std::string_view key, std::size_t len, std::int32_t& nfound) {
  std::string v(len, ' ');
  TextRef ref(v);
  CNFGET("GET", key, std::span<const TextRef>(&ref, 1), 1, nfound);
  return v;
}

}  // namespace

std::int32_t MachineIdentifier(std::span<const platform::HardwareAddress> addresses) {
  // Every value has its top bit cleared, so none is negative.
  std::int32_t current = 0;
  std::optional<std::int32_t> first;
  for (const platform::HardwareAddress& a : addresses) {
    const std::uint32_t v = ((static_cast<std::uint32_t>(a[3]) * 256u + a[2]) * 256u + a[5]) *
                                256u +
                            a[4];
    current = static_cast<std::int32_t>(v & 0x7fffffffu);
    if (!first) first = current;
  }
  return current > 0 ? current : first.value_or(0);
}

void COMPNM(TextRef name) { name.assign(ComputerName()); }

void USERNM(TextRef name) { name.assign(UserName()); }

void GETENV(std::string_view name, TextRef value) {
  value.fill(' ');
  const std::string_view n = TrimmedText(name);
  if (n.size() > kEnvNameMax || n.empty()) return;
  std::optional<std::string> v = platform::EnvValue(std::string(n));
  if (!v) return;
  if (v->size() > kEnvValueMax) v->resize(kEnvValueMax);
  value.assign(*v);
}

void GETPID(std::int32_t& ipid) {
  ipid = static_cast<std::int32_t>(platform::ProcessId() & 0x7fffffff);
}

void CPUTYP(TextRef type) {
  std::string os, release, machine;
  platform::KernelIdentity(os, release, machine);
  type.assign(machine);
}

void CPUID(std::int32_t& id) {
  if (!cache.cpu_id) {
    const std::vector<platform::HardwareAddress> list = platform::HardwareAddresses();
    std::int32_t v = MachineIdentifier(list);
    if (v == 0) {
      // No adapter answered: the year and month of today, YYYYMM.
      char date[8];
      GETDAT(date);
      std::int32_t ierr = 0;
      v = TXTIVL(std::string_view(date, 6), ierr);
      if (ierr != 0) v = 0;
    }
    cache.cpu_id = v;
  }
  id = *cache.cpu_id;
}

void OPSYS(TextRef text) {
  if (!cache.opsys) {
    std::string os, release, machine;
    platform::KernelIdentity(os, release, machine);
    cache.opsys = release.empty() ? os : os + " " + release;
  }
  text.assign(*cache.opsys);
}

void LETCAS(std::int32_t& icase) {
  std::int32_t nfound = 0;
  const std::string v = FirstConfigValue("LETTER-CASE", kIdentTextLength, nfound);
  icase = nfound > 0 && TextEqual(v, "UPPER") ? 1 : 0;
}

void ACCNT(TextRef account) { account.fill(' '); }

bool BATCHQ() {
  if (!cache.batch) {
    std::int32_t status = 0;
    String mode = ArgString("RUN-MODE", status);
    bool batch = false;
    if (status == 0 && !mode.none()) {
      String upper = str_upper_dup(mode);
      batch = upper.view() == "BATCH";
    }
    cache.batch = batch;
  }
  return *cache.batch;
}

void SYSIDN(TextRef computer, TextRef cputyp, TextRef opsys, std::int32_t& icpuid,
            std::int32_t& icase) {
  if (!cache.sysidn_done) {
    std::int32_t nfound = 0;
    std::string text = FirstConfigValue("INSTALLATION", kIdentTextLength, nfound);
    if (nfound == 0) CopyText(text, ",");
    std::string name(80, ' ');
    COMPNM(name);
    const std::size_t l = static_cast<std::size_t>(LENNUL(text));
    if (l + 2 <= kIdentTextLength) {
      TextRef(text).sub(l + 2, kIdentTextLength).assign(name);
    }
    cache.computer = text;
    cache.cputype.assign(kIdentTextLength, ' ');
    CPUTYP(cache.cputype);
    CPUID(cache.sysidn_cpuid);
    cache.opsys_text.assign(kIdentTextLength, ' ');
    OPSYS(cache.opsys_text);
    LETCAS(cache.sysidn_case);
    cache.sysidn_done = true;
  }
  computer.assign(cache.computer);
  cputyp.assign(cache.cputype);
  opsys.assign(cache.opsys_text);
  icpuid = cache.sysidn_cpuid;
  icase = cache.sysidn_case;
}

void USRINF(TextRef user, TextRef account, std::int32_t& ibatch) {
  USERNM(user);
  ACCNT(account);
  ibatch = BATCHQ() ? 1 : 0;
}

void SysIdentResetForTest() { cache = SysIdentCache{}; }

}  // namespace runtime
