#pragma once
// What the window tests of a mask's conversion by real workers share: the modal step that takes
// a project's mask from the conversion wizard's mask page to one output, the wait for the batch
// list to run every queued job, and the part of a CLI file that holds its layers.
#include <gtest/gtest.h>

#include <string>

#include "platform/MessageBoxService.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "rapid/ui/CBatchDialog.h"
#include "rapid/ui/CBatchWizard.h"
#include "rapid/ui/CPageLyrContourParams2.h"
#include "rapid/ui/CPageLyrMaskSelect.h"

namespace mask_conversion {

// Queues the step for the next conversion wizard: it adds the mask named `mask` (as the mask
// list shows it), names the output `output`, chooses format `kind` (the mask page's list:
// 0 CLI, 6 STL) and finishes; a CLI run sets the layer thickness to `thickness` (mm, as typed)
// on the calculation page first. The last message box is shown when a page refuses.
inline void ConvertMask(vx::ui::ModalScript& script, const vx::platform::ScriptMessageBoxSink& boxes,
                        std::string mask, int kind, std::string output, std::string thickness) {
  script.Then([&boxes, mask, kind, output, thickness](vx::ui::ModalRun& modal) {
    const auto lastBox = [&] { return boxes.Boxes().empty() ? "" : boxes.Boxes().back().text; };
    auto* sheet = dynamic_cast<CBatchWizard*>(modal.window);
    ASSERT_NE(sheet, nullptr);
    auto* page = dynamic_cast<CPageLyrMaskSelect*>(sheet->GetActivePage());
    ASSERT_NE(page, nullptr);
    int row = 0;
    while (row < page->Masks().GetItemCount() &&
           std::string(page->Masks().GetCell(row, 0)->text_.c_str()) != mask) ++row;
    ASSERT_LT(row, page->Masks().GetItemCount()) << mask;
    page->Masks().SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    page->GetDlgItem(CPageLyrMaskSelect::kAdd)->SendMessage(BM_CLICK);
    ASSERT_EQ(page->Rows().GetItemCount(), 1);
    page->Rows().GetCell(0, 1)->text_ = output.c_str();
    page->Format().SetCurSel(kind);
    ASSERT_TRUE(sheet->PressButton(PSBTN_NEXT)) << lastBox();
    if (kind == 0) {
      ASSERT_TRUE(sheet->PressButton(PSBTN_NEXT)) << lastBox();
      sheet->GetActivePage()->SetDlgItemText(CPageLyrContourParams2::kThickness, thickness.c_str());
    }
    sheet->PressButton(PSBTN_FINISH);
  });
}

// Lets the list run its queued jobs until no worker runs and none is queued → false when that
// takes longer than two minutes.
inline bool RunQueuedJobs(CBatchDialog& dialog) {
  return vx::ui::testing::FlushUntil(
      [&] { return !dialog.GetList().HasWorker() && dialog.GetList().Queue().QueuedJobs() == 0; },
      120000);
}

// A CLI file's text from "$$DIMENSION/" on (the header before it holds the date); empty when
// there is none.
inline std::string FromDimension(const std::string& cli) {
  const size_t at = cli.find("$$DIMENSION/");
  return at == std::string::npos ? std::string() : cli.substr(at);
}

}  // namespace mask_conversion
