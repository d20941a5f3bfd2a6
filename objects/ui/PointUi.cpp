/*
 * Copies the point into a modal form and back only after IDOK, then sends the hint with the point
 * in slot 0; sending comes last so that receivers reading the point find its new position.
 */
#include "objects/ui/PointUi.h"

#include "objects/IVEngine.h"
#include "objects/IVPoint.h"
#include "objects/MUpdateInfo.h"
#include "objects/ui/CDlgPointInfo.h"

bool PointUi::AppendPopupMenu(IVObjectMouse&, IVPar*, CMenu& menu, uint32_t part) const {
  return AppendDeleteAndProperties(menu, part);
}

bool PointUi::EditProperties(IVObjectMouse& object, const MUpdateBase& source, CWnd* parent) const {
  IVPoint* point = IVPoint::From(&object);
  if (point == nullptr) return false;
  CDlgPointInfo dialog(parent);
  dialog.LoadFrom(*point);
  if (dialog.DoModal() != IDOK) return false;
  dialog.StoreTo(*point);
  MUpdateInfo hint(source);
  hint.SetCode(MUpdateInfo::kObjectChanged);
  hint.SetObject(0, point);
  hint.Send();
  return true;
}
