#include "surface/ui/CDlgStlProperties.h"

#include "surface/mesh/StlPropertiesTexts.h"

CDlgStlProperties::CDlgStlProperties(CWnd* parent) : CDialog(kTemplate, parent) {}

intptr_t CDlgStlProperties::DoModalFor(const MTriangleMesh& mesh, const char* name) {
  mesh_ = &mesh;
  name_ = name;
  return DoModal();
}

BOOL CDlgStlProperties::OnInitDialog() {
  CDialog::OnInitDialog();
  if (mesh_ != nullptr) {
    const StlPropertiesTexts texts = StlPropertiesTexts::Of(*mesh_);
    for (int k = 0; k < 6; ++k) SetDlgItemText(int(kBox[k]), texts.box[k].c_str());
    SetDlgItemText(int(kTriangles), texts.triangles.c_str());
  }
  SetDlgItemText(int(kName), name_.c_str());
  return TRUE;
}
