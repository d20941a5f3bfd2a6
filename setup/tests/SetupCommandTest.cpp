/*
 * Checks how install script values become commands, and which paths those commands may touch.
 * ParseFields splits a value and hands each piece to SetField, the commands keep the pieces, and
 * CheckCommandPaths judges a whole SetupContext filled with them. The string rules are tested as
 * tables of input and expected result without a fixture. The confinement and directory tests need
 * the fixture's temporary root and home, because their answers depend on real links and on a
 * settings file there.
 */
#include "setup/SetupCommand.h"

#include <gtest/gtest.h>

#include <vector>

#include "setup/SetupContext.h"
#include "setup/SetupPaths.h"
#include "setup/tests/SetupFixture.h"

namespace vx::setup {
namespace {

using test::Put;
namespace fs = std::filesystem;

// Records the fields a value is split into.
class FieldRecorder : public CSetupCommand {
 public:
  bool Process(SetupContext&, uint32_t) override { return true; }
  // Storing the index with the text lets a row catch a field that has the right content but the
  // wrong position.
  void SetField(uint32_t index, const std::string& text) override {
    fields.push_back(std::to_string(index) + ":" + text);
  }
  std::vector<std::string> fields;
};

// Adjacent commas collapse, so "a,,b" numbers b as 1, but a blank between commas makes an empty
// field and moves b to 2. Quotes protect commas, and text between the closing quote and the next
// comma is dropped. Trailing blanks go when a comma or closing quote ends the field; at the end of
// the value, as in "last  ", they stay.
TEST(SetupFieldsTest, SplitsScriptValuesAsTheScriptsWriteThem) {
  struct Case {
    const char* value;
    std::vector<std::string> fields;
  };
  const Case cases[] = {
      {",,a", {"0:a"}},
      {"a,,b", {"0:a", "1:b"}},
      {"a, ,b", {"0:a", "1:", "2:b"}},
      {"  bin\\a.exe , Program A, A, A", {"0:bin\\a.exe", "1:Program A", "2:A", "3:A"}},
      {"\"x, y.txt\", text", {"0:x, y.txt", "1:text"}},
      {"\"quoted \" ignored, b", {"0:quoted", "1:b"}},
      {"\"open, no end  ", {"0:open, no end  "}},
      {"last  ", {"0:last  "}},
      {"a, ", {"0:a", "1:"}},
  };
  for (const Case& c : cases) {
    FieldRecorder recorder;
    EXPECT_TRUE(recorder.ParseFields(c.value)) << c.value;
    EXPECT_EQ(recorder.fields, c.fields) << c.value;
  }
  FieldRecorder empty;
  EXPECT_FALSE(empty.ParseFields(""));
}

// A directory with one field uses it as source, target and text. A file has no target field: its
// target follows the source, and the second field is its text. Both "Yes" and "yes" set the flag.
TEST(SetupFieldsTest, DirectoryFieldsFillTheirLaterValues) {
  CDirCommand one;
  one.ParseFields("data");
  EXPECT_EQ(one.sourcePart, "data");
  EXPECT_EQ(one.targetPart, "data");
  EXPECT_EQ(one.text, "data");
  CDirCommand three;
  three.ParseFields("src, dst, Text, Yes");
  EXPECT_EQ(three.sourcePart, "src");
  EXPECT_EQ(three.targetPart, "dst");
  EXPECT_EQ(three.text, "Text");
  EXPECT_EQ(three.flag, 1);
  CFileCommand file;
  file.ParseFields("bin\\a.exe, Program A, A, B, yes");
  EXPECT_EQ(file.sourcePart, "bin\\a.exe");
  EXPECT_EQ(file.targetPart, "bin\\a.exe");
  EXPECT_EQ(file.folderLink, "A");
  EXPECT_EQ(file.desktopLink, "B");
  EXPECT_EQ(file.flag, 1);
}

// Just the first occurrence of a placeholder is replaced, so the second %main% stays as text. The
// trailing slash of dataDir is dropped before insertion, which turns "%data%x" into "/datax".
// Names are case-sensitive.
TEST(SetupFieldsTest, PlaceholdersAreReplacedOnceEach) {
  SetupContext context;
  context.mainDir = "/opt/v";
  context.dataDir = "/data/";
  EXPECT_EQ(ExpandPlaceholders(context, "%main%\\%main%.log"), "/opt/v\\%main%.log");
  EXPECT_EQ(ExpandPlaceholders(context, "%data%x %prog% %sys% %win%"),
            "/datax /opt /usr/lib /etc");
  EXPECT_EQ(ExpandPlaceholders(context, "%MAIN%"), "%MAIN%");
}

// Neither property implies the other: "C:x" is a single component but not relative, while "." is
// relative but not a single component. Two dots matter only as a whole component, so "x..y"
// passes.
TEST(SetupPathsTest, PartsAndNames) {
  struct Case {
    const char* part;
    bool relative;
    bool single;
  };
  const Case cases[] = {
      {"bin\\a.exe", true, false}, {"a", true, true},          {"..\\..\\.config", false, false},
      {"a/../b", false, false},    {"/etc/passwd", false, false}, {"\\x", false, false},
      {"C:x", false, true},        {"", false, false},           {"..", false, false},
      {".", true, false},          {"a b", true, true},          {"x..y", true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsRelativePart(c.part), c.relative) << c.part;
    EXPECT_EQ(IsSingleComponent(c.part), c.single) << c.part;
  }
  EXPECT_EQ(NormalizePath("/a//b/./c/../d/"), "/a/b/d");
  // An empty result marks a path that is not absolute. JoinPath passes an empty base on as empty,
  // so an unset directory cannot turn "x" into a path below the root.
  EXPECT_EQ(NormalizePath("relative"), "");
  EXPECT_EQ(JoinPath("", "x"), "");
  EXPECT_EQ(JoinPath("/m", "bin\\a"), "/m/bin/a");
  EXPECT_TRUE(IsAtOrBelow("/a/b", "/a"));
  // The comparison works on whole components, not on leading characters. Dots are resolved first,
  // so "/a/../b" counts as "/b".
  EXPECT_FALSE(IsAtOrBelow("/ab", "/a"));
  EXPECT_FALSE(IsAtOrBelow("/a/../b", "/a"));
}

// The first usable line wins: a relative value is skipped and the next line tried, while missing
// or unclosed quotes make a line useless. The result is normalized, so "$HOME/../.." with home
// "/h" ends at "/". An empty home yields nothing for a $HOME value.
TEST(SetupPathsTest, DesktopDirOfUserDirs) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n", "/h/Schreibtisch"},
      {"# comment\n  XDG_DESKTOP_DIR=\"/abs/desk\"", "/abs/desk"},
      {"XDG_DESKTOP_DIR=\"relative\"\nXDG_DESKTOP_DIR=\"/second\"\n", "/second"},
      {"XDG_DESKTOP_DIR=\"$HOME/unterminated\n", ""},
      {"XDG_DESKTOP_DIR=$HOME/unquoted\n", ""},
      {"XDG_DOWNLOAD_DIR=\"/d\"\n", ""},
      {"", ""},
      {"XDG_DESKTOP_DIR=\"\"", ""},
      {"XDG_DESKTOP_DIR=\"$HOME/../..\"", "/"},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseDesktopDir(c.text, "/h"), c.expected) << c.text;
  EXPECT_EQ(ParseDesktopDir("XDG_DESKTOP_DIR=\"$HOME/x\"", ""), "");
}

