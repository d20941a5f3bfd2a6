#pragma once
// IVReslice: a straight line in an axial slice that marks where the volume is cut to show a
// cross-section of the jaw. Reslices lie across the dental polyline (one per planned implant,
// at a clicked point, or a Reformat series), are drawn freely (kind kFree), or pass through an
// implant at an angle (InitAtPoint). Ends p1, p2 in model millimetres.
//
// Kinds, names and colours (each kind counts its own names from 1, never reset; the side kind
// counts too though its name stays empty):
//   kFree      "F%d" green    end circles
//   kReformat  "%d"  yellow   end circles, centre mark; every fifth drawn 20 % longer at both
//                             ends and labelled
//   kPlaced    "P%d" green    end circles, centre mark
//   kSide      ""    blue dashed (also inactive), no circles
//   kThrough   "T%d" green    end circles
// Inactive reslices other than side ones are drawn red.
//
// GetAngle: the angle of the line from the y axis in degrees, positive towards +x, folded into
// [−90, 90] (a line has no direction), measured in the x-y plane; 0 for a line without length
// there.
//
// Record: chunk "IVRESL" 2.1 holding "MUID", the "IVDEPD" part and "DATA" 1.2 with p1 and p2
// (3 float32 each). A flat record (major version 1) holds the ends directly. A "DATA" chunk of
// another major version, ends cut short or not finite fail the read and leave the ends as they
// were; without "DATA" the ends stay. Kind, centre and direction are not stored: a read reslice
// is of kind kFree (its name travels in the "IVDEPD" part, as every named object's does).
//
// Mouse: a pick hits p1 (kPartStart) within 2 mm in x-y, else p2 (kPartEnd), else the line
// within 0.1 mm (kPartLine, which starts no drag). An inactive reslice is never hit. An end is
// dragged as copies with an inverted line; the button up writes them back and sends hint 16;
// CancelDrag leaves the reslice as it was.
//
// Registered as "IVReslice", tag "IVRESL", version 1.2, base "IVDependency", with a create
// function. Pass mask 5.
#include <cstdint>
#include <cstdio>

#include "foundation/MDynClass.h"
#include "foundation/MString.h"
#include "implant/EndPointDrag.h"
#include "objects/IVDependency.h"
#include "objects/IVPar.h"

class MBinaryFile;
class MUpdateBase;

class IVReslice : public IVDependency {
 public:
  static MDynClass classIVReslice;
  static MDynBase* Create();

