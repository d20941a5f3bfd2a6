/*
 * Keeps what creation modes have in common: an axis per mode for expressing points, and one
 * counted read-out for the whole program. The constructor and destructor move the count that
 * decides when the read-out is made and destroyed. A mouse move sends the device point through
 * DeviceToAxis and hands the result to the read-out, if there is one.
 */
#include "app/MUpdateCreate.h"

#include <new>

#include "objects/IVAxis.h"
#include "objects/IVEngine.h"
#include "platform/gdi/CDC.h"

namespace {

// The program-wide state of the creation modes: how many are alive, and their one read-out.
struct Shared {
  int32_t count = 0;
  std::unique_ptr<MUpdateCreate::Readout> readout;
};

Shared& State() {
  static Shared shared;
  return shared;
}

}  // namespace

MUpdateCreate::MUpdateCreate(uint32_t id, ReadoutMaker makeReadout) : MMouseMode(id, 0, 0) {
  IVAxis* axis = new (std::nothrow) IVAxis;
  axis_.AssignObject(axis);
  if (axis != nullptr) axis->Release();
  Shared& shared = State();
  // The maker is called only at a count of 0: if it fails, later modes do not try again until the
  // count is back at 0.
  if (shared.count == 0 && makeReadout != nullptr) shared.readout = makeReadout();
  ++shared.count;
}

MUpdateCreate::~MUpdateCreate() {
  Shared& shared = State();
  if (shared.count == 1) shared.readout.reset();
  --shared.count;
}

int32_t MUpdateCreate::GetCount() { return State().count; }

MUpdateCreate::Readout* MUpdateCreate::GetReadout() { return State().readout.get(); }

IVAxis* MUpdateCreate::GetAxis() const { return IVAxis::From(axis_.GetObject()); }

IVAxisOrient* MUpdateCreate::GetAxisOrient() const { return IVAxisOrient::From(axis_.GetObject()); }

bool MUpdateCreate::SetAxis(MDynBase* axis) {
  const IVAxis* source = IVAxis::From(axis);
  MDynBase* copy = source != nullptr ? source->CreateNew() : nullptr;
  if (copy == nullptr) return false;
  axis_.AssignObject(copy);
  return true;
}

void MUpdateCreate::DeviceToAxis(IVEngine& engine, float point[3]) const {
  // A plain IVAxis is the identity, as the default oriented axis is.
  const IVAxisOrient identity;
  const IVAxisOrient* oriented = GetAxisOrient();
  engine.SetObjectTransformFrom(oriented != nullptr ? *oriented : identity, 0);
  engine.DeviceToObject(point[0], point[1], point[2]);
}

void MUpdateCreate::MouseMove(IVEngine& engine, uint32_t, int32_t x, int32_t y, float depth) {
  Readout* readout = GetReadout();
  if (readout == nullptr) return;
  // The background depth is a marker, not a position, so it is caught before the conversion.
  if (depth == kBackground) {
    readout->Clear();
    return;
  }
  float point[3] = {float(x), float(y), depth};
  DeviceToAxis(engine, point);
  readout->SetPosition(point[0], point[1], point[2]);
}

void MUpdateCreate::ShowCreationInfo(uint32_t) {
  if (Readout* readout = GetReadout()) readout->ShowNormal();
}

// LineTo leaves out its end point, so a pick at (10, 20) touches the single pixel (10, 20). The
// pick must still be in device coordinates, not yet converted.
void MUpdateCreate::DrawPickMarker(CDC& dc, const float pick[3]) {
  const int32_t c = int32_t(pick[0]), r = int32_t(pick[1]);
  dc.MoveTo(c, r);
  dc.LineTo(c + 1, r + 1);
}
