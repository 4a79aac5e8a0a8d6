// Tests of the message and print windows, the message boxes and the hardcopy
// of text, with the journal printer: each golden journal is written from the
// page rules (three lines of height 10 to a page of height 30).
#include "frame/msgwin.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "frame/frame_test_util.h"
#include "frame/framemain.h"
#include "platform/gfx/printer.h"
#include "platform/gfx/widgets.h"
#include "platform/ini.h"

namespace frame {
namespace {

namespace gfx = platform::gfx;
using platform::testing::ReadFile;

// Sends hardcopies to a journal file in the test's folder. The printer layer is given the address
// of journal_, so the member has to live as long as it is registered.
class Hardcopies : public testing::FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    platform::SetIniSearchDirsForTest({dir_.string()});
    // This device entry is what makes a default printer exist; without a usable one Hardcopy
    // returns before it opens a job.
    platform::testing::WriteFile(Path("win.ini"), "[windows]\ndevice=Office,pdf,unused.pdf\n");
    journal_.folder = dir_.string();
    journal_.page_height = 30;
    journal_.font_height = 8;
    journal_.external_leading = 2;
    gfx::UseJournalPrinterForTest(&journal_);
  }
  void TearDown() override {
    // The journal is withdrawn before the fixture and its journal_ member are destroyed, and the
    // base class is torn down last.
    gfx::UseJournalPrinterForTest(nullptr);
    platform::SetIniSearchDirsForTest({});
    FrameTest::TearDown();
  }
  // The settings are copied into the member and the member's address is registered, so a test may
  // pass a local variable and change it afterwards without effect until the next call.
  void Use(const gfx::JournalPrinter& journal) {
    journal_ = journal;
    gfx::UseJournalPrinterForTest(&journal_);
  }
  // Reads the first job alone, so a test that prints more than once removes the file and calls Use
  // before printing again.
  std::string Journal() const { return ReadFile(dir_ / "job-1.txt"); }
  bool Printed() const { return std::filesystem::exists(dir_ / "job-1.txt"); }
  gfx::JournalPrinter journal_;
};

