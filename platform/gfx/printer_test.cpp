// Tests of the printer service: the printer entry, the journal printer, the
// files of the pdf, ps and png drivers, and lp started without a shell.
#include "platform/gfx/printer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "platform/gfx/gfx.h"
#include "platform/ini.h"
#include "platform/test_dir.h"

namespace platform::gfx {
namespace {

// Runs each test on the headless backend. The journal printer and the ini search folders outlive a
// single test, so TearDown resets both before the base class finishes.
class Printer : public platform::testing::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    UseHeadlessForTest();
    Open(true);
  }
  void TearDown() override {
    UseJournalPrinterForTest(nullptr);
    SetIniSearchDirsForTest({});
    TempDirTest::TearDown();
  }
  // Two pages: "one" and "two" on the first, "three" on the second.
  std::int32_t PrintTwoPages(const PrinterEntry& entry) {
    // Each step runs only if the one before it succeeded, and the first failing code is returned.
    // An opened job is closed on every path; 0 can also mean that the open itself was refused.
    const Handle job = PrinterOpen(entry);
    if (job == 0) return 0;
    std::int32_t rc = PrinterStartDoc(job, "Hardcopy");
    if (rc > 0) {
      PrinterText(job, 0, 0, "one");
      PrinterText(job, 0, 10, "two");
      rc = PrinterEndPage(job);
    }
    if (rc > 0) {
      PrinterText(job, 0, 0, "three");
      rc = PrinterEndPage(job);
    }
    if (rc > 0) rc = PrinterEndDoc(job);
    PrinterClose(job);
    return rc;
  }
};

