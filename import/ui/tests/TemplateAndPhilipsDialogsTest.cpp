// The template list dialogs (270, 271) over a program directory of the test's own, reached
// from the manual conversion's "..." button and on their own, and the Philips options (156)
// answering the header length of a Philips disk file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "foundation/tests/ScratchDirectory.h"
#include "import/MDiskFileEntry.h"
#include "import/MReaderPhilips.h"
#include "import/MTemplateSettings.h"
#include "import/testing/ReaderFileWriters.h"
#include "import/ui/CDlgConversionTemplates.h"
#include "import/ui/CDlgManualConversion.h"
#include "import/ui/CDlgNewTemplate.h"
#include "import/ui/CDlgPhilipsOptions.h"
#include "import/ui/tests/ImportUiTest.h"
#include "platform/ui/tests/UiTestSupport.h"

namespace {

using vx::ui::ModalRun;
using vx::ui::testing::ItemText;

// The scratch directory plays the program directory: the dialogs find and write their templates
// and quorvand.ini there, and the tests check the files afterwards.
class TemplateAndPhilipsDialogsTest : public ImportUiTest {
 protected:
  void SetUp() override {
    ImportUiTest::SetUp();
    if (IsSkipped()) return;
  }
  // Types the name into the new-template dialog and presses OK.
  static void Name(CWnd* dialog, const char* name) {
    dialog->SetDlgItemText(CDlgNewTemplate::kName, name);
    Click(dialog, IDOK);
  }
  // Gives an empty string when no box was shown, so a comparison fails instead of reading the back
  // of an empty list.
  std::string LastBox() const { return boxes_.Boxes().empty() ? "" : boxes_.Boxes().back().text; }