TEST(SetupPathsTest, DesktopEntriesQuoteTheirExecLine) {
  // A comment that would only repeat the name is left out.
  EXPECT_EQ(DesktopEntryText("V", "V", "/v").find("Comment"), std::string::npos);
  // The Exec path is escaped twice, once as a quoted argument and once as a desktop entry string.
  // A dollar sign gains two backslashes, a single backslash becomes four, and a percent sign is
  // doubled so that it is not read as a field code. Path takes no quotes, and the leading space of
  // the name is written as \s so that it is not lost.
  std::string text = DesktopEntryText(" Vexora", "3D\nviewer", "/opt/my $dir/a\"b\\c%d");
  EXPECT_EQ(text,
            "[Desktop Entry]\nType=Application\nName=\\sVexora\nComment=3D\\nviewer\n"
            "Exec=\"/opt/my \\\\$dir/a\\\\\"b\\\\\\\\c%%d\"\nPath=/opt/my $dir\n");
}

class SetupConfinementTest : public test::SetupTest {};

// IsConfined follows links along the whole path and accepts components that do not exist yet, such
// as new/deeper. IsEntryConfined judges where the entry itself sits, which allows a link to be
// removed whatever it points to, but not the root directory, whose parent lies outside.
TEST_F(SetupConfinementTest, RealPathsDecide) {
  std::string main = root_ + "/main";
  fs::create_directories(main + "/real");
  fs::create_directories(root_ + "/outside");
  fs::create_symlink(root_ + "/outside", main + "/escape");
  EXPECT_TRUE(IsConfined(main + "/real/new/deeper", {main}));
  EXPECT_FALSE(IsConfined(main + "/escape/x", {main}));
  EXPECT_FALSE(IsEntryConfined(main + "/escape/x", {main}));
  // The link itself may be removed: its parent lies inside.
  EXPECT_TRUE(IsEntryConfined(main + "/escape", {main}));
  EXPECT_FALSE(IsEntryConfined(main, {main}));
  EXPECT_FALSE(IsConfined(main + "/../outside", {main}));
  // Empty roots must match nothing; otherwise an unset directory would open the whole file system.
  EXPECT_FALSE(IsConfined(main + "/x", {"", ""}));
}

