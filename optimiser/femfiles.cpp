// Opening the interface and renumbering files, the node count, and the
// hand-over of the new interface file through a temporary file.
#include "optimiser/femfiles.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>
#include <filesystem>

#include "commandline/cmdfiles.h"
#include "commandline/questions.h"
#include "optimiser/cardstream.h"
#include "optimiser/optmsg.h"
#include "optimiser/optuni.h"
#include "platform/units.h"
#include "runtime/files.h"
#include "runtime/messages.h"

namespace nivro {
namespace {

// What OPEFEM keeps between its calls and what the commit needs.
struct FemFiles {
  char input_name[kFileNameLength];  // the input's answer, for the same-name test
  bool have_input = false;           // input_name is set
  bool pending = false;              // a temporary output file exists
  bool same = false;                 // it will replace the input
  std::string temp;                  // the temporary file
  std::string target;                // the name it is to take
  bool exit_hook = false;            // RemovePending is registered with atexit
};
FemFiles g_fem;

// Stop path: a program that ends before the commit leaves no temporary file.
void RemovePending() {
  if (g_fem.pending) {
    std::remove(g_fem.temp.c_str());
    g_fem.pending = false;
  }
}

std::string FullName(std::string_view name, std::string_view ext) {
  char full[255];
  runtime::FILNAM("", name, ext, runtime::TextRef(full));
  return std::string(runtime::TrimmedText(std::string_view(full, sizeof full)));
}

// Opens IUNIT on a fresh temporary file beside TARGET. Returns the I/O status.
std::int32_t OpenTemporary(std::int32_t iunit, const std::string& target, bool same,
                           std::string_view form) {
  std::error_code ec;
  if (std::filesystem::is_directory(target, ec)) return 600;
  std::string temp = target + "." + std::to_string(static_cast<long>(::getpid())) + ".tmp";
  std::remove(temp.c_str());
  std::int32_t st = 0;
  runtime::OPNOLD(iunit, "", temp, "", "NEW", form, st);
  if (st != 0) return st;
  if (!g_fem.exit_hook) {
    std::atexit(RemovePending);
    g_fem.exit_hook = true;
  }
  g_fem.pending = true;
  g_fem.same = same;
  g_fem.temp = platform::UnitFileName(iunit);
  if (g_fem.temp.empty()) g_fem.temp = temp;
  g_fem.target = target;
  return 0;
}

void ReportOpenFailure(std::int32_t st) {
  OPTMSG(-1);
  if (st > 0) runtime::MSGOPR(st);
  runtime::MSGUSE(-1);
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
      runtime::OPNOLD(iunit, "", ans, FemExtension(), status, form, st);
    } else {
      // An output named as the input is to replace it.
      const bool same = g_fem.have_input &&
                        std::string_view(g_fem.input_name, sizeof g_fem.input_name) == ans;
      const std::string full = FullName(ans, FemExtension());
      st = full.empty() ? 43 : OpenTemporary(iunit, platform::ResolveName(full), same, form);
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
    std::int32_t st = 0;
    runtime::OPNPRT(iunit, "", ans, PrtExtension(), "NEW", st);
    if (st == 0) return;
    ReportOpenFailure(st);
    cli::NEWTRY(1);
  }
}

void CNTNOD(std::string_view form, std::int32_t& count) {
  count = 0;
  Card card;
  ReadCard(form, card);
  while (!NameIs(card, "IEND")) {
    if (NameIs(card, "GCOORD")) {
      if (count < 2147483647) count += 1;
      ReadCard(form, card);
    } else if (NameIs(card, "DATE") || NameIs(card, "TEXT")) {
      SkipLines(form, Anint(card.value(3)));
      ReadCard(form, card);
    } else if (IsTdName(card)) {
      SkipTdRecord(form, card);
    } else {
      SkipRun(form, card);
    }
  }
}

std::int32_t CommitFemOutput(std::int32_t iunit) {
  if (!g_fem.pending) return 0;
  std::int32_t st = 0;
  runtime::CLSUNI(iunit, st);
  if (st == 0 && !g_fem.same && platform::FileExists(g_fem.target)) {
    // The older file must be kept as the backup: when it cannot be renamed,
    // it stays in place and the new file is not put over it.
    std::int32_t bst = 0;
    runtime::BAKREN(g_fem.target, g_fem.target + ".bak", bst);
    if (bst != 0) st = -1;
  }
  if (st == 0 && std::rename(g_fem.temp.c_str(), g_fem.target.c_str()) != 0) st = -1;
  if (st != 0) {
    std::remove(g_fem.temp.c_str());
    runtime::MSGPUT("Error writing the new interface file:");
    runtime::MSGAPP(1, g_fem.target);
    if (st > 0) runtime::MSGOPR(st);
    runtime::MSGUSE(-1);
  }
  g_fem.pending = false;
  return st;
}

void DiscardFemOutput(std::int32_t iunit) {
  if (!g_fem.pending) return;
  std::int32_t st = 0;
  runtime::CLSUNI(iunit, st);
  std::remove(g_fem.temp.c_str());
  g_fem.pending = false;
}

}  // namespace nivro
