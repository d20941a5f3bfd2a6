// The Import Images dialog on a disk folder written by the readers' test writers: Add with
// detection (an unknown file reported once and left selected), Rename on a project item only,
// Remove taking an emptied project item with it, Convert into a target directory made on
// request, and the projects written read back image by image.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "imaging/MCompressedImage.h"
#include "imaging/MImage.h"
#include "import/MAspiLayer.h"
#include "import/MMediumEntry.h"
#include "import/MReaderPhilips.h"
#include "import/MTemplateSettings.h"
#include "import/testing/GEAdvantageMediumWriter.h"
#include "import/testing/ReaderFileWriters.h"
#include "import/tests/ReaderTestSupport.h"
#include "import/ui/CDlgDumpParams.h"
#include "import/ui/CDlgImport.h"
#include "import/ui/tests/ImportUiTest.h"
#include "platform/ScsiSimulator.h"
#include "platform/ui/CComboBox.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "project/MProjectData.h"

namespace {

using namespace vx::import::testing;
using vx::ui::ModalRun;
namespace fs = std::filesystem;

// One GE file for SetUp to write. The position also feeds the pixel pattern, so the files get
// different pattern arguments.
struct Written {
  std::string name;
  std::string patient;
  float position;
};

// Writes three GE files and one unknown file into home/series before each test. The tests script a
// CDlgImport over that folder: steps given to script_ run in order, one for each modal dialog that
// opens.
class ImportDialogTest : public ImportUiTest {
 protected:
  void SetUp() override {
    ImportUiTest::SetUp();
    // A skip in the base SetUp returns from that function only, so this one has to ask before it
    // goes on.
    if (IsSkipped()) return;
    fs::create_directories(scratch_.File("home/series"));
    for (const Written& w : written_) {
      GeImageFile file;
      // Positions 1, 2 and 4 give the arguments 1100, 1200 and 1400.
      file.pixels = Pixels::Pattern(8, 8, uint16_t(1000 + 100 * w.position));
      file.patient = w.patient;
      file.tablePosition = w.position;
      file.gantryTilt = 0;
      scratch_.Write("home/series/" + w.name, file.Write());
      // Same order as written_: pixels_[0] belongs to b1.ge, pixels_[1] to s1.ge and pixels_[2] to
      // s2.ge.
      pixels_.push_back(file.pixels);
    }
    scratch_.Write("home/series/notes.dat", Bytes{'n', 'o', 't', 'e'});
  }
  // Lists direct children only, in tree order; the default parent gives the top-level items.
  static std::vector<std::string> Texts(CTreeCtrl& tree, HTREEITEM parent = TVI_ROOT) {
    std::vector<std::string> texts;
    for (HTREEITEM item = tree.GetChildItem(parent); item != nullptr;
         item = tree.GetNextSiblingItem(item))
      texts.push_back(tree.GetItemText(item).GetString());
    return texts;
  }
  // The index of a text here is the item index that SetItemState and GetItemState take.
  static std::vector<std::string> Rows(CListCtrl& list) {
    std::vector<std::string> rows;
    for (int k = 0; k < list.GetItemCount(); ++k)
      rows.push_back(list.GetItemText(k, 0).GetString());
    return rows;
  }
  // Compares the whole text of direct children and returns the first match, or null when there is
  // none. It does not search deeper levels.
  static HTREEITEM Find(CTreeCtrl& tree, HTREEITEM parent, const std::string& text) {
    for (HTREEITEM item = tree.GetChildItem(parent); item != nullptr;
         item = tree.GetNextSiblingItem(item))
      if (std::string(tree.GetItemText(item).GetString()) == text) return item;
    return nullptr;
  }