TEST_F(SetupConfinementTest, ThePrePassRefusesWhatLeadsOut) {
  // Each row gets a fresh context, so directories cleared by one row cannot affect the next.
  auto context = [&] {
    auto c = std::make_unique<SetupContext>();
    c->mainDir = root_ + "/main";
    c->dataDir = root_ + "/data";
    c->programsDir = home_ + "/.local/share/applications";
    return c;
  };
  struct Case {
    const char* name;
    // A plain function pointer takes only lambdas without captures, so the rows cannot use root_
    // and build their paths from the context they receive.
    void (*build)(SetupContext&);
    bool accepted;
  };
  // In the climbing folder row, three ".." steps undo applications, share and .local, which leaves
  // .config/autostart directly under the home. The data file row sets targetKind to 1 to aim at
  // the data directory, and is refused because that directory is empty.
  const Case cases[] = {
      {"plain", [](SetupContext& c) { c.files.emplace_back(); c.files.back().ParseFields("bin\\a, A, A, A"); }, true},
      {"absolute target", [](SetupContext& c) { c.files.emplace_back(); c.files.back().ParseFields("/etc/x"); }, false},
      {"drive", [](SetupContext& c) { c.files.emplace_back(); c.files.back().ParseFields("C:\\x"); }, false},
      {"climbing file", [](SetupContext& c) { c.files.emplace_back(); c.files.back().ParseFields("..\\x"); }, false},
      {"link with a path", [](SetupContext& c) { c.files.emplace_back(); c.files.back().ParseFields("a, A, ..\\..\\x"); }, false},
      {"desktop link with a path", [](SetupContext& c) { c.files.emplace_back(); c.files.back().ParseFields("a, A, A, x/y"); }, false},
      {"climbing directory", [](SetupContext& c) { c.dirs.emplace_back(); c.dirs.back().ParseFields("data, ..\\..\\.config"); }, false},
      {"data file without a data directory", [](SetupContext& c) { c.dataDir.clear(); c.files.emplace_back(); c.files.back().ParseFields("a"); c.files.back().targetKind = 1; }, false},
      {"climbing folder", [](SetupContext& c) { c.folders.emplace_back(); c.folders.back().SetPath(c.programsDir + "/../../../.config/autostart"); }, false},
      {"nested folder", [](SetupContext& c) { c.folders.emplace_back(); c.folders.back().SetPath(c.programsDir + "/Ombrix/Tools"); }, true},
      {"INI in the main directory", [](SetupContext& c) { c.inis.emplace_back(); c.inis.back().ParseFields("%main%\\x.ini, s, k, v"); }, true},
      {"INI outside", [](SetupContext& c) { c.inis.emplace_back(); c.inis.back().ParseFields("%win%\\win.ini, s, k, v"); }, false},
      {"backup outside", [](SetupContext& c) { c.backups.emplace_back(); c.backups.back().sourcePart = "%sys%\\x.so"; }, false},
      {"backup inside", [](SetupContext& c) { c.backups.emplace_back(); c.backups.back().sourcePart = "%data%\\x.so"; }, true},
      {"relative main directory", [](SetupContext& c) { c.mainDir = "opt/v"; }, false},
      {"empty main directory", [](SetupContext& c) { c.mainDir.clear(); }, false},
  };
  for (const Case& c : cases) {
    auto setup = context();
    c.build(*setup);
    std::string refused;
    EXPECT_EQ(CheckCommandPaths(*setup, &refused), c.accepted) << c.name << " " << refused;
  }
}

}  // namespace
}  // namespace vx::setup

namespace vx::setup {
namespace {

class SetupPlacesTest : public test::SetupTest {};

// The order matters: the default Desktop is checked before user-dirs.dirs is written, and the
// changed answer afterwards shows that the file is read anew. A system-wide install has no desktop
// directory, hence the empty string.
TEST_F(SetupPlacesTest, MenuEntriesAndLinksFollowTheUsersDirectories) {
  EXPECT_EQ(ProgramsDirectory(false), home_ + "/.local/share/applications");
  EXPECT_EQ(DesktopDirectory(false), home_ + "/Desktop");
  Put(home_ + "/.config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Arbeitsfläche\"\n");
  EXPECT_EQ(DesktopDirectory(false), home_ + "/Arbeitsfläche");
  EXPECT_EQ(ProgramsDirectory(true), "/usr/local/share/applications");
  EXPECT_EQ(DesktopDirectory(true), "");
  EXPECT_FALSE(IsSystemWideInstall(home_ + "/opt/vexora"));
  // The same prefix counts as system-wide only for root, so the expected value is computed and the
  // test holds under either account.
  EXPECT_EQ(IsSystemWideInstall("/opt/vexora"), geteuid() == 0);
}

}  // namespace
}  // namespace vx::setup
