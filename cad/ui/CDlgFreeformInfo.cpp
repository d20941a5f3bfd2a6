/*
 * Fills a list box once, when the dialog opens, with lines the derived class makes from a borrowed
 * definition. SetDefinition stores the typed pointer and the flag that the base class tests, so
 * both must change together.
 */
#include "cad/ui/CDlgFreeformInfo.h"

#include "platform/ui/DataExchange.h"

void CDlgFreeformInfo::DoDataExchange(CDataExchange* exchange) {
  CDialog::DoDataExchange(exchange);
  DDX_Control(exchange, int(kList), list_);
}

BOOL CDlgFreeformInfo::OnInitDialog() {
  CDialog::OnInitDialog();
  list_.ResetContent();
  // Both conditions leave the list empty but the dialog open: an unknown detail level, or no
  // definition set.
  if (detail_.valid == 0 || definitionSet_ == 0) return TRUE;
  for (const MString& line : Lines(detail_.level))
    if (list_.AddString(line.c_str()) < 0) break;
  return TRUE;
}

void CDlgFreeformCurveInfo::SetDefinition(const MNurbsCurve* definition) {
  definition_ = definition;
  definitionSet_ = definition != nullptr ? 1 : 0;
}

std::vector<MString> CDlgFreeformCurveInfo::Lines(uint8_t level) const {
  return definition_ != nullptr ? NurbsCurveInfoLines(*definition_, level) : std::vector<MString>();
}

void CDlgFreeformSurfaceInfo::SetDefinition(const MNurbsSurface* definition) {
  definition_ = definition;
  definitionSet_ = definition != nullptr ? 1 : 0;
}

std::vector<MString> CDlgFreeformSurfaceInfo::Lines(uint8_t level) const {
  return definition_ != nullptr ? NurbsSurfaceInfoLines(*definition_, level)
                                : std::vector<MString>();
}