  enum Kind : uint8_t { kFree = 0, kReformat = 1, kPlaced = 2, kSide = 3, kThrough = 4 };
  // The dependency kind words of DependOnPolyline and DependOnReslice.
  static constexpr uint32_t kOnPolyline = 0;
  static constexpr uint32_t kOnReslice = 1;
  static constexpr uint32_t kPartStart = 3;
  static constexpr uint32_t kPartEnd = 4;
  static constexpr uint32_t kPartLine = 5;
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
      {kDeleteCommand, "&Delete"},   {kPropertiesCommand, "&Properties"},
      {kShadeCommand, "&Shade"},     {kActiveCommand, "&Active"},
      {kVisibleCommand, "&Visible"}, {kExportCommand, "&Export"}};

  IVReslice();
  IVReslice(const IVReslice& other);
  IVReslice& operator=(const IVReslice& other) = default;

  float p1[3] = {0.0f, 0.0f, 0.0f};
  float p2[3] = {0.0f, 0.0f, 0.0f};
  // The polyline segment's vector P[i−1] − P[i] and the curve point the reslice crosses.
  float direction[3] = {0.0f, 0.0f, 0.0f};
  float centre[3] = {0.0f, 0.0f, 0.0f};
  bool active = true;
  bool visible = true;

  // The free reslice drawn in a view from `first` to `second` (in the coordinates of `axis`,
  // an IVAxis or IVAxisOrient the reslice gets a copy of; null keeps the identity): kind kFree
  // with its next name "F%d", active and visible, its record from CreatePar, both announced
  // with hint 13 from `source` → false, nothing made and no name taken, when a point is not
  // finite or the points are equal (a line without direction).
  static bool CreateDrawn(const MUpdateBase& source, MDynBase* axis, const float first[3],
                          const float second[3]);

  Kind GetKind() const { return kind_; }
  // The kind and the kind's next name.
  void SetKind(Kind kind);
  float GetAngle() const;
  // Turns the line about its midpoint to the absolute angle (degrees); length, midpoint and z
  // stay. Non-finite angles change nothing.
  void SetAngleAboutCentre(float degrees);
  // A kThrough reslice of length 100 through (x, y) at the angle (degrees), z 0.
  void InitAtPoint(float x, float y, float degrees);
  // The dependency on what the reslice was laid along: the dental polyline (dependency kind
  // word 0) or another reslice (word 1); the word is the dependency part's detach word.
  // → AddDependency's result; the word is set only when the link was made.
  bool DependOnPolyline(const MObjectRef& polyline);
  bool DependOnReslice(const MObjectRef& reslice);

  // The reslice line file: its header and its one line, in the C locale → false when a write
  // fails; ExportToFile writes both to `path` through a replacing file (false, `error` naming
  // the file, when the reslice is inactive or the file cannot be written).
  static bool WriteExportHeader(FILE* stream);
  bool WriteExportLine(FILE* stream) const;
  bool ExportToFile(const char* path, MString* error = nullptr) const;

  // --- Mouse ---------------------------------------------------------------------------------
  uint32_t HitTest(IVPar* record, IVEngine& engine, float x, float y, float z,
                   uint32_t modeId) override;
  bool LButtonDown(IVPar* record, IVEngine& engine, uint32_t keyFlags, float x, float y, float z,
                   uint32_t part) override;
  void LDragMove(IVPar* record, IVEngine& engine, uint32_t keyFlags, float x, float y, float z,
                 uint32_t part) override;
  void LButtonUp(IVPar* record, IVEngine& engine, uint32_t keyFlags, float x, float y, float z,
                 uint32_t part) override;
  void CancelDrag(IVEngine& engine);
  bool IsDragging() const { return drag_.IsActive(); }
  // Delete (active: hint 18), Properties (→ active), Shade (active: hint 16), Active (refused
  // for side reslices: toggles, hint 16), Visible (active: toggles, hint 16); Export is the
  // window layer's (its file dialog).
  bool OnPopupCommand(uint32_t commandId, IVPar* record, IVEngine& engine) override;
  bool IsPopupChecked(uint32_t commandId) const;

  // --- IVObject ------------------------------------------------------------------------------
  void GetBoundingBox(float& minX, float& maxX, float& minY, float& maxY, float& minZ,
                      float& maxZ) const override;
  MObjectRef CreatePar() const override;
  // On an axial slice view (above) → true; false when invisible.
  bool Draw2D(IVEngine& engine, IVPar* record, CDC& dc, int pass) override;
  // A reslice is never moved by a transform: nothing, true.
  bool ApplyTransform(const MTransform& t) override;

  // --- Registry operations -------------------------------------------------------------------
  MDynBase* CreateNew() const override;
  bool Write(MBinaryFile& stream) override;
  bool Read(MBinaryFile& stream) override;
  bool TakeStateFrom(MDynBase& read) override;
  const MDynClass* GetDynClass() const override;
  void* Cast(const MDynClass* descriptor) override;
  static IVReslice* From(MDynBase* object);
  static IVReslice* From(const MObjectRef& object) { return From(object.GetObject()); }

 private:
  bool ReadEnds(MBinaryFile& stream, uint32_t available);
  void SendChanged(IVEngine& engine);

  Kind kind_ = kFree;
  EndPointDrag drag_;
};

// The class of the drawing record of reslices (several may share one): no fields of its own,
// nothing stored.
class IVParReslice : public virtual IVPar {
 public:
  static MDynClass classIVParReslice;
  static MDynBase* Create();
  MDynBase* CreateNew() const override;
  const MDynClass* GetDynClass() const override;
  void* Cast(const MDynClass* descriptor) override;
};
