// QUARDO message file and print line.
#include "datahandling/msgfile.h"

#include <ctime>

#include "datahandling/dhsprint.h"
#include "datahandling/params.h"
#include "platform/units.h"

namespace quardo {
namespace {

// Puts messages on the print unit and, while g_unit is 1 or more, appends them as records to the
// message file. CMSG00 stamps date and time, and CMSGW0 hands its unpacked words to it; MSGA00
// prints first and records without a stamp. The file is opened and closed around each record, so
// it does not stay open between calls.
std::int32_t g_unit = 0;  // message-file unit; 0 = none

std::string Two(int v) { return Iz(v, 2); }

// Opens the message file for appending an entry; false after the warning.
bool OpenMessageFile() {
  // An existing file is tried first, positioned at its end, so that earlier entries are kept; a
  // new one is made only when that fails.
  platform::OpenParams p;
  p.file = "QUARDO.MLG";
  p.status = platform::OpenStatus::kOld;
  p.append = true;
  if (platform::OpenUnit(g_unit, p) == 0) return true;
  p.status = platform::OpenStatus::kNew;
  p.append = false;
  if (platform::OpenUnit(g_unit, p) == 0) return true;
  Put("");
  Put("");
  Put(" *** WARNING ***  \"CMSG00\" WAS NOT ABLE TO OPEN THE MESSAGE FILE \"QUARDO.MLG\".");
  WALK00();
  return false;
}

// Writes one entry record and closes the file; a failing close gives the warning.
bool AppendEntry(const std::string& record) {
  if (!OpenMessageFile()) return false;
  platform::WriteRecord(g_unit, record);
  if (platform::CloseUnit(g_unit) != 0) {
    Put("");
    Put("");
    Put(" *** WARNING ***  \"CMSG00\" WAS NOT ABLE TO CLOSE THE MESSAGE FILE \"QUARDO.MLG\".");
    WALK00();
    return false;
  }
  return true;
}

}  // namespace

void CMSG00(std::string_view text) {
  if (g_unit < 1) {
    Put(" ROUTINE CMSG00 CALLED:");
    Put(" " + std::string(text));
    return;
  }
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  // tm_mon counts from 0 and tm_year from 1900: March 2009 is held as 2 and 109.
  const std::string entry = " " + std::string(text) + " DATE" + Iw(tm.tm_mday, 3) + "/" +
                            Two(tm.tm_mon + 1) + "-" + Iw(tm.tm_year + 1900, 4) + " TIME" +
                            Iw(tm.tm_hour, 3) + ":" + Two(tm.tm_min) + ":" + Two(tm.tm_sec);
  // After a failed open or close the entry itself is not printed.
  if (AppendEntry(entry)) Put(entry);
}

std::int32_t MSGA00(std::string_view text) {
  std::string t(text.substr(0, 120));
  t.resize(120, ' ');
  Put(" " + t);
  if (g_unit < 1) {
    Put(" ROUTINE MSGA00 CALLED:");
    return 0;
  }
  AppendEntry(" " + t);
  return 0;
}

void CMSGW0(std::int32_t n, const std::int32_t* itext) {
  std::string line(120, ' ');
  // The first character of a word is its lowest byte: i = 5 comes from bits 8 to 15 of itext[1].
  // With N below 120 the rest of the line stays blank.
  for (std::int32_t i = 0; i < n && i < 120; ++i)
    line[static_cast<std::size_t>(i)] =
        static_cast<char>((itext[i / 4] >> (8 * (i % 4))) & 0xff);
  CMSG00(line);
}

std::int32_t MSGW00() {
  Put(" DUMMY ROUTINE MSGW00 CALLED:");
  return 0;
}

void PrintLine(std::string& text) {
  const std::size_t n = text.size();
  if (n > 132) {
    Put("");
    Put("");
    Put("");
    Put(" ** WARNING ** From print routine. ");
    Put(" Next line has " + Iw(static_cast<std::int64_t>(n), 4) + " characters - truncated to" +
        Iw(132, 4));
  }
  Put(text.substr(0, n < 131 ? n : 131));
  text.assign(n, ' ');
}

void SetMessageFileUnitForTest(std::int32_t unit) { g_unit = unit; }

}  // namespace quardo
