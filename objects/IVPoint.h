#pragma once
// IVPoint: a single point in space (millimetres, in the object's own coordinates), drawn as a
// dot in the 3D view and as a small cross on the slice views within 0.1 of it. A point may be
// defined by two sources, a plane (source 0, IVPlaneSource) and a line (source 1,
// IVLineSource): it is then their intersection and follows them.
//
// Names: the default constructor (the class record's) names the point "Point N" with a
// process-wide counter raised first ("Point 1" for the first); the position constructors leave
// the name empty and the colour zero. The colour (white from the default constructor) overrides
// the record's.
//
// Dependency: UpdateFromDependencies (unless detached) intersects plane and line: with fewer
// than two sources, sources that are not a plane and a line, an invalid source, or a line
// parallel to the plane (|SafeDot(N, B − A)| ≤ 2⁻²³) the point is invalid and keeps its old
// position; else position = A − s·(B − A), s = SafeDot(N, A − P0) / SafeDot(N, B − A), valid.
// UpdateChangedFlag: 1 when not detached and a source changed, else 0. A dependent point is not
// moved by ApplyTransform.
//
// Mouse: HitTest answers part 1 when the pointer's point (carried back into the point's
// coordinates by the engine) lies closer than 1.0; nothing is hit where no depth is stored.
// Popup commands: 0x4001 announces the deletion (hint 18); 0x4002 is the properties dialog's,
// which the window layer attaches.
//
// Drawing (record IVParPoint): Draw3D, outside the slice state, draws the position with the
// point routine and the record's part in the object's colour. Draw2D, in the slice state and in
// the record's drawPass only, when the slice plane of the engine's clip part lies within 0.1:
// with h = marker size / 2 and (X, Y) the device point (truncated), the lines (X − h, Y) →
// (X + h + 1, Y) and (X, Y − h) → (X, Y + h + 1), a pen of the record's style, width 0 and the
// object's colour, the record's mix mode; pen and mix mode restored. Both true.
//
// Record: chunk "POINT" 2.1 holding "MUID", the "IVDEPD" part and "DATA" 1.0 with the position
// (three float32). A flat record of major version 1 holds the floats directly; another flat
// major version fails. In the nested form only "DATA" 1.x counts and must hold the three floats;
// without one the position stays. A position that is not finite is refused.
//
// Registered as "IVPoint", tag "POINT", version 1.0, base "IVDependency", with a create
// function. Pass mask 7.
#include <cstdint>

#include "foundation/MDynClass.h"
#include "objects/IVDependency.h"
#include "objects/MColor.h"

class MBinaryFile;

// a·b, except 2⁻²³ when all six components are below √ε (3.4526698e-4) in magnitude and
// 3.4028235e38 when any is above √(FLT_MAX / 3) (6.1489143e18).
double SafeDot(const float a[3], const float b[3]);

class IVPoint : public IVDependency {
 public:
  static MDynClass classIVPoint;
  static MDynBase* Create();

  // Popup commands.
  static constexpr uint32_t kDeleteCommand = 0x4001;
  static constexpr uint32_t kPropertiesCommand = 0x4002;
  // The part code of a hit.
  static constexpr uint32_t kHitPart = 1;

  // (0, 0, 0), white, "Point N".
  IVPoint();
  // The position; colour zero, no name.
  IVPoint(float x, float y, float z);
  explicit IVPoint(const float position[3]);
  IVPoint(const IVPoint& other);

  void SetPosition(float x, float y, float z);
  void GetPosition(float& x, float& y, float& z) const;
  const float* Position() const { return position_; }
  MColor color;

  // Unless detached: the plane and the line become sources 0 and 1 (AddDependencies, which
  // updates the point) → true; false when detached or a link is refused.
  bool SetPlaneAndLine(const MObjectRef& plane, const MObjectRef& line);
  // ReexpressInAxis (AxisChange.h).
  bool InitTransformFromAxis(MDynBase* axis);

  // --- MDependency -----------------------------------------------------------------------------
  void UpdateFromDependencies() override;
  void UpdateChangedFlag() override;

  // --- IVObject ------------------------------------------------------------------------------
  MObjectRef CreatePar() const override;
  bool Draw3D(IVEngine& engine, IVPar* record) override;
  bool Draw2D(IVEngine& engine, IVPar* record, CDC& dc, int pass) override;
  bool ApplyTransform(const MTransform& t) override;

  // --- IVObjectMouse -------------------------------------------------------------------------
  uint32_t HitTest(IVPar* record, IVEngine& engine, float x, float y, float z,
                   uint32_t modeId) override;
  // kDeleteCommand: the deletion announced with the engine as source → true; anything else
  // false (the window layer handles kPropertiesCommand).
  bool OnPopupCommand(uint32_t commandId, IVPar* record, IVEngine& engine) override;

  // --- Registry operations -------------------------------------------------------------------
  // A new point through the registry (a fresh name, white) with the position only, count 0.
  MDynBase* CreateNew() const override;
  bool Write(MBinaryFile& stream) override;
  bool Read(MBinaryFile& stream) override;
  const MDynClass* GetDynClass() const override;
  void* Cast(const MDynClass* descriptor) override;
  static IVPoint* From(MDynBase* object);
  static IVPoint* From(const MObjectRef& object) { return From(object.GetObject()); }

 protected:
  bool TakeStateFrom(MDynBase& read) override;

 private:
  float position_[3] = {0.0f, 0.0f, 0.0f};
};
