/*
 * Checks reading and writing of INI files against the behaviour of the Windows profile functions.
 * Each test works on one file in a temporary directory of its own: it puts exact bytes there,
 * calls the functions, and compares the returned value or the bytes left on disk. Reads fall back
 * to the caller's default, while writes report success or failure and must leave unrelated lines
 * as they were. The whole-section read is held to the same answers as the single-key read.
 */
#include "platform/PrivateProfile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// The directory is made for each test, but the INI file does not exist until Put or Write creates
// it, so a test can also start from a missing file.
class PrivateProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pattern needs to be a writable string because mkdtemp replaces the X characters in
    // place.
    std::string pattern = (fs::temp_directory_path() / "profile-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
    path_ = (fs::path(dir_) / "test.ini").string();
  }
  void TearDown() override { fs::remove_all(dir_); }

  void Put(const std::string& contents) {
    // Binary mode keeps CR, LF and zero bytes exactly as given, which the line-ending and
    // malformed-file cases depend on. The stream closes on return, so the contents are on disk
    // before the next read.
    std::ofstream file(path_, std::ios::binary | std::ios::trunc);
    file << contents;
  }
  std::string Contents() const {
    std::ifstream file(path_, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  }
  // Value read through the program's 512-character buffer, default "<none>".
  std::string Read(const char* section, const char* key) const {
    char buffer[vx::platform::kProfileValueBufferSize];
    uint32_t n = vx::platform::ReadPrivateProfileString(path_.c_str(), section, key, "<none>",
                                                        buffer, sizeof buffer);
    // The returned count leaves out the terminator and must match the length of the text in the
    // buffer, also when the value was cut.
    EXPECT_EQ(n, std::string(buffer).size());
    return buffer;
  }
  bool Write(const char* section, const char* key, const char* value) {
    return vx::platform::WritePrivateProfileString(path_.c_str(), section, key, value);
  }
  // Counts directory entries, so a temporary file left behind by a write shows up as an extra one.
  size_t FilesInDirectory() const {
    return static_cast<size_t>(std::distance(fs::directory_iterator(dir_), {}));
  }

  std::string dir_;
  std::string path_;
};

TEST_F(PrivateProfileTest, ReadsValuesAsTheWindowsProfileFunctionsDo) {
  struct Case {
    const char* name;
    const char* contents;
    const char* section;
    const char* key;
    const char* expected;
  };
  const Case cases[] = {
      {"plain", "[Sec]\nKey=Value\n", "Sec", "Key", "Value"},
      {"case-blind names", "[Sec]\nKey=Value\n", "sEC", "KEY", "Value"},
      {"value keeps its case", "[Sec]\nKey=VaLue\n", "Sec", "Key", "VaLue"},
      {"blanks trimmed", "  [ Sec ]  \n  Key  =  a b  \n", "Sec", "Key", "a b"},
      {"names trimmed on lookup", "[Sec]\nKey=v\n", " Sec ", " Key ", "v"},
      {"CR LF lines", "[Sec]\r\nKey=Value\r\n", "Sec", "Key", "Value"},
      {"no final line ending", "[Sec]\nKey=last", "Sec", "Key", "last"},
      {"double quotes dropped", "[Sec]\nKey=\"quoted value\"\n", "Sec", "Key", "quoted value"},
      {"single quotes dropped", "[Sec]\nKey='x'\n", "Sec", "Key", "x"},
      {"unbalanced quote kept", "[Sec]\nKey=\"open\n", "Sec", "Key", "\"open"},
      {"mixed quotes kept", "[Sec]\nKey=\"x'\n", "Sec", "Key", "\"x'"},
      {"equals inside value", "[Sec]\nKey=a=b\n", "Sec", "Key", "a=b"},
      {"empty value is a value", "[Sec]\nKey=\n", "Sec", "Key", ""},
      {"key in another section", "[A]\nKey=1\n[Sec]\nOther=2\n", "Sec", "Key", "<none>"},
      {"key before any section", "Key=Top\n[Sec]\nOther=1\n", "Sec", "Key", "<none>"},
      {"commented key", "[Sec]\n;Key=Commented\n", "Sec", "Key", "<none>"},
      {"key without equals", "[Sec]\nKey\n", "Sec", "Key", "<none>"},
      {"broken header is no header", "[A]\n[Sec\nKey=1\n", "Sec", "Key", "<none>"},
      {"first occurrence counts", "[Sec]\nKey=1\nKey=2\n[Sec]\nKey=3\n", "Sec", "Key", "1"},
      {"repeated section searched", "[Sec]\nA=1\n[B]\n[Sec]\nKey=2\n", "Sec", "Key", "2"},
      {"next section ends it", "[Sec]\n[Other]\nKey=1\n", "Sec", "Key", "<none>"},
      {"missing section", "[Sec]\nKey=1\n", "Nope", "Key", "<none>"},
      {"empty file", "", "Sec", "Key", "<none>"},
      {"bytes above ASCII", "[Sec]\nKey=\xE9t\xE9\n", "Sec", "Key", "\xE9t\xE9"},
  };
  for (const Case& c : cases) {
    Put(c.contents);
    EXPECT_EQ(Read(c.section, c.key), c.expected) << c.name;
  }
}

