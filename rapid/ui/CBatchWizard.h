#pragma once
// CBatchWizard ("LYR Wizard"): the conversion wizard, a property sheet in wizard mode. Its
// pages: the mask page (only with an open project), the file page, the RP-format and the
// calculation page (kinds 0 to 5) and the STL / VRML page (kinds 6 and 7). Its state and rules
// are MBatchWizard's (rapid/), the parameter pages' MLyrParamPages'; the masks come from the
// project through IBatchMaskSource, which the project document implements.
#include <memory>

#include "platform/ui/CPropertySheet.h"
#include "rapid/MBatchWizard.h"

class CPageLyrMaskSelect;
class CPageLyrFileSelect;
class CPageLyrContourParams1;
class CPageLyrContourParams2;
class CPageLyrSTLParams;

class CBatchWizard : public CPropertySheet {
  DECLARE_DYNAMIC(CBatchWizard)

 public:
  static constexpr const char* kCaption = "LYR Wizard";

  CBatchWizard(const char* caption, CWnd* parent, UINT selectPage);
  // Removes the temporary mask exports unless a finished run kept them for its job.
  ~CBatchWizard() override;

  // Runs the wizard: the kind used last, the pages, the modal run. Finish: every mask input
  // exported again with its images and the kind and parameters saved (MBatchWizard::Finish);
  // when that fails the temporaries are gone and the result is IDCANCEL. Cancel removes the
  // temporaries. → ID_WIZFINISH or IDCANCEL (-1 when the sheet could not be shown).
  intptr_t Run(IBatchMaskSource* masks, MBatchRequest* request, MConversionRequest* conversion);
  // After a finished run whose job could not be made: the temporaries go.
  void Discard();

  // The state of the run; null before Run.
  MBatchWizard* State() { return state_.get(); }

 private:
  std::unique_ptr<MBatchWizard> state_;
};
