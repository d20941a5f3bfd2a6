#pragma once
// CDlgStlProperties (template 280, "STL Properties"): shows, read-only, the name given, the
// triangle count and the box in millimetres of a mesh (the texts of StlPropertiesTexts). OK and
// Cancel close it; nothing is changed.
#include "foundation/MString.h"
#include "platform/ui/CDialog.h"

class MTriangleMesh;

class CDlgStlProperties : public CDialog {
 public:
  static constexpr UINT kTemplate = 280;
  static constexpr UINT kName = 1143;
  static constexpr UINT kTriangles = 1410;
  // In the order minX, minY, minZ, maxX, maxY, maxZ.
  static constexpr UINT kBox[6] = {1407, 1408, 1409, 1413, 1414, 1415};

  explicit CDlgStlProperties(CWnd* parent = nullptr);

  // Runs the dialog for `mesh` (it must outlive the run) named `name` → the modal result.
  intptr_t DoModalFor(const MTriangleMesh& mesh, const char* name);

 protected:
  BOOL OnInitDialog() override;

 private:
  const MTriangleMesh* mesh_ = nullptr;
  MString name_;
};
