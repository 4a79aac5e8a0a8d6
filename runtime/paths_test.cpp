// Tests of the path parts, the file operations and the directory routines.
#include "runtime/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/test_dir.h"

namespace runtime {
namespace {

namespace fs = std::filesystem;

std::string S(const String& s) { return s.none() ? std::string("<none>") : std::string(s.view()); }

TEST(PathParts, OfATableOfPaths) {
  struct Case {
    const char* path;
    const char* dir;
    const char* file;
    const char* base;
    const char* ext;
    std::int32_t last_sep;
    std::int32_t ext_pos;
  } cases[] = {
      {"/DATA/MODEL.FEM", "/DATA/", "MODEL.FEM", "MODEL", ".FEM", 5, 11},
      {"/DATA.D/MODEL", "/DATA.D/", "MODEL", "MODEL", "<none>", 7, -1},
      {"a.b.c", "<none>", "a.b.c", "a", ".b.c", -1, 1},
      {"dir/.profile", "dir/", ".profile", "<none>", ".profile", 3, 4},
      {"NAME", "<none>", "NAME", "NAME", "<none>", -1, -1},
      {"dir/", "dir/", "", "", "<none>", 3, -1},
      {"C:\\DATA\\M.FEM", "<none>", "C:\\DATA\\M.FEM", "C:\\DATA\\M", ".FEM", -1, 9},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(S(path_dir(c.path)), c.dir) << c.path;
    EXPECT_EQ(S(path_file(c.path)), c.file) << c.path;
    EXPECT_EQ(S(path_base(c.path)), c.base) << c.path;
    EXPECT_EQ(S(path_ext(c.path)), c.ext) << c.path;
    EXPECT_EQ(path_last_sep(c.path), c.last_sep) << c.path;
    EXPECT_EQ(path_ext_pos(c.path), c.ext_pos) << c.path;
  }
  EXPECT_TRUE(path_dir(nullptr).none());
  EXPECT_TRUE(path_file(nullptr).none());
  EXPECT_TRUE(path_base(nullptr).none());
  EXPECT_TRUE(path_ext(nullptr).none());
  EXPECT_EQ(path_last_sep(nullptr), -1);
  EXPECT_EQ(path_ext_pos(nullptr), -1);
  EXPECT_EQ(is_path_sep('/'), 1);
  EXPECT_EQ(is_path_sep('\\'), 0);
}

TEST(PathParts, Joining) {
  EXPECT_EQ(S(path_join("/TMP", "A.TXT")), "/TMP/A.TXT");
  EXPECT_EQ(S(path_join("/TMP/", "A.TXT")), "/TMP/A.TXT");
  EXPECT_EQ(S(path_join("", "A.TXT")), "A.TXT");
  EXPECT_EQ(S(path_join(nullptr, "A.TXT")), "A.TXT");
  EXPECT_EQ(S(path_join("/TMP", nullptr)), "/TMP/");
  EXPECT_TRUE(path_join(nullptr, nullptr).none());
  EXPECT_EQ(S(path_dir_join("/TMP", "SUB")), "/TMP/SUB/");
  EXPECT_EQ(S(path_dir_join("", "SUB")), "SUB/");
  EXPECT_TRUE(path_dir_join(nullptr, nullptr).none());
}

// Each test works in a fresh temporary directory; P(name) is a path in it.
class FileOpsTest : public platform::testing::TempDirTest {
 protected:
  std::string P(const std::string& name) const { return Path(name); }
  std::vector<std::string> Entries(const std::string& sub = "") const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(sub.empty() ? dir_ : fs::path(P(sub)))) {
      names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(FileOpsTest, AccessByModeLetters) {
  WriteFile(P("a.txt"), "x");
  EXPECT_EQ(file_access(P("a.txt"), ""), 1);
  EXPECT_EQ(file_access(P("a.txt"), nullptr), 1);
  EXPECT_EQ(file_access(P("a.txt"), "rw"), 1);
  EXPECT_EQ(file_access(P("a.txt"), "Xq"), 1);
  EXPECT_EQ(file_access(P("A.TXT"), "r"), 1);  // letter case is not significant
  EXPECT_EQ(file_access(P("missing"), ""), 0);
  EXPECT_EQ(file_access(nullptr, "r"), 0);
  if (geteuid() != 0) {  // the superuser may write anything
    ::chmod(P("a.txt").c_str(), 0444);
    EXPECT_EQ(file_access(P("a.txt"), "r"), 1);
    EXPECT_EQ(file_access(P("a.txt"), "w"), 0);
  }
}

TEST_F(FileOpsTest, CopyOfOneFile) {
  WriteFile(P("src.txt"), "content\n");
  EXPECT_EQ(file_copy(P("src.txt"), P("dst.txt")), 1);
  EXPECT_EQ(ReadFile(P("dst.txt")), "content\n");
  WriteFile(P("dst.txt"), "a much longer old content\n");
  EXPECT_EQ(file_copy(P("src.txt"), P("dst.txt")), 1);
  EXPECT_EQ(ReadFile(P("dst.txt")), "content\n");  // replaced, not overlaid
  fs::create_directory(P("sub"));
  EXPECT_EQ(file_copy(P("src.txt"), P("sub")), 1);
  EXPECT_EQ(ReadFile(P("sub/src.txt")), "content\n");
  EXPECT_EQ(file_copy(P("src.txt"), P("src.txt")), 1);  // onto itself: left intact
  EXPECT_EQ(ReadFile(P("src.txt")), "content\n");
  EXPECT_EQ(file_copy(P("missing"), P("x")), 0);
  EXPECT_FALSE(fs::exists(P("x")));
  EXPECT_EQ(file_copy(P("src.txt"), nullptr), 0);
  EXPECT_EQ(file_copy(P("src.txt"), P("nodir/x")), 0);
}

TEST_F(FileOpsTest, CopyWithWildcard) {
  WriteFile(P("a.dat"), "A");
  WriteFile(P("b.dat"), "B");
  WriteFile(P("c.txt"), "C");
  fs::create_directory(P("out"));
  EXPECT_EQ(file_copy(P("*.dat"), P("out")), 1);
  EXPECT_EQ(Entries("out"), (std::vector<std::string>{"a.dat", "b.dat"}));
  EXPECT_EQ(file_copy(P("*.DAT"), P("joined")), 1);  // into one file, one after the other
  EXPECT_EQ(ReadFile(P("joined")), "AB");
  EXPECT_EQ(file_copy(P("*.none"), P("nothing")), 1);
  EXPECT_FALSE(fs::exists(P("nothing")));
  // Names with a shell's special characters are only names.
  WriteFile(P("x;touch hacked"), "X");
  EXPECT_EQ(file_copy(P("x;touch hacked"), P("y $(id)")), 1);
  EXPECT_EQ(ReadFile(P("y $(id)")), "X");
  EXPECT_FALSE(fs::exists("hacked"));
}

TEST_F(FileOpsTest, AppendKeepsDestinationThenSource) {
  WriteFile(P("dst"), "first\n");
  WriteFile(P("src"), "second\n");
  EXPECT_EQ(file_append(P("src"), P("dst")), 1);
  EXPECT_EQ(ReadFile(P("dst")), "first\nsecond\n");
  EXPECT_EQ(ReadFile(P("src")), "second\n");
  EXPECT_EQ(file_append(P("src"), P("fresh")), 1);  // a missing destination gets the source
  EXPECT_EQ(ReadFile(P("fresh")), "second\n");
  EXPECT_EQ(file_append(P("dst"), P("dst")), 1);
  EXPECT_EQ(ReadFile(P("dst")), "first\nsecond\nfirst\nsecond\n");
  EXPECT_EQ(file_append(P("missing"), P("dst")), 0);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"dst", "fresh", "src"}));  // no temporary left
}

