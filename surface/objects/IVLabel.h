#pragma once
// IVLabel: a line of text placed in the image volume, lying in an axial plane, drawn as the
// solid mesh of its extruded glyphs (MLabelFont's text STL) in the 3D view and as that mesh's
// cut with the slice plane on slice views. Each label belongs to one mask (0 … 15); when the
// mask is exported as a 3DD volume file the label travels with it as a label record
// (FillLabelRecord).
//
// Members held by value, both permanent (no handle ever deletes them): the text mesh
// (IVSTLData, mesh units of 1/10000 mm) and a section (IVSection) whose source is the text mesh.
// The text mesh is not stored: it is rebuilt from the text whenever the label is placed
// (PlaceOnAxis); a read label has no mesh until then.
//
// Geometry, in millimetres: the baseline runs from start to end along +x or +y (the
// orientation in the xy plane is taken from end − start); after PlaceOnAxis end = start + d ·
// length, corner = start + u · size with u = d turned by +90° about z (viewFromTop) or −90°,
// centre = (corner + end) / 2; the text box spans z from start.z to start.z + depth.
//
// Volume limits, class-wide (SetDrawParams): x limit = x extent − 3, y limit = y extent − 3,
// the z extent, the sine of the gantry tilt and the height of the tilted band; all 0 at first.
//
// Record: chunk "ILABEL" 2.1 (the IVObjectMouse level has no part of its own) holding "DATA" 1.0
// with start (3 float32), end (3 float32), size, length, depth (float32), mask (int32),
// viewFromTop (u8) and the text (u16 length, the characters): 43 + L bytes. A flat record
// (major version below 2) of major version 1 holds the same fields directly. Reading refuses
// (false, the label unchanged): a flat record of another major version, a "DATA" chunk of
// another major version, fields that do not fit in their chunk, a text longer than 255
// characters, a start, end, size, length or depth that is not finite, a size or depth that is
// not positive, and a mask outside 0 … 15. Without "DATA" the fields stay as they were. The
// writer refuses (false, nothing written) the fields the reader would refuse, such as the
// initial size and depth of 0 of a label never sized: a written record always reads back.
//
// Mouse (the engine holds the label's transform while it is offered an event): a pick with a
// depth is carried into the label's coordinates and hits when it lies within the text box
// (z from start.z to start.z + depth; x and y between start and end and between start and
// corner, bounds in descending order excluded). The part code names the axis kept while
// dragging, from the slice view's plane in the label's coordinates: a plane across z (axial)
// gives 1 (z kept), across y gives 2 (y kept), across x gives 3 (x kept); an oblique slice and a
// 3D view are not hit (0). A drag moves copies of start, end and corner (an outline in inverted
// pixels follows the mouse); the button up writes them back, places the text again with the
// class-wide font file and sends hint 16; CancelDrag (a lost capture) leaves the label as it
// was. Popup commands: kDeleteCommand announces the deletion (hint 18); kPropertiesCommand is
// the window layer's (the property dialog, through ObjectUiRegistry).
//
// Registered as "IVLabel", tag "ILABEL", version 1.0, base "IVObjectMouse", with a create
// function. Pass mask 3 (3D and overlay passes).
#include <cstdint>

#include "foundation/MDynClass.h"
#include "foundation/MString.h"
#include "objects/IVObjectMouse.h"
#include "platform/gdi/GdiTypes.h"
#include "surface/objects/IVSTLData.h"
#include "surface/objects/IVSection.h"

class MBinaryFile;
class MLabelFont;

class IVLabel : public virtual IVObjectMouse {
 public:
  static MDynClass classIVLabel;
  static MDynBase* Create();

  // The longest label text (the 3DD label record holds 256 bytes with the NUL).
  static constexpr int kMaxTextLength = 255;
  // The highest mask index a label may belong to.
  static constexpr int32_t kMaxMask = 15;
  // The bytes of the record's fixed fields before the text's characters.
  static constexpr uint32_t kFixedFieldBytes = 43;
  // Distance of the volume limits from the volume's edge in x and y, mm.
  static constexpr float kVolumeMargin = 3.0f;
  // Popup commands.
  static constexpr uint32_t kDeleteCommand = 16385;
  static constexpr uint32_t kPropertiesCommand = 16386;
  // Part codes of a hit: the axis kept while dragging.
  static constexpr uint32_t kKeepZ = 1;
  static constexpr uint32_t kKeepY = 2;
  static constexpr uint32_t kKeepX = 3;

  IVLabel();
  IVLabel(const IVLabel&) = delete;
  IVLabel& operator=(const IVLabel&) = delete;
  // Detaches the section from the text mesh, then the members go.
  ~IVLabel() override;

