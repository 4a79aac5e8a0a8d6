// The MD-file word seam.
#include "optimiser/mdwords.h"

namespace nivro {
namespace {

struct MdAccess {
  MdWordTransfer read = nullptr;   // MARS02
  MdWordTransfer write = nullptr;  // MAWS02
  MdErrorFlag flag = nullptr;      // IERR
};
MdAccess g_md;

std::int32_t Transfer(MdWordTransfer routine, std::int32_t ifile, std::int64_t ipt,
                      std::int32_t nw, std::int32_t* array) {
  if (nw == 0) return 0;
  if (routine == nullptr || nw < 0 || ipt < 1) return -1;
  std::int64_t p = ipt;
  routine(ifile, p, nw, array);
  const std::int32_t flag = g_md.flag ? g_md.flag() : 0;
  if (flag < 0) return flag;
  return p == ipt + nw ? 0 : -1;
}

}  // namespace

std::int64_t& MdListsHeldWords() {
  // 256 MB: far more than the lists of the largest model the work array takes.
  static std::int64_t words = std::int64_t{1} << 26;
  return words;
}

void SetMdWordTransfer(MdWordTransfer read, MdWordTransfer write, MdErrorFlag flag) {
  g_md = MdAccess{read, write, flag};
}

std::int32_t ReadMdWords(std::int32_t ifile, std::int64_t ipt, std::int32_t nw,
                         std::int32_t* array) {
  return Transfer(g_md.read, ifile, ipt, nw, array);
}

std::int32_t WriteMdWords(std::int32_t ifile, std::int64_t ipt, std::int32_t nw,
                          const std::int32_t* array) {
  // The write routine takes a plain word array; it does not change it.
  return Transfer(g_md.write, ifile, ipt, nw, const_cast<std::int32_t*>(array));
}

}  // namespace nivro