TEST_F(FileOpsTest, RenameNeverReplaces) {
  WriteFile(P("old"), "1");
  EXPECT_EQ(file_rename(P("old"), P("new")), 1);
  EXPECT_EQ(ReadFile(P("new")), "1");
  EXPECT_FALSE(fs::exists(P("old")));
  EXPECT_EQ(file_rename(P("old"), P("other")), 0);
  EXPECT_EQ(file_rename(P("new"), nullptr), 0);
  WriteFile(P("third"), "3");
  EXPECT_EQ(file_rename(P("third"), P("new")), 1);  // NEW exists, so 1, but it is kept
  EXPECT_EQ(ReadFile(P("new")), "1");
  EXPECT_EQ(ReadFile(P("third")), "3");
  EXPECT_EQ(file_rename_in_dir(P("third"), "fourth"), 1);
  EXPECT_EQ(ReadFile(P("fourth")), "3");
}

TEST_F(FileOpsTest, DeleteByWildcardLeavesDirectories) {
  WriteFile(P("a.tmp"), "");
  WriteFile(P("B.TMP"), "");
  WriteFile(P("keep.txt"), "");
  WriteFile(P("noext"), "");
  fs::create_directory(P("d.tmp"));
  file_delete_wild(P("*.tmp"));
  EXPECT_EQ(Entries(), (std::vector<std::string>{"d.tmp", "keep.txt", "noext"}));
  file_delete_wild(P("*.*"));
  EXPECT_EQ(Entries(), (std::vector<std::string>{"d.tmp"}));
  file_delete_wild(nullptr);
}

