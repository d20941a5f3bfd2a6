#pragma once
// IVCylImplant: one planned dental implant, a solid cylinder that starts at p1, points towards
// p2 and has the diameter and length of a catalogue type (ImplantCatalogue.h), with the
// implant system and the type's variant code. Coordinates in millimetres in the object's own
// axis system, angles in degrees.
//
// Members held by value, both permanent (no handle ever deletes them): the cylinder mesh
// (IVSTLData, mesh units of 1/10000 mm) and a section (IVSection) whose source is that mesh.
// The mesh is not stored; RebuildMesh makes it from p1, p2, radius and length: the cylinder
// runs from p1 for `length` along p2 − p1 (along z when p1 = p2); the distance between the
// points plays no part. A radius or length the mesh cannot hold (below 10 units, not finite,
// or a placed coordinate beyond ±214748 mm) leaves the mesh empty.
//
// Record: chunk "IVCYL" 2.1 holding the IVObjectMouse level (no part of its own) and "DATA" 1.2
// with p1, p2 (3 float32 each), radius, length, extra (float32), system (u32) and type (i32):
// 44 bytes; system and type only from version 1.1 on (36 bytes before). A flat record (major version below 2)
// holds the same fields directly, read with the outer chunk's version. An implant has no
// identity (no "MUID"). Reading refuses (false, the implant unchanged): a "DATA" chunk of
// another major version, fields that do not fit their chunk, a value that is not finite, a
// radius or length that is not positive, and a system above 7. Without "DATA" the fields stay.
// Not stored: the name (a read implant takes the next one), diameter, the reslice angle, and
// active, visible and shading, which keep their initial values.
//
// Mouse (the engine holds the implant's transform while it is offered an event): a pick with a
// depth hits p1 (kPartStart) when the Manhattan distance is below 4 mm, else p2 (kPartEnd),
// else the axis (kPartAxis, IsPointNearSegment with 0.1 mm); an inactive implant is never hit.
// An end point is dragged parallel to the screen: copies of both points in device
// coordinates follow the mouse with an inverted line; the button up writes them back, rebuilds
// the mesh and sends hint 16; CancelDrag (a lost capture) leaves the implant as it was.
//
// Popup commands, in menu order (kPopupEntries; the window layer builds the menu through
// ObjectUiRegistry): kDeleteCommand (active only: hint 18), kPropertiesCommand and
// kExportCommand (the window layer's: the property dialog and the file dialog), kShadeCommand
// (toggles shaded and unshaded, hint 16), kActiveCommand (toggles, hint 16 without sender) and
// kVisibleCommand (active only, toggles, hint 16).
//
// Registered as "IVCylImplant", tag "IVCYL", version 1.2, base "IVObjectMouse", with a create
// function. Pass mask 5 (the 3D and direct passes).
#include <cstdint>
#include <cstdio>

#include "foundation/MDynClass.h"
#include "foundation/MString.h"
#include "implant/EndPointDrag.h"
#include "objects/IVObjectMouse.h"
#include "surface/objects/IVSTLData.h"
#include "surface/objects/IVSection.h"

class MBinaryFile;
class MUpdateBase;

class IVCylImplant : public virtual IVObjectMouse {
 public:
  static MDynClass classIVCylImplant;
  static MDynBase* Create();

  // The bytes of a version 1.1 "DATA" chunk.
  static constexpr uint32_t kFieldBytes = 44;
  static constexpr uint32_t kHighestSystem = 7;
  // Part codes.
  static constexpr uint32_t kPartAxis = 2;
  static constexpr uint32_t kPartStart = 3;
  static constexpr uint32_t kPartEnd = 4;
  // Popup commands.
  static constexpr uint32_t kDeleteCommand = 16385;
  static constexpr uint32_t kPropertiesCommand = 16386;
  static constexpr uint32_t kShadeCommand = 16387;
  static constexpr uint32_t kExportCommand = 16388;
  static constexpr uint32_t kActiveCommand = 16391;
  static constexpr uint32_t kVisibleCommand = 16392;
  struct PopupEntry {
    uint32_t command;
    const char* text;
  };
  static constexpr PopupEntry kPopupEntries[] = {
      {kDeleteCommand, "&Delete"}, {kPropertiesCommand, "&Properties"},
      {kShadeCommand, "&Shade"},   {kActiveCommand, "&Active"},
      {kVisibleCommand, "&Visible"}, {kExportCommand, "&Export"}};
  // Shading values.
  static constexpr uint32_t kShaded = 1;
  static constexpr uint32_t kUnshaded = 2;

