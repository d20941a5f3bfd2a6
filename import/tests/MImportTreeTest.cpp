/*
 * Exercises the import tree without real hardware: how check marks and conversion modes spread
 * between files, directories and volumes, how subtrees are cloned and taken apart, and how
 * renaming a project group rewrites the file names below it. Parents own their children through
 * unique_ptr, so the tests keep plain pointers to nodes they have already handed over, and those
 * stay valid only while the tree does. The last test runs a volume against a simulated SCSI drive,
 * which must be set up before the adapter scan.
 */
#include <gtest/gtest.h>

#include "import/MDiskDirectoryEntry.h"
#include "import/MDiskFileEntry.h"
#include "import/MImageSetList.h"
#include "import/MMediumEntry.h"
#include "import/MScsiAdapterList.h"
#include "import/tests/ScsiTestSupport.h"

namespace {

// volume → directory → three files
struct Tree {
  // Each raw pointer is taken before its unique_ptr is moved into the parent. The volume member
  // owns the whole tree, so dir and files are only views into it.
  Tree() {
    auto directory = std::make_unique<MMediumDirectory>("dir");
    dir = directory.get();
    for (int i = 0; i < 3; ++i) {
      auto file = std::make_unique<MMediumFileEntry>("file");
      files[i] = file.get();
      dir->AddChild(std::move(file));
    }
    volume.AddChild(std::move(directory));
  }
  MMediumVolume volume{"vol"};
  MMediumDirectory* dir = nullptr;
  MMediumFileEntry* files[3] = {};
};

TEST(MImportTreeTest, KindsAndLabels) {
  Tree tree;
  // The label comes from the node's class and not from the constructor argument, which was "vol"
  // here.
  EXPECT_STREQ(tree.volume.label, "Volume");
  EXPECT_EQ(tree.volume.kindFlags, MTreeNode::kMediumEntry | MTreeNode::kVolume);
  EXPECT_EQ(tree.dir->kindFlags, MTreeNode::kMediumEntry | MTreeNode::kDirectory);
  EXPECT_EQ(tree.files[0]->kindFlags, MTreeNode::kMediumEntry | MTreeNode::kFile);
  EXPECT_EQ(tree.files[0]->isContainer, 0);
  EXPECT_EQ(tree.dir->GetParent(), &tree.volume);
  EXPECT_STREQ(MMediumEntry("x").label, "Medium Entry");
  EXPECT_EQ(tree.volume.itemRecord.kind, MTreeItemRecord::Kind::kTreeNode);
}

TEST(MImportTreeTest, CheckingFollowsTheImages) {
  Tree tree;
  EXPECT_FALSE(tree.volume.IsAnyChecked());
  // Checking a file marks its directory at once, but unchecking leaves the directory's mark stale.
  // IsAnyChecked recomputes it from the files, so read the answer from that call and not from the
  // checked field.
  tree.files[1]->SetChecked(true);
  EXPECT_EQ(tree.dir->checked, 1);  // the parent is brought up to date
  EXPECT_TRUE(tree.volume.IsAnyChecked());
  tree.files[1]->SetChecked(false);
  EXPECT_EQ(tree.dir->checked, 1);  // until the next IsAnyChecked
  EXPECT_FALSE(tree.volume.IsAnyChecked());
  EXPECT_EQ(tree.dir->checked, 0);
  // Setting a container goes the other way, down through the directory to the files.
  tree.volume.SetChecked(true);
  for (MMediumFileEntry* file : tree.files) EXPECT_EQ(file->checked, 1);
}

TEST(MImportTreeTest, TheWidestConversionModeWins) {
  Tree tree;
  // The mode reaches the directory and the sibling files, and a higher value replaces a lower one:
  // CT set on the second file lifts the first from MR to 1, then Minimal lifts all three to 2.
  tree.files[0]->PropagateConversionMode(MMediumEntry::kModeMR);
  tree.files[1]->PropagateConversionMode(MMediumEntry::kModeCT);
  for (MMediumFileEntry* file : tree.files) EXPECT_EQ(file->GetConversionMode(), 1u);
  EXPECT_EQ(tree.dir->GetConversionMode(), 1u);
  tree.files[2]->PropagateConversionMode(MMediumEntry::kModeMinimal);
  for (MMediumFileEntry* file : tree.files) EXPECT_EQ(file->GetConversionMode(), 2u);
  EXPECT_EQ(tree.volume.GetConversionMode(), 0u);  // a volume keeps its own
}

TEST(MImportTreeTest, ClonesCopyTheSubtree) {
  Tree tree;
  tree.files[2]->outputName = "Smith.002";
  tree.files[2]->originalIndex = 7;
  tree.files[2]->SetChecked(true);
  std::unique_ptr<MTreeNode> copy = tree.volume.Clone();
  // The casts prove that each level of the copy keeps its concrete class, and the parent check
  // below proves that the copy points into itself and not back into the source tree.
  auto* volume = dynamic_cast<MMediumVolume*>(copy.get());
  ASSERT_NE(volume, nullptr);
  auto* dir = dynamic_cast<MMediumDirectory*>(volume->GetChild(0));
  ASSERT_NE(dir, nullptr);
  EXPECT_EQ(dir->GetParent(), volume);
  ASSERT_EQ(dir->GetChildCount(), 3u);
  auto* file = dynamic_cast<MMediumFileEntry*>(dir->GetChild(2));
  ASSERT_NE(file, nullptr);
  EXPECT_STREQ(file->outputName, "Smith.002");
  EXPECT_EQ(file->originalIndex, 7);
  EXPECT_EQ(file->checked, 1);
  EXPECT_EQ(file->reader, nullptr);
  // RemoveChild hands ownership to the caller and clears the parent link. An index past the end
  // yields null and leaves the children alone.
  std::unique_ptr<MTreeNode> removed = dir->RemoveChild(0);
  EXPECT_EQ(removed->GetParent(), nullptr);
  EXPECT_EQ(dir->GetChildCount(), 2u);
  EXPECT_EQ(dir->RemoveChild(5), nullptr);
}

TEST(MImportTreeTest, RenameRebuildsTheGroupsNames) {
  MDiskDirectoryEntry root("");
  // Builds a group of two images under the shared root and returns a plain pointer, as root owns
  // the group. Both groups need the same parent for the clash between their names to be seen.
  auto makeGroup = [&](const char* patient, uint32_t set) {
    auto group = std::make_unique<MDiskDirectoryEntry>("");
    group->kindFlags |= MTreeNode::kProjectGroup;
    group->setIndex = set;
    group->label = patient;
    group->fileNameBase = patient;
    group->outputName = MImageSetList::PatientFileNameOf(patient, set);
    for (uint32_t i = 0; i < 2; ++i) {
      auto file = std::make_unique<MDiskFileEntry>("f");
      file->imageNumber = i;
      file->outputName = MImageSetList::ImageFileNameOf(patient, i);
      group->AddChild(std::move(file));
    }
    MMediumEntry* made = group.get();
    root.AddChild(std::move(group));
    return made;
  };
  MMediumEntry* smith = makeGroup("Smith", 0);
  MMediumEntry* brown = makeGroup("Brown, A", 1);
  // Rename on a group updates its label, its own output name and the names of its images, whose
  // numbers 0 and 1 become the extensions .000 and .001.
  ASSERT_TRUE(smith->Rename("Jones"));
  EXPECT_STREQ(smith->label, "Jones");
  EXPECT_STREQ(smith->outputName, "Jones.pat");
  EXPECT_STREQ(static_cast<MMediumEntry*>(smith->GetChild(0))->outputName, "Jones.000");
  EXPECT_STREQ(static_cast<MMediumEntry*>(smith->GetChild(1))->outputName, "Jones.001");
  // The patient file-name rules, whatever the file-name rules would keep.
  ASSERT_TRUE(brown->Rename("O'Neil & Co?"));
  // The two rules differ on the same input: the patient file keeps the ampersand, while the image
  // name has a space in its place, hence three spaces in a row. The question mark is in neither.
  // The 01 comes from set index 1; set 0 adds no number.
  EXPECT_STREQ(brown->outputName, "O'Neil & Co01.pat");
  EXPECT_STREQ(static_cast<MMediumEntry*>(brown->GetChild(1))->outputName, "O'Neil   Co.001");
  // A refused rename must leave the old label in place.
  EXPECT_FALSE(brown->Rename("Jones"));  // another group's name
  EXPECT_STREQ(brown->label, "O'Neil & Co?");
  // An image cannot be renamed by itself; its name follows from the group's.
  EXPECT_FALSE(static_cast<MMediumEntry*>(smith->GetChild(0))->Rename("X"));
  EXPECT_STREQ(static_cast<MMediumEntry*>(smith->GetChild(0))->outputName, "Jones.000");
}

class MMediumVolumeTest : public SimulatedScsiTest {};

TEST_F(MMediumVolumeTest, IdentifyAsksTheDrive) {
  // The disk has to exist before Scan, which is what fills the device list read below.
  ASSERT_TRUE(
      simulator_.AddSparseDisk({0, 1, 0}, vx::platform::ScsiSimulator::Kind::kOptical, 512, 10));
  MScsiAdapterList list;
  ASSERT_TRUE(list.Scan());
  // The list owns the device and the volume only points to it. Being declared later, the volume is
  // destroyed first.
  MMediumVolume volume(list.GetAt(0).devices[0].get());
  EXPECT_TRUE(volume.Identify());
  EXPECT_STREQ(volume.label, "VEXSIM : Unknown medium");
  EXPECT_EQ(volume.hasMedium, 1);
  // Identify asks the drive again on each call, so the same volume object must replace its label
  // and clear hasMedium once the medium is gone.
  simulator_.SetMediumLoaded({0, 1, 0}, false);
  EXPECT_FALSE(volume.Identify());
  EXPECT_STREQ(volume.label, "VEXSIM : No medium");
  EXPECT_EQ(volume.hasMedium, 0);
  // A loaded drive whose first answer is a unit attention is not taken for an empty one.
  simulator_.SetMediumLoaded({0, 1, 0}, true);
  simulator_.InjectFault({0, 1, 0}, 0x00, vx::platform::ScsiSimulator::Fault::kUnitAttentionMedium);
  EXPECT_TRUE(volume.Identify());
  // A volume built from a name alone has no drive to ask, so Identify reports failure.
  MMediumVolume without("none");
  EXPECT_FALSE(without.Identify());
}

}  // namespace