  import_test::ScratchDirectory scratch_;
  const std::vector<Written> written_ = {
      {"b1.ge", "Brown^Ann", 1.0f}, {"s1.ge", "Smith^John", 2.0f}, {"s2.ge", "Smith^John", 4.0f}};
  std::vector<Pixels> pixels_;
};

// The step works the open dialog from inside DoModal; the files it left on disk are checked after
// DoModal has returned.
TEST_F(ImportDialogTest, AddRenameRemoveAndConvertDiskFilesIntoProjects) {
  const std::string target = scratch_.File("out");
  CDlgImport dialog(nullptr, scratch_.File("home").c_str(), target.c_str());
  script_.Then([&](ModalRun& run) {
    EXPECT_EQ(run.text, "Import Images");
    CTreeCtrl& source = dialog.GetSourceTree();
    CListCtrl& files = dialog.GetFileList();
    CTreeCtrl& projects = dialog.GetTargetTree();
    EXPECT_EQ(Texts(source),
              (std::vector<std::string>{scratch_.File("home"), "/", "SCSI Adapter"}));
    // Nothing has been added yet, and Convert is enabled only while the target tree holds
    // something.
    EXPECT_FALSE(Enabled(&dialog, CDlgImport::kConvert));
    EXPECT_TRUE(dialog.GetDlgItem(CDlgImport::kModeCT)->IsWindowVisible());
    HTREEITEM home = source.GetRootItem();
    source.Expand(home, TVE_EXPAND);
    EXPECT_EQ(Texts(source, home), std::vector<std::string>{"series"});
    source.SelectItem(source.GetChildItem(home));
    // The unknown file sits at index 1 between the GE files, which is the index looked at after
    // Add.
    EXPECT_EQ(Rows(files), (std::vector<std::string>{"b1.ge", "notes.dat", "s1.ge", "s2.ge"}));
    EXPECT_FALSE(Enabled(&dialog, CDlgImport::kAdd)) << "nothing chosen";

    // Every file chosen, in mode Minimal (pixels kept as they are): the unknown one is reported
    // once and stays selected.
    Click(&dialog, CDlgImport::kModeMinimal);
    for (int k = 0; k < files.GetItemCount(); ++k)
      files.SetItemState(k, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_TRUE(Enabled(&dialog, CDlgImport::kAdd));
    Click(&dialog, CDlgImport::kAdd);
    // An ASSERT that fails in here leaves the lambda only, not the test body.
    ASSERT_EQ(boxes_.Boxes().size(), 1u);
    EXPECT_EQ(boxes_.Boxes()[0].text,
              "File type of file [" + scratch_.File("home/series/notes.dat") + "] unknown !");
    EXPECT_EQ(files.GetSelectedCount(), 1u);
    EXPECT_EQ(files.GetItemState(1, LVIS_SELECTED), UINT(LVIS_SELECTED));
    // Three images make two projects, because both Smith^John files go under one item named after
    // the patient.
    EXPECT_EQ(Texts(projects), (std::vector<std::string>{"Brown^Ann", "Smith^John"}));
    EXPECT_TRUE(Enabled(&dialog, CDlgImport::kConvert));
    vx::ui::testing::SavePicture(&dialog, "dialog_import_images");

    // Rename: refused on an image, taken on a project.
    HTREEITEM smith = Find(projects, TVI_ROOT, "Smith^John");
    ASSERT_NE(smith, nullptr);
    // An unexpanded project holds a placeholder child; expanding it puts the real images there, so
    // it must come before the children are counted or edited.
    projects.Expand(smith, TVE_EXPAND);
    ASSERT_EQ(Texts(projects, smith).size(), 2u);
    EXPECT_FALSE(projects.EditLabel(projects.GetChildItem(smith)));
    ASSERT_TRUE(projects.EditLabel(smith));
    projects.SetEditLabelText("Jones");
    // FALSE means the edit is not cancelled, so the new text is taken.
    projects.EndEditLabelNow(FALSE);
    // Pending events are handled first, so that the tree is read after the rename has settled.
    vx::ui::FlushEvents();
    EXPECT_EQ(Texts(projects), (std::vector<std::string>{"Brown^Ann", "Jones"}));

    // Remove the only image of Brown: its project item goes too; Jones stays.
    HTREEITEM brown = projects.GetRootItem();
    // Without this the first child would be the placeholder and not the image that Remove is to
    // take.
    projects.Expand(brown, TVE_EXPAND);
    projects.SelectItem(projects.GetChildItem(brown));
    Click(&dialog, CDlgImport::kRemove);
    EXPECT_EQ(Texts(projects), std::vector<std::string>{"Jones"});

    // Closing with items left asks; No keeps the dialog.
    boxes_.Answer(IDNO);
    // The answer has to be set before the click, because the box opens and is answered while Click
    // is still running.
    Click(&dialog, IDCANCEL);
    // The recorded boxes add up over the whole test: index 0 is the unknown file, 1 this question
    // and 2 the one about the target directory.
    ASSERT_EQ(boxes_.Boxes().size(), 2u);
    EXPECT_EQ(boxes_.Boxes()[1].text,
              "There are still some items in the conversion list.\nAre you sure you want to "
              "close the dialog box ?");

    // Convert: the missing target directory is made when the user agrees.
    boxes_.Answer(IDYES);
    Click(&dialog, CDlgImport::kConvert);
    ASSERT_EQ(boxes_.Boxes().size(), 3u);
    EXPECT_EQ(boxes_.Boxes()[2].text,
              "The target directory " + target + " does not exist.\nCreate the target directory ?");
    // A converted project leaves the list, and with the list empty Convert is disabled again.
    EXPECT_EQ(projects.GetCount(), 0u);
    EXPECT_FALSE(Enabled(&dialog, CDlgImport::kConvert));
    Click(&dialog, IDCANCEL);
    EXPECT_EQ(boxes_.Boxes().size(), 3u) << "an empty list closes without asking";
  });
  // Convert does not close the dialog, so the result comes from the closing click even though a
  // project was written.
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);

  // One project, Jones, with Smith's two images in order, pixel for pixel.
  std::vector<fs::path> found;
  // The search is recursive because a project is written into a directory of its own under the
  // target, not into the target itself.
  for (const auto& item : fs::recursive_directory_iterator(target))
    if (item.path().extension() == ".vpj") found.push_back(item.path());
  ASSERT_EQ(found.size(), 1u);
  // The name given by the rename reaches the file, in place of the patient's name Smith^John.
  EXPECT_EQ(found[0].filename(), "Jones.vpj");
  MProjectData project;
  ASSERT_TRUE(project.Read(MFileName(found[0].c_str())));
  ASSERT_EQ(project.ImageFiles().size(), 2u);
  // Each image as its source held it.
  for (size_t k = 0; k < 2; ++k) {
    SCOPED_TRACE(project.ImageFiles()[k].c_str());
    MImageFile written;
    // The project lists its images relative to its own directory, so the path is joined to the
    // directory of the .vpj file.
    ASSERT_TRUE(written.OpenRead(
        MFileName((found[0].parent_path() / project.ImageFiles()[k].c_str()).c_str())));
    // Header first, then the image, then Expand: the plain pixels are looked at only once all
    // three have succeeded.
    ASSERT_GT(written.ReadImageHeader(), 0);
    MCompressedImage image;
    ASSERT_TRUE(written.ReadImage(image));
    ASSERT_TRUE(image.Expand());
    // Brown's image at index 0 was removed, so k = 0 compares with s1.ge and k = 1 with s2.ge.
    const Pixels& expected = pixels_[k + 1];
    ASSERT_EQ(image.GetPlain()->GetRows(), expected.rows);
    // ASSERT stops at the first pixel that differs, so one wrong image does not print a failure
    // for all its pixels.
    for (uint32_t i = 0; i < expected.values.size(); ++i)
      ASSERT_EQ(image.GetPlain()->GetPixel(i), expected.values[i]) << i;
  }
  // The checks above opened the images one by one; here the project has to load them through its
  // own list.
  EXPECT_TRUE(project.ReadImages());
}

// The project directory takes its name from the patient with the caret turned into a space, so
// Smith^John goes to "Smith John.pat". A plain file of that name makes the conversion fail.
TEST_F(ImportDialogTest, AProjectThatDoesNotConvertKeepsItsItemAndSaysSo) {
  const std::string target = scratch_.File("out");
  // With the target already there, no question about creating it is asked, and the first box
  // recorded is the failure message.
  fs::create_directories(target);
  // A file where Smith's project directory would go.
  scratch_.Write("out/Smith John.pat", Bytes{'x'});
  CDlgImport dialog(nullptr, scratch_.File("home").c_str(), target.c_str());
  script_.Then([&](ModalRun&) {
    CTreeCtrl& source = dialog.GetSourceTree();
    CListCtrl& files = dialog.GetFileList();
    source.Expand(source.GetRootItem(), TVE_EXPAND);
    // The first child is enough here because series is the only folder in home; the tests that add
    // another folder look theirs up by name.
    source.SelectItem(source.GetChildItem(source.GetRootItem()));
    // Rows 2 and 3 are s1.ge and s2.ge, after b1.ge and notes.dat.
    for (int k : {2, 3}) files.SetItemState(k, LVIS_SELECTED, LVIS_SELECTED);
    Click(&dialog, CDlgImport::kAdd);
    Click(&dialog, CDlgImport::kConvert);
    ASSERT_EQ(boxes_.Boxes().size(), 1u);
    EXPECT_EQ(boxes_.Boxes()[0].text,
              "Smith^John was not converted into " + target + "; it stays in the list.");
    EXPECT_EQ(Texts(dialog.GetTargetTree()), std::vector<std::string>{"Smith^John"});
    // Once the way is free the kept item converts.
    fs::remove(target + "/Smith John.pat");
    Click(&dialog, CDlgImport::kConvert);
    EXPECT_EQ(dialog.GetTargetTree().GetCount(), 0u);
    // The count has not grown, so a conversion that succeeds shows no message.
    EXPECT_EQ(boxes_.Boxes().size(), 1u);
    // The list is empty by now, so closing asks nothing and no answer has to be set.
    Click(&dialog, IDCANCEL);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  // The path held a plain file before; a directory there shows that the second conversion wrote
  // into it.
  EXPECT_TRUE(fs::is_directory(target + "/Smith John.pat"));
}

// Three steps serve three dialogs in turn: the import dialog, the medium question for p1.ima,
// which is cancelled, and the one for p2.ima, which is answered with Tape. p3.ima must be taken
// without a further question.
TEST_F(ImportDialogTest, TheFirstPhilipsFileAsksForTheMediumUntilAnswered) {
  fs::create_directories(scratch_.File("home/philips"));
  for (const char* name : {"p1.ima", "p2.ima", "p3.ima"}) {
    PhilipsFile file;
    file.pixels = Pixels::Pattern(8, 8, 500);
    // The digit in the name sets the position, so p2.ima gets "-02000" and the three files differ.
    file.tablePosition = std::string("-0") + name[1] + "000";
    scratch_.Write(std::string("home/philips/") + name, file.Write());
  }
  CDlgImport dialog(nullptr, scratch_.File("home").c_str(), scratch_.File("out").c_str());
  // Counted up by the two later steps and read by the first, so it has to live outside the lambdas
  // that capture it.
  int asked = 0;
  script_.Then([&](ModalRun&) {
    CTreeCtrl& source = dialog.GetSourceTree();
    CListCtrl& files = dialog.GetFileList();
    source.Expand(source.GetRootItem(), TVE_EXPAND);
    source.SelectItem(Find(source, source.GetRootItem(), "philips"));
    ASSERT_EQ(files.GetItemCount(), 3);
    for (int k = 0; k < 3; ++k) files.SetItemState(k, LVIS_SELECTED, LVIS_SELECTED);
    // The medium questions open inside this click, so both later steps have finished by the time
    // it returns.
    Click(&dialog, CDlgImport::kAdd);
    EXPECT_EQ(asked, 2) << "Cancel on the first file asks again on the second, OK ends asking";
    EXPECT_EQ(files.GetSelectedCount(), 1u);
    EXPECT_EQ(files.GetItemState(0, LVIS_SELECTED), UINT(LVIS_SELECTED)) << "the skipped file";
    // Both files taken read with the tape's header.
    CTreeCtrl& projects = dialog.GetTargetTree();
    ASSERT_EQ(projects.GetCount(), 2u);  // the project and its placeholder
    // The item data leads to the import's own tree node, which holds the images even while the
    // control shows just a placeholder.
    MTreeNode* group = CDlgImport::RecordOf(projects.GetItemData(projects.GetRootItem()))->node;
    // p1.ima was skipped, so the group holds p2.ima and p3.ima.
    ASSERT_EQ(group->GetChildCount(), 2u);
    for (size_t k = 0; k < 2; ++k) {
      auto* image = dynamic_cast<MMediumFileEntry*>(group->GetChild(k));
      ASSERT_NE(image, nullptr);
      auto* reader = dynamic_cast<MReaderPhilips*>(image->reader.get());
      ASSERT_NE(reader, nullptr);
      // Mode 0 stands for Tape. It must be set on both readers, although the question was answered
      // for the first of them only.
      EXPECT_EQ(reader->GetHeaderMode(), 0u);
    }
    // Two images are still waiting, so closing asks, and Yes lets the dialog go.
    boxes_.Answer(IDYES);
    Click(&dialog, IDCANCEL);
  });
  script_.Then([&](ModalRun& run) {
    EXPECT_EQ(run.text, "Philips Conversion Options");
    ++asked;
    Click(run.window, IDCANCEL);
  });
  script_.Then([&](ModalRun& run) {
    ++asked;
    EXPECT_EQ(run.window->IsDlgButtonChecked(CDlgPhilipsOptions::kDisk), 1u) << "Disk at first";
    // The first two arguments span the radio group and the third is the button to check; the
    // others in the span are cleared.
    run.window->CheckRadioButton(CDlgPhilipsOptions::kTape, CDlgPhilipsOptions::kDisk,
                                 CDlgPhilipsOptions::kTape);
    Click(run.window, IDOK);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

// Add has to order the files by the number in their names and go on counting slice positions from
// one file to the next.
TEST_F(ImportDialogTest, ManualFilesFollowTheirNumbersEachAfterTheImagesOfTheOneBefore) {
  // Two raw files of three 8 x 4 "US" images behind a 16-byte header; the program directory's
  // default template describes them.
  fs::create_directories(scratch_.File("home/raw"));
  fs::create_directories(scratch_.File("program"));
  for (const char* name : {"scan10.raw", "scan9.raw"}) {
    // These 16 filler bytes match the template's headerSize, so the pixel data starts right behind
    // them.
    Bytes bytes(16, 0xEE);
    // 3 * 8 * 4 = 96 pixels of two bytes make 192 bytes, and 208 with the header.
    for (int i = 0; i < 3 * 8 * 4; ++i) {
      bytes.push_back(uint8_t(i));
      // The character at index 4 is the first digit, so the second byte is 1 throughout scan10.raw
      // and 9 throughout scan9.raw.
      bytes.push_back(uint8_t(name[4] - '0'));
    }
    scratch_.Write(std::string("home/raw/") + name, bytes);
  }
  MReaderTemplate series;
  series.imageWidth = 8;
  series.imageHeight = 4;
  series.numImages = 3;
  series.headerSize = 16;
  // A distance of 1 makes the expected position of an image equal to its index in the group.
  series.sliceDistance = 1.0f;
  series.compression = 2;
  ASSERT_TRUE(series.WriteSettings(scratch_.File("program/Default.tpl").c_str()));
  CDlgImport dialog(nullptr, scratch_.File("home").c_str(), scratch_.File("out").c_str(),
                    scratch_.File("program").c_str());
  script_.Then([&](ModalRun&) {
    CTreeCtrl& source = dialog.GetSourceTree();
    CListCtrl& files = dialog.GetFileList();
    source.Expand(source.GetRootItem(), TVE_EXPAND);
    source.SelectItem(Find(source, source.GetRootItem(), "raw"));
    // The list sorts by text, where '1' comes before '9', so the numeric order expected later
    // cannot simply come from the rows.
    ASSERT_EQ(Rows(files), (std::vector<std::string>{"scan10.raw", "scan9.raw"}));
    CComboBox* format = static_cast<CComboBox*>(dialog.GetDlgItem(CDlgImport::kFileFormat));
    format->SetCurSel(1);
    // SetCurSel sends no CBN_SELCHANGE to the parent, so the test sends it; otherwise the dialog
    // would not notice the new format.
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgImport::kFileFormat, CBN_SELCHANGE),
                       LPARAM(format->m_hWnd));
    // The mode and compression controls belong to the detected formats and are hidden for this
    // one.
    EXPECT_FALSE(dialog.GetDlgItem(CDlgImport::kModeCT)->IsWindowVisible());
    EXPECT_FALSE(dialog.GetDlgItem(CDlgImport::kCompression)->IsWindowVisible());
    for (int k = 0; k < 2; ++k) files.SetItemState(k, LVIS_SELECTED, LVIS_SELECTED);
    // Opens the Manual Conversion Options, which the second step accepts unchanged. One step is
    // enough for both files.
    Click(&dialog, CDlgImport::kAdd);
    EXPECT_EQ(files.GetSelectedCount(), 0u);
    CTreeCtrl& projects = dialog.GetTargetTree();
    ASSERT_NE(projects.GetRootItem(), nullptr);
    MTreeNode* group = CDlgImport::RecordOf(projects.GetItemData(projects.GetRootItem()))->node;
    // Two files of three images each.
    ASSERT_EQ(group->GetChildCount(), 6u);
    // scan9 (number 9) before scan10 (number 10): 0, 1, 2 and 3, 4, 5.
    for (size_t k = 0; k < 6; ++k) {
      auto* image = dynamic_cast<MMediumFileEntry*>(group->GetChild(k));
      ASSERT_NE(image, nullptr);
      // Starting from -1 keeps a header without a position from passing as the expected 0 of the
      // first image.
      float position = -1;
      EXPECT_TRUE(image->header.GetFloat(MImageFile::kSlicePos, position));
      // The first image of scan10.raw is expected at 3, because the images of scan9.raw take 0 to
      // 2.
      EXPECT_FLOAT_EQ(position, float(k));
      EXPECT_NE(std::string(image->sourceName.c_str()).find(k < 3 ? "scan9" : "scan10"),
                std::string::npos)
          << image->sourceName.c_str();
    }
    boxes_.Answer(IDYES);
    Click(&dialog, IDCANCEL);
  });
  script_.Then([&](ModalRun& run) {
    EXPECT_EQ(run.text, "Manual Conversion Options");
    vx::ui::testing::SavePicture(run.window, "dialog_manual_conversion_from_import");
    Click(run.window, IDOK);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

// A simulated scanner disk of two series beside an optical drive of no known format.
class ImportMediaTest : public ImportDialogTest {
 protected:
  void SetUp() override {
    ImportDialogTest::SetUp();
    if (IsSkipped()) return;
    // Put in place before a test opens the dialog, so that the adapter node finds the simulated
    // drives. The former transport is kept for TearDown.
    previousTransport_ = vx::platform::SetScsiTransport(&simulator_);
    GEAdvantageDisk disk;
    // Locations 1 and 2 go to HEAD and 3 to NECK, which gives two series with three images in all.
    for (float location : {1.0f, 2.0f, 3.0f})
      disk.images.push_back(PatternImage(location < 3 ? "HEAD" : "NECK", location));
    ASSERT_TRUE(disk.AddTo(simulator_, {0, 2, 0}));
    vx::platform::ScsiSimulator::Identity identity;
    identity.vendor = "RAWMO";
    ASSERT_TRUE(simulator_.AddSparseDisk({0, 3, 0}, vx::platform::ScsiSimulator::Kind::kOptical,
                                         512, 8, identity));
    // Each sector is filled with one letter, 'a' for sector 0 up to 'h' for sector 7, so a dump
    // shows which sectors were read.
    for (uint64_t k = 0; k < 8; ++k)
      ASSERT_TRUE(
          simulator_.WriteBlocks({0, 3, 0}, k, std::string(512, char('a' + k)).data(), 512));
  }
  void TearDown() override {
    // After a skip the transport was never replaced and previousTransport_ is still null, so there
    // is nothing to put back.
    if (!IsSkipped()) {
      // Must happen here, because simulator_ dies with the fixture and the installed pointer would
      // outlive it.
      vx::platform::SetScsiTransport(previousTransport_);
      // The device entries are shared through a static accessor, so names found on the simulator
      // would otherwise stay for the next test.
      MAspiLayer::GetDeviceEntries().clear();
    }
    ImportDialogTest::TearDown();
  }

  vx::platform::ScsiSimulator simulator_;
  vx::platform::ScsiTransport* previousTransport_ = nullptr;
};

// One dialog session converts both series, then dumps the optical drive; the files are read back
// after it closes. The second step serves the parameters dialog that Dump opens.
TEST_F(ImportMediaTest, MediumSeriesConvertIntoProjectsAndAVolumeDumps) {
  const std::string target = scratch_.File("out");
  fs::create_directories(target);
  CDlgImport dialog(nullptr, scratch_.File("home").c_str(), target.c_str());
  script_.Then([&](ModalRun&) {
    CTreeCtrl& source = dialog.GetSourceTree();
    CListCtrl& files = dialog.GetFileList();
    CTreeCtrl& projects = dialog.GetTargetTree();
    HTREEITEM adapter = Find(source, TVI_ROOT, "SCSI Adapter");
    ASSERT_NE(adapter, nullptr);
    // Until it is expanded the adapter holds this one placeholder; expanding replaces it with the
    // volumes found.
    EXPECT_EQ(Texts(source, adapter), std::vector<std::string>{"Scanning..."});
    source.Expand(adapter, TVE_EXPAND);
    const std::vector<std::string> volumes = Texts(source, adapter);
    ASSERT_EQ(volumes.size(), 2u);
    EXPECT_EQ(volumes[1], "RAWMO : Unknown medium");
    // The scanner disk is the first child, as the unknown drive was found at index 1.
    HTREEITEM scanner = source.GetChildItem(adapter);
    source.SelectItem(scanner);
    ASSERT_GT(files.GetItemCount(), 0);
    Click(&dialog, CDlgImport::kModeMinimal);
    for (int k = 0; k < files.GetItemCount(); ++k)
      files.SetItemState(k, LVIS_SELECTED, LVIS_SELECTED);
    Click(&dialog, CDlgImport::kAdd);
    EXPECT_TRUE(boxes_.Boxes().empty());
    ASSERT_EQ(Texts(projects).size(), 2u) << "one project per series";
    vx::ui::testing::SavePicture(&dialog, "dialog_import_images_medium");

    // Expanding the filled adapter again while projects wait asks; No keeps them.
    source.Expand(adapter, TVE_COLLAPSE);
    boxes_.Answer(IDNO);
    // The adapter was collapsed before this call, so it is a real expansion and raises the
    // question.
    source.Expand(adapter, TVE_EXPAND);
    ASSERT_EQ(boxes_.Boxes().size(), 1u);
    EXPECT_EQ(boxes_.Boxes()[0].text,
              "You have already specified some files to convert. This operation will clear that "
              "list.\nAre you sure you want to continue ?");
    EXPECT_EQ(Texts(projects).size(), 2u);

    // Works on the projects that No has kept, and empties the list for what follows.
    Click(&dialog, CDlgImport::kConvert);
    EXPECT_EQ(projects.GetCount(), 0u);

    // Dump the optical volume (sectors 2 to 5, of which 2 and 4 are read).
    source.Expand(adapter, TVE_COLLAPSE);
    // No project is waiting any more, so this expansion needs no answer.
    source.Expand(adapter, TVE_EXPAND);
    // Looked up by name after the new expansion instead of reusing a handle from before it.
    HTREEITEM raw = Find(source, adapter, "RAWMO : Unknown medium");
    ASSERT_NE(raw, nullptr);
    source.SelectItem(raw);
    Click(&dialog, CDlgImport::kDump);
    Click(&dialog, IDCANCEL);
  });
  // The Dumping Parameters dialog that Dump opens.
  script_.Then([&](ModalRun& parameters) {
    EXPECT_EQ(parameters.text, "Dumping Parameters");
    vx::ui::testing::SavePicture(parameters.window, "dialog_dumping_parameters_from_import");
    parameters.window->SetDlgItemText(CDlgDumpParams::kStartingSector, "2");
    parameters.window->SetDlgItemText(CDlgDumpParams::kEndingSector, "5");
    Click(parameters.window, IDOK);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  std::ifstream dump(target + "/RAWMO__.dmp", std::ios::binary);
  // The braces matter: with parentheses this line would declare a function. A missing dump gives
  // an empty string, which fails the comparison.
  const std::string bytes{std::istreambuf_iterator<char>(dump), std::istreambuf_iterator<char>()};
  // Sector 2 holds 'a' + 2 = 'c' and sector 4 holds 'e', 512 bytes each.
  EXPECT_EQ(bytes, std::string(512, 'c') + std::string(512, 'e'));

  // Two projects, each image as the medium held it.
  size_t projectsFound = 0, images = 0;
  // All three images are compared with the same pattern, so this proves their pixels but not which
  // image is which.
  const Pixels expected = Pixels::Pattern(16, 16);
  for (const auto& item : fs::recursive_directory_iterator(target)) {
    if (item.path().extension() != ".vpj") continue;
    ++projectsFound;
    MProjectData project;
    ASSERT_TRUE(project.Read(MFileName(item.path().c_str())));
    for (const MString& name : project.ImageFiles()) {
      SCOPED_TRACE(name.c_str());
      MImageFile written;
      ASSERT_TRUE(written.OpenRead(MFileName((item.path().parent_path() / name.c_str()).c_str())));
      ASSERT_GT(written.ReadImageHeader(), 0);
      MCompressedImage image;
      ASSERT_TRUE(written.ReadImage(image));
      ASSERT_TRUE(image.Expand());
      for (uint32_t i = 0; i < expected.values.size(); ++i)
        ASSERT_EQ(image.GetPlain()->GetPixel(i), expected.values[i]) << i;
      ++images;
    }
    EXPECT_TRUE(project.ReadImages());
  }
  // Without the two counts the loop would also pass on an empty target directory.
  EXPECT_EQ(projectsFound, 2u);
  EXPECT_EQ(images, 3u);
}

}  // namespace