TEST_F(PrivateProfileTest, MissingOrUnreadableSourcesGiveTheDefault) {
  EXPECT_EQ(Read("Sec", "Key"), "<none>");  // no file yet
  Put("[Sec]\nKey=1\n");
  EXPECT_EQ(Read(nullptr, "Key"), "<none>");
  EXPECT_EQ(Read("Sec", nullptr), "<none>");

  char buffer[16];
  // A directory in place of the file counts as unreadable and gives the default, whose length is
  // 3.
  EXPECT_EQ(vx::platform::ReadPrivateProfileString(dir_.c_str(), "Sec", "Key", "dir", buffer,
                                                   sizeof buffer),
            3u);
  EXPECT_STREQ(buffer, "dir");
  // A null default acts as an empty one: the count is 0 and the buffer still gets its terminator.
  EXPECT_EQ(
      vx::platform::ReadPrivateProfileString(nullptr, "Sec", "Key", nullptr, buffer, sizeof buffer),
      0u);
  EXPECT_STREQ(buffer, "");
}

// Files that are not what the profile functions write: a line that is neither header nor entry
// counts as a comment, so each gives the default or the value of its sound lines.
TEST_F(PrivateProfileTest, MalformedFilesGiveTheDefaultOrTheirSoundLines) {
  using namespace std::string_literals;
  struct Case {
    const char* name;
    // Held as a std::string because some contents include zero bytes, where a plain C string would
    // end early. The s suffix on those literals keeps their full length.
    std::string contents;
    const char* expected;
  };
  // LF ends a line and CR alone does not, so "[Sec]\rKey=Value\r" is one line and holds no entry.
  // A zero byte ends the text it stands in: "ab\0cd" reads as "ab", and a key starting "K\0" no
  // longer matches "Key".
  const Case cases[] = {
      {"empty file", "", "<none>"},
      {"binary bytes before the header", "\0\x01\xFF[Sec]\nKey=Value\n"s, "<none>"},
      {"header without its bracket", "[Sec\nKey=Value\n", "<none>"},
      {"brackets inside brackets", "[[Sec]]\nKey=Value\n", "<none>"},
      {"text after the bracket", "[Sec] trailing\nKey=Value\n", "Value"},
      {"entry without an equals sign", "[Sec]\nKey Value\n", "<none>"},
      {"entry without a key before the entry", "[Sec]\n=Value\nKey=second\n", "second"},
      {"zero byte inside the value", "[Sec]\nKey=ab\0cd\n"s, "ab"},
      {"zero byte inside the key", "[Sec]\nK\0ey=Value\n"s, "<none>"},
      {"lines ended by CR alone", "[Sec]\rKey=Value\r", "<none>"},
      {"unmatched quote", "[Sec]\nKey=\"Value\n", "\"Value"},
      {"a lone quote", "[Sec]\nKey=\"\n", "\""},
      {"a line of 100000 characters first", std::string(100000, 'x') + "\n[Sec]\nKey=Value\n",
       "Value"},
      {"no line end at all", "[Sec]\nKey=Value", "Value"},
  };
  for (const Case& c : cases) {
    Put(c.contents);
    EXPECT_EQ(Read("Sec", "Key"), c.expected) << c.name;
  }
}

TEST_F(PrivateProfileTest, ValuesAreCutToTheBuffer) {
  Put("[Sec]\nKey=" + std::string(600, 'v') + "\n");
  // The 512-character buffer keeps one place for the terminator, so 511 of the 600 characters
  // arrive.
  EXPECT_EQ(Read("Sec", "Key"), std::string(511, 'v'));

  char small[4] = {'#', '#', '#', '#'};
  EXPECT_EQ(vx::platform::ReadPrivateProfileString(path_.c_str(), "Sec", "Key", "", small, 4), 3u);
  EXPECT_STREQ(small, "vvv");
  char one[1] = {'#'};
  // One byte has room for the terminator alone, so the count is 0 and the buffer becomes an empty
  // string.
  EXPECT_EQ(vx::platform::ReadPrivateProfileString(path_.c_str(), "Sec", "Key", "", one, 1), 0u);
  EXPECT_EQ(one[0], '\0');
  char none[1] = {'#'};
  // With a size of 0 not even a terminator may be written, so the marker has to survive.
  EXPECT_EQ(vx::platform::ReadPrivateProfileString(path_.c_str(), "Sec", "Key", "", none, 0), 0u);
  EXPECT_EQ(none[0], '#');
  char fallback[4];
  // The default is cut by the same rule as a value: four bytes hold "def" and the terminator.
  EXPECT_EQ(
      vx::platform::ReadPrivateProfileString(path_.c_str(), "Sec", "Gone", "default", fallback, 4),
      3u);
  EXPECT_STREQ(fallback, "def");
}

