#pragma once
// CPyloWizard: the support wizard, a property sheet in wizard mode over a support parameter
// set (not owned) with two pages: the file page (CPagePyloFileSelect) and the parameter page
// (CPagePyloParams). Its rules and settings are MPyloWizard's.
#include <memory>
#include <string>

#include "platform/ui/CPropertySheet.h"
#include "rapid/MPyloWizard.h"

class CPagePyloFileSelect;
class CPagePyloParams;

class CPyloWizard : public CPropertySheet {
  DECLARE_DYNAMIC(CPyloWizard)

 public:
  // The batch list's caption.
  static constexpr const char* kCaption = "Pylo - Support Generator Wizard";

  // `settingsFile`: the settings file of the formats and values ("quorvand.ini").
  CPyloWizard(const char* caption, CWnd* parent, std::string settingsFile);
  ~CPyloWizard() override;

  // Runs the wizard on `params`: the formats used last are loaded, the pages made and run;
  // unless cancelled the support values of the chosen format are stored; the formats are
  // stored in any case → ID_WIZFINISH or IDCANCEL (-1 when the sheet could not be shown).
  intptr_t Run(MPyloParams* params);

  // The state of the running wizard; null outside Run.
  MPyloWizard* State() { return state_.get(); }

 private:
  std::string settingsFile_;
  std::unique_ptr<MPyloWizard> state_;
};
