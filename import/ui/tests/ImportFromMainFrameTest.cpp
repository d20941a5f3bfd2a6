// The import as the workstation offers it: the main frame with the import side's dialogs
// installed, File/Import on a simulated scanner medium converted into projects, the new project
// opened in the workstation, and Options/Advanced SCSI... reaching the device settings.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/CVexoraNTApp.h"
#include "import/MAspiLayer.h"
#include "import/testing/GEAdvantageMediumWriter.h"
#include "import/tests/ReaderTestSupport.h"
#include "import/ui/CDlgImport.h"
#include "import/ui/ImportFrameDialogs.h"
#include "import/ui/tests/ImportUiTest.h"
#include "platform/ScsiSimulator.h"
#include "platform/ui/UiSystem.h"
#include "project/MainFrameState.h"
#include "project/ui/CMainFrame.h"
#include "project/ui/CVexoraNTDoc.h"
#include "project/ui/tests/ProgramFrame.h"

namespace {

using namespace vx::import::testing;
using Command = MainFrameState::Command;
namespace fs = std::filesystem;

// Each test runs against a live program frame. The SCSI transport, the frame's dialogs and the
// device entries live outside the fixture, so TearDown has to put them back for later tests.
class ImportFromMainFrameTest : public ImportUiTest {
 protected:
  void SetUp() override {
    ImportUiTest::SetUp();
    if (IsSkipped()) return;
    // The previous transport is kept so TearDown can reinstall it; simulator_ dies with the
    // fixture and must not stay installed.
    previousTransport_ = vx::platform::SetScsiTransport(&simulator_);
    GEAdvantageDisk disk;
    // Three images at positions 1, 2 and 3 are expected to end up as one project holding 3 image
    // files.
    for (float location : {1.0f, 2.0f, 3.0f}) disk.images.push_back(PatternImage("HEAD", location));
    ASSERT_TRUE(disk.AddTo(simulator_, {0, 2, 0}));
    fs::create_directories(scratch_.File("home"));
    fs::create_directories(scratch_.File("out"));
    fs::create_directories(scratch_.File("program"));
    dialogs_ = std::make_unique<ImportFrameDialogs>(scratch_.File("home").c_str(),
                                                    scratch_.File("out").c_str(),
                                                    scratch_.File("program").c_str());
    // Only a raw pointer is handed over and dialogs_ keeps the ownership, so the pointer is
    // cleared in TearDown before the object goes.
    CMainFrame::SetDialogs(dialogs_.get());
    app_ = std::make_unique<CVexoraNTApp>();
    ASSERT_TRUE(project_ui_test::OpenProgramFrame(*app_, frame_));
  }
  void TearDown() override {
    // The frame closes first, while the dialogs and the transport it may use are still installed.
    // After a skip this runs with app_ and frame_ still null.
    project_ui_test::CloseProgramFrame(app_, frame_);
    if (!IsSkipped()) {
      CMainFrame::SetDialogs(nullptr);
      vx::platform::SetScsiTransport(previousTransport_);
      MAspiLayer::GetDeviceEntries().clear();
    }
    ImportUiTest::TearDown();
  }
  // Asks the frame through command updating, as a menu does; TRUE disables a command that has no
  // handler. This overload hides the base fixture's Enabled for dialog controls.
  bool Enabled(UINT id) {
    CCmdUI state;
    state.m_nID = id;
    state.DoUpdate(frame_, TRUE);
    return state.m_bEnabled;
  }
  // SendMessage returns only after the command is handled, so a modal dialog it opens has already
  // closed by then. In the tests Command(...) calls this method, while Command::kImport still
  // names the enum, because lookup before :: ignores functions.
  void Command(UINT id) {
    frame_->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
    vx::ui::FlushEvents();
  }

  import_test::ScratchDirectory scratch_;
  vx::platform::ScsiSimulator simulator_;
  vx::platform::ScsiTransport* previousTransport_ = nullptr;
  std::unique_ptr<ImportFrameDialogs> dialogs_;
  std::unique_ptr<CVexoraNTApp> app_;
  CMainFrame* frame_ = nullptr;
};

TEST_F(ImportFromMainFrameTest, AMediumSeriesImportedFromTheFileMenuOpensAsAProject) {
  ASSERT_TRUE(Enabled(Command::kImport));
  ASSERT_TRUE(Enabled(Command::kAdvancedScsi));
  // Queued before the command is sent, because the step has to run inside the dialog's modal loop.
  script_.Then([&](vx::ui::ModalRun& run) {
    auto* dialog = dynamic_cast<CDlgImport*>(run.window);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetParent(), frame_);
    CTreeCtrl& source = dialog->GetSourceTree();
    HTREEITEM adapter = source.GetChildItem(TVI_ROOT);
    // Searches the top-level items by label, so the test does not depend on the adapter's position
    // in the tree.
    while (adapter != nullptr && std::string(source.GetItemText(adapter).GetString()) != "SCSI Adapter")
      adapter = source.GetNextSiblingItem(adapter);
    ASSERT_NE(adapter, nullptr);
    source.Expand(adapter, TVE_EXPAND);
    source.SelectItem(source.GetChildItem(adapter));
    CListCtrl& files = dialog->GetFileList();
    ASSERT_GT(files.GetItemCount(), 0);
    Click(dialog, CDlgImport::kModeMinimal);
    for (int k = 0; k < files.GetItemCount(); ++k)
      files.SetItemState(k, LVIS_SELECTED, LVIS_SELECTED);
    Click(dialog, CDlgImport::kAdd);
    EXPECT_NE(dialog->GetTargetTree().GetRootItem(), nullptr);
    Click(dialog, CDlgImport::kConvert);
    EXPECT_TRUE(boxes_.Boxes().empty());
    // Converting leaves the dialog open, so Cancel is what ends the modal loop and lets the
    // command return.
    Click(dialog, IDCANCEL);
  });
  Command(Command::kImport);
  // A dialog that never opened would leave its step pending and its expectations unrun; this
  // catches that.
  EXPECT_EQ(script_.PendingSteps(), 0u);

  std::vector<fs::path> projects;
  for (const auto& item : fs::recursive_directory_iterator(scratch_.File("out")))
    if (item.path().extension() == ".vpj") projects.push_back(item.path());
  ASSERT_EQ(projects.size(), 1u);
  auto* document = dynamic_cast<CVexoraNTDoc*>(app_->OpenDocumentFile(projects[0].c_str()));
  vx::ui::FlushEvents();
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(frame_->GetActiveChildDocument(), document);
  EXPECT_EQ(document->GetCore().GetProject().ImageFiles().size(), 3u);
  vx::ui::testing::SavePicture(frame_, "main_frame_with_imported_project");

  // Options/Advanced SCSI... opens the device settings over the frame.
  script_.Then([&](vx::ui::ModalRun& run) {
    EXPECT_EQ(run.text, "Advanced SCSI Settings");
    EXPECT_EQ(run.window->GetParent(), frame_);
    Click(run.window, IDCANCEL);
  });
  Command(Command::kAdvancedScsi);
  EXPECT_EQ(script_.PendingSteps(), 0u);
}

}  // namespace
