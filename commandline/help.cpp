// HELP topics: the topic menu and the texts of the four built-in topics.
#include "commandline/help.h"

#include <string>

#include "commandline/state.h"
#include "runtime/dates.h"
#include "runtime/launch.h"
#include "runtime/messages.h"
#include "runtime/sysident.h"

namespace cli {

namespace {

// Fills the table of HELP topics held in CliStatus and prints the texts of the built-in topics.
// HLPINS registers a callback and then adds its name to the table. GENERAL_SYNTAX, SPECIAL_KEYS
// and SUPPORT each compare the topic they are given with their own name and return silently when
// it differs. Output is built up with MSGPUT, MSGAPP and MSGFTX, then reported by MSGUSE with a
// severity.
std::string Dashes(std::size_t n) { return std::string(n, '-'); }

// True when TOPIC, upper-cased and trimmed, is NAME.
bool IsTopic(std::string_view topic, std::string_view name) {
  // Works on a copy, so the caller's topic keeps its case. NAME is not converted; the callers pass
  // it in upper case.
  std::string t(runtime::TrimmedText(topic));
  runtime::CASCNV(runtime::TextRef(t), "Upper");
  return runtime::TextEqual(t, name);
}

// A blank line, then TEXT as a paragraph broken at blanks by MSGAPP.
void Paragraph(std::string_view text) {
  runtime::MSGPUT(" ");
  // Starts an empty line for MSGAPP to add to, since the breaking at blanks is done there.
  runtime::MSGPUT("");
  runtime::MSGAPP(0, text);
}

// A heading line: dashes, the title and dashes, joined with one blank.
void Heading(std::size_t dashes, std::string_view title) {
  runtime::MSGPUT(" ");
  // Callers choose the dash count so that headings come out equally wide: 20 + 1 + 30 + 1 + 20 =
  // 72 for the first one of GENERAL_SYNTAX, 30 + 1 + 10 + 1 + 30 = 72 for "Text input".
  runtime::MSGPUT(Dashes(dashes));
  runtime::MSGAPP(1, title);
  runtime::MSGAPP(1, Dashes(dashes));
}

// A version-record field as a trimmed text.
std::string Field(const char* data, std::size_t n) {
  // The size comes from the caller's sizeof, so no terminating null is needed in the array.
  return std::string(runtime::TrimmedText(std::string_view(data, n)));
}

}  // namespace

// ISTAT returns 0 when installed, 1 for a name already in the table, 2 for a full table and -1
// when the registration fails. The table is changed last, so a failure leaves it as it was.
void HLPINS(std::string_view topic, runtime::TextRoutine routine, std::int32_t& istat) {
  CliStatus& s = CLISTA();
  // Names are cut or padded to the table's width before the comparison, so two long names that
  // differ only beyond kHelpTopicLength count as duplicates.
  std::string name = runtime::PaddedString(topic, kHelpTopicLength);
  runtime::CASCNV(runtime::TextRef(name), "Upper");
  const std::string shown(runtime::TrimmedText(name));
  istat = 0;
  for (std::int32_t i = 0; i < s.help_count; ++i) {
    const auto& entry = s.help_topics[static_cast<std::size_t>(i)];
    if (runtime::TextEqual(std::string_view(entry.data(), entry.size()), name)) {
      runtime::MSGPUT(shown + " command already exists in HELP menu");
      istat = 1;
      break;
    }
  }
  // Tested only for a new name: a duplicate is reported as such even when the table is full. The
  // limit in the message is literal text and must be kept in step with kHelpTopicMax.
  if (istat == 0 && s.help_count >= kHelpTopicMax) {
    runtime::MSGPUT("Too many commands in HELP menu. Max 20 allowed");
    istat = 2;
  }
  if (istat == 0) {
    std::int32_t rc = 0;
    // The registered key holds the upper-cased name with its padding, not the trimmed form used in
    // messages.
    runtime::REGFUN(runtime::AsRegRoutine(routine), "HELP MENU " + name, rc);
    if (rc != 0) {
      runtime::MSGPUT("Cannot install command callback routine");
      istat = -1;
    }
  }
  if (istat != 0) {
    runtime::MSGPUT("Cannot install " + shown + " in HELP menu");
    runtime::MSGUSE(1);
    return;
  }
  // The old count is the index of the free entry: with 3 topics, entry 3 is filled and the count
  // becomes 4.
  auto& entry = s.help_topics[static_cast<std::size_t>(s.help_count++)];
  runtime::CopyText(runtime::TextRef(entry.data(), entry.size()), name);
}

void GENERAL_SYNTAX(runtime::TextRef topic) {
  if (!IsTopic(topic.view(), "GENERAL-SYNTAX")) return;
  const CliCommon& c = CLICOM();
  Heading(20, "Selection between alternatives");
  runtime::MSGUSE(0);
  Paragraph(
      "Matching is case insensitive and the alternative can be abbreviated up to each "
      "hyphen (-) as long as the abbreviation is unique.");
  runtime::MSGUSE(0);
  Paragraph("COMMAND-INPUT-FILE may eg. be abbreviated as C-I-F or COMM or co-i");
  runtime::MSGUSE(0);
  Heading(30, "Text input");
  runtime::MSGUSE(0);
  // Left unreported here, because the current keys from CLICOM and the closing bracket are still
  // to be appended.
  Paragraph(
      "Text must be given in single quotes ('') if it contains blanks or special keys (");
  runtime::MSGAPP(1, std::string_view(&c.dollar_key, 1));
  runtime::MSGAPP(1, std::string_view(c.abort_key.data(), c.abort_key.size()));
  runtime::MSGAPP(1, std::string_view(&c.defaults_key, 1));
  runtime::MSGAPP(1, ").");
  runtime::MSGAPP(1, "To insert a quote in a text, type it twice.");
  // case_saved is the lasting option; RDLINE resets case_next from it after a line.
  if (CLISTA().case_saved == 1) {
    runtime::MSGPUT("In most or all cases, text input will be converted to upper case.");
  }
  runtime::MSGUSE(0);
  Heading(22, "See also HELP SPECIAL-KEYS");
  runtime::MSGPUT(" ");
  runtime::MSGUSE(0);
}

void SPECIAL_KEYS(runtime::TextRef topic) {
  if (!IsTopic(topic.view(), "SPECIAL-KEYS")) return;
  struct Key {
    const char* key;
    const char* text;
  };
  static constexpr Key kKeys[] = {
      {"?", "Give short help text"},
      {"!", "Prefix operating system command"},
      {";", "Accept as many defaults as possible"},
      {",", "Accept one default"},
      {"..", "Abort the command"},
      {"$", "Abort input on command line"},
  };
  // Each run of "$" is a field filled by one MSGFTX call, in order. The second starts after 2 + 2
  // + 5 = 9 characters, under "Function" in the heading.
  const std::string line_template = "  $$     " + std::string(42, '$');
  runtime::MSGPUT(" ");
  runtime::MSGPUT("KEY(S)   Function");
  runtime::MSGPUT("------   " + Dashes(42));
  // The bound 6 and the reporting after rows 2 and 5 are tied to the size of kKeys; change them
  // together.
  for (int i = 0; i < 6; ++i) {
    runtime::MSGPUT(line_template);
    runtime::MSGFTX(kKeys[i].key);
    runtime::MSGFTX(kKeys[i].text);
    if (i == 2 || i == 5) runtime::MSGUSE(0);
  }
  runtime::MSGPUT(" ");
  runtime::MSGUSE(0);
}

void SUPPORT(runtime::TextRef topic) {
  if (!IsTopic(topic.view(), "SUPPORT")) return;
  runtime::MSGPUT(" ");
  runtime::MSGPUT("For support, contact the TALVO support of your installation by");
  runtime::MSGPUT("mail or telephone, as your installation's support page tells.");
  runtime::MSGUSE(0);

  char ident[10], title[100], version[10], impl[10], notes[100], date[11];
  runtime::CALVRS("VERSION_0", runtime::TextRef(ident), runtime::TextRef(title),
                  runtime::TextRef(version), runtime::TextRef(impl), runtime::TextRef(notes),
                  runtime::TextRef(date));
  std::int32_t status = 0;
  runtime::REGSTS(1, status);
  // Without a program version record the topic ends here, with only the contact text printed.
  if (status != 0) return;

  runtime::MSGPUT("Please enclose the following information at a support request:");
  runtime::MSGPUT(" ");
  runtime::MSGUSE(0);

  const std::string impl_text = Field(impl, sizeof impl);
  char today[8], yymmdd_date[9], now[8];
  runtime::GETDT8(runtime::TextRef(today));
  // Drops the first two of the eight date characters, so 20240131 is passed on as 240131.
  runtime::DATFMT(std::string_view(today + 2, 6), runtime::TextRef(yymmdd_date));
  runtime::NOWTIM(runtime::TextRef(now));
  runtime::MSGPUT("Program          :");
  runtime::MSGAPP(2, Field(ident, sizeof ident));
  runtime::MSGAPP(2, Field(version, sizeof version));
  runtime::MSGPUT("Impl. update     :");
  runtime::MSGAPP(2, impl_text.empty() ? std::string("None") : impl_text);
  runtime::MSGPUT("Program date     :");
  runtime::MSGAPP(2, Field(date, sizeof date));
  runtime::MSGPUT("Access time      :");
  runtime::MSGAPP(2, Field(yymmdd_date, sizeof yymmdd_date));
  runtime::MSGAPP(1, Field(now, sizeof now));
  runtime::MSGUSE(0);

  char computer[50], cputype[50], opsys[50];
  std::int32_t cpuid = 0;
  std::int32_t icase = 0;
  runtime::SYSIDN(runtime::TextRef(computer), runtime::TextRef(cputype), runtime::TextRef(opsys),
                  cpuid, icase);
  runtime::MSGPUT("Installation     :");
  runtime::MSGAPP(2, Field(computer, sizeof computer));
  runtime::MSGPUT("Operating system :");
  runtime::MSGAPP(2, Field(opsys, sizeof opsys));
  runtime::MSGPUT("Computer         :");
  runtime::MSGAPP(2, Field(cputype, sizeof cputype));
  runtime::MSGPUT("CPU id           :");
  runtime::MSGAIN(2, cpuid);
  runtime::MSGPUT(" ");
  runtime::MSGUSE(0);

  // The libraries' version routines VERSION_1, VERSION_2, ...
  const std::string line_template = std::string(10, '$') + "   " + std::string(9, '$') + "    " +
                                    std::string(17, '$') + "  " + std::string(23, '$');
  bool any = false;
  // Stops at the first number whose status is not 0, so library numbers must be consecutive: with
  // 1, 2 and 4 registered, 4 is not listed.
  for (int k = 1;; ++k) {
    char lib[10], ltitle[100], lversion[10], limpl[10], lnotes[100], ldate[11];
    runtime::CALVRS("VERSION_" + std::to_string(k), runtime::TextRef(lib),
                    runtime::TextRef(ltitle), runtime::TextRef(lversion), runtime::TextRef(limpl),
                    runtime::TextRef(lnotes), runtime::TextRef(ldate));
    runtime::REGSTS(1, status);
    if (status != 0) break;
    // The heading waits for the first library found, so it is not printed above an empty list.
    if (!any) {
      runtime::MSGPUT("Library      Version      Date               Implementation update");
      runtime::MSGUSE(0);
      any = true;
    }
    std::string update = Field(limpl, sizeof limpl);
    // The reverse of the program's own record above, where an empty update is shown as "None".
    if (update == "None" || update == "none" || update == "NONE") update.clear();
    // The fields start at columns 0, 13, 26 and 45, matching the words of the heading.
    runtime::MSGPUT(line_template);
    runtime::MSGFTX(Field(lib, sizeof lib));
    runtime::MSGFTX(Field(lversion, sizeof lversion));
    runtime::MSGFTX(Field(ldate, sizeof ldate));
    runtime::MSGFTX(update.empty() ? std::string(" ") : update);
    runtime::MSGUSE(0);
  }
  if (any) {
    runtime::MSGPUT(" ");
    runtime::MSGUSE(0);
  }
}

// Unlike the other topic routines, it lists the status whatever the topic is, and the returned
// status is not passed on.
void STATUS_LIST(runtime::TextRef /*topic*/) {
  std::int32_t istat = 0;
  runtime::STALST(istat);
}

}  // namespace cli