  float start[3] = {0.0f, 0.0f, 0.0f};
  float end[3] = {1.0f, 0.0f, 0.0f};
  float corner[3] = {0.0f, 0.0f, 0.0f};
  float size = 0.0f;
  float length = 0.0f;
  float depth = 0.0f;
  uint8_t viewFromTop = 1;
  uint8_t bandShown = 0;
  float centre[3] = {0.0f, 0.0f, 0.0f};

  // The text holds at most kMaxTextLength characters: SetText and Read refuse longer ones.
  const MString& GetText() const { return text_; }
  // → false, the text unchanged, for a text longer than kMaxTextLength (null: empty).
  bool SetText(const char* value);
  int32_t GetMask() const { return mask_; }
  // → false, the mask unchanged, for an index outside 0 … kMaxMask.
  bool SetMask(int32_t index);

  IVSTLData& GetTextMesh() { return textMesh_; }
  const IVSTLData& GetTextMesh() const { return textMesh_; }
  IVSection& GetSection() { return section_; }

  // --- Placement -------------------------------------------------------------------------------

  // Class-wide: stores x extent − 3, y extent − 3, the z extent, the sine of the tilt (degrees)
  // and the band height; the pixel size is not kept.
  static void SetDrawParams(float xExtent, float yExtent, float zExtent, float tiltDegrees,
                            float pixelSize, float bandHeight);
  static float GetXLimit();
  static float GetYLimit();
  static float GetZExtent();
  // Class-wide: the glyph font file the mouse and the property dialog place labels with (an
  // MLabelFont's fontFile; at first MLabelFont's default). A name that does not fit the font
  // record's field is refused (false, the name unchanged).
  static bool SetFontFile(const char* name);
  static const char* GetFontFile();
  // PlaceOnAxis with a font of the class-wide font file.
  bool PlaceWithClassFont(MString* error = nullptr);

  // Empties the section's cut, builds the text STL with `font` (its font file; the label's
  // text, an empty one as the empty string) and reads it into the text mesh, its normals
  // computed from the vertices (glyph facets may store zero normals) → false, the text mesh as
  // it was and `error` (when given) saying why, when the STL cannot be built or read.
  bool BuildMesh(MLabelFont& font, MString* error = nullptr);
  // From the text mesh's aspect r ≥ 1: length = min(r · size, x limit − 3, y limit − 3), size
  // the whole millimetres that fit (at least 1), length = r · size.
  void FitSize();
  // BuildMesh (a failure keeps the old mesh), the members' axes, FitSize, then the text mesh
  // scaled to size × depth and turned and moved onto the baseline from start; end, corner and
  // centre follow. → BuildMesh's answer.
  bool PlaceOnAxis(MLabelFont& font, MString* error = nullptr);
  // FitSize, then the baseline laid out again about the centre (vertical: along +y) for the
  // view side, end.z = start.z, KeepInVolume.
  void Relayout(bool vertical, bool fromTop);
  // Limits the depth to the volume's z extent (when one is set), then moves start, end and
  // corner together by the smallest shift that brings them into the volume: first against the
  // lower limits (3 mm in x and y, 0 in z; with a tilt the y limit follows z), then against
  // the upper ones.
  void KeepInVolume();

  // --- Mouse ----------------------------------------------------------------------------------

  // The part code for the engine's current view (see above): kKeepZ, kKeepY, kKeepX or 0.
  static uint32_t PartForView(IVEngine& engine);
  // Starts a drag of `part` (kKeepZ … kKeepX) grabbed at the device point (x, y): the copies
  // take start, end and corner, no outline is shown yet → false (nothing started) for another
  // part.
  bool BeginDrag(IVEngine& engine, float x, float y, uint32_t part);
  // The copies moved with the mouse: the device point (x, y), taken at the depth of the
  // label's centre, keeps the offset from the centre of end and corner it was grabbed at; the
  // component along the kept axis is dropped and the copies are kept in the volume; the
  // previous outline erased and the new one drawn. Nothing without a drag.
  void Drag(IVEngine& engine, float x, float y);
  // Ends the drag at (x, y): the outline erased, the copies written to start, end and corner,
  // the text placed again (PlaceWithClassFont) → PlaceOnAxis's answer; true without a drag.
  bool EndDrag(IVEngine& engine, float x, float y, MString* error = nullptr);
  // Ends the drag without a change: the outline erased, the label as before BeginDrag.
  void CancelDrag(IVEngine& engine);
  bool IsDragging() const { return dragPart_ != 0; }
  // The outline the drag would draw for the given corners, as device points: start, end, the
  // fourth corner, the corner (on side views the edge into the depth when it projects longer
  // than the edge to the corner).
  static void BandOutline(IVEngine& engine, const float start[3], const float end[3],
                          const float corner[3], float depth, uint32_t part, POINT out[4]);

