/*
 * Runs both support pages over one state that exists only during the run, so the values typed
 * there reach the caller's set and the settings file.
 */
#include "rapid/ui/CPyloWizard.h"

#include "rapid/ui/CPagePyloFileSelect.h"
#include "rapid/ui/CPagePyloParams.h"

IMPLEMENT_DYNAMIC(CPyloWizard, CPropertySheet)

CPyloWizard::CPyloWizard(const char* caption, CWnd* parent, std::string settingsFile)
    : CPropertySheet(caption, parent), settingsFile_(std::move(settingsFile)) {
  SetWizardMode();
}

CPyloWizard::~CPyloWizard() = default;

intptr_t CPyloWizard::Run(MPyloParams* params) {
  state_ = std::make_unique<MPyloWizard>(*params, settingsFile_);
  state_->LoadTypes();
  CPagePyloFileSelect files(*state_, *params);
  CPagePyloParams values(*state_, *params);
  AddPage(&files);
  AddPage(&values);
  const intptr_t result = DoModal();
  if (result == intptr_t(ID_WIZFINISH)) state_->WriteSettings();
  state_->SaveTypes();
  // Both pages are locals of this call, so the sheet must give them up before they are destroyed.
  RemovePage(&values);
  RemovePage(&files);
  state_.reset();
  return result;
}