TEST_F(Printer, EntryParts) {
  struct Case {
    const char* entry;
    bool ok;
    const char* device;
    const char* driver;
    const char* port;
  };
  const Case cases[] = {
      {"Office,pdf,/tmp/out.pdf", true, "Office", "pdf", "/tmp/out.pdf"},
      {"Office, pdf, /tmp/a b.pdf", true, "Office", "pdf", "/tmp/a b.pdf"},  // blanks after commas dropped
      {"Office,lp,x,y", true, "Office", "lp", "x,y"},                         // the port keeps later commas
      {",,,", false, "", "", ""},
      {"Office,pdf", false, "", "", ""},
      {"Office,,/tmp/x", false, "", "", ""},
      {"", false, "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    PrinterEntry p;
    ASSERT_EQ(ParsePrinterEntry(c.entry, p), c.ok);
    // After a refused entry the parts are not checked, so the test promises nothing about what
    // they then hold.
    if (!c.ok) continue;
    EXPECT_EQ(p.device, c.device);
    EXPECT_EQ(p.driver, c.driver);
    EXPECT_EQ(p.port, c.port);
  }
}

TEST_F(Printer, DefaultPrinterComesFromTheIniLookup) {
  SetIniSearchDirsForTest({dir_.string()});
  PrinterEntry p;
  EXPECT_FALSE(DefaultPrinter(p));  // no win.ini
  // Section and key are written here with capitals and below without, so the lookup must ignore
  // their case. The driver's own spelling comes back unchanged.
  platform::testing::WriteFile(Path("win.ini"), "[Windows]\nDevice=Office,PDF,out.pdf\n");
  ASSERT_TRUE(DefaultPrinter(p));
  EXPECT_EQ(p.device, "Office");
  EXPECT_EQ(p.driver, "PDF");
  platform::testing::WriteFile(Path("win.ini"), "[windows]\ndevice=Office\n");
  EXPECT_FALSE(DefaultPrinter(p));
  // The entry is read up to 80 characters: a port beyond them is cut or missing.
  const std::string device(70, 'D');
  platform::testing::WriteFile(Path("win.ini"), "[windows]\ndevice=" + device + ",PDF,out.pdf\n");
  ASSERT_TRUE(DefaultPrinter(p));
  EXPECT_EQ(p.port, "out.p");  // 70 + 5 (",PDF,") + 5
  // 77 characters leave room for only ",PD" within the 80, so the second comma is lost and the
  // entry counts as incomplete.
  platform::testing::WriteFile(Path("win.ini"),
                               "[windows]\ndevice=" + std::string(77, 'D') + ",PDF,out.pdf\n");
  EXPECT_FALSE(DefaultPrinter(p));
}

TEST_F(Printer, JournalHoldsEachFinishedJob) {
  JournalPrinter journal;
  journal.folder = dir_.string();
  UseJournalPrinterForTest(&journal);
  // "y" is no real driver; the open succeeds because the journal printer takes over every job.
  ASSERT_EQ(PrintTwoPages({"x", "y", "z"}), 1);
  EXPECT_EQ(platform::testing::ReadFile(Path("job-1.txt")),
            "document Hardcopy\npage 1\n0 one\n10 two\npage 2\n0 three\nend\n");
  PageMetrics m;
  // The metrics are available before any document is started. The expected 100 and 10 are the
  // defaults of JournalPrinter.
  const Handle job = PrinterOpen({"x", "y", "z"});
  ASSERT_TRUE(PrinterGetMetrics(job, m));
  EXPECT_EQ(m.height, 100);
  EXPECT_EQ(m.font_height, 10);
  PrinterClose(job);
}

TEST_F(Printer, RefusedOrFailedJobsPrintNothing) {
  JournalPrinter journal;
  journal.folder = dir_.string();
  journal.refuse_start_doc = true;
  UseJournalPrinterForTest(&journal);
  // The open succeeds here, so the result comes from the refused PrinterStartDoc, which may be 0
  // or negative.
  EXPECT_LE(PrintTwoPages({"x", "y", "z"}), 0);
  journal.refuse_start_doc = false;
  journal.fail_end_page = 2;
  // Handing the journal over again after each change makes the new settings count whether the
  // service keeps the pointer or a copy.
  UseJournalPrinterForTest(&journal);
  EXPECT_LT(PrintTwoPages({"x", "y", "z"}), 0);
  // The failed job is cancelled whole: its first page is not printed either.
  EXPECT_FALSE(std::filesystem::exists(Path("job-1.txt")));
  // A job dropped before its end prints nothing.
  journal.fail_end_page = 0;
  UseJournalPrinterForTest(&journal);
  const Handle job = PrinterOpen({"x", "y", "z"});
  ASSERT_GT(PrinterStartDoc(job, "d"), 0);
  PrinterText(job, 0, 0, "lost");
  PrinterAbortDoc(job);
  // Ending a document that was already dropped has to report failure rather than quietly succeed.
  EXPECT_LT(PrinterEndDoc(job), 0);
  PrinterClose(job);
  EXPECT_FALSE(std::filesystem::exists(Path("job-1.txt")));
}

TEST_F(Printer, FileDriversWriteTheirDocuments) {
  struct Case {
    const char* driver;
    const char* file;
    std::string magic;
  };
  // The driver is given as "PNG" in capitals, so driver names must match without regard to case.
  // Each file is recognised by its leading bytes alone.
  const Case cases[] = {{"pdf", "out.pdf", "%PDF-"}, {"ps", "out.ps", "%!PS"}, {"PNG", "out.png", "\x89PNG"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.driver);
    ASSERT_EQ(PrintTwoPages({"Office", c.driver, Path(c.file)}), 1);
    EXPECT_EQ(platform::testing::ReadFile(Path(c.file)).substr(0, c.magic.size()), c.magic);
  }
  // The PNG holds both pages, one under the other, with text on each.
  const Handle png = SurfaceReadPng(Path("out.png"));
  std::int32_t w = 0, h = 0;
  ASSERT_TRUE(SurfaceSize(png, w, h));
  // An A4 page is about 1.41 times as high as wide, so two stacked pages give about 2.83 and a
  // single page would fail this check.
  EXPECT_GT(h, w * 2);
  Rect box;
  ASSERT_TRUE(BoundingBox(png, kWhite, box));
  // Text near the top proves the first page was drawn; the second page starts at half the height,
  // so ink below that proves the second.
  EXPECT_LT(box.top, h / 4);
  EXPECT_GT(box.bottom, h / 2);

  EXPECT_EQ(PrinterOpen({"Office", "winspool", "LPT1:"}), 0);  // unknown driver
  // The result must be negative, not 0, which tells an output file that cannot be written from an
  // unknown driver.
  EXPECT_LT(PrintTwoPages({"Office", "pdf", Path("no/such/dir/out.pdf")}), 0);
}

TEST_F(Printer, LpGetsTheDeviceAsOneArgumentWithoutAShell) {
  // A stand-in lp on the PATH records its arguments, one per line.
  const std::string bin = Path("bin");
  std::filesystem::create_directory(bin);
  // The script logs its arguments one per line, then the first five bytes of the file named by the
  // third, which shows that the file existed and was a PDF while lp ran.
  platform::testing::WriteFile(bin + "/lp",
                               "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"$LPLOG\"\n"
                               "head -c 5 \"$3\" >> \"$LPLOG\"\n");
  ::chmod((bin + "/lp").c_str(), 0755);
  const char* old_path = std::getenv("PATH");
  // Copied into a string because the pointer from getenv may no longer hold the old value once
  // setenv has changed PATH.
  const std::string saved = old_path != nullptr ? old_path : "";
  ::setenv("PATH", (bin + ":" + saved).c_str(), 1);
  ::setenv("LPLOG", Path("lp.log").c_str(), 1);
  // The device name holds a shell command on purpose: a shell would split it at the semicolon and
  // create the file "hacked".
  const std::int32_t rc = PrintTwoPages({"office; touch hacked", "lp", "unused"});
  ::setenv("PATH", saved.c_str(), 1);
  ASSERT_EQ(rc, 1);
  const std::string log = platform::testing::ReadFile(Path("lp.log"));
  // The third argument is an absolute path, so cutting at the first line that starts with a slash
  // leaves just "-d" and the device name, unsplit.
  EXPECT_EQ(log.substr(0, log.find("\n/")), "-d\noffice; touch hacked");
  EXPECT_NE(log.find("%PDF-"), std::string::npos);
  // Both the test folder and the working directory are checked, since a shell would have created
  // the file wherever it was started.
  EXPECT_FALSE(std::filesystem::exists(Path("hacked")));
  EXPECT_FALSE(std::filesystem::exists("hacked"));
}

}  // namespace
}  // namespace platform::gfx
