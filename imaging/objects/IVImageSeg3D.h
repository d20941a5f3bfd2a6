#pragma once
// IVImageSeg3D: the image slice, the visualisation object that stands for the image volume of
// the open project. A 2D view shows one slice of the volume through it (the slice image is the
// view's background) and, while a segmentation tool is active, it takes the mouse on the slice.
// One object serves every view: each view holds it in its scene with a record of its own
// (IVParImageSeg3D) that says which slice that view shows; the object carries only the links to
// the project's image data and the state of a mouse drag.
//
// Sizes: X columns, Y rows and Z slices are the image volume's sizes as seen through its slice
// grid (row length, rows, grid slices); volume coordinates are floats in voxel units (x column,
// y volume row, z grid slice). The pixel size p and the slice distance d (the tilted slice
// distance of the geometry record) give the pixel aspect of slices through z; a p or d that is
// 0, negative or not finite counts as 1. A volume without a slice grid has Z = 0: nothing is
// drawn and stepping answers false.
//
// The three handles (segmentation, image volume, grey table) are shared with the document; a
// handle read while empty is first given a default body (an empty segmentation or volume, the
// full-range grey window), so every operation works, with sizes of 0, before a project is
// attached.
//
// Drawing (IVImageSeg3DDraw.cpp): DrawExtra paints the slice image in the background pass;
// Draw2D (pass 4) draws the position text, the orientation markers and the brush outline on the
// view that shows the record, and the section line of the record on every other view. Draw3D
// draws nothing. The mouse tools are in IVImageSeg3DTools.cpp.
//
// Registered as "IVImageSeg3D", base "IVObjectMouse", with a create function and without tag:
// nothing of it is stored (Write and Read succeed without touching the stream).
#include <cstdint>

#include "foundation/MDynClass.h"
#include "foundation/MHandle.h"
#include "imaging/MImageVolume.h"
#include "imaging/MSegmentation.h"
#include "imaging/objects/IVParImageSeg3D.h"
#include "objects/IVObjectMouse.h"
#include "scene/MGreyWindowTable.h"

class IVViewPoint;

class IVImageSeg3D : public virtual IVObjectMouse {
 public:
  static MDynClass classIVImageSeg3D;
  static MDynBase* Create();

  // The part codes of the hit test (the mouse tools).
  static constexpr uint32_t kPartSectionLine = 1;
  static constexpr uint32_t kPartGrowSeed = 2;
  static constexpr uint32_t kPartCavitySeed = 3;
  static constexpr uint32_t kPartMarker = 4;
  static constexpr uint32_t kPartEdit = 5;
  static constexpr uint32_t kPartReslice = 6;
  static constexpr uint32_t kPartProfile = 7;
  // Popup commands.
  static constexpr uint32_t kCommandLookAt = 16384;
  static constexpr uint32_t kCommandDelete = 16385;

  // Resizing flag clear, the handles empty; the drag fields are set by the tools before they are
  // read.
  IVImageSeg3D();
  // Copies every field; the handles share their bodies.
  IVImageSeg3D(const IVImageSeg3D& other) = default;
  IVImageSeg3D& operator=(const IVImageSeg3D& other) = default;
  ~IVImageSeg3D() override = default;

  // --- The project's data ----------------------------------------------------------------------
  MHandle<MSegmentation>& GetSegmentationHandle() { return segmentation_; }
  MHandle<MImageVolume>& GetVolumeHandle() { return volume_; }
  MHandle<MGreyWindowTable>& GetGreyTableHandle() { return greyTable_; }
  // The bodies, made first when a handle is empty; null only when that allocation fails.
  MSegmentation* GetSegmentation() { return segmentation_.Get(); }
  MImageVolume* GetVolume() { return volume_.Get(); }
  MGreyWindow12* GetGreyTable() { return greyTable_.Get(); }

  // X, Y, Z (axis 0, 1, 2) through the slice grid; 0 for another axis or without a volume.
  uint32_t GetAxisSize(uint32_t axis);
  // The geometry's pixel size p and slice distance d, each 1 when not positive and finite.
  float GetPixelSize();
  float GetSliceDistance();

