// The project file: the golden file of a two-image project, write-read-write, the section
// readers' rules for listed names, counts and values, a malformed table, and saves that fail
// at each of their writes leaving the previous project as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>

#include <cstring>
#include <filesystem>

#include "foundation/MChunkFile.h"
#include "imaging/MImageVolume.h"
#include "imaging/MSegmentation.h"
#include "objects/MDependency.h"
#include "project/MProjectData.h"
#include "project/tests/ProjectFixtures.h"
#include "scene/MGreyWindow12.h"

namespace {

using namespace project_test;

// The whole file as bytes: the marker, then seven sections in their fixed order. Lists without
// files are still written, with a count of 0 and, where a current index belongs to them, with -1.
// The header helper's default values are those of the two fixture images.
std::string Golden() {
  return Marker() + Section("VEXORA", 1, HeaderFields()) +
         Section("MIMAFL", 0, Names({"s0.img", "s1.img"})) +
         Section("MSEGFL", 1, NamesWithCurrent({}, -1)) + Section("MIVOFL", 1, Names({})) +
         Section("MEXTFL", 0, NamesWithCurrent({}, -1)) +
         Section("MPOLFL", 0, NamesWithCurrent({}, -1)) + Section("MSTLFL", 0, Names({}));
}

// Works on one directory with two valid images, in which p.vpj is either saved by a project or
// written byte by byte. The directory is declared first and so outlives the recorder.
class ProjectFileTest : public testing::Test {
 protected:
  // Positions 0 and 2 give the slice distance of 2 that the expected header carries.
  ProjectFileTest() {
    WriteImageFile(dir.Path("s0.img"), {.position = 0});
    WriteImageFile(dir.Path("s1.img"), {.position = 2});
  }

  // A project of the two images, as a new project is made.
  void Build(MProjectData& project) {
    project.GetPath() = dir.Path("p.vpj").c_str();
    ASSERT_TRUE(project.AddImageFile(dir.Name("s0.img")));
    ASSERT_TRUE(project.AddImageFile(dir.Name("s1.img")));
  }
  // Reads `bytes` as the project file p.vpj.
  bool ReadBytes(const std::string& bytes, MProjectData& project) {
    dir.Write("p.vpj", bytes);
    return project.Read(dir.Name("p.vpj"));
  }
  // Turns the list into standard strings, so that gtest can compare it and print it on failure.
  static std::vector<std::string> Strings(const std::vector<MString>& list) {
    std::vector<std::string> out;
    for (const MString& s : list) out.push_back(s.c_str());
    return out;
  }

