// Texts of the I/O statuses of the record-file run time (the status table)
// and of the C library's error numbers.
#include "runtime/iostext.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace runtime {

namespace {

// The status table: status number and its text, as the run time reports them
// (the spelling of each text is part of the output and kept as it is).
struct IoStatusEntry {
  std::int32_t status;
  const char* text;
};

constexpr IoStatusEntry kIoStatusTable[] = {
    {21, "DUPLICATE FILE SPECIFICATIONS"},
    {22, "INPUT RECORD TOO LONG"},
    {23, "BACKSPACE ERROR"},
    {24, "END-OF-FILE DURING READ"},
    {25, "RECORD NUMBER OUTSIDE RANGE"},
    {26, "OPEN OR DEFINE FILE REQUIRED"},
    {27, "TOO MANY RECORDS IN I/O STATEMEMT"},
    {28, "CLOSE ERROR"},
    {29, "FILE NOT FOUND"},
    {30, "OPEN FAILURE"},
    {31, "MIXED FILE ACCESS MODE"},
    {32, "INVALID LOGICAL UNIT NUMBER"},
    {33, "ENDFILE ERROR"},
    {34, "UNIT ALREADY OPEN"},
    {35, "SEGMENTED RECORD FORMAT ERROR"},
    {36, "ATTEMPT TO ACCESS NON-EXISTENT RECORD"},
    {37, "INCONSISTENT RECORD LENGTH"},
    {38, "ERROR DURING WRITE"},
    {39, "ERROR DURING READ"},
    {40, "RECURSIVE I/O OPERATION"},
    {41, "INSUFFICIENT VIRTUAL MEMORY"},
    {42, "NO SUCH DEVICE"},
    {43, "FILE NAME SPECIF" "ICATION ERROR"},
    {44, "INCONSISTENT RECORD TYPE"},
    {45, "KEYWORD VALUE ERROR IN OPEN STATEMENT"},
    {46, "INCONSISTENT OPEN/CLOSE PARAMETERS"},
    {47, "WRITE TO READONLY FILE"},
    {48, "INVALID ARGUMENT TO FORTRAN RUN-TIME LIBRARY"},
    {49, "INVALID KEY SPECIF" "ICATION"},
    {50, "INCONSISTENT KEY CHANGE OR DUPLICATE KEY"},
    {51, "INCONSISTENT FILE ORGANIZATION"},
    {52, "SPECIFIED RECORD LOCKED"},
    {53, "NO CURRENT RECORD"},
    {54, "REWRITE ERROR"},
    {55, "DELETE ERROR"},
    {56, "UNLOCK ERROR"},
    {57, "FIND ERROR"},
    {59, "LIST-DIRECTED I/O SYNTAX ERROR"},
    {60, "INFINITE FORMAT LOOP"},
    {61, "FORMAT/VARIABLE-TYPE MISMATCH"},
    {62, "SYNTAX ERROR IN FORMAT"},
    {63, "OUTPUT CONVERSION ERROR"},
    {64, "INPUT CONVERSION ERROR"},
    {66, "OUTPUT STATEMENT OVERFLOWS RECORD"},
    {67, "INPUT STATEMENT REQUIRES TOO MUCH DATA"},
    {68, "VARIABLE FORMAT EXPRESSION VALUE ERROR"},
    {600, "ACCESS NOT ALLOWED"},
    {601, "FILE ALREADY EXISTS"},
    {602, "FILE NOT FOUND"},
    {603, "TOO MANY OPEN FILES"},
    {605, "ILLEGAL STRUCTURE FOR UNFORMATTED FILE"},
    {607, "FILE READ-ONLY OR LOCKED AGAINST WRITING"},
    {608, "NO SPACE LEFT ON DEVICE"},
    {612, "FILE NOT OPEN FOR READING OR FILE LOCKED"},
    {613, "END OF FILE ENCOUNTERED"},
    {616, "INVALID NUMBER IN INPUT"},
};

// Integer in a field of 6 columns, right-justified; stars when it does not fit.
std::string Field6(std::int32_t value) {
  char buf[32];
  const int n = std::snprintf(buf, sizeof buf, "%6d", value);
  return n > 6 ? std::string(6, '*') : std::string(buf, static_cast<std::size_t>(n));
}

}  // namespace

void IOSTXT(std::int32_t iostat, TextRef text) {
  text.fill(' ');
  const std::string number = Field6(iostat);
  for (const IoStatusEntry& e : kIoStatusTable) {
    if (e.status == iostat) {
      // A table entry is 72 characters: the number, a colon and the text.
      CopyText(text, PaddedString(number + ":" + e.text, 72));
      return;
    }
  }
  CopyText(text, "OPERATING SYSTEM MESSAGE NO.:");
  if (text.size() >= 36) text.sub(31, 36).assign(number);
}

void OSETXT(std::int32_t ierr, TextRef text) {
  const char* msg = std::strerror(ierr);
  const std::size_t n = std::min(text.size(), std::strlen(msg));
  std::copy_n(msg, n, text.data());
  std::fill(text.data() + n, text.data() + text.size(), '\0');
}

}  // namespace runtime