TEST_F(PrivateProfileTest, WritesKeepTheRestOfTheFile) {
  struct Case {
    const char* name;
    const char* before;
    const char* section;
    const char* key;
    const char* value;
    const char* after;
  };
  // A null value deletes the key wherever it occurs in the section, and a null key deletes the
  // section with the comments inside it. Replacing changes only the first occurrence and keeps the
  // file's spelling of the key. A new key goes after the section's last entry, ahead of the blank
  // line that follows, and uses the file's line ending. Deleting something absent succeeds and
  // changes nothing.
  const Case cases[] = {
      {"replace keeps comments and order", "; settings\n[Sec]\nKey=Old\nNext=2\n", "sec", "key",
       "New", "; settings\n[Sec]\nKey=New\nNext=2\n"},
      {"new key after the section's last key", "[Sec]\nA=1\n\n[Other]\nX=1\n", "Sec", "B", "2",
       "[Sec]\nA=1\nB=2\n\n[Other]\nX=1\n"},
      {"new key under a bare header", "[Sec]\n", "Sec", "K", "v", "[Sec]\nK=v\n"},
      {"new section at the end", "[Other]\nX=1", "Sec", "K", "v", "[Other]\nX=1\n[Sec]\nK=v\n"},
      {"CR LF file stays CR LF", "[Sec]\r\nA=1\r\n", "Sec", "B", "2", "[Sec]\r\nA=1\r\nB=2\r\n"},
      {"new key into first of repeated sections", "[Sec]\nA=1\n[Sec]\nB=1\n", "Sec", "C", "3",
       "[Sec]\nA=1\nC=3\n[Sec]\nB=1\n"},
      {"replace first occurrence", "[Sec]\nA=1\n[Sec]\nA=2\n", "Sec", "A", "9",
       "[Sec]\nA=9\n[Sec]\nA=2\n"},
      {"empty value written", "[Sec]\nA=1\n", "Sec", "A", "", "[Sec]\nA=\n"},
      {"delete key", "[Sec]\nA=1\nB=2\n", "Sec", "a", nullptr, "[Sec]\nB=2\n"},
      {"delete every occurrence", "[Sec]\nA=1\n[Sec]\nA=2\n", "Sec", "A", nullptr,
       "[Sec]\n[Sec]\n"},
      {"delete missing key", "[Sec]\nA=1\n", "Sec", "Z", nullptr, "[Sec]\nA=1\n"},
      {"delete section", "x\n[Sec]\nA=1\n;c\n[Other]\nB=2\n", "SEC", nullptr, nullptr,
       "x\n[Other]\nB=2\n"},
      {"delete missing section", "[Sec]\nA=1\n", "Nope", nullptr, nullptr, "[Sec]\nA=1\n"},
  };
  for (const Case& c : cases) {
    Put(c.before);
    EXPECT_TRUE(Write(c.section, c.key, c.value)) << c.name;
    EXPECT_EQ(Contents(), c.after) << c.name;
    EXPECT_EQ(FilesInDirectory(), 1u) << c.name;
  }
}

TEST_F(PrivateProfileTest, WrittenValuesReadBack) {
  // The file does not exist yet, so this one write has to create the file, the section and the
  // key.
  EXPECT_TRUE(Write("Settings", "Name", "head scan"));
  EXPECT_EQ(Contents(), "[Settings]\nName=head scan\n");
  EXPECT_EQ(Read("settings", "name"), "head scan");
  EXPECT_TRUE(Write("Settings", "Name", nullptr));
  EXPECT_EQ(Read("Settings", "Name"), "<none>");
}

TEST_F(PrivateProfileTest, DeletingFromAMissingFileCreatesNothing) {
  // Having nothing to delete counts as success, and must not leave an empty file behind.
  EXPECT_TRUE(Write("Sec", "Key", nullptr));
  EXPECT_TRUE(Write("Sec", nullptr, nullptr));
  EXPECT_FALSE(fs::exists(path_));
}

