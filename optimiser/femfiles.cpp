// Opening the interface and renumbering files, the node count, and the
// hand-over of the outputs through temporary files.
#include "optimiser/femfiles.h"

#include <unistd.h>

#include <csignal>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "commandline/cmdfiles.h"
#include "commandline/questions.h"
#include "optimiser/cards.h"
#include "optimiser/cardstream.h"
#include "optimiser/optmsg.h"
#include "optimiser/optuni.h"
#include "platform/iostat.h"
#include "platform/osfile.h"
#include "platform/process.h"
#include "platform/units.h"
#include "runtime/files.h"
#include "runtime/messages.h"

namespace nivro {
namespace {

// Longest temporary file name the interrupt handler can hold.
constexpr std::size_t kTempNameRoom = 4096;

// One output written aside.
struct AsideOutput {
  std::int32_t unit = 0;  // its unit while pending
  bool pending = false;   // the temporary file exists (or is being made)
  bool same = false;      // it replaces the input
  std::string temp;       // the temporary file
  std::string target;     // the name it is to take
  // The temporary file's name for the interrupt handler, valid while armed.
  char signal_temp[kTempNameRoom] = {};
  volatile std::sig_atomic_t armed = 0;
};

// What OPEFEM keeps between its calls and what the commits need.
struct FemFiles {
  char input_name[kFileNameLength];  // the input's answer, for the same-name test
  bool have_input = false;           // input_name is set
  std::string input_file;            // the input as opened
  bool have_input_id = false;        // input_dev and input_ino are set
  std::uint64_t input_dev = 0;       // the opened input's device and inode
  std::uint64_t input_ino = 0;
  AsideOutput outputs[2];            // the new interface file, the renumbering file
  bool exit_hook = false;            // RemovePending is registered with atexit
};
FemFiles g_fem;

// Removes the temporary files with async-signal-safe calls only.
void RemoveTemporariesInSignalHandler() {
  for (AsideOutput& o : g_fem.outputs) {
    if (o.armed) platform::OsRemoveInSignalHandler(o.signal_temp);
  }
}

// Stop path: a program that ends before the commit leaves no temporary file.
void RemovePending() {
  for (AsideOutput& o : g_fem.outputs) {
    if (!o.pending) continue;
    platform::OsRemove(o.temp, nullptr);
    o.armed = 0;
    o.pending = false;
  }
}

// The slot of IUNIT's pending output, or nullptr.
AsideOutput* Pending(std::int32_t iunit) {
  for (AsideOutput& o : g_fem.outputs) {
    if (o.pending && o.unit == iunit) return &o;
  }
  return nullptr;
}

AsideOutput* FreeSlot() {
  for (AsideOutput& o : g_fem.outputs) {
    if (!o.pending) return &o;
  }
  return nullptr;
}

std::string FullName(std::string_view name, std::string_view ext) {
  char full[255];
  runtime::FILNAM("", name, ext, runtime::TextRef(full));
  return std::string(runtime::TrimmedText(std::string_view(full, sizeof full)));
}

// True when the name holds a control character, which no file name of a
// model should hold (a NUL would cut the name short at the system).
bool HasControlCharacter(std::string_view name) {
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) return true;
  }
  return false;
}

// ".NAME.nivro-PID.tmp" in the directory of TARGET.
std::string TemporaryName(const std::string& target) {
  const std::size_t sep = target.rfind('/');
  const std::string dir = sep == std::string::npos ? std::string() : target.substr(0, sep + 1);
  const std::string base = sep == std::string::npos ? target : target.substr(sep + 1);
  return dir + "." + base + ".nivro-" + std::to_string(static_cast<long>(::getpid())) + ".tmp";
}