TEST_F(Hardcopies, PagesOfText) {
  struct Case {
    const char* name;
    std::string text;
    std::int32_t pages;
    std::string journal;
  };
  // The rows cover the ends of a page and of a line. In the blank-line row "a" and two empty lines
  // fill the three lines of page 1, so "b" starts page 2 at height 0.
  const Case cases[] = {
      {"empty text", "", 0, "document Hardcopy\nend\n"},
      {"exactly one page", "a\r\nb\r\nc\r\n", 1, "document Hardcopy\npage 1\n0 a\n10 b\n20 c\nend\n"},
      {"one page and a line", "a\r\nb\r\nc\r\nd\r\n", 2,
       "document Hardcopy\npage 1\n0 a\n10 b\n20 c\npage 2\n0 d\nend\n"},
      {"last line without its end", "a\r\nb", 1, "document Hardcopy\npage 1\n0 a\n10 b\nend\n"},
      {"blank lines move on", "a\r\n\r\n\r\nb\r\n", 2,
       "document Hardcopy\npage 1\n0 a\npage 2\n0 b\nend\n"},
      {"a lone CR eats nothing", "ab\rcd\r\n", 1, "document Hardcopy\npage 1\n0 ab\n10 cd\nend\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A job that wrote nothing would otherwise be compared with the journal of the row before.
    std::filesystem::remove(dir_ / "job-1.txt");
    Use(journal_);  // journals count from job 1 again
    EXPECT_EQ(Hardcopy("", c.text), c.pages);
    EXPECT_EQ(Journal(), c.journal);
  }
}

TEST_F(Hardcopies, LineHeightBelowOneCountsAsOne) {
  gfx::JournalPrinter j = journal_;
  // Font height and leading add up to 0, which Hardcopy raises to 1. A page of height 2 then takes
  // two lines, at 0 and 1, and "c" goes to a second page.
  j.font_height = 0;
  j.external_leading = 0;
  j.page_height = 2;
  Use(j);
  EXPECT_EQ(Hardcopy("Doc", "a\r\nb\r\nc\r\n"), 2);
  EXPECT_EQ(Journal(), "document Doc\npage 1\n0 a\n1 b\npage 2\n0 c\nend\n");
}

TEST_F(Hardcopies, RefusedDocumentOrFailedPagePrintsNothing) {
  gfx::JournalPrinter j = journal_;
  j.refuse_start_doc = true;
  Use(j);
  EXPECT_EQ(Hardcopy("", "a\r\n"), 0);
  EXPECT_FALSE(Printed());
  j.refuse_start_doc = false;
  // The fourth line stands alone on page 2, so the failure comes at the page end after the loop,
  // when page 1 has already been counted.
  j.fail_end_page = 2;
  Use(j);
  EXPECT_EQ(Hardcopy("", "a\r\nb\r\nc\r\nd\r\n"), 0);
  EXPECT_FALSE(Printed());  // the job is cancelled, its first page too
  j.fail_end_page = 1;
  Use(j);
  EXPECT_EQ(Hardcopy("", "a\r\nb\r\nc\r\n"), 0);  // the page that fills the page
  EXPECT_FALSE(Printed());
}

TEST_F(Hardcopies, NoPrinterEntryPrintsNothingAndSaysNothing) {
  // Replaces the fixture's entry with one whose fields are empty, which counts as no printer.
  platform::testing::WriteFile(Path("win.ini"), "[windows]\ndevice=,,,\n");
  EXPECT_EQ(Hardcopy("", "a\r\n"), 0);
  EXPECT_FALSE(Printed());
  // The dialog count shows that the missing printer is not reported to the user in a box.
  EXPECT_EQ(gfx::LastDialogForTest().count, 0);
}

TEST_F(Hardcopies, PrintWindowButtons) {
  ASSERT_EQ(KymMain(1, "NIVRO", "/INTERFACE=PICK /NAME=NIVRO", 0), 0);
  TextWindow* print = PrintWindow();
  ASSERT_NE(print, nullptr);
  const char* labels[] = {" Clear ", " Stop ", " Print All ", " Print Selected "};
  const char* tips[] = {"Remove all text from window", "Stop adding text to window",
                        "Hardcopy of all text", "Hardcopy of selected text"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(print->buttons[i].label, labels[i]);
    EXPECT_EQ(gfx::ControlTooltip(print->buttons[i].window), tips[i]);
    EXPECT_EQ(print->buttons[i].id, 1000 + i);
  }
  // The text ends without a line end, so PrintAppend adds an LF, and the edit control gives it
  // back as CR LF. Hardcopy relies on that, since it splits lines at CR.
  EXPECT_EQ(PrintAppend("one\r\ntwo\r\nthree"), 1);
  EXPECT_EQ(gfx::TextGet(print->edit), "one\r\ntwo\r\nthree\r\n");

  gfx::ClickButtonForTest(FindButton(print, " Print All "));
  // The document takes the object's name, "Print", and not the longer window title. The three
  // lines fill one page exactly.
  EXPECT_EQ(Journal(), "document Print\npage 1\n0 one\n10 two\n20 three\nend\n");

  std::filesystem::remove(dir_ / "job-1.txt");
  Use(journal_);
  // Positions count CR and LF: "two" starts at 5 and its line end is at 8 and 9, so 5 up to but
  // not including 13 selects "two", CR LF and "thr".
  gfx::TextSelect(print->edit, 5, 13);
  gfx::ClickButtonForTest(FindButton(print, " Print Selected "));
  EXPECT_EQ(Journal(), "document Print\npage 1\n0 two\n10 thr\nend\n");
  std::filesystem::remove(dir_ / "job-1.txt");
  gfx::TextSelect(print->edit, 3, 3);
  gfx::ClickButtonForTest(FindButton(print, " Print Selected "));
  EXPECT_FALSE(Printed());  // an empty selection prints nothing

  gfx::ClickButtonForTest(FindButton(print, " Clear "));
  EXPECT_EQ(gfx::TextLength(print->edit), 0);

  EXPECT_FALSE(PrintStopped());
  gfx::ClickButtonForTest(FindButton(print, " Stop "));
  EXPECT_TRUE(PrintStopped());
  // The result 2 comes with an unchanged length: the text is dropped and not kept for later.
  EXPECT_EQ(PrintAppend("more"), 2);
  EXPECT_EQ(gfx::TextLength(print->edit), 0);
  PrintReset();
  EXPECT_FALSE(PrintStopped());
  // PRINTWIN leaves the limit off, so it is PrintReset that has switched it on.
  EXPECT_TRUE(print->limit_on);
  // A press on Stop that is still waiting stops the next append.
  gfx::HoldButtonForTest(FindButton(print, " Stop "), true);
  // The flag was cleared just above and no click has run the callback, so the 2 can come only from
  // the look at the held button.
  EXPECT_EQ(PrintAppend("more"), 2);
}

using testing::FrameTest;

TEST_F(FrameTest, MessageBoxKinds) {
  struct Case {
    std::int32_t kind;
    const char* caption;
    gfx::DialogIcon icon;
    std::int32_t beeps;
  };
  const Case cases[] = {{100, "Information", gfx::DialogIcon::kInformation, 0},
                        {101, "Warning", gfx::DialogIcon::kWarning, 0},
                        {102, "Error", gfx::DialogIcon::kError, 1},
                        {110, "Help", gfx::DialogIcon::kQuestion, 0},
                        {7, "", gfx::DialogIcon::kError, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // The counter runs on across the rows, so each row compares the difference.
    const std::int32_t beeps = gfx::BeepCountForTest();
    // The view made from the literal ends at its first NUL, 22 characters in. The length 24 goes
    // beyond that, so Trimmed cuts it to 22 and then drops the three blanks.
    FrameMsgBox(c.kind, "Error opening X.FEM   \0\0", 24);
    const gfx::DialogRecord box = gfx::LastDialogForTest();
    EXPECT_EQ(box.caption, c.caption);
    EXPECT_EQ(box.text, "Error opening X.FEM");
    EXPECT_EQ(box.icon, c.icon);
    EXPECT_EQ(box.buttons, gfx::DialogButtons::kOk);
    EXPECT_EQ(gfx::BeepCountForTest() - beeps, c.beeps);
  }
}

TEST_F(FrameTest, WithoutTheWindowsNothingIsAppended) {
  std::int32_t flag = -1;
  MsgWinActive(flag);
  EXPECT_EQ(flag, 0);
  // Gives no result to check; the call passes if it returns without a window to write to.
  MsgWinPut("lost", 4);
  EXPECT_EQ(MessageAppend("lost"), 0);
  EXPECT_EQ(PrintAppend("lost"), 0);
  // MSGWIN without an owner makes nothing.
  EXPECT_EQ(MSGWIN("NIVRO  5.8-04", 0), 1);
  EXPECT_EQ(MessageWindow(), nullptr);
  // Any owner other than 0 leads to creation; the calls before and after pass 0 to show the two
  // other paths.
  EXPECT_EQ(MSGWIN("NIVRO  5.8-04", 1), 1);
  ASSERT_NE(MessageWindow(), nullptr);
  // Shows that the limit is switched on after the edit control exists, since without one it would
  // have stayed off.
  EXPECT_TRUE(MessageWindow()->limit_on);
  EXPECT_EQ(MessageWindow()->limit, 30000);
  EXPECT_EQ(MessageWindow()->rows, 8);
  // An owner of 0 is enough here because the window exists, and that is tested before the owner.
  EXPECT_EQ(MSGWIN("OTHER", 0), 1);  // retitles
  EXPECT_EQ(gfx::WindowTitle(MessageWindow()->window), "OTHER    Message");
}

}  // namespace
}  // namespace frame