  ScratchDirectory dir;
  RecordedBoxes boxes;
};

TEST_F(ProjectFileTest, TheGoldenFileOfATwoImageProject) {
  MProjectData project;
  Build(project);
  ASSERT_TRUE(project.Write());
  EXPECT_EQ(dir.Read("p.vpj"), Golden());
  // A first save has nothing to back up and must also leave no temporary file behind.
  EXPECT_EQ(dir.Listing(), (std::vector<std::string>{"p.vpj", "s0.img", "s1.img"}));

  MProjectData again;
  ASSERT_TRUE(again.Read(dir.Name("p.vpj"))) << boxes.Texts();
  EXPECT_EQ(Strings(again.ImageFiles()), (std::vector<std::string>{"s0.img", "s1.img"}));
  EXPECT_STREQ(again.PatientName().c_str(), "Doe^Jane");
  EXPECT_STREQ(again.Geometry().orientation, "RBP");
  EXPECT_EQ(again.spare, 10);
  // Writing what was just read must give the same bytes, so a field lost or changed by the reader
  // would show here.
  ASSERT_TRUE(again.Write());
  EXPECT_EQ(dir.Read("p.vpj"), Golden());
  // The second save kept the first file as the backup.
  EXPECT_EQ(dir.Read("p.bak"), Golden());
}

// A save stopped part-way (killed) leaves its reserved "~vxs<n>.tmp" names and the new files
// beside them; the next open removes them, and nothing else: names of other patterns, and the
// files of a save whose process still runs, stay.
TEST_F(ProjectFileTest, AnOpenRemovesTheTemporariesOfAStoppedSave) {
  MProjectData project;
  Build(project);
  ASSERT_TRUE(project.Write());
  // A process that has ended.
  const pid_t ended = ::fork();
  if (ended == 0) ::_exit(0);
  // Covers a failed fork too. Without the wait that follows, the ended child would remain as a
  // zombie whose number still counts as taken.
  ASSERT_GT(ended, 0);
  ::waitpid(ended, nullptr, 0);
  const std::string gone = std::to_string(ended), alive = std::to_string(::getpid());
  // The last name stands alone, without a new file beside it: a reserved name is removed in that
  // state too.
  const std::vector<std::string> stale = {"~vxs3.tmp", "~vxs3.tmp.tmp-" + gone + "-1",
                                          "~vxs12.tmp"};
  // "~vxs7.tmp" stays because a file of the running test process lies beside it. The others miss
  // the pattern: a letter in place of the number, a character too many, another beginning, and a
  // process number without the counter after it.
  const std::vector<std::string> kept = {"~vxs7.tmp", "~vxs7.tmp.tmp-" + alive + "-4",
                                         "~vxsA.tmp", "~vxs3.tmpx",
                                         "notes.tmp", "~vxs3.tmp.tmp-" + gone};
  for (const std::string& name : stale) dir.Write(name, "segments");
  for (const std::string& name : kept) dir.Write(name, "other");
  MProjectData again;
  ASSERT_TRUE(again.Read(dir.Name("p.vpj"))) << boxes.Texts();
  std::vector<std::string> expected = {"p.vpj", "s0.img", "s1.img"};
  expected.insert(expected.end(), kept.begin(), kept.end());
  // Both lists are sorted the same way, so the comparison does not depend on the order in which
  // the directory is read.
  std::sort(expected.begin(), expected.end());
  std::vector<std::string> listing = dir.Listing();
  std::sort(listing.begin(), listing.end());
  EXPECT_EQ(listing, expected);
}

TEST_F(ProjectFileTest, HeaderValuesAreCheckedAsTheyAreRead) {
  // The fields as stored, then the values that the project must hold after reading and the number
  // of boxes shown on the way.
  struct Case {
    const char* what;
    std::string fields;
    uint16_t low, high;
    const char* orientation;
    float pixel, distance, tilt;
    size_t warnings;
  };
  // Each ordered comparison with NaN is false, so a check that only looks for values of zero or
  // below would let it through.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The grey range is put right silently: 3000 to 100 is swapped, a high of 0 becomes 4095, and
  // 5000 is cut to 4095. The pixel size, distance and tilt of the last case fall back to 1, 1 and
  // 0 with one warning each.
  const Case cases[] = {
      {"swapped range", HeaderFields("p", "i", "RBP", 0.5f, 2, 0, 3000, 100), 100, 3000, "RBP",
       0.5f, 2, 0, 0},
      {"no high", HeaderFields("p", "i", "RBP", 0.5f, 2, 0, 0, 0), 0, 4095, "RBP", 0.5f, 2, 0, 0},
      {"high above 4095", HeaderFields("p", "i", "RBP", 0.5f, 2, 0, 10, 5000), 10, 4095, "RBP",
       0.5f, 2, 0, 0},
      {"unusable orientation", HeaderFields("p", "i", "RBX"), 0, 4095, "XXX", 0.5f, 2, 0, 0},
      {"lower-case orientation", HeaderFields("p", "i", "rbp"), 0, 4095, "RBP", 0.5f, 2, 0, 0},
      {"bad sizes and tilt", HeaderFields("p", "i", "RBP", nan, -2, 90), 0, 4095, "RBP", 1, 1, 0,
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordedBoxes local;
    MProjectData project;
    ASSERT_TRUE(ReadBytes(
        Marker() + Section("VEXORA", 1, c.fields) + Section("MIMAFL", 0, Names({"s0.img"})),
        project))
        << local.Texts();
    EXPECT_EQ(project.storedLow, c.low);
    EXPECT_EQ(project.storedHigh, c.high);
    // The display window must follow the corrected value and not the stored one.
    EXPECT_EQ(project.GreyWindow().Get()->GetHigh(), c.high);
    EXPECT_STREQ(project.Geometry().orientation, c.orientation);
    EXPECT_FLOAT_EQ(project.Geometry().pixelSize, c.pixel);
    EXPECT_FLOAT_EQ(project.Geometry().sliceSpacing, c.distance);
    EXPECT_FLOAT_EQ(project.Geometry().gantryTilt, c.tilt);
    EXPECT_EQ(local.Boxes().size(), c.warnings) << local.Texts();
  }
  // A DATA chunk of minor version 0 carries one reserved byte.
  MProjectData old;
  std::string fields = HeaderFields();
  // The default fields end in 32 reserved bytes, so dropping 31 leaves the single one of the older
  // layout.
  fields.resize(fields.size() - 31);
  ASSERT_TRUE(ReadBytes(
      Marker() + Section("VEXORA", 0, fields) + Section("MIMAFL", 0, Names({"s0.img"})), old));
  EXPECT_STREQ(old.Institute().c_str(), "Clinic");
}

TEST_F(ProjectFileTest, ListedNamesAreOneComponentNamingARegularFile) {
  WriteImageFile(dir.Path("Upper.IMG"), {.position = 4});
  WriteImageFile(dir.Path("scan#1.img"), {.position = 6});
  std::filesystem::create_directory(dir.Path("sub"));
  // A FIFO exists under its name but is no regular file, so a mere check for existence would
  // accept it.
  mkfifo(dir.Path("fifo.img").c_str(), 0600);
  const std::string farAway = "../elsewhere/far.img";
  RecordedQuestions questions;
  MProjectData project;
  // Of the twelve names four are kept, S1.IMG among them, which finds s1.img. The other eight
  // count as missing, including the second s0.img. The length 8 on the last name takes in its
  // control character and the null that ends the literal.
  ASSERT_TRUE(ReadBytes(
      Marker() + Section("VEXORA", 1, HeaderFields()) +
          Section("MIMAFL", 0,
                  Names({"s0.img", "s0.img", "upper.img", "scan#1.img", "sub", "fifo.img", farAway,
                         "..", "", "a:b", "S1.IMG", std::string("s1\x01.img", 8)})),
      project))
      << boxes.Texts();
  // Names are used as stored, a case-blind match is taken for a missing exact name.
  EXPECT_EQ(Strings(project.ImageFiles()),
            (std::vector<std::string>{"s0.img", "Upper.IMG", "scan#1.img", "s1.img"}));
  // One question covers all eight names together.
  EXPECT_EQ(questions.asked_, 1);
  EXPECT_EQ(questions.missing_.size(), 8u);

  // Answering No keeps the project closed.
  RecordedQuestions no(false);
  MProjectData refused;
  // p.vpj still holds the list from above, so the same names are missing and only the answer
  // differs.
  EXPECT_FALSE(refused.Read(dir.Name("p.vpj")));
  // The names that were found must not stay in a record whose opening was refused.
  EXPECT_TRUE(refused.ImageFiles().empty());
}

TEST_F(ProjectFileTest, CurrentIndicesFollowTheFilesPresent) {
  // The content does not matter here: reading the list only asks whether the files exist.
  for (const char* name : {"A.dcp", "B.dcp", "C.dcp"}) dir.Write(name, "x");
  struct Case {
    const char* missing;
    int32_t stored;
    std::vector<std::string> list;
    int32_t current;
  };
  // Every missing file at or before the stored index lowers it by one. Index 2 becomes 1 when B or
  // C is gone, and index 0 becomes -1 when A is gone. The indices 7 and -5 lie outside the list
  // and also give -1.
  const Case cases[] = {
      {"B.dcp", 2, {"A.dcp", "C.dcp"}, 1},
      {"C.dcp", 2, {"A.dcp", "B.dcp"}, 1},
      {"A.dcp", 0, {"B.dcp", "C.dcp"}, -1},
      {nullptr, 7, {"A.dcp", "B.dcp", "C.dcp"}, -1},
      {nullptr, -5, {"A.dcp", "B.dcp", "C.dcp"}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // The file is only renamed for the length of the case and gets its name back below, so the
    // next case finds all three again.
    if (c.missing != nullptr) std::filesystem::rename(dir.Path(c.missing), dir.Path("gone"));
    RecordedQuestions questions;
    MProjectData project;
    ASSERT_TRUE(ReadBytes(
        Marker() + Section("VEXORA", 1, HeaderFields()) + Section("MIMAFL", 0, Names({"s0.img"})) +
            Section("MPOLFL", 0, NamesWithCurrent({"A.dcp", "B.dcp", "C.dcp"}, c.stored)),
        project));
    EXPECT_EQ(Strings(project.PolylineFiles()), c.list);
    EXPECT_EQ(project.CurrentPolyline(), c.current);
    if (c.missing != nullptr) std::filesystem::rename(dir.Path("gone"), dir.Path(c.missing));
  }
}

// Masks belong to the slices of the full image list, so with an image gone the segment list is
// dropped even though its file exists.
TEST_F(ProjectFileTest, AMissingImageSuppressesTheSegmentListAndStlNamesGoSilently) {
  dir.Write("Segment1.sgd", "x");
  RecordedQuestions questions;
  MProjectData project;
  ASSERT_TRUE(ReadBytes(Marker() + Section("VEXORA", 1, HeaderFields()) +
                            Section("MIMAFL", 0, Names({"s0.img", "gone.img"})) +
                            Section("MSEGFL", 1, NamesWithCurrent({"Segment1.sgd"}, 0)) +
                            Section("MSTLFL", 0, Names({"gone.stl"})),
                        project));
  EXPECT_TRUE(project.SegmentFiles().empty());
  EXPECT_EQ(project.CurrentSegment(), -1);
  EXPECT_TRUE(project.StlFiles().empty());
  // Only the image appears in the question. The missing STL file and the dropped segment list are
  // not mentioned.
  EXPECT_EQ(questions.missing_, (std::vector<std::string>{"gone.img"}));
}

TEST_F(ProjectFileTest, MalformedProjectFiles) {
  const std::string header = Section("VEXORA", 1, HeaderFields());
  const std::string images = Section("MIMAFL", 0, Names({"s0.img"}));
  std::string shortHeader = HeaderFields();
  // Twenty bytes end inside the header's fields, while the chunk around them is still well formed.
  shortHeader.resize(20);
  std::string longName = Names({"s0.img"});
  // The first four bytes are the count of names, so byte 4 belongs to the length of the first
  // name.
  longName[4] = char(0xFF);  // the name's length runs past the chunk
  // A file without a header section is not taken for a project at all. Once the header is found,
  // faults in the structure are reported as damage. Counts larger than their chunk, such as 1000
  // names with one present, must be refused too.
  const struct {
    const char* what;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"empty file", "", "does not appear"},
      {"no header section", Marker() + images, "does not appear"},
      {"no image section", Marker() + header, "damaged"},
      {"header cut short", Marker() + Section("VEXORA", 1, shortHeader) + images, "damaged"},
      {"header DATA of major 2",
       Marker() + Chunk("VEXORA", 2, 1, Chunk("DATA", 2, 1, HeaderFields())) + images, "damaged"},
      {"header without DATA",
       Marker() + Chunk("VEXORA", 2, 1, Chunk("INFO", 1, 1, HeaderFields())) + images, "damaged"},
      {"DATA longer than its section",
       Marker() + Chunk("VEXORA", 2, 1, Chunk("DATA", 1, 1, HeaderFields()).substr(0, 60)) + images,
       "damaged"},
      {"object count 0xFFFFFFFF",
       Marker() + header + images + Section("MIVOFL", 1, U32(0xFFFFFFFF) + std::string(16, 'x')),
       "damaged"},
      {"image count beyond the chunk",
       Marker() + header + Section("MIMAFL", 0, U32(1000) + Text("s0.img")), "damaged"},
      {"name past the chunk", Marker() + header + Section("MIMAFL", 0, longName), "damaged"},
      {"segment count without index", Marker() + header + images + Section("MSEGFL", 1, U32(0)),
       "damaged"},
      {"no image present", Marker() + header + Section("MIMAFL", 0, Names({})),
       "no readable image"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RecordedBoxes local;
    RecordedQuestions questions;
    MProjectData project;
    EXPECT_FALSE(ReadBytes(c.bytes, project));
    // A refused file must leave no images from the sections read before the fault.
    EXPECT_TRUE(project.ImageFiles().empty());
    EXPECT_NE(local.Texts().find(c.message), std::string::npos) << local.Texts();
  }
  RecordedBoxes local;
  MProjectData project;
  // A missing file has its own message, so it is not mistaken for a damaged one.
  EXPECT_FALSE(project.Read(dir.Name("absent.vpj")));
  EXPECT_NE(local.Texts().find("cannot be opened"), std::string::npos) << local.Texts();
}

TEST_F(ProjectFileTest, ChunksOfOtherVersionsSurviveASave) {
  const std::string unknown = Chunk("FUTURE", 2, 1, "later data");
  // The name is known but the major version is not. The chunk must be carried along like an
  // unknown one and not read as the project's segment list.
  const std::string segments3 = Chunk("MSEGFL", 3, 0, "other layout");
  dir.Write("p.vpj", Golden() + unknown + segments3);
  MProjectData project;
  ASSERT_TRUE(project.Read(dir.Name("p.vpj")));
  ASSERT_TRUE(project.Write());
  // The foreign chunks follow the known sections, byte for byte and in their old order.
  EXPECT_EQ(dir.Read("p.vpj"), Golden() + unknown + segments3);
}

TEST_F(ProjectFileTest, AProjectOfTheOlderGenerationIsUpgradedWhenOpened) {
  // The sections held their fields directly, in chunks of the fields' own version.
  const std::string older =
      Chunk("VEREZU", 1, 0, "") + Chunk("VEXORA", 1, 1, HeaderFields()) +
      Chunk("MIMAFL", 1, 0, Names({"s0.img", "s1.img"})) +
      Chunk("MSEGFL", 1, 1, NamesWithCurrent({}, -1)) + Chunk("MIVOFL", 1, 1, Names({})) +
      Chunk("MEXTFL", 1, 0, NamesWithCurrent({}, -1)) +
      Chunk("MPOLFL", 1, 0, NamesWithCurrent({}, -1)) + Chunk("MSTLFL", 1, 0, Names({}));
  MProjectData project;
  // Reading alone rewrites the file; no Write is called in this test.
  ASSERT_TRUE(ReadBytes(older, project)) << boxes.Texts();
  EXPECT_EQ(Strings(project.ImageFiles()), (std::vector<std::string>{"s0.img", "s1.img"}));
  EXPECT_STREQ(project.PatientName().c_str(), "Doe^Jane");
  // The file now has the current form, the sections' fields unchanged in their DATA chunks.
  EXPECT_EQ(dir.Read("p.vpj"), Golden());
}

TEST_F(ProjectFileTest, AProjectOfANewerGenerationIsLeftAsItIs) {
  for (const std::string& marker : {Chunk("VEREZU", 3, 0, ""), Chunk("VEREZU", 1, 0, "x")}) {
    // A newer marker, and an older file that is not whole (its marker claims a byte it lacks).
    const std::string bytes = marker + Section("VEXORA", 1, HeaderFields()).substr(0, 40);
    RecordedBoxes local;
    MProjectData project;
    EXPECT_FALSE(ReadBytes(bytes, project));
    // An upgrade that began writing before it had checked everything would change these bytes.
    EXPECT_EQ(dir.Read("p.vpj"), bytes);
    EXPECT_NE(local.Texts().find("Could not open"), std::string::npos) << local.Texts();
  }
}

TEST_F(ProjectFileTest, ObjectsAreSavedInTheirFilesAndReadBack) {
  MProjectData project;
  Build(project);
  // The test does not delete the object: registering hands it to the project.
  MDependency* object = new MDependency;
  ASSERT_TRUE(project.RegisterObject(object, nullptr, false));
  // Registering the same object again succeeds but adds no second entry.
  ASSERT_TRUE(project.RegisterObject(object, nullptr, false));
  ASSERT_EQ(project.Objects().size(), 1u);
  const std::string name = project.Objects()[0].name.c_str();
  // A search from the end limited to position 0 matches only at the start, so this checks the
  // prefix and leaves the rest of the generated name open.
  EXPECT_EQ(name.rfind("MDEPD", 0), 0u) << name;
  // The name is reserved by an empty file until the object is saved.
  EXPECT_EQ(dir.Read(name), "");
  ASSERT_TRUE(project.Write()) << boxes.Texts();
  EXPECT_NE(dir.Read(name), "");
  const std::string saved = dir.Read("p.vpj");
  // The object's section must list exactly this name, so the entry in the project file and the
  // file on disk belong together.
  EXPECT_NE(saved.find(Section("MIVOFL", 1, Names({name}))), std::string::npos);

  MProjectData again;
  ASSERT_TRUE(again.Read(dir.Name("p.vpj"))) << boxes.Texts();
  ASSERT_EQ(again.Objects().size(), 1u);
  EXPECT_TRUE(again.Objects()[0].object.GetObject()->IsKindOfName("MDependency"));
  // The object keeps its file name over a read and a save, otherwise the project file would
  // differ.
  ASSERT_TRUE(again.Write());
  EXPECT_EQ(dir.Read("p.vpj"), saved);

  // A name listed twice is kept once.
  dir.Write("p.vpj", Marker() + Section("VEXORA", 1, HeaderFields()) +
                         Section("MIMAFL", 0, Names({"s0.img"})) +
                         Section("MIVOFL", 1, Names({name, name})));
  // The repeated name leads to the question about missing files, which this recorder answers so
  // that the read can go on.
  RecordedQuestions questions;
  MProjectData twice;
  ASSERT_TRUE(twice.Read(dir.Name("p.vpj")));
  EXPECT_EQ(twice.Objects().size(), 1u);
}

TEST_F(ProjectFileTest, NamesReservedForObjectsNeverSavedGoWithTheProject) {
  {
    // The inner block ends the project's life before the directory is listed, as it is the
    // destructor that removes the reserved name.
    MProjectData project;
    Build(project);
    ASSERT_TRUE(project.RegisterObject(new MDependency, nullptr, false));
    // Two images and the reserved object file. The project itself was not saved.
    EXPECT_EQ(dir.Listing().size(), 3u);
  }
  EXPECT_EQ(dir.Listing(), (std::vector<std::string>{"s0.img", "s1.img"}));
}

TEST_F(ProjectFileTest, AnUnreadableObjectFileIsReportedAndLeftInPlace) {
  dir.Write("bad.miv", "not a chunk file");
  RecordedQuestions questions;
  MProjectData project;
  // The read succeeds without the object, so one bad object file does not keep the project closed.
  ASSERT_TRUE(ReadBytes(Marker() + Section("VEXORA", 1, HeaderFields()) +
                            Section("MIMAFL", 0, Names({"s0.img"})) +
                            Section("MIVOFL", 1, Names({"bad.miv"})),
                        project));
  EXPECT_TRUE(project.Objects().empty());
  EXPECT_NE(boxes.Texts().find("Could not read object file"), std::string::npos);
  // The file must survive the failed attempt unchanged, since its content may still be wanted.
  EXPECT_EQ(dir.Read("bad.miv"), "not a chunk file");
}

TEST_F(ProjectFileTest, AFailedSaveLeavesThePreviousProjectAsItWas) {
  // The target that becomes a directory before the save: the third object's file or the
  // segment file.
  for (const bool segmentTarget : {false, true}) {
    SCOPED_TRACE(segmentTarget ? "segment file" : "third object");
    // Each round needs its own directory, since it ends with a target that has been replaced and
    // removed.
    const ScratchDirectory here(segmentTarget ? "_segment" : "_object");
    WriteImageFile(here.Path("s0.img"), {.position = 0});
    WriteImageFile(here.Path("s1.img"), {.position = 2});
    MProjectData project;
    project.GetPath() = here.Path("p.vpj").c_str();
    ASSERT_TRUE(project.AddImageFile(here.Name("s0.img")));
    ASSERT_TRUE(project.AddImageFile(here.Name("s1.img")));
    ASSERT_TRUE(project.ReadImages());
    // The project lists no segment file yet, so this makes a new one, Segment1.sgd.
    ASSERT_TRUE(project.SelectSegmentFile(MProjectData::kStoredCurrent));
    // With four objects the third has others on both sides: files already put in place must be
    // taken back, and later ones must not appear.
    for (int i = 0; i < 4; ++i)
      ASSERT_TRUE(project.RegisterObject(new MDependency, nullptr, false));
    ASSERT_TRUE(project.Write());
    // Segment files are written only when modified, so the flag is set to make this save write the
    // masks again.
    project.FindSegmentation()->SetModified(true);
    ASSERT_TRUE(project.Write());  // now with a backup
    const std::string target =
        segmentTarget ? std::string("Segment1.sgd") : project.Objects()[2].name.c_str();
    std::filesystem::remove(here.Path(target));
    // A file cannot be renamed over a directory, so the save fails at this target and not earlier.
    std::filesystem::create_directory(here.Path(target));
    // Taken after the target was replaced, so it describes exactly the state that the failed save
    // has to restore, backup included.
    auto expected = here.Snapshot();
    project.FindSegmentation()->SetModified(true);
    RecordedBoxes local;
    EXPECT_FALSE(project.Write());
    // The message must name the file that failed, so the user knows which one to look at.
    EXPECT_NE(local.Texts().find(target), std::string::npos) << local.Texts();
    EXPECT_EQ(here.Snapshot(), expected);
    // The masks are still to be saved.
    EXPECT_TRUE(project.FindSegmentation()->IsModified());
    std::filesystem::remove(here.Path(target));
  }
}

TEST_F(ProjectFileTest, ASaveBeyondTheFileSizeLimitLeavesThePreviousProject) {
  MProjectData project;
  Build(project);
  ASSERT_TRUE(project.RegisterObject(new MDependency, nullptr, false));
  ASSERT_TRUE(project.Write());
  // The second save creates the backup, so the snapshot also shows whether a failed save touches
  // it.
  ASSERT_TRUE(project.Write());
  const auto before = dir.Snapshot();
  RecordedBoxes local;
  bool saved = true;
  {
    // The limit holds only inside the braces. The result is carried out in a variable, so the
    // checks and their output run without the limit.
    ScopedFileSizeLimit full(64);
    saved = project.Write();
  }
  EXPECT_FALSE(saved);
  EXPECT_EQ(dir.Snapshot(), before);
}

// Of the five names only old.miv may be deleted. The others are a listed STL file, the project
// file itself, a listed image, and a path that leads out of the directory.
TEST_F(ProjectFileTest, ObsoleteFilesGoUnlessAListStillHoldsThem) {
  MProjectData project;
  Build(project);
  dir.Write("old.miv", "old");
  dir.Write("kept.stl", "stl");
  project.StlFiles().push_back(MString());
  project.StlFiles().back() = "kept.stl";
  for (const char* name : {"old.miv", "kept.stl", "p.vpj", "s0.img", "../p.vpj"}) {
    project.ObsoleteFiles().push_back(MString());
    project.ObsoleteFiles().back() = name;
  }
  ASSERT_TRUE(project.Write());
  EXPECT_EQ(dir.Listing(), (std::vector<std::string>{"kept.stl", "p.vpj", "s0.img", "s1.img"}));
  // The list is emptied as a whole, so names that were spared are not tried again at the next
  // save.
  EXPECT_TRUE(project.ObsoleteFiles().empty());
}

TEST_F(ProjectFileTest, SegmentFilesAreWrittenWhenModifiedAndReadBack) {
  MProjectData project;
  Build(project);
  ASSERT_TRUE(project.ReadImages());
  // Without a stored segment file a new one is made in memory, listed as Segment1.sgd and made
  // current. Its file follows with the next Write.
  ASSERT_TRUE(project.SelectSegmentFile(MProjectData::kStoredCurrent));
  EXPECT_EQ(Strings(project.SegmentFiles()), (std::vector<std::string>{"Segment1.sgd"}));
  EXPECT_EQ(project.CurrentSegment(), 0);
  ASSERT_TRUE(project.Write()) << boxes.Texts();
  // A successful save clears the flag, whereas a failed one keeps it so that the masks are written
  // later.
  EXPECT_FALSE(project.FindSegmentation()->IsModified());
  const std::string masks = dir.Read("Segment1.sgd");
  EXPECT_FALSE(masks.empty());
  EXPECT_EQ(dir.Listing(), (std::vector<std::string>{"Segment1.sgd", "p.vpj", "s0.img", "s1.img"}));

  MProjectData again;
  ASSERT_TRUE(again.Read(dir.Name("p.vpj")));
  ASSERT_TRUE(again.ReadImages());
  ASSERT_TRUE(again.SelectSegmentFile(MProjectData::kStoredCurrent)) << boxes.Texts();
  // The masks have one slice for each of the two images.
  EXPECT_EQ(again.FindSegmentation()->GetZSize(), 2);

  // A segment file of another size is refused with a message.
  dir.Write("Segment1.sgd", "broken");
  // Needs a record of its own: the one read above already holds its masks and would not notice the
  // changed file.
  MProjectData broken;
  RecordedBoxes local;
  ASSERT_TRUE(broken.Read(dir.Name("p.vpj")));
  ASSERT_TRUE(broken.ReadImages());
  EXPECT_FALSE(broken.SelectSegmentFile(MProjectData::kStoredCurrent));
  EXPECT_NE(local.Texts().find("Segment1.sgd"), std::string::npos) << local.Texts();

  // Removing with keep takes the name off the list and deletes the file at the next save.
  ASSERT_TRUE(again.RemoveSegmentFile(0, true));
  EXPECT_TRUE(again.SegmentFiles().empty());
  ASSERT_TRUE(again.Write());
  // The backup appears because this save replaced an existing project file.
  EXPECT_EQ(dir.Listing(), (std::vector<std::string>{"p.bak", "p.vpj", "s0.img", "s1.img"}));
}

TEST_F(ProjectFileTest, PolylineFilesAreReadAsObjectFilesAndRemovedWithTheirEntry) {
  // Object files stand in for polyline databases: a polyline file is read as any object file.
  MDependency database;
  // The current file C and the first one A are valid, while B is damaged. Reading the list and
  // selecting C must not stumble over B.
  ASSERT_TRUE(database.WriteFile(dir.Name("A.dcp")));
  ASSERT_TRUE(database.WriteFile(dir.Name("C.dcp")));
  dir.Write("B.dcp", "not a chunk file");
  MProjectData project;
  ASSERT_TRUE(ReadBytes(Marker() + Section("VEXORA", 1, HeaderFields()) +
                            Section("MIMAFL", 0, Names({"s0.img"})) +
                            Section("MPOLFL", 0, NamesWithCurrent({"A.dcp", "B.dcp", "C.dcp"}, 2)),
                        project));
  ASSERT_TRUE(project.SelectPolylineFile(MProjectData::kStoredCurrent));
  EXPECT_EQ(project.CurrentPolyline(), 2);
  // Only the selected file is read into the project's objects, so C has entry 0 although it is
  // third in the list.
  ASSERT_EQ(project.FindEntryByName("C.dcp"), 0);
  // Selecting the file that is already current succeeds.
  EXPECT_TRUE(project.SelectPolylineFile(2));
  // Removing a file before the current one keeps the current one.
  ASSERT_TRUE(project.RemovePolylineFile(0));
  EXPECT_EQ(Strings(project.PolylineFiles()), (std::vector<std::string>{"B.dcp", "C.dcp"}));
  EXPECT_EQ(project.CurrentPolyline(), 1);
  // Removing the current one: its entry goes, its name onto the obsolete list.
  ASSERT_TRUE(project.RemovePolylineFile(MProjectData::kStoredCurrent));
  // B moves into the current place, as the index drops from 1 to 0.
  EXPECT_EQ(project.CurrentPolyline(), 0);
  EXPECT_EQ(project.FindEntryByName("C.dcp"), -1);
  // Only C is on the list. A was removed as well, but it had not been loaded as an object.
  EXPECT_EQ(Strings(project.ObsoleteFiles()), (std::vector<std::string>{"C.dcp"}));
  // Having nothing to remove counts as success, whereas an index beyond the list is an error.
  EXPECT_TRUE(project.RemovePolylineFile(MProjectData::kNone));
  EXPECT_FALSE(project.RemovePolylineFile(5));
}

TEST_F(ProjectFileTest, WithoutThePolylineDatabaseClassPolylineFilesPassThrough) {
  // This program links no visualisation objects, as the batch worker does not: a polyline file
  // that cannot be read as an object stays listed and current, and a save leaves it as it is.
  dir.Write("A.dcp", "a database of a class this program lacks");
  MProjectData project;
  ASSERT_TRUE(ReadBytes(Marker() + Section("VEXORA", 1, HeaderFields()) +
                            Section("MIMAFL", 0, Names({"s0.img"})) +
                            Section("MPOLFL", 0, NamesWithCurrent({"A.dcp"}, 0)),
                        project));
  RecordedBoxes local;
  // Succeeds without a box although no object comes of it. A failure here would keep such projects
  // from being processed at all.
  ASSERT_TRUE(project.SelectPolylineFile(MProjectData::kStoredCurrent));
  EXPECT_TRUE(local.Texts().empty()) << local.Texts();
  EXPECT_EQ(Strings(project.PolylineFiles()), (std::vector<std::string>{"A.dcp"}));
  EXPECT_EQ(project.CurrentPolyline(), 0);
  EXPECT_EQ(project.FindEntryByName("A.dcp"), -1);
  // The tolerance covers files that cannot be read, not indices past the end of the list.
  EXPECT_FALSE(project.SelectPolylineFile(1));
  ASSERT_TRUE(project.Write()) << local.Texts();
  // The save must copy nothing over the file, since this program could not rebuild its content.
  EXPECT_EQ(dir.Read("A.dcp"), "a database of a class this program lacks");
  MProjectData again;
  ASSERT_TRUE(again.Read(dir.Name("p.vpj")));
  EXPECT_EQ(Strings(again.PolylineFiles()), (std::vector<std::string>{"A.dcp"}));
  EXPECT_EQ(again.CurrentPolyline(), 0);
  // A project without polyline files gets none.
  MProjectData plain;
  Build(plain);
  // Unlike the segment selection, which makes a new file for an empty list, this one leaves the
  // list empty.
  EXPECT_TRUE(plain.SelectPolylineFile(MProjectData::kStoredCurrent));
  EXPECT_TRUE(plain.PolylineFiles().empty());
  EXPECT_EQ(plain.CurrentPolyline(), MProjectData::kNone);
}

TEST_F(ProjectFileTest, ExternalFilesHoldObjectsOfTheirOwn) {
  MDependency first, second;
  {
    // The block closes the file before the project opens it. The two objects are written one after
    // the other into the same file.
    MChunkFile file;
    ASSERT_TRUE(file.Open(dir.Name("ext.miv"), MBinaryFile::ModeWrite));
    ASSERT_TRUE(first.WriteTo(file));
    ASSERT_TRUE(second.WriteTo(file));
    ASSERT_TRUE(file.Close());
  }
  MProjectData project;
  Build(project);
  project.ExternalFiles().emplace_back();
  project.ExternalFiles().back() = "ext.miv";
  ASSERT_TRUE(project.LoadExternalFile(0));
  EXPECT_EQ(project.CurrentExternal(), 0);
  ASSERT_EQ(project.Objects().size(), 2u);
  // The first external file has index 0, and its objects carry the mark 1.
  EXPECT_EQ(project.Objects()[1].externalMark, 1);
  EXPECT_STREQ(project.Objects()[1].name.c_str(), "ext.miv");
  MDependency* added = new MDependency;
  // The last argument puts the new object with the current external file, so it gets the same mark
  // as the loaded ones.
  ASSERT_TRUE(project.RegisterObject(added, nullptr, true));
  EXPECT_EQ(project.Objects().back().externalMark, 1);
  // Read after the object was added and before the save, to show that saving does not touch the
  // external file.
  const std::string external = dir.Read("ext.miv");
  ASSERT_TRUE(project.Write()) << boxes.Texts();
  // External objects have no file of their own and are not listed as object files.
  EXPECT_EQ(dir.Read("ext.miv"), external);
  EXPECT_NE(dir.Read("p.vpj").find(Section("MIVOFL", 1, Names({}))), std::string::npos);
  // The file itself stays listed with its current index, so the next open can find the objects
  // again.
  EXPECT_NE(dir.Read("p.vpj").find(Section("MEXTFL", 0, NamesWithCurrent({"ext.miv"}, 0))),
            std::string::npos);
  dir.Write("ext.miv", "damaged");
  MProjectData broken;
  Build(broken);
  broken.ExternalFiles().emplace_back();
  broken.ExternalFiles().back() = "ext.miv";
  EXPECT_FALSE(broken.LoadExternalFile(0));
}

TEST_F(ProjectFileTest, ReadOnlyFilesAndDirectories) {
  MProjectData project;
  Build(project);
  ASSERT_TRUE(project.Write());
  EXPECT_FALSE(project.HasReadOnlyFile());
  chmod(dir.Path("p.vpj").c_str(), 0444);
  // A user with override rights, such as root, may write in spite of the mode bits. The checks
  // below would then mean nothing, so the test is skipped.
  if (access(dir.Path("p.vpj").c_str(), W_OK) == 0) GTEST_SKIP() << "running with override rights";
  EXPECT_TRUE(project.HasReadOnlyFile());
  EXPECT_TRUE(project.ClearReadOnlyFlags());
  EXPECT_FALSE(project.HasReadOnlyFile());
  chmod(dir.Directory().c_str(), 0500);
  // The project file is writable again at this point, so the answer comes from the directory
  // alone. A save creates and renames files there and needs the right to write in it.
  EXPECT_TRUE(project.HasReadOnlyFile());
  // The right to write is given back so that the scratch directory can be emptied at the end.
  chmod(dir.Directory().c_str(), 0700);
}

TEST_F(ProjectFileTest, WriteCopyKeepsThePath) {
  MProjectData project;
  Build(project);
  ASSERT_TRUE(project.Write());
  // P.VPJ differs from the project's own name only in case, and a copy onto the project itself is
  // refused.
  EXPECT_FALSE(project.WriteCopy(dir.Name("P.VPJ")));
  ASSERT_TRUE(project.WriteCopy(dir.Name("copy.vpj")));
  // After a copy the project still belongs to its old file, so the next Write goes there.
  EXPECT_STREQ(project.GetPath().GetPath(), dir.Path("p.vpj").c_str());
  EXPECT_EQ(dir.Read("copy.vpj"), dir.Read("p.vpj"));
}

TEST_F(ProjectFileTest, BackupsGoIntoTheProjectDirectoryAsProjectFiles) {
  MProjectData project;
  Build(project);
  ASSERT_TRUE(project.Write());
  EXPECT_STREQ(project.BackupName().c_str(), "Backup of p");
  // The name as typed and the file that must result from it, always in the project's directory and
  // with the project extension.
  const struct {
    const char* typed;
    const char* written;  // null: refused
  } cases[] = {
      {"Backup of p", "Backup of p.vpj"},
      {"Backup of p.txt.old", "Backup of p.vpj"},  // split at the first dot
      {"sub/dir\\name", "sub dir name.vpj"},       // separators are cleaned, not followed
      {"p.bak", nullptr},                          // the project file itself
      {"P", nullptr},
      {"../up", nullptr},  // nothing before the first dot
      {"//", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // Listed anew for every case, because the accepted ones leave their files behind. The second
    // case writes over the backup of the first.
    const std::vector<std::string> before = dir.Listing();
    if (c.written == nullptr) {
      EXPECT_FALSE(project.WriteBackup(c.typed));
      // A refused name must not leave an empty or partial file.
      EXPECT_EQ(dir.Listing(), before);
    } else {
      ASSERT_TRUE(project.WriteBackup(c.typed)) << boxes.Texts();
      EXPECT_EQ(dir.Read(c.written), dir.Read("p.vpj"));
    }
    EXPECT_STREQ(project.GetPath().GetPath(), dir.Path("p.vpj").c_str());
  }
  // A null name is refused like an empty one.
  EXPECT_FALSE(project.WriteBackup(nullptr));
}

// 1e10 is exact as a float, so all its digits are known. One third is not exact, but the deviation
// lies beyond the sixth decimal.
TEST(DuplicatePositionText, SixDecimalsInTheCLocale) {
  const struct {
    float position;
    const char* shown;
  } cases[] = {{12.5f, "12.500000"},
               {-0.25f, "-0.250000"},
               {0.0f, "0.000000"},
               {1e10f, "10000000000.000000"},
               {1.0f / 3.0f, "0.333333"}};
  for (const auto& c : cases) EXPECT_STREQ(DuplicatePositionText(c.position).c_str(), c.shown);
}

}  // namespace