TEST_F(FileOpsTest, DirectoriesMadeChangedAndListed) {
  EXPECT_EQ(dir_make(dir_.c_str(), "made", 0), 1);
  EXPECT_TRUE(fs::is_directory(P("made")));
  EXPECT_EQ(dir_make(dir_.c_str(), "made", 0), 0);
  WriteFile(P("made/one.fem"), "");
  WriteFile(P("made/two.prt"), "");
  fs::create_directory(P("made/sub.fem"));

  String cwd = dir_current();
  ASSERT_FALSE(cwd.none());
  EXPECT_EQ(std::string(cwd.view()), fs::current_path().string());
  ASSERT_EQ(dir_change(P("made")), 1);
  EXPECT_EQ(fs::current_path().string(), fs::canonical(P("made")).string());
  StringArray list;
  std::int32_t n = -1;
  EXPECT_EQ(dir_list(nullptr, &list, &n), 1);
  ASSERT_EQ(n, 2);
  std::vector<std::string> names{std::string(list[0].view()), std::string(list[1].view())};
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"one.fem", "two.prt"}));
  EXPECT_EQ(dir_list("*.FEM", &list, &n), 1);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(list[0].view(), "one.fem");
  EXPECT_EQ(dir_list("sub.*", &list, &n), 1);  // only a directory matches
  EXPECT_EQ(n, 0);
  EXPECT_TRUE(list.none());
  ASSERT_EQ(dir_change(cwd), 1);
  EXPECT_EQ(dir_change(nullptr), 0);
  EXPECT_EQ(dir_change(P("missing")), 0);
}

TEST_F(FileOpsTest, RemoveTreeStaysInsideTheTree) {
  fs::create_directories(P("work/tree/a/b"));
  WriteFile(P("work/tree/f1"), "");
  WriteFile(P("work/tree/a/f2"), "");
  WriteFile(P("work/tree/a/b/f3"), "");
  fs::create_directory(P("outside"));
  WriteFile(P("outside/precious"), "keep");
  fs::create_directory_symlink(P("outside"), P("work/tree/a/link"));
  WriteFile(P("work/plain"), "");
  fs::create_directory_symlink(P("outside"), P("work/linkdir"));

  String cwd = dir_current();
  ASSERT_EQ(dir_change(P("work")), 1);
  dir_remove_tree("tree");
  dir_remove_tree("plain");     // not a directory: nothing happens
  dir_remove_tree("linkdir");   // a link is not entered
  dir_remove_tree("missing");
  dir_remove_tree("");          // names no directory: the current one is kept whole
  dir_remove_tree(nullptr);
  ASSERT_EQ(dir_change(cwd), 1);
  EXPECT_EQ(Entries("work"), (std::vector<std::string>{"linkdir", "plain"}));
  EXPECT_EQ(ReadFile(P("outside/precious")), "keep");
}

}  // namespace
}  // namespace runtime