TEST_F(PrivateProfileTest, RefusesNamesAndValuesTheFileCannotHold) {
  struct Case {
    const char* name;
    const char* section;
    const char* key;
    const char* value;
  };
  // These names and values would not read back as written. Key "a=b" with value "v" would be
  // stored as "a=b=v", which reads as key "a" with value "b=v". A line break would split the entry
  // in two, and section "a]b" would end at its first bracket.
  const Case cases[] = {
      {"value with LF", "Sec", "Key", "a\nb"},
      {"value with CR", "Sec", "Key", "a\rb"},
      {"key with LF", "Sec", "K\ney", "v"},
      {"key with equals", "Sec", "a=b", "v"},
      {"key opening a header", "Sec", "[x", "v"},
      {"key opening a comment", "Sec", ";x", "v"},
      {"empty key", "Sec", "  ", "v"},
      {"section with bracket", "a]b", "Key", "v"},
      {"section with LF", "a\nb", "Key", "v"},
      {"empty section", "", "Key", "v"},
      {"null section", nullptr, "Key", "v"},
  };
  const std::string before = "; keep\n[Sec]\nKey=1\n";
  for (const Case& c : cases) {
    Put(before);
    EXPECT_FALSE(Write(c.section, c.key, c.value)) << c.name;
    // A refusal has to come before the file is touched, so its bytes stay identical.
    EXPECT_EQ(Contents(), before) << c.name;
  }
  EXPECT_FALSE(vx::platform::WritePrivateProfileString(nullptr, "Sec", "Key", "v"));
  EXPECT_FALSE(vx::platform::WritePrivateProfileString("", "Sec", "Key", "v"));
}

TEST_F(PrivateProfileTest, FailedWritesReportFalse) {
  const std::string inMissingDirectory = (fs::path(dir_) / "no" / "such.ini").string();
  EXPECT_FALSE(
      vx::platform::WritePrivateProfileString(inMissingDirectory.c_str(), "Sec", "Key", "v"));
  EXPECT_FALSE(vx::platform::WritePrivateProfileString(dir_.c_str(), "Sec", "Key", "v"));
  EXPECT_TRUE(fs::is_directory(dir_));
  // Neither the missing "no" directory nor a temporary file may remain after the failures.
  EXPECT_EQ(FilesInDirectory(), 0u);
}

TEST_F(PrivateProfileTest, WriteKeepsPermissionsAndFollowsLinks) {
  Put("[Sec]\nKey=1\n");
  ASSERT_EQ(::chmod(path_.c_str(), 0640), 0);
  const std::string link = (fs::path(dir_) / "link.ini").string();
  fs::create_symlink(path_, link);

  // Writing through the link must change the file it points to, and the link itself has to stay a
  // link instead of being replaced by a regular file.
  EXPECT_TRUE(vx::platform::WritePrivateProfileString(link.c_str(), "Sec", "Key", "2"));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Contents(), "[Sec]\nKey=2\n");
  struct stat st;
  ASSERT_EQ(::stat(path_.c_str(), &st), 0);
  // The mask strips the file-type bits from st_mode, leaving the permission bits to compare with
  // 0640.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  // The two entries are the file and its link.
  EXPECT_EQ(FilesInDirectory(), 2u);
}

}  // namespace

TEST_F(PrivateProfileTest, ReadsAWholeSectionAsTheKeyReadsSeeIt) {
  // A repeated section continues the first one; a repeated key keeps its first value.
  Put("[A]\nx=1\n; note\n[b]\ny=\"quoted \"\nX=2\n[a]\nz = ' 3 '\nx=4\ngarbage\n");
  std::vector<std::pair<std::string, std::string>> entries;
  ASSERT_TRUE(vx::platform::ReadPrivateProfileSection(path_.c_str(), "a", entries));
  using Entries = std::vector<std::pair<std::string, std::string>>;
  // The later x=4 loses to x=1, and "garbage" has no equals sign, so neither appears. The blanks
  // in " 3 " survive because they stood inside the quotes.
  EXPECT_EQ(entries, (Entries{{"x", "1"}, {"z", " 3 "}}));
  for (const auto& [key, value] : entries) EXPECT_EQ(Read("A", key.c_str()), value);
  ASSERT_TRUE(vx::platform::ReadPrivateProfileSection(path_.c_str(), "B", entries));
  // The vector still held section A's entries, so this also shows that a read replaces the old
  // contents instead of adding to them.
  EXPECT_EQ(entries, (Entries{{"y", "quoted "}, {"X", "2"}}));
  // A missing section is a successful read with no entries, whereas a missing file makes the call
  // fail.
  ASSERT_TRUE(vx::platform::ReadPrivateProfileSection(path_.c_str(), "none", entries));
  EXPECT_TRUE(entries.empty());
  EXPECT_FALSE(
      vx::platform::ReadPrivateProfileSection((dir_ + "/missing.ini").c_str(), "A", entries));
}
