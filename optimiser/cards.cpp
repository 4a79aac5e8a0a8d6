// Card and text-line transfers of the FEM input and output units, with the
// fatal report of a failed read.
#include "optimiser/cards.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "optimiser/optuni.h"
#include "platform/iostat.h"
#include "platform/units.h"
#include "runtime/cards.h"
#include "runtime/iostext.h"
#include "runtime/startup.h"

namespace nivro {
namespace {

// Asked at every card: the run's own spelling ("FORMATTED" and two blanks) is
// recognised without the general blank-padded comparison.
bool IsFormatted(std::string_view form) {
  if (form.size() == 11 && std::memcmp(form.data(), "FORMATTED  ", 11) == 0) return true;
  return runtime::TextEqual(form, "FORMATTED");
}

// Prints the report of a failed read on standard error and, when the print
// unit is open on a file (the log), there too; then stops the program.
[[noreturn]] void FatalRead(int unit, int status, bool formatted) {
  // An end of file where a card must follow is an error, not the end.
  if (status == platform::kIosEof) status = platform::kIosEofDuringRead;

  std::string head = " *** FATAL INPUT ERROR ON UNIT ";
  head += std::to_string(unit);
  std::string file = platform::UnitFileName(unit);
  if (!file.empty()) head += ", FILE " + file;

  char text[72];
  runtime::IOSTXT(status, text);
  std::string lines[3] = {head, " " + std::string(runtime::TrimmedText({text, sizeof text})), {}};
  int nlines = 2;
  if (formatted && status == platform::kIosInputConversion) {
    lines[nlines++] = " *** RECORD: " + std::string(runtime::TrimmedText(runtime::LastCardLine()));
  }

  for (int i = 0; i < nlines; ++i) std::fprintf(stderr, "%s\n", lines[i].c_str());
  std::fflush(stderr);
  std::int32_t inunit = 0, prunit = 0;
  runtime::GETUNI(2, inunit, prunit);
  if (prunit != unit && !platform::UnitFileName(prunit).empty()) {
    for (int i = 0; i < nlines; ++i) platform::WriteRecord(prunit, lines[i]);
  }
  runtime::STOPRC(kCardIoStopCode);
}

}  // namespace

void FatalMissingContinuation(std::string_view record) {
  const int unit = OPTUNI().fem_in;
  std::string head = " *** FATAL INPUT ERROR ON UNIT " + std::to_string(unit);
  const std::string file = platform::UnitFileName(unit);
  if (!file.empty()) head += ", FILE " + file;
  const std::string lines[3] = {
      head,
      " CONTINUATION CARD OF RECORD " + std::string(runtime::TrimmedText(record)) + " MISSING",
      " *** RECORD: " + std::string(runtime::TrimmedText(runtime::LastCardLine()))};
  for (const std::string& l : lines) std::fprintf(stderr, "%s\n", l.c_str());
  std::fflush(stderr);
  std::int32_t inunit = 0, prunit = 0;
  runtime::GETUNI(2, inunit, prunit);
  if (!platform::UnitFileName(prunit).empty()) {
    for (const std::string& l : lines) platform::WriteRecord(prunit, l);
  }
  runtime::STOPRC(kCardIoStopCode);
}

void REDCRD(std::string_view form, runtime::TextRef name, std::span<float, 4> values) {
  int unit = OPTUNI().fem_in;
  bool formatted = IsFormatted(form);
  int st = runtime::ReadCard(unit, formatted, name, values);
  if (st != 0) FatalRead(unit, st, formatted);
}

std::int64_t SkipHeldCards(std::string_view form, std::string_view name) {
  return IsFormatted(form) ? runtime::SkipMemoCards(OPTUNI().fem_in, name) : 0;
}

std::int64_t SkipHeldCardsWhile(std::string_view form, bool (*take)(std::string_view name)) {
  return IsFormatted(form) ? runtime::SkipMemoCardsWhile(OPTUNI().fem_in, take) : 0;
}

void REDLIN(std::string_view form, runtime::TextRef line) {
  int unit = OPTUNI().fem_in;
  bool formatted = IsFormatted(form);
  int st = runtime::ReadTextLine(unit, formatted, line);
  if (st != 0) FatalRead(unit, st, formatted);
}

std::int32_t WRTCRD(std::string_view form, std::string_view name,
                    std::span<const float, 4> values) {
  return runtime::WriteCard(OPTUNI().fem_out, IsFormatted(form), name, values);
}

std::int32_t WRTLIN(std::string_view form, std::string_view line) {
  return runtime::WriteTextLine(OPTUNI().fem_out, IsFormatted(form), line);
}

}  // namespace nivro
