/*
 * Runs the conversion wizard modally over parameter sets owned by the caller, and turns the
 * outcome into either a finished state or a discarded one. The state object is kept after Run, so
 * that the caller can still call Discard when a finished run yields no job.
 */
#include "rapid/ui/CBatchWizard.h"

#include "rapid/ui/CPageLyrContourParams1.h"
#include "rapid/ui/CPageLyrContourParams2.h"
#include "rapid/ui/CPageLyrFileSelect.h"
#include "rapid/ui/CPageLyrMaskSelect.h"
#include "rapid/ui/CPageLyrSTLParams.h"

IMPLEMENT_DYNAMIC(CBatchWizard, CPropertySheet)

CBatchWizard::CBatchWizard(const char* caption, CWnd* parent, UINT selectPage)
    : CPropertySheet(caption, parent, selectPage) {
  SetWizardMode();
}

CBatchWizard::~CBatchWizard() = default;

intptr_t CBatchWizard::Run(IBatchMaskSource* masks, MBatchRequest* request,
                           MConversionRequest* conversion) {
  state_ = std::make_unique<MBatchWizard>(*request, *conversion, masks);
  state_->Start();
  // The sheet is given the addresses of these local pages, so the loop at the end of the function
  // takes them out again before they go out of scope.
  CPageLyrMaskSelect maskPage(*state_);
  CPageLyrFileSelect filePage(*state_);
  CPageLyrContourParams1 formatPage(*conversion);
  CPageLyrContourParams2 calculationPage(*conversion);
  CPageLyrSTLParams meshPage(*conversion);
  if (state_->HasMaskPage()) AddPage(&maskPage);
  AddPage(&filePage);
  AddPage(&formatPage);
  AddPage(&calculationPage);
  AddPage(&meshPage);
  intptr_t result = DoModal();
  if (result == intptr_t(ID_WIZFINISH)) {
    // A failed Finish is reported as a cancel, so the caller queues nothing.
    if (!state_->Finish()) result = IDCANCEL;
  } else {
    // Reached for a cancel and also when the sheet could not be shown.
    state_->Discard();
  }
  while (GetPageCount() > 0) RemovePage(GetPage(0));
  return result;
}

void CBatchWizard::Discard() {
  if (state_ != nullptr) state_->Discard();
}
