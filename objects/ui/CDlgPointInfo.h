#pragma once
// CDlgPointInfo (template 245, "Point info"): the point's x, y, z (edits 1312, 1313, 1286) in
// millimetres. LoadFrom copies the point's position into the form, StoreTo writes the form back.
#include "objects/ui/CDlgPrimitiveInfo.h"

class IVPoint;

class CDlgPointInfo : public CDlgPrimitiveInfo {
 public:
  static constexpr UINT kTemplate = 245;

  explicit CDlgPointInfo(CWnd* parent = nullptr);

  void LoadFrom(const IVPoint& point);
  void StoreTo(IVPoint& point) const;
};