  // --- Slice geometry --------------------------------------------------------------------------

  // The slice image's width and height in pixels: type 1 X × Y, type 2 Y × Z, type 3 X × Z.
  // Type 4: the first normal component in the order z, y, x whose magnitude is below 0.001 is
  // set to exactly 0 in the record and decides (z: width the span of u along its dominant axis
  // of x and y, height trunc|v.z|; y: the span along x or z, trunc|v.y|; x: width trunc|v.x|,
  // height the span along y or z); the span of u along a is trunc(s + l + 0.9999) − trunc(s)
  // with s = origin.a, l = u.a for u.a > 0, else s = size of a − origin.a, l = −u.a. → false,
  // leaving width and height as passed, for type 5 or an oblique normal without a small
  // component. No oblique span or extent exceeds the size of its axis (a plane made by the reslice
  // tool lies inside the volume; a record with a stray plane must not ask for a frame of
  // gigabytes).
  bool GetSliceSize(IVParImageSeg3D& record, int32_t& width, int32_t& height);
  // The horizontal and vertical pixel scale (only their ratio matters): type 1 (1, 1); types 2
  // and 3 (1, d / p); type 4 by the contained axis (z: (|sqrt(u.x² + u.y²)·p / u.m|, d), m the
  // larger of x and y; y: (sqrt(f) / p, 1) with f from p²·u.x² and d²·u.z²; x: (1, sqrt(f) /
  // |u.y or u.z| / p), f = p²·u.y² + d²·u.z²); (1, 1) for anything else.
  void GetPixelScale(IVParImageSeg3D& record, float& sx, float& sy);
  // sy / sx; 1 when that is 0, negative or not finite.
  float GetAspectRatio(IVParImageSeg3D& record);

  // Types 1-3: the slice-index component of the origin := index (negative → 0, at or beyond the
  // axis size → size − 1, an empty axis → 0) → true; other types → false.
  bool SetSliceIndex(IVParImageSeg3D& record, int32_t index);
  // Types 2 and 3: trunc(component) ± 1 when that stays inside 0 .. size − 1. Type 1: the next
  // (previous) grid slice that shows another stored slice (the slice order of the volume; each
  // grid slice when there is no order). → true when the slice moved; false, unchanged, at the
  // last (first) slice, for an empty axis and for other types.
  bool NextSlice(IVParImageSeg3D& record);
  bool PreviousSlice(IVParImageSeg3D& record);
  // Types 1-3: the slice-index component truncated (0 when not finite); other types 0.
  int32_t GetSliceIndex(const IVParImageSeg3D& record) const;
  // The number of slices along the record's axis: Z, X or Y for types 1, 2, 3; 0 otherwise.
  uint32_t GetSliceCount(const IVParImageSeg3D& record);

  // The four corners of the slice rectangle (x, y, z each): type 1 (0, 0, z), (X−1, 0, z),
  // (X−1, Y−1, z), (0, Y−1, z); type 3 likewise over x and z at y; type 2 over y and z at x;
  // type 4 origin, origin + u, origin + u + v, origin + v → false (corners untouched) for type
  // 5. Size − 1 of an empty axis is 0.
  bool GetCorners(const IVParImageSeg3D& record, float corners[4][3]);
  // Type 4 with a normal whose x component is exactly 0 (the framing swaps û and v̂).
  static bool HasSwappedFrame(const IVParImageSeg3D& record);
  // The line where `other`'s slice cuts the `shown` slice → the number of points (0 or 2) in
  // `points` (volume coordinates). For an axis-aligned shown slice the coordinate along its
  // normal axis is that axis's last index.
  int32_t GetSectionLine(const IVParImageSeg3D& other, const IVParImageSeg3D& shown,
                         float points[2][3]);
  // False when the engine's scene shows a slice (has a current entry) whose record is not
  // `record`; else whether 0 <= x < X, 0 <= y < Y and 0 <= z < Z.
  bool IsInsideVolume(const IVParImageSeg3D* record, IVEngine& engine, float x, float y, float z);
  // Frames the view point on the slice: rotation the axis angles of the frame (û, v̂, n̂) — (v̂,
  // û, −n̂) for a swapped frame — centre the origin, target (0, 0, 0), window (0, 0, width − 1,
  // height − 1) of GetSliceSize. A plane with a zero-length vector leaves the rotation
  // unchanged.
  void LookAt(IVViewPoint& viewPoint, IVParImageSeg3D& record);
  // Sizes the record's edit raster to the slice (GetSliceSize, one plane) and gives its brush
  // the slice's pixel aspect (GetAspectRatio) → false when the raster cannot be sized (a slice
  // of no pixels).
  bool PrepareEditRaster(IVParImageSeg3D& record);
  // Makes the record the view's slice: its scene entry becomes the current one, the view point
  // looks at it (LookAt), all passes are invalidated, the engine takes the record's palette, a
  // render engine's frame is resized to the slice size, the viewport is set for the aspect, the
  // view is rendered and hint code 17 (slice position) is sent with sub-code 3 and the slots 0,
  // the slice count and the slice index (0 and 0 for types 4 and 5). → false, changing nothing, when the engine has no scene or the scene
  // does not hold this object with the record.
  bool ShowInView(IVParImageSeg3D& record, IVEngine& engine);

