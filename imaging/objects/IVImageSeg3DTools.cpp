// The segmentation tools of the image slice: the mouse slots of IVImageSeg3D. Until the tools
// are built the slots keep the behaviour of IVObjectMouse: the slice takes no mouse event.
#include "imaging/objects/IVImageSeg3D.h"

bool IVImageSeg3D::AppendPopupMenu(IVPar* record, CMenu& menu, uint32_t part) {
  return IVObjectMouse::AppendPopupMenu(record, menu, part);
}

uint32_t IVImageSeg3D::HitTest(IVPar* record, IVEngine& engine, float x, float y, float z,
                               uint32_t modeId) {
  return IVObjectMouse::HitTest(record, engine, x, y, z, modeId);
}

void IVImageSeg3D::SetCursor(IVPar* record, IVEngine& engine, float x, float y, float z,
                             uint32_t part) {
  IVObjectMouse::SetCursor(record, engine, x, y, z, part);
}

bool IVImageSeg3D::LButtonDown(IVPar* record, IVEngine& engine, uint32_t keyFlags, float x,
                               float y, float z, uint32_t part) {
  return IVObjectMouse::LButtonDown(record, engine, keyFlags, x, y, z, part);
}

void IVImageSeg3D::LButtonUp(IVPar* record, IVEngine& engine, uint32_t keyFlags, float x, float y,
                             float z, uint32_t part) {
  IVObjectMouse::LButtonUp(record, engine, keyFlags, x, y, z, part);
}

void IVImageSeg3D::LDragMove(IVPar* record, IVEngine& engine, uint32_t keyFlags, float x, float y,
                             float z, uint32_t part) {
  IVObjectMouse::LDragMove(record, engine, keyFlags, x, y, z, part);
}

bool IVImageSeg3D::OnPopupCommand(uint32_t commandId, IVPar* record, IVEngine& engine) {
  return IVObjectMouse::OnPopupCommand(commandId, record, engine);
}
