#pragma once
// The information dialogs of the free-form objects: "Freeform Curve info" (282) and "Freeform
// Surface info" (281) list, read-only in list box 1140, the lines of cad/NurbsInfoLines for
// their definition (borrowed; SetDefinition must be called before DoModal) at the detail level
// (0 summary, the start; 1 with knots; another level lists nothing). Filling stops when the list
// takes no more lines. OK and Cancel close them; nothing is changed.
#include <cstdint>
#include <vector>

#include "cad/NurbsInfoLines.h"
#include "foundation/MString.h"
#include "platform/ui/CDialog.h"
#include "platform/ui/CListBox.h"

struct MNurbsCurve;
class MNurbsSurface;

class CDlgFreeformInfo : public CDialog {
 public:
  static constexpr UINT kList = 1140;

  void SetDetail(int32_t level) { detail_.SetDetail(level); }

 protected:
  CDlgFreeformInfo(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {}
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* exchange) override;
  // The lines of the definition at `level`; none without a definition.
  virtual std::vector<MString> Lines(uint8_t level) const = 0;

  NurbsInfoDetail detail_;
  int32_t definitionSet_ = 0;
  CListBox list_;
};

class CDlgFreeformCurveInfo : public CDlgFreeformInfo {
 public:
  static constexpr UINT kTemplate = 282;
  explicit CDlgFreeformCurveInfo(CWnd* parent = nullptr) : CDlgFreeformInfo(kTemplate, parent) {}
  void SetDefinition(const MNurbsCurve* definition);

 protected:
  std::vector<MString> Lines(uint8_t level) const override;

 private:
  const MNurbsCurve* definition_ = nullptr;
};

class CDlgFreeformSurfaceInfo : public CDlgFreeformInfo {
 public:
  static constexpr UINT kTemplate = 281;
  explicit CDlgFreeformSurfaceInfo(CWnd* parent = nullptr)
      : CDlgFreeformInfo(kTemplate, parent) {}
  void SetDefinition(const MNurbsSurface* definition);

 protected:
  std::vector<MString> Lines(uint8_t level) const override;

 private:
  const MNurbsSurface* definition_ = nullptr;
};