// Opens IUNIT on a fresh temporary file beside TARGET. Returns the I/O status.
std::int32_t OpenAside(std::int32_t iunit, const std::string& target, bool same,
                       std::string_view form) {
  platform::OsFileInfo info;
  if (platform::OsStat(target, true, &info, nullptr) == 0 && info.is_dir) {
    return platform::kIosAccessDenied;
  }
  AsideOutput* o = FreeSlot();
  if (o == nullptr) runtime::SYSERR("OpenAside");
  const std::string temp = TemporaryName(target);
  if (temp.size() >= kTempNameRoom) return platform::kIosFileNameError;
  if (!g_fem.exit_hook) {
    std::atexit(RemovePending);
    g_fem.exit_hook = true;
  }
  // The handler knows the name before the file exists, so that no signal
  // can leave it behind.
  std::memcpy(o->signal_temp, temp.c_str(), temp.size() + 1);
  o->armed = 1;
  platform::OsRemove(temp, nullptr);
  std::int32_t st = 0;
  runtime::OPNOLD(iunit, "", temp, "", "NEW", form, st);
  if (st != 0) {
    platform::OsRemove(temp, nullptr);
    o->armed = 0;
    return st;
  }
  o->unit = iunit;
  o->pending = true;
  o->same = same;
  o->temp = temp;
  o->target = target;
  return 0;
}

void ReportOpenFailure(std::int32_t st) {
  OPTMSG(-1);
  if (st > 0) runtime::MSGOPR(st);
  runtime::MSGUSE(-1);
}

// Where a same-name output goes: the file the input names (through any
// symbolic link). 0, or the status of a refused open: the user may not write
// the input.
std::int32_t SameNameTarget(std::string& target) {
  if (platform::OsRealPath(g_fem.input_file, &target, nullptr) != 0) {
    return platform::kIosFileNotFound;
  }
  // A file without any write bit is read-only even to a user whom the system
  // lets write it (the superuser).
  platform::OsFileInfo info;
  if (platform::OsAccess(target, W_OK, nullptr) != 0 ||
      platform::OsStat(target, true, &info, nullptr) != 0 || (info.mode & 0222u) == 0) {
    return platform::kIosAccessDenied;
  }
  return 0;
}

// True when TARGET (through any symbolic link) is the file opened as input,
// however either name is spelt.
bool IsTheInput(const std::string& target) {
  platform::OsFileInfo info;
  return g_fem.have_input_id && platform::OsStat(target, true, &info, nullptr) == 0 &&
         info.dev == g_fem.input_dev && info.ino == g_fem.input_ino;
}

// Opens the output named by answer ANS with extension EXT on IUNIT. SAME: the
// answer is the input's; a new interface file whose name reaches the input by
// another spelling (./MODEL, a full path, another link) is a same-name output
// too, so that it replaces the input only under the same safeguards.
std::int32_t OpenOutput(std::int32_t iunit, std::string_view ans, std::string_view ext,
                        bool same, bool may_name_input, std::string_view form) {
  const std::string full = FullName(ans, ext);
  if (full.empty() || HasControlCharacter(full)) return platform::kIosFileNameError;
  std::string target;
  if (!same) {
    target = platform::ResolveName(full);
    same = may_name_input && IsTheInput(target);
  }
  if (same) {
    if (std::int32_t st = SameNameTarget(target)) return st;
  }
  return OpenAside(iunit, target, same, form);
}

}  // namespace