  // --- IVObject ----------------------------------------------------------------------------------
  // x 0 .. X, y 0 .. Y, z 0 .. Z.
  void GetBoundingBox(float& minX, float& maxX, float& minY, float& maxY, float& minZ,
                      float& maxZ) const override;
  // A record of class "IVParImageSeg3D".
  MObjectRef CreatePar() const override;
  bool Draw3D(IVEngine& engine, IVPar* record) override;
  bool Draw2D(IVEngine& engine, IVPar* record, CDC& dc, int pass) override;
  bool DrawExtra(IVFrameImage& frame, IVEngine& engine, IVPar* record,
                 IVViewPoint& viewPoint) override;
  bool ApplyTransform(const MTransform& t) override;

  // --- IVObjectMouse: the segmentation tools (IVImageSeg3DTools.cpp) ------------------------------
  bool AppendPopupMenu(IVPar* record, CMenu& menu, uint32_t part) override;
  uint32_t HitTest(IVPar* record, IVEngine& engine, float x, float y, float z,
                   uint32_t modeId) override;
  void SetCursor(IVPar* record, IVEngine& engine, float x, float y, float z, uint32_t part) override;
  bool LButtonDown(IVPar* record, IVEngine& engine, uint32_t keyFlags, float x, float y, float z,
                   uint32_t part) override;
  void LButtonUp(IVPar* record, IVEngine& engine, uint32_t keyFlags, float x, float y, float z,
                 uint32_t part) override;
  void LDragMove(IVPar* record, IVEngine& engine, uint32_t keyFlags, float x, float y, float z,
                 uint32_t part) override;
  bool OnPopupCommand(uint32_t commandId, IVPar* record, IVEngine& engine) override;

  // --- Registry operations -----------------------------------------------------------------------
  MDynBase* CreateNew() const override;
  const MDynClass* GetDynClass() const override;
  void* Cast(const MDynClass* descriptor) override;
  static IVImageSeg3D* From(MDynBase* object);
  static IVImageSeg3D* From(const MObjectRef& object) { return From(object.GetObject()); }

 private:
  // The drag state of the tools; meaningless between drags.
  uint8_t lineDrawn_ = 0;
  // Window coordinates (profile, reslice) or slice pixels (edit brush).
  int16_t startPoint_[2] = {0, 0};
  int16_t currentPoint_[2] = {0, 0};
  // Volume coordinates (reslice) or slice-image coordinates (profile); -FLT_MAX in x and y of
  // the second point marks it missing for the reslice tool.
  float firstPoint_[3] = {0, 0, 0};
  float secondPoint_[3] = {0, 0, 0};
  int32_t brushWidthAtStart_ = 0;
  int32_t brushHeightAtStart_ = 0;
  uint8_t resizingBrush_ = 0;

  MHandle<MSegmentation> segmentation_;
  MHandle<MImageVolume> volume_;
  MHandle<MGreyWindowTable> greyTable_;
};