  // A new implant named "I<n>" with the next value of the counter all implants share.
  IVCylImplant();
  IVCylImplant(const IVCylImplant&) = delete;
  IVCylImplant& operator=(const IVCylImplant&) = delete;
  // Detaches the section from the mesh, then the members go.
  ~IVCylImplant() override;

  float p1[3] = {0.0f, 0.0f, 0.0f};
  float p2[3] = {0.0f, 0.0f, 0.0f};
  float resliceAngle = 0.0f;
  bool inReslice = false;
  float radius = 1.875f;
  float length = 13.0f;
  float diameter = 3.75f;
  uint32_t system = 0;
  int32_t type = 0;
  float extra = 200.0f;
  bool active = true;
  bool visible = true;
  uint32_t shading = kShaded;

  // The implant drawn in a view from `first` towards `second` (both in the coordinates of
  // `axis`, an IVAxis or IVAxisOrient the implant gets a copy of; null keeps the identity): p1 =
  // first, p2 = second, the catalogue defaults (ResetCatalogueData; the length is 13 whatever
  // the distance), the mesh built, its record from CreatePar, both announced with hint 13 from
  // `source` → false, nothing made, when a point is not finite or the points are equal (no
  // direction).
  static bool CreateDrawn(const MUpdateBase& source, MDynBase* axis, const float first[3],
                          const float second[3]);

  const MString& GetName() const { return name_; }
  IVSTLData& GetMesh() { return mesh_; }
  const IVSTLData& GetMesh() const { return mesh_; }
  IVSection& GetSection() { return section_; }

  // The other implant's axis, p1, p2, reslice angle and inReslice.
  void CopyFrom(const IVCylImplant& other);
  // The other implant's radius (diameter = 2 × radius), length, extra, system, type, active,
  // visible and shading.
  void CopyCatalogueData(const IVCylImplant& other);
  // radius 1.875, diameter 3.75, length 13, extra 200, system 0, type 0, active, visible,
  // shaded.
  void ResetCatalogueData();
  // Rebuilds the mesh (above) and keeps the members' axes in step with the implant's.
  void RebuildMesh();
  // The unit vector of p2 − p1 → false (direction = p2 − p1) when its length is 0.
  bool GetAxisDirection(float direction[3]) const;

  void SetShaded() { shading = kShaded; }
  void SetUnshaded() { shading = kUnshaded; }
  // Each sets its flag and sends hint 16 (slot 0 the implant, no sender or document).
  void SetActive(bool on);
  void SetVisible(bool on);

  // The tilts of the axis in the implant's reslice: s = the sign of (p2 − p1).z (+1 for 0),
  // u = the unit axis, A the reslice angle; crossTilt = asin(clamp(u.y sin A − u.x cos A)),
  // inPlaneTilt = atan2(u.x sin A + u.y cos A, s·u.z) → false when the implant has no reslice
  // or p1 = p2.
  bool GetAnglesInReslice(float& inPlaneTilt, float& crossTilt) const;
  // p2 = p1 + length · (sin A cos C sin B − sin C cos A, cos A cos C sin B + sin C sin A,
  // s cos B cos C) with s the sign of the current (p2 − p1).z (+1 for 0), so that an implant
  // pointing down keeps pointing down and GetAnglesInReslice gives the angles back; then
  // RebuildMesh. Non-finite angles change nothing (→ false).
  bool SetOrientation(float angle, float inPlaneTilt, float crossTilt);