void OPEFEM(std::int32_t iunit, runtime::TextRef name, std::string_view status,
            std::string_view form) {
  if (name.size() > static_cast<std::size_t>(kFileNameLength)) {
    OPTMSG(-5);
    runtime::SYSERR("OPEFEM");
  }
  const bool input = runtime::TextEqual(status, "OLD");
  for (;;) {
    char answer[kFileNameLength];
    std::int32_t nchar = 0;
    if (input) {
      cli::NODFLT();
      cli::NXTTXT(runtime::TextRef(answer), nchar, "", "FEM INPUT FILE NAME");
    } else {
      cli::DFLTON();
      cli::NXTTXT(runtime::TextRef(answer), nchar, name.view(), "FEM OUTPUT FILE NAME");
    }
    if (cli::TRMNAT()) return;
    const std::string_view ans(answer, sizeof answer);
    name.assign(ans);
    std::int32_t st = 0;
    if (input) {
      runtime::CopyText(runtime::TextRef(g_fem.input_name), ans);
      g_fem.have_input = true;
      g_fem.have_input_id = false;
      if (HasControlCharacter(runtime::TrimmedText(ans))) {
        st = platform::kIosFileNameError;
      } else {
        runtime::OPNOLD(iunit, "", ans, FemExtension(), status, form, st);
        if (st == 0) {
          g_fem.input_file = platform::UnitFileName(iunit);
          platform::OsFileInfo info;
          if (platform::OsStat(g_fem.input_file, true, &info, nullptr) == 0) {
            g_fem.have_input_id = true;
            g_fem.input_dev = info.dev;
            g_fem.input_ino = info.ino;
          }
        }
      }
    } else {
      // An output named as the input is to replace it.
      const bool same = g_fem.have_input &&
                        std::string_view(g_fem.input_name, sizeof g_fem.input_name) == ans;
      st = OpenOutput(iunit, ans, FemExtension(), same, true, form);
    }
    if (st == 0) return;
    ReportOpenFailure(st);
    cli::NEWTRY(1);
  }
}

void OPEPRT(std::int32_t iunit, runtime::TextRef name) {
  if (name.size() > static_cast<std::size_t>(kFileNameLength)) {
    OPTMSG(-5);
    runtime::SYSERR("OPEPRT");
  }
  for (;;) {
    char answer[kFileNameLength];
    std::int32_t nchar = 0;
    cli::NXTTXT(runtime::TextRef(answer), nchar, name.view(), "OUTPUT FILE NAME");
    if (cli::TRMNAT()) return;
    const std::string_view ans(answer, sizeof answer);
    name.assign(ans);
    const std::int32_t st = OpenOutput(iunit, ans, PrtExtension(), false, false, "FORMATTED");
    if (st == 0) return;
    ReportOpenFailure(st);
    cli::NEWTRY(1);
  }
}

namespace {

// A card that the node count reads past as part of a run of other cards: any but
// GCOORD, DATE, TEXT, a TD record and IEND.
bool PassedByCount(std::string_view name) {
  Card card;
  std::memcpy(card.name.data(), name.data(), card.name.size());
  return !NameIs(card, "GCOORD") && !NameIs(card, "DATE") && !NameIs(card, "TEXT") && !IsTdName(card) &&
         !NameIs(card, "IEND");
}

}  // namespace

void CNTNOD(std::string_view form, std::int32_t& count) {
  count = 0;
  Card card;
  ReadCard(form, card);
  while (!NameIs(card, "IEND")) {
    if (NameIs(card, "GCOORD")) {
      const std::int64_t more = 1 + SkipHeldCards(form, "GCOORD");
      count = static_cast<std::int32_t>(std::min<std::int64_t>(count + more, 2147483647));
      ReadCard(form, card);
    } else if (NameIs(card, "DATE") || NameIs(card, "TEXT")) {
      SkipLines(form, Anint(card.value(3)));
      ReadCard(form, card);
    } else if (IsTdName(card)) {
      SkipTdRecord(form, card);
    } else {
      SkipRun(form, card);
      // Every card up to the next that the count looks at goes the same way.
      if (PassedByCount(card.Name()) && SkipHeldCardsWhile(form, PassedByCount) > 0) ReadCard(form, card);
    }
  }
}

std::string_view PendingOutputName(std::int32_t iunit) {
  const AsideOutput* o = Pending(iunit);
  return o == nullptr ? std::string_view() : std::string_view(o->target);
}

