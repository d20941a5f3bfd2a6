#pragma once
// MSetPolyLine2D: the polylines of one image slice, a visualisation object that the polyline
// database draws on the 2D slice views and in the 3D view. Points and heights are in 1/10000 mm.
//
// The polylines are MPointBlockList handles: AddPolyline and AppendShared share their bodies,
// CopyFrom and CreateNew copy them. The polylines of a slice have the slice's height (reading
// enforces it; AddPolyline relies on its callers adding polylines of that slice only), and the
// slice's box contains their boxes: it only grows (UpdateBox, MergeBoxes), until a record or a
// copy gives it a new one. ApplyTransform moves the points but leaves every box as it was.
//
// Slice record (ReadRecord / WriteRecord), every value in the file's byte order, no padding:
//   n (u32) polyline records follow; z (i32, 0x80000000 unset); minX, maxX, minY, maxY (i32);
//   per polyline: z (i32), closed (u8), minX, maxX, minY, maxY (i32), m (i32) points, then
//   2m i32 (x0, y0, x1, y1 ...).
// A polyline takes the slice's height whatever its record says; closed flags and boxes are taken
// as stored. A slice record of n = 0 leaves the height unset and keeps the stored box.
//
// Registered as "MSetPolyLine2D", base "IVObject", with a create function; no chunk tag: the
// registry's Write and Read transfer nothing (the slices travel inside the polyline database's
// record). Pass mask 0: only the database draws slices, choosing pens and records for them.
#include <cstdint>

#include "foundation/MArray.h"
#include "foundation/MDynClass.h"
#include "objects/IVObject.h"
#include "surface/polylines/MPointBlock.h"

class MBinaryFile;

class MSetPolyLine2D : public virtual IVObject {
 public:
  static MDynClass classMSetPolyLine2D;
  static MDynBase* Create();

  static constexpr uint32_t kGrowBy = 3;
  static constexpr uint32_t kShrinkAt = 40;
  // Bytes of a slice record without polylines, of a polyline record without points, of a point.
  static constexpr uint32_t kSliceRecordSize = 24;
  static constexpr uint32_t kPolylineRecordSize = 25;
  static constexpr uint32_t kPointSize = 8;

  // No polylines, height unset, the empty box.
  MSetPolyLine2D() : IVObject(0) {}
  MSetPolyLine2D(const MSetPolyLine2D&) = delete;
  MSetPolyLine2D& operator=(const MSetPolyLine2D&) = delete;

  // --- Polylines -----------------------------------------------------------------------------

  uint32_t GetCount() const { return polylines_.GetCount(); }
  // The handle at `index`, below GetCount.
  MPointBlockList& GetPolyline(uint32_t index);
  const MPointBlockList& GetPolyline(uint32_t index) const;
  // Appends the handle (the body shared), widens the box by the polyline's, and takes the
  // polyline's height when the slice has none → false, nothing changed, when memory is short.
  bool AddPolyline(const MPointBlockList& polyline);
  // Appends a new body holding a copy of the polyline and widens the box; the height stays →
  // false when memory is short.
  bool AddPolylineCopy(const MPointBlockList& polyline);
  // Appends every handle of `other` (bodies shared), then takes other's height and box → false
  // when memory is short (the handles appended so far stay).
  bool AppendShared(const MSetPolyLine2D& other);
  // True when one of the slice's handles holds the body of `polyline`.
  bool ContainsPolyline(const MPointBlockList& polyline) const;
  // Removes the handle at `index` (order kept), below GetCount; the box stays.
  void RemovePolyline(uint32_t index);
  // This slice becomes a deep copy of `other`: exactly other's polylines in new bodies, its
  // height and box → false when memory is short (the slice then holds what could be copied).
  bool CopyFrom(const MSetPolyLine2D& other);
  // The closed polyline of the slice that follows `reference` best (the smallest contour
  // distance over the distinct points of both, mm²; among equal distances the later polyline),
  // its position in `index` → that distance. Without a closed polyline: the largest float and
  // index -1.
  float FindBestMatch(int32_t& index, const MPointBlock& reference) const;
  // One shared empty polyline of the whole program.
  static const MPointBlockList& EmptyPolyline();

  // --- Height and box ------------------------------------------------------------------------

  int32_t z = MPointBlock::kUnsetHeight;
  int32_t minX = MPointBlock::kEmptyMin;
  int32_t maxX = MPointBlock::kEmptyMax;
  int32_t minY = MPointBlock::kEmptyMin;
  int32_t maxY = MPointBlock::kEmptyMax;

  // Recomputes every polyline's box and widens the slice's box by it (never shrinks it).
  void UpdateBox();
  // Widens the slice's box by the polylines' boxes as they are.
  void MergeBoxes();
  // The box as floats in the same unit; z for both heights when the slice has polylines, else
  // 2147483648 and -2147483648.
  void GetBox3D(float& outMinX, float& outMinY, float& outMinZ, float& outMaxX, float& outMaxY,
                float& outMaxZ) const;

  // --- Records -------------------------------------------------------------------------------

  // Reads one slice record at the file's position and appends its polylines, `left` being the
  // bytes the record may use (lowered by what was read). Every count is checked against `left`
  // before anything is sized → false on a short read, a count that cannot fit or a negative
  // point count, or when memory is short; the polylines read before stay in the slice.
  bool ReadRecord(MBinaryFile& file, uint32_t& left);
  // Writes the slice record (a polyline without body as an empty one) → false when a write
  // fails.
  bool WriteRecord(MBinaryFile& file);

  // --- Drawing -------------------------------------------------------------------------------

  // When the slice lies within half the record's slab of its clip height: every polyline as a
  // MoveTo/LineTo path on `dc` (the caller's pen), its points carried by the engine's
  // object-to-device transform and truncated, saturating, to device pixels. Needs an
  // IVParSetPolyline2D record (anything else draws nothing). The pass is not looked at. True.
  bool Draw2D(IVEngine& engine, IVPar* record, CDC& dc, int pass) override;
  // When the slice is in view: every segment of every polyline, carried by the object-to-device
  // transform, through the engine's line routine. True.
  bool Draw3D(IVEngine& engine, IVPar* record) override;
  // Draw3D, with a zero-length segment at the closing point of each closed polyline.
  bool Draw3DWithClosing(IVEngine& engine);
  // True when the slice's box at its height, carried by the object-to-device transform, overlaps
  // the engine's frame rectangle (strictly).
  bool IsInView(IVEngine& engine) const;
  // Every point (x, y) becomes (m00 x + m01 y + tx, m10 x + m11 y + ty), truncated toward zero
  // and saturated to int32; heights, flags and boxes stay. True.
  bool ApplyTransform(const MTransform& t) override;

  // --- Registry operations -------------------------------------------------------------------
  // A deep copy of the slice (CopyFrom) with the IVObject fields, count 0.
  MDynBase* CreateNew() const override;
  const MDynClass* GetDynClass() const override;
  void* Cast(const MDynClass* descriptor) override;
  static MSetPolyLine2D* From(MDynBase* object);

 private:
  void Widen(const MPointBlock& block) { block.WidenBox(minX, maxX, minY, maxY); }
  bool Draw3DSegments(IVEngine& engine, bool closing);

  MArray<MPointBlockList> polylines_;
};