  uint32_t HitTest(IVPar* record, IVEngine& engine, float x, float y, float z,
                   uint32_t modeId) override;
  // A hit part starts a drag at the mouse (BeginDrag) → true.
  bool LButtonDown(IVPar* record, IVEngine& engine, uint32_t keyFlags, float x, float y, float z,
                   uint32_t part) override;
  void LDragMove(IVPar* record, IVEngine& engine, uint32_t keyFlags, float x, float y, float z,
                 uint32_t part) override;
  // EndDrag, then hint 16 (object changed, slot 0 the label) from the engine; a placement that
  // failed is shown in a message box (the label keeps its previous text mesh).
  void LButtonUp(IVPar* record, IVEngine& engine, uint32_t keyFlags, float x, float y, float z,
                 uint32_t part) override;
  // kDeleteCommand: the deletion announced from the engine → true; anything else false.
  bool OnPopupCommand(uint32_t commandId, IVPar* record, IVEngine& engine) override;

  // --- The 3DD label record ------------------------------------------------------------------

  // Fills `record` (MLabelFont) for the 3DD export of the label's mask: with k = 120 /
  // pixelSize the placement points in 1/120 pixels, the slab from the slice heights, the angle
  // from the baseline's direction, the text, mask + 1 and the side flag. → false, the record
  // unchanged and `error` naming the label, when the pixel size is not positive and finite
  // (the label is skipped). The text always fits the record's 256 bytes (at most 255
  // characters and the NUL).
  bool FillLabelRecord(MLabelFont& record, float pixelSize, float firstSliceZ, float tiltDegrees,
                       float zExtent, MString* error = nullptr) const;

  // --- IVObject ------------------------------------------------------------------------------

  // The text mesh's box in millimetres (mesh units / 10000); six zeros without a mesh.
  void GetBoundingBox(float& minX, float& maxX, float& minY, float& maxY, float& minZ,
                      float& maxZ) const override;
  // A new IVParSTLData in mode 1 with its second triangle colour black and the third the line
  // colour.
  MObjectRef CreatePar() const override;
  // In a 3D view: the text mesh through the engine's transform in mesh units. True.
  bool Draw3D(IVEngine& engine, IVPar* record) override;
  // On a slice view: the text mesh's 2D form and its cut with the slice plane → true when
  // either drew; nothing (true) in a 3D view.
  bool Draw2D(IVEngine& engine, IVPar* record, CDC& dc, int pass) override;
  // The transform with its translation × 10000 applied to the text mesh; the label's points
  // stay → the mesh's answer.
  bool ApplyTransform(const MTransform& t) override;

  // --- Registry operations -------------------------------------------------------------------
  // A new label with every field copied (the text mesh too), count 0; null when it cannot be
  // made.
  MDynBase* CreateNew() const override;
  bool Write(MBinaryFile& stream) override;
  bool Read(MBinaryFile& stream) override;
  const MDynClass* GetDynClass() const override;
  void* Cast(const MDynClass* descriptor) override;
  static IVLabel* From(MDynBase* object);
  static IVLabel* From(const MObjectRef& object) { return From(object.GetObject()); }

 private:
  // The fields of a "DATA" chunk (or flat record) of `available` bytes, checked before any is
  // taken.
  bool ReadFields(MBinaryFile& stream, uint32_t available);
  MObjectRef MeshHandle();
  // The members get the label's axis with the scale of mesh units.
  void SyncMemberAxes();
  // The centre of the copies' end and corner.
  void DragCentre(float c[3]) const;
  // The device point (x, y) at the depth of that centre, in the label's coordinates.
  void MousePoint(IVEngine& engine, float x, float y, float q[3]) const;
  // Draws the outline of the drag copies in inverted pixels on the engine's device context.
  void DrawBand(IVEngine& engine);
  // Erases a shown outline.
  void HideBand(IVEngine& engine);

  IVSTLData textMesh_;
  IVSection section_;
  MString text_;
  int32_t mask_ = 0;
  // The drag: its part (0: none) and the copies of start, end and corner it moves.
  uint32_t dragPart_ = 0;
  float dragStart_[3] = {0.0f, 0.0f, 0.0f};
  float dragEnd_[3] = {0.0f, 0.0f, 0.0f};
  float dragCorner_[3] = {0.0f, 0.0f, 0.0f};
  // Where the mouse grabbed the label, from the centre of end and corner.
  float dragGrab_[3] = {0.0f, 0.0f, 0.0f};
};
