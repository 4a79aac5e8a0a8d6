// The optimisation run: questions, files, connectivity, renumbering, output.
#include "optimiser/run.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "commandline/cmdfiles.h"
#include "commandline/pickservices.h"
#include "commandline/questions.h"
#include "optimiser/bwprof.h"
#include "optimiser/cardstream.h"
#include "optimiser/connectivity.h"
#include "optimiser/femfiles.h"
#include "optimiser/levelstructure/levelstructure.h"
#include "optimiser/newfem.h"
#include "optimiser/optmsg.h"
#include "optimiser/optuni.h"
#include "optimiser/rowtable/rowtable.h"
#include "platform/format.h"
#include "platform/units.h"
#include "runtime/args.h"
#include "runtime/files.h"
#include "runtime/messages.h"

namespace nivro {
namespace {

using runtime::OneBased;

// The work array of the run, W(1..2000000).
struct WorkArray {
  std::array<std::int32_t, kWorkWords> w;
};
WorkArray g_work;

// Where the seven sections of the work array start for N nodes (1-based word
// indices), and LIM, the words from CONNEC(1) on as the method decision counts
// them.
struct Layout {
  std::int64_t oldnum = 1;  // OLDNUM
  std::int64_t p1 = 0;      // NEWNUM
  std::int64_t p2 = 0;      // element node list, later the GNODE store
  std::int64_t p3 = 0;      // work section (TMP)
  std::int64_t p4 = 0;      // DEGREE
  std::int64_t p5 = 0;      // RSTART
  std::int64_t p6 = 0;      // PERMUT, later the GCOORD store
  std::int64_t p7 = 0;      // CONNEC
  std::int64_t lim = 0;     // 1,999,998 - 7N
};

Layout MakeLayout(std::int64_t n) {
  Layout l;
  l.p1 = n + 2;
  l.p2 = 2 * n + 3;
  l.p3 = 3 * n + 4;
  l.p4 = 4 * n + 5;
  l.p5 = 5 * n + 6;
  l.p6 = 6 * n + 8;
  l.p7 = 7 * n + 9;
  l.lim = 1999998 - 7 * n;
  return l;
}

// The words W(START .. START+LEN-1) as a 1-based view.
OneBased<std::int32_t> W(std::int64_t start, std::int64_t len) {
  return OneBased<std::int32_t>(g_work.w.data() + (start - 1), static_cast<std::size_t>(len));
}
// The words from W(START) to the end of the array.
OneBased<std::int32_t> WRest(std::int64_t start) { return W(start, kWorkWords - start + 1); }

// State of the one run.
struct RunState {
  std::string_view form = "FORMATTED  ";  // only the formatted cards are used
  char name[kFileNameLength];             // the file name answer
  char input[kFileNameLength];            // the input name
  char output[kFileNameLength];           // the output name
  bool pick = false;                      // INTERFACE is PICK
  bool count_nodes = true;                // no number of nodes was given
  bool new_fem = false;                   // a new interface file is written
  bool renumbering_file = false;          // a renumbering file is written
  std::int32_t n = 0;                     // nodes of the layout
  std::int32_t nnodes = 0;                // nodes of the model
  std::int32_t slevel = 0;                // superelement level
  std::int32_t choice = 2;                // 1 PROFILE, 2 BANDWIDTH
  std::int64_t bw0 = 0, pr0 = 0, bw1 = 0, pr1 = 0;
  std::int32_t nexcl1 = 0, nexcl2 = 0, nact = 0;
  std::int64_t lused = 0, lfree = 0;
  std::int32_t istat = 0, ispace = 0;
  std::int32_t ooc = 0;                   // 0 in core
  bool complete = false;                  // every output asked for is in place
};
RunState g_run;

LevelStructureDriver g_level_structure_driver = GPSREN;

void PrintList(std::string_view text) {
  const platform::OutItem item = text;
  platform::WriteRecord(OPTUNI().print, platform::ListWrite(std::span(&item, 1)));
}

void NotEnoughWorkSpace() {
  PrintList(" Not enough work space to");
  PrintList(" optimize this interface file");
}

// Out of core: the work-space lines and the note that the lists were on file.
void NotEnoughWorkSpaceOnFile() {
  NotEnoughWorkSpace();
  PrintList(" with connectivity table on file.");
}

// The end of a failed out-of-core renumbering.
void OutOfCoreFailed() {
  runtime::MSGPUT(" ");
  runtime::MSGPUT("OUT OF CORE OPTIMAZATION FAILED");
  runtime::MSGPUT(" ");
  runtime::MSGUSE(3);
}

// Step 10's rule: out of core when SLEVEL = 1 and 100 NNODES > LIM, or SLEVEL >= 2 and
// NNODES^2 > LIM (exact 64-bit products); never at SLEVEL <= 0.
bool OutOfCoreRule(std::int32_t slevel, std::int64_t nnodes, std::int64_t lim) {
  return (slevel == 1 && 100 * nnodes > lim) || (slevel >= 2 && nnodes * nnodes > lim);
}
OutOfCoreDecision g_out_of_core_decision = OutOfCoreRule;

// At level 2 and above the slots of N words must fit the MD file's word limit.
constexpr std::int64_t kMaxLevel2Nodes = 46340;

// The report of a failed write of an output: the file's name and the status.
void ReportWriteError(std::string_view what, std::int32_t unit, std::int32_t status) {
  runtime::MSGPUT("Error writing the " + std::string(what) + ":");
  runtime::MSGAPP(1, PendingOutputName(unit));
  runtime::MSGOPR(status);
  runtime::MSGUSE(-1);
}

void IssueValue(std::int32_t message, std::int64_t value) {
  OPTMSG(message);
  runtime::MSGFIN(value);
  runtime::MSGUSE(0);
}

void IssueBlank() {
  OPTMSG(-8);
  runtime::MSGUSE(0);
}

std::int32_t Ask(std::int32_t deflt, std::string_view prompt,
                 std::span<const std::string_view> alts) {
  std::int32_t chosen = deflt;
  cli::NXTALT(chosen, deflt, prompt, alts);
  return chosen;
}

// Steps 1 to 19 of the run, each marked by its number; a return is the end of
// the run (step 20, in OPTRUN).
void RunBody(RunState& r) {
  // Step 1: the command mode and the command input file.
  char interface[80];
  std::int32_t st = 0;
  runtime::ARGSTR("INTERFACE", runtime::TextRef(interface), st);
  r.pick = st == 0 && runtime::TextEqual(std::string_view(interface, sizeof interface), "PICK");
  if (r.pick) cli::PCKMOD(1);
  cli::OPNCMD(68, ".JNL");

  // Step 2: the input file.
  runtime::TextRef(r.name).fill();
  OPEFEM(OPTUNI().fem_in, runtime::TextRef(r.name), "OLD", r.form);
  if (cli::TRMNAT()) return;
  runtime::CopyText(runtime::TextRef(r.input), std::string_view(r.name, sizeof r.name));

  // Step 3: the number of nodes: an integer, or NO to count them.
  static constexpr std::array<std::string_view, 1> kNo = {"NO"};
  for (;;) {
    cli::SETALI();
    const std::int32_t chosen = Ask(1, "GIVE NO. OF NODES", kNo);
    if (cli::TRMNAT()) return;
    r.count_nodes = chosen != 0;
    if (r.count_nodes) break;
    r.n = r.nnodes = cli::GETALI();
    if (r.n >= 1) break;
    runtime::MSGPUT("The number of nodes must be at least 1");
    runtime::MSGUSE(-1);
    cli::NEWTRY(1);
  }

  // Step 4: the new interface file.
  static constexpr std::array<std::string_view, 2> kYesNo = {"YES", "NO"};
  r.new_fem = Ask(1, "CREATE A NEW INTERFACE FILE", kYesNo) == 1;
  if (cli::TRMNAT()) return;
  if (r.new_fem) {
    OPEFEM(OPTUNI().fem_out, runtime::TextRef(r.name), "NEW", r.form);
    if (cli::TRMNAT()) return;
    runtime::CopyText(runtime::TextRef(r.output), std::string_view(r.name, sizeof r.name));
  }
  // Step 5: the renumbering file.
  r.renumbering_file = Ask(2, "CREATE A RENUMBERING FILE", kYesNo) == 1;
  if (cli::TRMNAT()) return;
  if (r.renumbering_file) {
    char prt[kFileNameLength];
    runtime::CopyText(runtime::TextRef(prt), "RENUM");
    OPEPRT(OPTUNI().renum, runtime::TextRef(prt));
    if (cli::TRMNAT()) return;
  }

  // Step 6: the IDENT card.
  Card ident;
  ReadCard(r.form, ident);
  if (!NameIs(ident, "IDENT")) {
    OPTMSG(-9);
    runtime::MSGUSE(-1);
    return;
  }
  r.slevel = Itrunc(ident.value(1));
  // Step 7: the node count.
  if (r.count_nodes) {
    CNTNOD(r.form, r.nnodes);
    r.n = r.nnodes;
  }

  // Step 8: the layout, and what matters most.
  const Layout lay = MakeLayout(r.n);
  static constexpr std::array<std::string_view, 2> kWhat = {"PROFILE", "BANDWIDTH"};
  r.choice = Ask(2, "PROFILE OR BANDWIDTH MOST IMPORTANT", kWhat);
  if (cli::TRMNAT()) return;
  const std::int32_t optpro = r.choice == 2 ? 0 : 1;

  // Step 9.
  IssueBlank();
  IssueValue(-10, r.nnodes);

  // Step 10: in core or out of core.
  if (g_out_of_core_decision(r.slevel, r.nnodes, lay.lim)) {
    IssueBlank();
    runtime::MSGPUT("Out of core version of NIVRO is used, Connectivity table stored on file.");
    runtime::MSGUSE(0);
    MDFINI();
    r.ooc = 1;
  }
  // The new interface file gathers the GCOORD cards from W(p6), 4 words a node.
  if (10 * static_cast<std::int64_t>(r.n) + 10 > kWorkWords) {
    NotEnoughWorkSpace();
    return;
  }
  // Slots of N words for N nodes pass the file's word limit from 46,341 nodes on.
  if (r.ooc > 0 && r.slevel >= 2 && r.n > kMaxLevel2Nodes) {
    NotEnoughWorkSpaceOnFile();
    return;
  }

  // Step 11: connectivity and the figures of the numbering read. The renumbering's
  // helpers get ready meanwhile.
  if (g_level_structure_driver == GPSREN) PrepareRenumbering(r.nnodes);
  platform::RewindUnit(OPTUNI().fem_in);
  const std::int64_t np1 = static_cast<std::int64_t>(r.n) + 1;
  OneBased<std::int32_t> connec = WRest(lay.p7);
  OneBased<std::int32_t> degree = W(lay.p4, np1);
  OneBased<std::int32_t> rstart = W(lay.p5, np1 + 1);
  OneBased<std::int32_t> permut = W(lay.p6, np1);
  FIGELF(r.form, r.n, 2147483647, static_cast<std::int32_t>(lay.lim), r.nexcl1, r.nexcl2, 1,
         permut, W(lay.p3, np1), degree, rstart, connec, r.ooc, W(lay.p2, np1), r.bw0, r.pr0,
         r.nnodes, r.slevel, r.istat);
  if (r.istat != 0) {
    // Lists that outgrow the work array are reported here; FIGELF's other
    // failures have reported themselves.
    if (FigelfRanOutOfRoom()) {
      if (r.ooc > 0) {
        NotEnoughWorkSpaceOnFile();
      } else {
        NotEnoughWorkSpace();
      }
    }
    return;
  }

  // Step 12.
  IssueBlank();
  IssueValue(-12, r.bw0);
  IssueValue(-13, r.pr0);
  if (r.nexcl1 > 0) IssueValue(-11, static_cast<std::int64_t>(r.nexcl1) + r.nexcl2);

  // Step 13.
  r.nact = r.nnodes - r.nexcl1 - r.nexcl2;
  if (r.nact <= 2) return;

  // Step 14: work space for the renumbering: in core the words after the lists of
  // nodes 1..NACT; out of core (lists compacted on the file) the words after the NACT
  // words of CONNEC that serve as the transfer buffer.
  auto measure = [&] {
    r.lused = std::max<std::int64_t>(rstart(r.nact) + lay.p7 + r.nact,
                                     lay.p7 + rstart(r.nact) + degree(r.nact));
    r.lfree = kWorkWords + 1 - r.lused;
  };
  if (r.ooc > 0) {
    if (CMPCON(r.nact, degree, rstart, connec, r.ooc) != 0) {
      OutOfCoreFailed();
      return;
    }
    r.lused = lay.p7 + r.nact;
    r.lfree = kWorkWords + 1 - r.lused;
    if (r.lfree < 4 * static_cast<std::int64_t>(r.nact) + 3) {
      NotEnoughWorkSpaceOnFile();
      return;
    }
  } else {
    measure();
    if (r.lfree < 6 * static_cast<std::int64_t>(r.nact) + 3) {
      CMPCON(r.nact, degree, rstart, connec, r.ooc);
      measure();
      if (r.lfree < 4 * static_cast<std::int64_t>(r.nact) + 3) {
        NotEnoughWorkSpace();
        return;
      }
    }
  }

  // Step 15: renumbering: the level structure, else (in core) the row table. Out of
  // core the NACT words of CONNEC are the buffer into which the lists are read.
  OneBased<std::int32_t> newnum = W(lay.p1, np1);
  OneBased<std::int32_t> oldnum = W(1, np1);
  const OneBased<std::int32_t> lists = r.ooc > 0 ? W(lay.p7, r.nact) : connec;
  g_level_structure_driver(r.nact, degree, rstart, lists, r.ooc, optpro,
                           static_cast<std::int32_t>(r.lfree), permut, W(r.lused, r.lfree),
                           r.bw1, r.pr1, r.istat, r.ispace);
  if (r.istat == 0) {
    INVPRM(r.nact, permut, W(r.lused, r.lfree), newnum, oldnum);
  } else {
    const platform::OutItem items[] = {std::string_view("ISTAT,ISPACE"),
                                       static_cast<std::int64_t>(r.istat),
                                       static_cast<std::int64_t>(r.ispace)};
    platform::WriteRecord(OPTUNI().print, platform::ListWrite(items));
    if (r.ooc > 0) {
      OutOfCoreFailed();
      return;
    }
    std::int32_t choice = r.choice;
    if (ROWREN(r.nnodes, r.n, choice, kWorkWords, 1, r.bw0, r.pr0, r.bw1, r.pr1, oldnum,
               newnum, W(lay.p2, np1), W(lay.p3, np1), degree, rstart, permut,
               connec) != kRowrenRenumbered) {
      return;
    }
  }

  // Step 16: excluded nodes follow the active ones.
  if (r.nexcl1 > 0) {
    OneBased<std::int32_t> perm = W(lay.p2, np1);
    OneBased<std::int32_t> tmp = W(lay.p3, np1);
    for (std::int32_t j = 1; j <= r.nact; ++j) {
      if (perm(oldnum(j)) < 0) oldnum(j) = -perm(oldnum(j));
    }
    for (std::int32_t k = 1; k <= r.nexcl1 + r.nexcl2; ++k) oldnum(r.nact + k) = tmp(k);
    for (std::int32_t k = 1; k <= r.nnodes; ++k) newnum(oldnum(k)) = k;
  }

  // Step 17.
  IssueValue(-14, r.bw1);
  IssueValue(-15, r.pr1);
  IssueBlank();

  // Step 18: the renumbering file, written aside.
  if (r.renumbering_file) {
    const std::int32_t wst =
        WRTPRT(OPTUNI().renum, r.bw0, r.pr0, r.bw1, r.pr1, r.nnodes, newnum);
    if (wst != 0) {
      ReportWriteError("renumbering file", OPTUNI().renum, wst);
      return;
    }
  }

  // Step 19: the new interface file, written aside.
  if (r.new_fem) {
    platform::RewindUnit(OPTUNI().fem_in);
    const std::int32_t fst = NEWFEM(r.form, r.n, r.nnodes, oldnum, newnum,
                                    W(lay.p2, 4 * static_cast<std::int64_t>(r.n)),
                                    W(lay.p6, 4 * static_cast<std::int64_t>(r.n)));
    if (fst != 0) {
      if (fst > 0) ReportWriteError("new interface file", OPTUNI().fem_out, fst);
      return;
    }
  }

  // Both outputs are complete: they take their names only now and together,
  // so that a run that fails on the way leaves neither (nor the backup of an
  // older one), and a failed commit of one takes the other back.
  const OutputToCommit outputs[] = {{OPTUNI().fem_out, "new interface file"},
                                    {OPTUNI().renum, "renumbering file"}};
  if (CommitOutputs(outputs) != 0) return;
  if (r.new_fem) runtime::CLSUNI(OPTUNI().fem_in, st);
  r.complete = true;
}

}  // namespace

void SetLevelStructureDriver(LevelStructureDriver driver) {
  g_level_structure_driver = driver != nullptr ? driver : GPSREN;
}

void SetOutOfCoreDecision(OutOfCoreDecision decision) {
  g_out_of_core_decision = decision != nullptr ? decision : OutOfCoreRule;
}

void OPTRUN() {
  g_run = RunState{};
  // An interrupted run leaves no output (the log has each record at once).
  RemoveOutputsOnInterrupt();
  RunBody(g_run);
  // Step 20: the end. An unfinished output never takes the place of anything;
  // the scratch MD file goes with its descriptor.
  CloseMdFile();
  DiscardOutput(OPTUNI().fem_out);
  DiscardOutput(OPTUNI().renum);
  if (g_run.pick) cli::RLSDTY(72);
}

int RunExitStatus() { return g_run.complete ? 0 : kExitRunFailed; }

}  // namespace nivro
