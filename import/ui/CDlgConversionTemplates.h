#pragma once
// CDlgConversionTemplates ("Manual Conversion Templates", template 270): the templates of the
// program directory in a sorted list (1360), with "&Use" (IDOK, also a double click), "&New..",
// "C&opy...", "&Delete" and Help. Using, creating or copying a template fills the caller's
// template object and path and closes with IDOK; Cancel leaves both alone. A read or write that
// fails is shown and the dialog stays open. The rules are TemplateDirectory's.
#include "foundation/MFileName.h"
#include "import/TemplateDirectory.h"
#include "platform/ui/CDialog.h"
#include "platform/ui/CListBox.h"

class MTemplateSettings;

class CDlgConversionTemplates : public CDialog {
 public:
  static constexpr UINT kTemplate = 270;
  static constexpr int kList = 1360;
  static constexpr int kNew = 1015;
  static constexpr int kCopy = 1364;
  static constexpr int kDelete = 1016;
  static constexpr int kHelp = 1366;

  // The templates of `programDirectory`.
  explicit CDlgConversionTemplates(const char* programDirectory, CWnd* parent = nullptr)
      : CDialog(kTemplate, parent), templates_(programDirectory) {}

  // Runs the dialog on the caller's template object and path (kept for the run) → IDOK when
  // the object holds the chosen template's values and the path names its file, else IDCANCEL.
  intptr_t DoModal(MTemplateSettings& settings, MFileName& path);
  using CDialog::DoModal;
  // Rebuilds the list from the directory; "&Use" is enabled only when it holds an entry.
  void FillList();

  CListBox& GetList() { return list_; }
  const TemplateDirectory& GetTemplates() const { return templates_; }

 protected:
  void DoDataExchange(CDataExchange* exchange) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnNew();
  void OnCopy();
  void OnDelete();
  void OnHelp();
  DECLARE_MESSAGE_MAP()

 private:
  // The selected name → false, after the warning `none`, when nothing is selected.
  bool Selected(MString& name, const char* none);
  // The new template's entry selected, then IDOK.
  void Chosen(const char* name);

  TemplateDirectory templates_;
  CListBox list_;
  MTemplateSettings* settings_ = nullptr;
  MFileName* path_ = nullptr;
};