  ScratchDirectory scratch_;
};

TEST_F(TemplateAndPhilipsDialogsTest, NewFromTheChooseButtonHoldsTheDefaultsAndBecomesCurrent) {
  // 524288 bytes, room for 512 x 512 two-byte pixels, the size a fresh template is expected to
  // hold.
  scratch_.WriteFile("scan.raw", std::string(512 * 512 * 2, '\0'));
  CDlgManualConversion dialog(nullptr, scratch_.Path().c_str());
  // The three steps nest: the click on the choose button opens the list, whose New opens the name
  // dialog. Each click returns when the inner dialog has closed, so the checks after this one see
  // the result of the other two steps.
  script_.Then([&](ModalRun&) {
    // 300 differs from the default, so finding 512 later shows that the form was refilled from the
    // new template.
    dialog.SetDlgItemText(CDlgManualConversion::kHorizontalSize, "300");
    Click(&dialog, CDlgManualConversion::kChooseTemplate);
    // The new template became the current one, with the defaults of a fresh template.
    EXPECT_EQ(ItemText(&dialog, CDlgManualConversion::kTemplateName), "Knee");
    EXPECT_EQ(ItemText(&dialog, CDlgManualConversion::kHorizontalSize), "512");
    Click(&dialog, IDCANCEL);
  });
  script_.Then([&](ModalRun& run) {
    EXPECT_EQ(run.text, "Manual Conversion Templates");
    auto* templates = static_cast<CDlgConversionTemplates*>(run.window);
    // Nothing listed: "&Use" is disabled.
    EXPECT_EQ(templates->GetList().GetCount(), 0);
    EXPECT_FALSE(Enabled(templates, IDOK));
    vx::ui::testing::SavePicture(templates, "dialog_conversion_templates_empty");
    // No click on OK follows: accepting the new name has to close this list as well, or the choose
    // button's click would not return.
    Click(templates, CDlgConversionTemplates::kNew);
  });
  script_.Then([&](ModalRun& run) {
    EXPECT_EQ(run.text, "New Manual Conversion Template");
    EXPECT_EQ(ItemText(run.window, CDlgNewTemplate::kName), "");
    vx::ui::testing::SavePicture(run.window, "dialog_new_template");
    // Each refused name must give its own message and leave the dialog open for the next try. The
    // second one would point outside the program directory.
    const struct {
      const char* name;
      const char* message;
    } refused[] = {
        {"", "Please provide a name for the new template."},
        {"../Knee", "The name you provided is not a plain file name, please provide another name."},
    };
    for (const auto& r : refused) {
      Name(run.window, r.name);
      EXPECT_EQ(LastBox(), r.message);
      EXPECT_TRUE(run.window->IsWindowVisible());
    }
    Name(run.window, "Knee");
  });
  EXPECT_EQ(dialog.DoModal(scratch_.Path("scan.raw").c_str(), false), IDCANCEL);
  MReaderTemplate written;
  // Width and swap type start at values other than the expected ones, so the 512 and 7 below must
  // have come from the file.
  written.imageWidth = 1;
  written.swapType = 0;
  written.ReadSettings(scratch_.Path("Knee.tpl").c_str());
  EXPECT_EQ(written.imageWidth, 512);
  EXPECT_EQ(written.imageHeight, 512);
  EXPECT_STREQ(written.pixelType.c_str(), "US");
  EXPECT_EQ(written.swapType, 7);
  // The outer dialog was cancelled, yet the new template is recorded as the default.
  EXPECT_NE(scratch_.ReadFile("quorvand.ini").find("DefTemplate=Knee"), std::string::npos);
  EXPECT_FALSE(scratch_.Exists("../Knee.tpl"));
}

TEST_F(TemplateAndPhilipsDialogsTest, CopyDeleteAndFailedWrites) {
  MReaderTemplate head;
  head.imageWidth = 256;
  // The file ends in .TPL while the path below says .tpl, so listing and selecting it must ignore
  // the case of the extension.
  ASSERT_TRUE(head.WriteSettings(scratch_.Path("Head.TPL").c_str()));
  // A directory under a template's name makes a write to that name fail. It must not be listed
  // either, as the count of 1 below shows.
  std::filesystem::create_directories(scratch_.Path("Blocked.tpl"));
  CDlgConversionTemplates dialog(scratch_.Path().c_str());
  MReaderTemplate settings;
  MFileName path(scratch_.Path("Head.tpl").c_str());
  script_.Then([&](ModalRun&) {
    // The current template is selected; a copy under the preset name is refused.
    ASSERT_EQ(dialog.GetList().GetCount(), 1);
    EXPECT_EQ(dialog.GetList().GetCurSel(), 0);
    vx::ui::testing::SavePicture(&dialog, "dialog_conversion_templates");
    Click(&dialog, CDlgConversionTemplates::kCopy);
  });
  script_.Then([&](ModalRun& run) {
    EXPECT_EQ(ItemText(run.window, CDlgNewTemplate::kName), "Head");
    // OK on the untouched preset collides with the template being copied; the dialog stays open
    // and Head2 is then accepted.
    Click(run.window, IDOK);
    EXPECT_EQ(LastBox(), "The name you provided already exists, please provide another name.");
    Name(run.window, "Head2");
  });
  ASSERT_EQ(dialog.DoModal(settings, path), IDOK);
  // The path goes in as the current template and comes back as the chosen one, with settings
  // holding the copied width of 256.
  EXPECT_EQ(std::string(path.GetPath()), scratch_.Path("Head2.tpl"));
  EXPECT_EQ(settings.imageWidth, 256);

  CDlgConversionTemplates again(scratch_.Path().c_str());
  script_.Then([&](ModalRun&) {
    // A write that fails is shown and the dialog stays open.
    Click(&again, CDlgConversionTemplates::kNew);
    EXPECT_NE(LastBox().find("Blocked.tpl"), std::string::npos);
    EXPECT_TRUE(again.IsWindowVisible());
    // Deleting every template leaves "&Use" disabled.
    for (int left : {1, 0}) {
      again.GetList().SetCurSel(0);
      // The answer is queued first because the confirmation box opens during the click.
      boxes_.Answer(IDYES);
      Click(&again, CDlgConversionTemplates::kDelete);
      // rfind from position 0 is a prefix test; it fits both Head and Head2, so the order of the
      // list does not matter.
      EXPECT_EQ(LastBox().rfind("Are you sure you want to delete the Head", 0), 0u);
      EXPECT_EQ(again.GetList().GetCount(), left);
    }
    EXPECT_FALSE(Enabled(&again, IDOK));
    Click(&again, CDlgConversionTemplates::kDelete);
    EXPECT_EQ(LastBox(), "Please select a template to delete.");
    Click(&again, IDCANCEL);
  });
  script_.Then([&](ModalRun& run) { Name(run.window, "Blocked"); });
  MFileName unchanged(scratch_.Path("Other.tpl").c_str());
  EXPECT_EQ(again.DoModal(settings, unchanged), IDCANCEL);
  EXPECT_EQ(std::string(unchanged.GetPath()), scratch_.Path("Other.tpl"));
  // The file goes under the name it has on disk, upper-case extension included.
  EXPECT_FALSE(scratch_.Exists("Head.TPL"));
}

TEST_F(TemplateAndPhilipsDialogsTest, PhilipsOptionsStartAtDiskAndCancelKeepsTheLastChoice) {
  vx::import::testing::PhilipsFile file;
  file.pixels = vx::import::testing::Pixels::Pattern(12, 12, 3000);
  const vx::import::testing::Bytes bytes = file.Write();
  scratch_.WriteFile("ct.img", std::string(bytes.begin(), bytes.end()));
  // One dialog object serves all the runs, since the remembered choice is what is being tested.
  CDlgPhilipsOptions dialog;
  // Run one opens on disk and accepts tape, giving 8192. Run two opens on tape and picks disk but
  // cancels, and the reader reports 1024. Run three opens on tape again, which shows that the
  // cancelled pick was not kept.
  const struct {
    int expectedChecked, click, answer;
    uint32_t headerBytes;
  } runs[] = {
      {CDlgPhilipsOptions::kDisk, CDlgPhilipsOptions::kTape, IDOK, 8192},
      {CDlgPhilipsOptions::kTape, CDlgPhilipsOptions::kDisk, IDCANCEL, 1024},
      {CDlgPhilipsOptions::kTape, CDlgPhilipsOptions::kTape, IDOK, 8192},
  };
  for (const auto& r : runs) {
    // A new entry and reader for each run, so the header length set in one run cannot carry into
    // the next.
    MDiskFileEntry entry(scratch_.Path("ct.img").c_str());
    ASSERT_EQ(entry.DetectImageFileType(), MDiskFileEntry::kPhilips);
    auto* reader = dynamic_cast<MReaderPhilips*>(entry.reader.get());
    ASSERT_NE(reader, nullptr);
    script_.Then([&](ModalRun& run) {
      EXPECT_EQ(run.text, "Philips Conversion Options");
      EXPECT_EQ(dialog.IsDlgButtonChecked(r.expectedChecked), UINT(BST_CHECKED));
      if (&r == &runs[0]) vx::ui::testing::SavePicture(&dialog, "dialog_philips_options");
      Click(&dialog, r.click);
      Click(&dialog, r.answer);
    });
    EXPECT_EQ(dialog.AskHeaderMode(*reader), r.answer == IDOK);
    EXPECT_EQ(reader->GetHeaderBytes(), r.headerBytes);
  }
}

}  // namespace