namespace {

// Reports a failed commit of the output O (WHAT names its kind).
void ReportCommitFailure(const AsideOutput& o, std::string_view what, std::int32_t st) {
  runtime::MSGPUT("Error writing the " + std::string(what) + ":");
  runtime::MSGAPP(1, o.target);
  if (st > 0) runtime::MSGOPR(st);
  runtime::MSGUSE(-1);
}

// Where one output stands during a commit.
struct Placing {
  AsideOutput* o = nullptr;
  std::string_view what;
  bool backed_up = false;  // the older file (or the input) is now TARGET.bak
  bool placed = false;     // the new file now has the target's name
};

// Takes back a placed output: the older file returns to its name (over the new
// one), or the new file goes when there was none.
void TakeBack(const Placing& p) {
  const std::string backup = p.o->target + ".bak";
  if (p.backed_up) {
    platform::OsRename(backup, p.o->target, nullptr);
  } else if (p.placed) {
    platform::OsRemove(p.o->target, nullptr);
  }
}

}  // namespace

std::int32_t CommitOutputs(std::span<const OutputToCommit> outputs) {
  std::vector<Placing> all;
  for (const OutputToCommit& c : outputs) {
    if (AsideOutput* o = Pending(c.unit)) all.push_back(Placing{o, c.what});
  }
  if (all.empty()) return 0;
  // No signal may come between the first rename and the last: the input would
  // be left under the backup's name only, or one output would be in place
  // without the other.
  platform::HoldTerminationSignals();
  std::int32_t st = 0;
  std::size_t failed = 0;
  // First every file complete on the disk (the close writes what is buffered),
  // so that the likely failures (a full disk) come before any rename.
  for (std::size_t i = 0; i < all.size(); ++i) {
    AsideOutput& o = *all[i].o;
    std::int32_t cst = 0;
    runtime::CLSUNI(o.unit, cst);
    if (cst == 0 && o.same) {
      platform::OsFileInfo info;
      if (platform::OsStat(o.target, true, &info, nullptr) != 0 ||
          platform::OsChmod(o.temp, info.mode, nullptr) != 0) {
        cst = -1;
      }
    }
    if (cst != 0 && st == 0) {
      st = cst;
      failed = i;
    }
  }
  // Then the renames: an older file (or the input) becomes NAME.bak and the new
  // file takes the name. When one cannot be put in place, those before it are
  // taken back, so that either every output appears or none does.
  for (std::size_t i = 0; st == 0 && i < all.size(); ++i) {
    Placing& p = all[i];
    const std::string backup = p.o->target + ".bak";
    if (platform::FileExists(p.o->target)) {
      // The older file must be kept as the backup: when it cannot be renamed,
      // it stays in place and the new file is not put over it.
      std::int32_t bst = 0;
      runtime::BAKREN(p.o->target, backup, bst);
      p.backed_up = bst == 0;
      if (bst != 0) st = -1;
    }
    if (st == 0 && platform::OsRename(p.o->temp, p.o->target, nullptr) != 0) st = -1;
    p.placed = st == 0;
    if (st != 0) {
      failed = i;
      for (std::size_t j = i + 1; j-- > 0;) TakeBack(all[j]);
    }
  }
  for (Placing& p : all) {
    if (st != 0) platform::OsRemove(p.o->temp, nullptr);
    p.o->armed = 0;
    p.o->pending = false;
  }
  platform::ReleaseTerminationSignals();
  if (st != 0) ReportCommitFailure(*all[failed].o, all[failed].what, st);
  return st;
}

std::int32_t CommitOutput(std::int32_t iunit, std::string_view what) {
  const OutputToCommit one[] = {{iunit, what}};
  return CommitOutputs(one);
}

void DiscardOutput(std::int32_t iunit) {
  AsideOutput* o = Pending(iunit);
  if (o == nullptr) return;
  std::int32_t st = 0;
  runtime::CLSUNI(iunit, st);
  // Disarmed only once the file is gone, so that no signal can leave it.
  platform::OsRemove(o->temp, nullptr);
  o->armed = 0;
  o->pending = false;
}

void RemoveOutputsOnInterrupt() {
  platform::OnTerminationSignal(RemoveTemporariesInSignalHandler);
}

}  // namespace nivro
