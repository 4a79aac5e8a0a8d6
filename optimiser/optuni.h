// The program's unit record OPTUNI (the logical units of the command input, the
// print file, the FEM input and output files and the renumbering file) and its
// file record OPTFIL (the node-carrying record names and the default extensions).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace nivro {

// Unit numbers of the run, set by the driver's defaults (OPTDEF).
struct OptUnits {
  std::int32_t command = 5;   // command input
  std::int32_t print = 6;     // echo and messages (the log)
  std::int32_t fem_in = 15;   // FEM input file
  std::int32_t fem_out = 16;  // FEM output file
  std::int32_t renum = 17;    // renumbering file
};

// Number of node-carrying record kinds.
inline constexpr std::int32_t kNodeRecordCount = 18;

// The file record: the names of the node-carrying records (8 characters each;
// the position 1..18 of a name is its record index) and the default extensions.
struct OptFiles {
  std::array<std::array<char, 8>, kNodeRecordCount> records{};  // filled by OPTINI
  std::array<char, 10> fem_ext{};                               // ".FEM", set by OPTDEF
  std::array<char, 10> prt_ext{};                               // ".PRT", set by OPTDEF
};

// The one unit record of the program; it starts with the default units.
OptUnits& OPTUNI();

// The one file record of the program; blank until OPTDEF and OPTINI fill it.
OptFiles& OPTFIL();

// OPTDEF: sets the units of OPTUNI (5, 6, 15, 16, 17) and the default
// extensions ".FEM" and ".PRT" of OPTFIL.
void OPTDEF();

// Fills the record-name table of OPTFIL (the last step of OPTINI):
// GELMNT1, GNODE, GCOORD, BNBCD, BLDEP, GELMNT2, BNDOF, BNDISPL, BNTEMP, BNLOAD,
// BNMASS, BNACCLO, BNINCO, BNLOAX, BNWALO, BQDP, GSETMEMB, TDNODE.
void FillNodeRecordTable();

// The record indices of the node-carrying records, in the order of the table.
enum NodeRecord : std::int32_t {
  kNotNodeRecord = 0,
  kGelmnt1 = 1,
  kGnode = 2,
  kGcoord = 3,
  kBnbcd = 4,
  kBldep = 5,
  kGelmnt2 = 6,
  kBndof = 7,
  kBndispl = 8,
  kBntemp = 9,
  kBnload = 10,
  kBnmass = 11,
  kBnacclo = 12,
  kBninco = 13,
  kBnloax = 14,
  kBnwalo = 15,
  kBqdp = 16,
  kGsetmemb = 17,
  kTdnode = 18,
};

// The record index (1..18) of the card name NAME (compared as 8 characters,
// blank-padded), or 0 when NAME carries no nodes.
std::int32_t NodeRecordIndex(std::string_view name);

// The default extension as a trimmed text.
std::string_view FemExtension();
std::string_view PrtExtension();

}  // namespace nivro
