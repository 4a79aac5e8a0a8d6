// Test stand-in for the MD file: the words of MD-file 1 in memory, with the error
// flag of the data handling system and a transfer that can be made to fail.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "optimiser/mdwords.h"

namespace nivro::testing {

struct MdStandIn {
  std::vector<std::int32_t> words;  // word k of the file is words[k-1]
  std::int32_t ierr = 0;            // the error flag
  std::int64_t reads = 0, writes = 0;
  std::int64_t fail_read_at = -1;   // read number (from 1) that fails; -1 none
  std::int64_t fail_write_at = -1;  // write number (from 1) that fails; -1 none
  std::int64_t highest = 0;         // highest word written (the read bound)
};

inline MdStandIn& Md() {
  static MdStandIn md;
  return md;
}

inline void MdStandInRead(std::int32_t ifile, std::int64_t& ipt, std::int32_t nw,
                          std::int32_t* array) {
  MdStandIn& md = Md();
  if (md.ierr < 0) return;
  ++md.reads;
  if (ifile != 1 || ipt < 1 || ipt - 1 + nw > md.highest || md.reads == md.fail_read_at) {
    md.ierr = ipt - 1 + nw > md.highest ? -3 : -1;
    return;
  }
  std::copy_n(md.words.begin() + (ipt - 1), nw, array);
  ipt += nw;
}

inline void MdStandInWrite(std::int32_t ifile, std::int64_t& ipt, std::int32_t nw,
                           std::int32_t* array) {
  MdStandIn& md = Md();
  if (md.ierr < 0) return;
  ++md.writes;
  if (ifile != 1 || ipt < 1 || md.writes == md.fail_write_at) {
    md.ierr = -7;
    return;
  }
  const std::size_t end = static_cast<std::size_t>(ipt - 1 + nw);
  if (end > md.words.size()) md.words.resize(end, 0);
  std::copy_n(array, nw, md.words.begin() + (ipt - 1));
  md.highest = std::max<std::int64_t>(md.highest, ipt - 1 + nw);
  ipt += nw;
}

inline std::int32_t MdStandInFlag() { return Md().ierr; }

// Installs the stand-in with WORDS as the file's contents (all of them written).
inline void UseMdStandIn(std::vector<std::int32_t> words = {}) {
  MdStandIn& md = Md();
  md = MdStandIn{};
  md.highest = static_cast<std::int64_t>(words.size());
  md.words = std::move(words);
  SetMdWordTransfer(MdStandInRead, MdStandInWrite, MdStandInFlag);
}

inline void DropMdStandIn() { SetMdWordTransfer(nullptr, nullptr, nullptr); }

}  // namespace nivro::testing
