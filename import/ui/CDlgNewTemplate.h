#pragma once
// CDlgNewTemplate ("New Manual Conversion Template", template 271): asks for the name of a new
// manual conversion template (edit 1361). OK refuses, with a warning and the focus back on the
// edit, an empty name, a name that is not a plain file name and the name of an existing
// template (TemplateDirectory::CheckNewName); nothing is reserved on disk.
#include "foundation/MString.h"
#include "platform/ui/CDialog.h"

class TemplateDirectory;

class CDlgNewTemplate : public CDialog {
 public:
  static constexpr UINT kTemplate = 271;
  static constexpr int kName = 1361;

  // The names are checked against `templates` (kept, not owned).
  CDlgNewTemplate(const TemplateDirectory& templates, CWnd* parent = nullptr)
      : CDialog(kTemplate, parent), templates_(templates) {}

  // The name the edit starts with (empty unless preset); after OK the accepted name.
  void SetName(const char* name) { name_ = name == nullptr ? "" : name; }
  const MString& GetName() const { return name_; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

 private:
  const TemplateDirectory& templates_;
  MString name_;
};
