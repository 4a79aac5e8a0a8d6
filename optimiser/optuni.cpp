// The program's unit record OPTUNI and file record OPTFIL.
#include "optimiser/optuni.h"

#include "runtime/text.h"

namespace nivro {
namespace {

OptUnits g_optuni;  // set by OPTDEF, read by every routine that opens or uses a unit
OptFiles g_optfil;  // extensions set by OPTDEF, record names by OPTINI

constexpr std::array<std::string_view, kNodeRecordCount> kNodeRecords = {
    "GELMNT1", "GNODE",   "GCOORD",  "BNBCD",  "BLDEP",  "GELMNT2",
    "BNDOF",   "BNDISPL", "BNTEMP",  "BNLOAD", "BNMASS", "BNACCLO",
    "BNINCO",  "BNLOAX",  "BNWALO",  "BQDP",   "GSETMEMB", "TDNODE"};

template <std::size_t N>
std::string_view View(const std::array<char, N>& a) {
  return runtime::TrimmedText(std::string_view(a.data(), N));
}

}  // namespace

OptUnits& OPTUNI() { return g_optuni; }

OptFiles& OPTFIL() { return g_optfil; }

void OPTDEF() {
  g_optuni = OptUnits{};
  runtime::CopyText(runtime::TextRef(g_optfil.fem_ext), ".FEM");
  runtime::CopyText(runtime::TextRef(g_optfil.prt_ext), ".PRT");
}

void FillNodeRecordTable() {
  for (std::size_t i = 0; i < kNodeRecords.size(); ++i) {
    runtime::CopyText(runtime::TextRef(g_optfil.records[i]), kNodeRecords[i]);
  }
}

std::int32_t NodeRecordIndex(std::string_view name) {
  for (std::size_t i = 0; i < g_optfil.records.size(); ++i) {
    const auto& rec = g_optfil.records[i];
    if (rec[0] != '\0' && runtime::TextEqual(std::string_view(rec.data(), rec.size()), name)) {
      return static_cast<std::int32_t>(i) + 1;
    }
  }
  return 0;
}

std::string_view FemExtension() { return View(g_optfil.fem_ext); }
std::string_view PrtExtension() { return View(g_optfil.prt_ext); }

}  // namespace nivro
