#pragma once
// CDlgPrimitiveInfo: the shape the primitive information dialogs share (the point's here, the
// CAD primitives' in cad/ui): a form of number edits in millimetres, one 32-bit float per field
// exchanged as a number (a text that is not a number, or is not finite, is refused with the
// framework's message and the dialog stays open), some fields read-only, and an editable flag
// (1 at construction; 0 would disable every edit, but no caller selects it). The dialog only
// carries values: the caller fills them before DoModal and takes them after IDOK.
#include <cstdint>
#include <vector>

#include "platform/ui/CDialog.h"

class CDlgPrimitiveInfo : public CDialog {
 public:
  struct Field {
    UINT id;
    bool readOnly;
  };

  // The form of template `templateId` with `fields` in value order; all values 0.
  CDlgPrimitiveInfo(UINT templateId, std::vector<Field> fields, CWnd* parent);

  // The keyboard-entry commands' mode: the form editable (the default).
  void SetNewObjectMode() { editable_ = 1; }
  // The values in field order; SetValues takes as many as there are fields (extra ones are
  // ignored, missing ones stay).
  const std::vector<float>& GetValues() const { return values_; }
  void SetValues(const std::vector<float>& values);
  const std::vector<Field>& GetFields() const { return fields_; }

 protected:
  void DoDataExchange(CDataExchange* exchange) override;
  BOOL OnInitDialog() override;

 private:
  std::vector<Field> fields_;
  std::vector<float> values_;
  int32_t editable_ = 1;
};