  // The implant text file: the header line, and one line of this implant with y' = 512 ×
  // pixelSize − y and z' = z + offset (WriteExportLineAs gives y' and z' from yScale·y + yShift
  // and z + zShift). Numbers in the C locale whatever the process's locale; lines end with
  // "\n" → false when the write fails.
  static bool WriteExportHeader(FILE* stream);
  bool WriteExportLine(FILE* stream, float offset, float pixelSize) const;
  bool WriteExportLineAs(FILE* stream, float yScale, float yShift, float zShift) const;
  // The popup's export: the header and this implant with y' = −y, z' = z, written to `path`
  // through a replacing file (a failed write keeps an older file) → false, `error` (when given)
  // naming the file, when the implant is inactive or the file cannot be written.
  bool ExportToFile(const char* path, MString* error = nullptr) const;

  // --- Mouse ---------------------------------------------------------------------------------

  uint32_t HitTest(IVPar* record, IVEngine& engine, float x, float y, float z,
                   uint32_t modeId) override;
  // An end point starts a drag → true; any other part → false.
  bool LButtonDown(IVPar* record, IVEngine& engine, uint32_t keyFlags, float x, float y, float z,
                   uint32_t part) override;
  void LDragMove(IVPar* record, IVEngine& engine, uint32_t keyFlags, float x, float y, float z,
                 uint32_t part) override;
  void LButtonUp(IVPar* record, IVEngine& engine, uint32_t keyFlags, float x, float y, float z,
                 uint32_t part) override;
  // Ends a drag without a change: the line erased, the implant as before.
  void CancelDrag(IVEngine& engine);
  bool IsDragging() const { return drag_.IsActive(); }
  bool OnPopupCommand(uint32_t commandId, IVPar* record, IVEngine& engine) override;
  // The check mark of a popup entry: Active when active, Visible when visible, Shade when bit 0
  // of the record's mesh mode is set; none for the others.
  bool IsPopupChecked(uint32_t commandId, const IVPar* record) const;

  // --- IVObject ------------------------------------------------------------------------------

  // The mesh's box in millimetres; six zeros without a mesh.
  void GetBoundingBox(float& minX, float& maxX, float& minY, float& maxY, float& minZ,
                      float& maxZ) const override;
  // A new IVParSTLData in mode 1 with the line colour (255, 64, 64).
  MObjectRef CreatePar() const override;
  // In a 3D view: the axis line and the mesh, the record's mode set to the shading. Nothing
  // when invisible. True.
  bool Draw3D(IVEngine& engine, IVPar* record) override;
  // On a slice view: the mesh's cut with the slice plane (palette entry 2, 1 when inactive),
  // a circle of 2 pixels at each end point and the axis extended by its length beyond both
  // ends (green, red when inactive) → false when invisible; true in a 3D view.
  bool Draw2D(IVEngine& engine, IVPar* record, CDC& dc, int pass) override;
  // p1 and p2 → M·p + t; the mesh moves with the translation × 10000 → the mesh's answer.
  bool ApplyTransform(const MTransform& t) override;

  // --- Registry operations -------------------------------------------------------------------
  // A new implant with the name, points and every own field copied (the mesh too), count 0.
  MDynBase* CreateNew() const override;
  bool Write(MBinaryFile& stream) override;
  bool Read(MBinaryFile& stream) override;
  const MDynClass* GetDynClass() const override;
  void* Cast(const MDynClass* descriptor) override;
  static IVCylImplant* From(MDynBase* object);
  static IVCylImplant* From(const MObjectRef& object) { return From(object.GetObject()); }

 private:
  bool ReadFields(MBinaryFile& stream, uint32_t available, uint8_t minor);
  MObjectRef MeshHandle();
  void SyncMemberAxes();

  IVSTLData mesh_;
  IVSection section_;
  MString name_;
  EndPointDrag drag_;
};
