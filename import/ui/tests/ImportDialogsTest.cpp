// The dialogs of the import beside the import dialog itself: the Dumping Parameters record in and
// out with its refusals, and the Advanced SCSI Settings over a simulated system's device names
// with a settings directory of the test's own.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "import/MDumpParams.h"
#include "import/MScsiDeviceSettings.h"
#include "import/tests/ReaderTestSupport.h"
#include "import/ui/CDlgAdvancedScsi.h"
#include "import/ui/CDlgDumpParams.h"
#include "import/ui/tests/ImportUiTest.h"
#include "platform/ScsiSimulator.h"
#include "platform/ui/CButton.h"
#include "platform/ui/tests/UiTestSupport.h"

namespace {

using vx::ui::ModalRun;
using vx::ui::testing::ItemText;

// Reads the bytes unchanged; a file that cannot be opened gives an empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A click on the text of a check-list item (its selection), or on its box (its check).
void ClickItem(CCheckListBox& list, int item, bool box) {
  // The y value is the middle of the row: with a height of 20, item 2 is clicked at 50. No scroll
  // offset is added, so the list must stand at its top and show the item.
  const int h = list.GetItemHeight();
  const LPARAM at = MAKELPARAM(box ? 8 : 60, item * h + h / 2);
  list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
  list.SendMessage(WM_LBUTTONUP, 0, at);
}

class ImportDialogsTest : public ImportUiTest {};

// Works through the refusals in one open dialog, then accepts values right at the limits and opens
// a second dialog on the stored record.
TEST_F(ImportDialogsTest, DumpParametersShowTheRecordAndRefuseSectorsOutOfRange) {
  MDumpParams parameters;
  CDlgDumpParams dialog(parameters);
  script_.Then([&](ModalRun& run) {
    EXPECT_EQ(run.text, "Dumping Parameters");
    EXPECT_EQ(ItemText(&dialog, CDlgDumpParams::kStartingSector), "0");
    EXPECT_EQ(ItemText(&dialog, CDlgDumpParams::kEndingSector), "1");
    EXPECT_EQ(dialog.IsDlgButtonChecked(CDlgDumpParams::kTextSearch), 0u);
    EXPECT_EQ(ItemText(&dialog, CDlgDumpParams::kSearchText), "");
    vx::ui::testing::SavePicture(&dialog, "dialog_dumping_parameters");
    // Each row breaks one rule and keeps the other fields valid: start too high, end too high,
    // negative start, text too long, start not a number.
    const struct {
      const char* start;
      const char* end;
      size_t textLength;
    } refused[] = {
        {"64001", "1", 0}, {"0", "64001", 0}, {"-1", "1", 0}, {"0", "1", 129}, {"ten", "1", 0}};
    for (const auto& c : refused) {
      SCOPED_TRACE(std::string(c.start) + " " + c.end);
      // Taken anew for each row because the boxes add up; a refusal must add exactly one.
      const size_t before = boxes_.Boxes().size();
      // All three fields are set every time, so a bad value of one row cannot cause the refusal of
      // the next.
      dialog.SetDlgItemText(CDlgDumpParams::kStartingSector, c.start);
      dialog.SetDlgItemText(CDlgDumpParams::kEndingSector, c.end);
      dialog.SetDlgItemText(CDlgDumpParams::kSearchText, std::string(c.textLength, 'x').c_str());
      Click(&dialog, IDOK);
      EXPECT_EQ(boxes_.Boxes().size(), before + 1) << "refused with a message, still open";
    }
    EXPECT_EQ(parameters.startingSector, 0) << "nothing refused reaches the record";
    dialog.SetDlgItemText(CDlgDumpParams::kStartingSector, "10");
    dialog.SetDlgItemText(CDlgDumpParams::kEndingSector, "64000");
    dialog.CheckDlgButton(CDlgDumpParams::kTextSearch, 1);
    // 128 characters and sector 64000 are the largest values accepted here; 129 and 64001 were
    // refused above.
    dialog.SetDlgItemText(CDlgDumpParams::kSearchText, std::string(128, 'y').c_str());
    Click(&dialog, IDOK);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(parameters.startingSector, 10);
  EXPECT_EQ(parameters.endingSector, 64000);
  EXPECT_TRUE(parameters.textSearch);
  EXPECT_EQ(std::string(parameters.searchText.c_str()), std::string(128, 'y'));

  // Cancel leaves the record as it was.
  CDlgDumpParams again(parameters);
  // The new dialog starts from the record that OK has just filled, so it must show 10 and the
  // checked box.
  script_.Then([&](ModalRun&) {
    EXPECT_EQ(ItemText(&again, CDlgDumpParams::kStartingSector), "10");
    EXPECT_EQ(again.IsDlgButtonChecked(CDlgDumpParams::kTextSearch), 1u);
    again.SetDlgItemText(CDlgDumpParams::kStartingSector, "20");
    Click(&again, IDCANCEL);
  });
  EXPECT_EQ(again.DoModal(), IDCANCEL);
  EXPECT_EQ(parameters.startingSector, 10);
}

// Sets up four device names whose row order the tests rely on: 0 and 1 are the simulator's, 2 is
// "locked" and 3 is "gone". The entries are the fixture's own list, not the access layer's.
class AdvancedScsiTest : public ImportDialogsTest {
 protected:
  void SetUp() override {
    ImportDialogsTest::SetUp();
    if (IsSkipped()) return;
    previousTransport_ = vx::platform::SetScsiTransport(&simulator_);
    // Two drives give the simulator the two device names used as names_[0] and names_[1].
    ASSERT_TRUE(
        simulator_.AddSparseDisk({0, 1, 0}, vx::platform::ScsiSimulator::Kind::kOptical, 512, 10));
    ASSERT_TRUE(
        simulator_.AddSparseDisk({0, 2, 0}, vx::platform::ScsiSimulator::Kind::kWorm, 512, 10));
    // The system's two names, a disabled third from the defaults' list and one that no
    // device answers.
    for (uint32_t i = 0; i < simulator_.GetDeviceNameCount(); ++i)
      names_.push_back(simulator_.GetDeviceName(i));
    // The stream is a temporary, so the file is flushed and closed at the end of the statement,
    // before Apply reads it.
    std::ofstream(scratch_.File("qorscsi.ini"))
        << "[SCSI-Access]\n"
        << names_[1] << "=No\ngone=yes\n[SCSI-Enable]\nlocked=No\n";
    // The user's Yes contradicts the defaults, which disable this name; the tests expect it to
    // stay unchecked.
    std::ofstream(scratch_.File("userscsi.ini")) << "[SCSI-Access]\nlocked=Yes\n";
    for (const char* name : {names_[0].c_str(), names_[1].c_str(), "locked", "gone"}) {
      MScsiDeviceEntry entry;
      entry.name = name;
      entries_.push_back(entry);
    }
    // Comes last because it needs both files on disk and all the entries in the list.
    MScsiDeviceSettings::Apply(entries_, scratch_.File("").c_str());
  }
  void TearDown() override {
    // After a skip previousTransport_ is still null and must not be installed.
    if (!IsSkipped()) vx::platform::SetScsiTransport(previousTransport_);
    ImportDialogsTest::TearDown();
  }
  std::vector<int> Checks(CCheckListBox& list) {
    std::vector<int> checks;
    for (int k = 0; k < list.GetCount(); ++k) checks.push_back(list.GetCheck(k));
    return checks;
  }
  // Reads the file afresh on every call, so a test can compare it before and after a dialog.
  std::string UserFile() { return ReadAll(scratch_.File("userscsi.ini")); }

  import_test::ScratchDirectory scratch_;
  vx::platform::ScsiSimulator simulator_;
  vx::platform::ScsiTransport* previousTransport_ = nullptr;
  std::vector<std::string> names_;
  std::vector<MScsiDeviceEntry> entries_;
};

TEST_F(AdvancedScsiTest, TheProgramsModeLocksTheListAndOkStillWritesTheChecks) {
  CDlgAdvancedScsi dialog(entries_, scratch_.File("").c_str());
  script_.Then([&](ModalRun& run) {
    EXPECT_EQ(run.text, "Advanced SCSI Settings");
    CCheckListBox& list = dialog.GetDeviceList();
    ASSERT_EQ(list.GetCount(), 4);
    EXPECT_EQ(std::string(list.GetTextOf(2).GetString()), "locked");
    // Row 0 is in neither file and counts as checked, row 1 has No, row 2 is disabled in spite of
    // the user's Yes, and row 3 has yes.
    EXPECT_EQ(Checks(list), (std::vector<int>{1, 0, 0, 1}));
    EXPECT_TRUE(list.IsEnabled(0));
    EXPECT_FALSE(list.IsEnabled(2)) << "the defaults' disabled name is greyed";
    EXPECT_EQ(dialog.IsDlgButtonChecked(CDlgAdvancedScsi::kProgramDecides), 1u);
    // The whole control is disabled in this mode, apart from the greying of single rows that
    // IsEnabled(row) tells.
    EXPECT_FALSE(list.IsWindowEnabled());
    EXPECT_FALSE(Enabled(&dialog, CDlgAdvancedScsi::kTest));
    vx::ui::testing::SavePicture(&dialog, "dialog_advanced_scsi");
    Click(&dialog, IDOK);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_TRUE(boxes_.Boxes().empty());
  // The file is written from the checks, so "locked" changes from Yes to No.
  EXPECT_EQ(UserFile(),
            "[SCSI-Access]\n" + names_[0] + "=Yes\n" + names_[1] + "=No\nlocked=No\ngone=Yes\n");
}

TEST_F(AdvancedScsiTest, TheUsersModeWarnsThenTestsTheSelectedName) {
  const std::string before = UserFile();
  CDlgAdvancedScsi dialog(entries_, scratch_.File("").c_str());
  script_.Then([&](ModalRun&) {
    CCheckListBox& list = dialog.GetDeviceList();
    Click(&dialog, CDlgAdvancedScsi::kUserDecides);
    ASSERT_EQ(boxes_.Boxes().size(), 1u);
    EXPECT_EQ(boxes_.Boxes()[0].text,
              "Changes to the device list can, in some cases, cause your system to hang !");
    EXPECT_TRUE(list.IsWindowEnabled());
    EXPECT_FALSE(Enabled(&dialog, CDlgAdvancedScsi::kTest)) << "Test waits for a selection";
    // Clicks the text and not the box, which selects row 1 without changing its check.
    ClickItem(list, 1, false);
    EXPECT_TRUE(Enabled(&dialog, CDlgAdvancedScsi::kTest));
    vx::ui::testing::SavePicture(&dialog, "dialog_advanced_scsi_user_mode");
    const int h = list.GetItemHeight();
    // Compares the same column in row 1, which is selected, and row 3, which is not, each at half
    // the row's height.
    EXPECT_NE(vx::ui::testing::ScreenPixel(&list, 150, h + h / 2),
              vx::ui::testing::ScreenPixel(&list, 150, 3 * h + h / 2))
        << "the selected row is highlighted";

    // No keeps everything; Yes on a system name checks it, on an unknown name unchecks it.
    boxes_.Answer(IDNO);
    Click(&dialog, CDlgAdvancedScsi::kTest);
    EXPECT_EQ(Checks(list), (std::vector<int>{1, 0, 0, 1}));
    boxes_.Answer(IDYES);
    Click(&dialog, CDlgAdvancedScsi::kTest);
    ClickItem(list, 3, false);
    boxes_.Answer(IDYES);
    Click(&dialog, CDlgAdvancedScsi::kTest);
    // The warning is box 0 and the question answered No is box 1. Each Yes then brings a question
    // and a result: 2 and 3 for the system name, 4 and 5 for "gone".
    ASSERT_EQ(boxes_.Boxes().size(), 6u);
    EXPECT_EQ(boxes_.Boxes()[1].text,
              "This operation can, in some cases, cause your system to hang.\nAre you sure you "
              "want to continue ?");
    EXPECT_EQ(boxes_.Boxes()[3].text,
              "The device '" + names_[1] + "' can be used to access a scsi device.");
    EXPECT_EQ(boxes_.Boxes()[3].icon, uint32_t(MB_ICONINFORMATION));
    EXPECT_EQ(boxes_.Boxes()[5].text,
              "The device 'gone' cannot be used to access a scsi device !!!\n(No such device)");
    EXPECT_EQ(boxes_.Boxes()[5].icon, uint32_t(MB_ICONSTOP));
    // Against the start, row 1 went from 0 to 1 and row 3 from 1 to 0; the untested rows kept
    // their checks.
    EXPECT_EQ(Checks(list), (std::vector<int>{1, 1, 0, 0}));
    // The greyed name takes no check from a click; back in the program's mode the list locks.
    ClickItem(list, 2, true);
    EXPECT_EQ(list.GetCheck(2), 0);
    Click(&dialog, CDlgAdvancedScsi::kProgramDecides);
    EXPECT_FALSE(list.IsWindowEnabled());
    Click(&dialog, IDCANCEL);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(UserFile(), before) << "Cancel writes nothing";
}

TEST_F(AdvancedScsiTest, AFailedSaveIsShownAndKeepsTheDialogOpen) {
  std::ofstream(scratch_.File("plain")) << "a file, not a directory";
  // This path runs through a plain file, so no file can be created under it. The slash at the end
  // lets the expected message simply append the file name.
  const std::string blocked = scratch_.File("plain") + "/";
  CDlgAdvancedScsi dialog(entries_, blocked.c_str());
  script_.Then([&](ModalRun&) {
    Click(&dialog, IDOK);
    ASSERT_EQ(boxes_.Boxes().size(), 1u);
    EXPECT_EQ(boxes_.Boxes()[0].text,
              "The SCSI device list could not be saved to " + blocked + "userscsi.ini.");
    Click(&dialog, IDCANCEL);
  });
  // The result comes from the Cancel click, which shows that the failed OK had not ended the
  // dialog.
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

}  // namespace
