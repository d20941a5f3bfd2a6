#pragma once
// MLayerdBaseGlobal: the polyline database of a project, the visualisation object that owns the
// project's polyline sets. Sets 0 to 15 belong to the masks 0 to 15 (their extracted contours);
// sets from 16 on receive selections. Every set has a visible byte (drawn, counted in the box)
// and a used byte (it received polylines). The database box (1/10000 mm) only grows; its empty
// form has the minima 0x7FFFFFFF and the maxima 0x80000001.
//
// Indices: the current set, and the source and target of selections. kNone (0xFFFE) means no
// set and kCurrent (0xFFFF) the current set; they resolve on use: the current set kNone is set
// 0; a target below 16 stays, kCurrent becomes the current set, kNone or a target beyond the
// sets the first free set from 16 on; a source kCurrent or kNone becomes the current set, one
// beyond the sets the first free set. "Free" means holding no polyline; FindFreeSet appends a
// set when none is free.
//
// Record: chunk "POLYDB" 2.0 (read as 2.x) holding "DATA" 2.0: the set count (i32), then per set
// its slice count (i32), visible and used bytes, name (u16 length, characters), colour (r, g, b,
// kind) and its slice records (MSetPolyLine2D). A flat record of major version 1 holds the set
// count, one slice count for every set and the slices; one of major version 0 holds the data
// as above. Reading checks every count against the bytes left (a set takes at least
// kSetRecordSize bytes, a slice kSliceRecordSize) before anything grows, reads into a fresh
// database and takes it over only when the whole record was read: a failed read changes
// nothing. A set count of 0 reads as no sets; a record without "DATA" leaves the sets.
//
// Display: the visible sets are drawn in the 3D view (outside the engine's 2D slice state) and
// on slice views (in it), each set with its line record; a slice view shows the slices within
// half the slab thickness of its displayed height. The slab thickness is the third value of the
// geometry record (the slice distance), which the database shares with the project as the image
// volume does; without one it is 0 and only slices exactly at the displayed height are shown.
//
// Polyline growing (interaction mode 19): the user drags a rectangle on a slice view; the one
// polyline of the source set inside it on the displayed slice moves into the target set with
// the closed polylines that continue it up and down the slices (PickPolyline).
//
// Registered as "MLayerdBaseGlobal", tag "POLYDB", version 2.0, base "IVObjectMouse", with a
// create function. Pass mask 5 (3D and direct passes). Single-threaded.
#include <cstdint>
#include <memory>

#include "foundation/MArray.h"
#include "foundation/MBuffer.h"
#include "foundation/MDynClass.h"
#include "foundation/MGeometryRecord.h"
#include "foundation/MHandle.h"
#include "foundation/MString.h"
#include "objects/IVObjectMouse.h"
#include "objects/MColor.h"
#include "platform/gdi/GdiTypes.h"
#include "surface/polylines/MPolylineSet.h"

class MBinaryFile;
class IVParSetPolyline2D;

class MLayerdBaseGlobal : public virtual IVObjectMouse {
 public:
  // The registered class name and record tag. The project reaches the database through these
  // and the class registry, so a program that does not link the visualisation objects whole
  // (the project's tests, scripts) keeps the polyline files as they are instead of pulling the
  // class in (MProjectData::SelectPolylineFile).
  static constexpr const char* kClassName = "MLayerdBaseGlobal";
  static constexpr const char* kTag = "POLYDB";
  static MDynClass classMLayerdBaseGlobal;
  static MDynBase* Create();

  static constexpr uint32_t kNone = 0xFFFE;
  static constexpr uint32_t kCurrent = 0xFFFF;
  static constexpr uint32_t kMaskSets = 16;
  static constexpr int32_t kEmptyMax = int32_t(0x80000001);
  static constexpr uint32_t kSetRecordSize = 12;
  static constexpr uint32_t kSliceRecordSize = MSetPolyLine2D::kSliceRecordSize;
  // The interaction mode of polyline growing, and the part code its hit test answers.
  static constexpr uint32_t kGrowthMode = 19;
  static constexpr uint32_t kGrowthPart = 1;

  // Reset.
  MLayerdBaseGlobal();
  MLayerdBaseGlobal(const MLayerdBaseGlobal&) = delete;
  MLayerdBaseGlobal& operator=(const MLayerdBaseGlobal&) = delete;
  ~MLayerdBaseGlobal() override;

  // --- Sets ----------------------------------------------------------------------------------

  // No sets; indices kNone, the empty box, growth distance 9 mm² and growth on; then the 16 mask
  // sets, named and coloured, visible and unused.
  void Reset();
  // No sets at all.
  void Clear();
  uint32_t GetSetCount() const { return Count(); }
  // Set i, appending sets up to i (visible, unused, named and coloured) → null when memory is
  // short.
  MPolylineSet* GetSet(uint32_t i);
  // The first set from `from` on without polylines; when there is none, set max(from, count)
  // after appending sets up to it → that index; the set count when memory is short.
  uint32_t FindFreeSet(uint32_t from);
  // The bytes of set i; 0 out of range. SetSetFlag sets the visible byte when i is in range.
  uint8_t IsSetUsed(uint32_t i) const;
  uint8_t GetSetFlags(uint32_t i) const;
  void SetSetFlag(uint32_t i, uint8_t visible);
  // Name and colour of set i; out of range the getters give false (name) or set 0's colour, or
  // 0 without sets, and the setters change nothing.
  bool GetSetName(uint32_t i, MString& name) const;
  void SetSetName(uint32_t i, const MString& name);
  uint32_t GetSetColour(uint32_t i) const;
  void SetSetColour(const MColor& colour, uint32_t i);
  // Empties set i (its slices freed), unused; DeleteSet makes it visible, ClearSet hidden (→
  // false out of range).
  void DeleteSet(uint32_t i);
  bool ClearSet(uint16_t i);

  // --- Indices -------------------------------------------------------------------------------

  uint32_t SetCurrentSet(uint32_t i);
  uint32_t GetCurrentSet() const { return current_; }
  uint32_t SelectSet(uint32_t i);
  uint32_t SelectSource(uint32_t i);
  uint32_t ResolveTarget();
  uint32_t ResolveSource();
  uint32_t ResolveCurrent();
  uint32_t GetTarget() const { return target_; }
  uint32_t GetSource() const { return source_; }

  // --- Storing and boxes ---------------------------------------------------------------------

  // The target set (resolved; kNone or an index beyond the sets: the first free set from 16 on)
  // becomes a deep copy of `set`'s slices and box, used and visible; the database box grows by
  // it → false when memory is short.
  bool StoreSet(const MPolylineSet& set);
  void MergeSetBox(uint32_t i);
  void UpdateSetBox(uint32_t i);
  int32_t box[6] = {MPointBlock::kEmptyMin, kEmptyMax, MPointBlock::kEmptyMin, kEmptyMax,
                    MPointBlock::kEmptyMin, kEmptyMax};

  // --- The current set -----------------------------------------------------------------------

  bool CollectSetPoints(MBuffer<double>& xyz, MBuffer<int32_t>& counts);
  bool CollectSetPointsFloat(MBuffer<float>& xyz, MBuffer<int32_t>& counts);
  bool CollectCirclePoints(MBuffer<double>& xyz, MBuffer<int32_t>& counts, int32_t slice);
  bool CollectCirclePointsFloat(MBuffer<float>& xyz, MBuffer<int32_t>& counts, int32_t slice);
  bool GetCurrentSetCentroids(MBuffer<double>& xyz);
  bool GetCurrentSetCentroidsFloat(MBuffer<float>& xyz);
  bool AlignCurrentSetStarts();
  int32_t FirstSliceWithSeveral();

  // --- Source to target ----------------------------------------------------------------------

  void GrowSelection(int32_t slice, int32_t polyline, float tolerance);
  bool PartialSelection(int32_t slice, int32_t polyline, int32_t from, int32_t to, float tolerance);
  bool CopySourceToTarget();

  // --- Queries -------------------------------------------------------------------------------

  // The points of the line origin + t · direction nearest and farthest along it among the
  // corners of set i's box (mm) → false for a set out of range or unused (its box says
  // nothing).
  bool ProjectSetBoxOnLine(float nearest[3], float farthest[3], const float origin[3],
                           const float direction[3], uint32_t i) const;

  // --- Display and polyline growing ---------------------------------------------------------

  // The geometry record shared with the project (assign the project's handle); its third value
  // is the slab thickness in mm. Its body is created, all zeros, on first access.
  MHandle<MGeometryRecord>& GetGeometry() { return geometry_; }
  // The geometry's third value, 0 without a geometry.
  float GetSlabThickness() const;
  // The growth pick in the rectangle x0..x1, y0..y1 (database units, 1/10000 mm) on the slice
  // the engine displays: current kNone counts as set 0, source and target are resolved. Among the
  // source's slices lying less than half the slab from the displayed height, the first holding a
  // polyline that hits the rectangle (MPointBlock::HitsRectangle) gives the pick; a second hit
  // in that slice shows "More than one polyline selected" and moves nothing. The target then
  // takes the pick and its continuations (MPolylineSet::SelectConnected with the growth
  // distance), or, with no pick, is called with slice and polyline -1 → false when the box was
  // shown or a set cannot be resolved.
  bool PickPolyline(IVEngine& engine, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  // Moves every polyline of every source slice that hits the rectangle into the target set
  // (MPolylineSet::MovePolyline) → the number moved.
  uint32_t PickPolylines(int32_t x0, int32_t y0, int32_t x1, int32_t y1);

  // The growth distance t (mm², the tolerance of MPolylineSet::SelectConnected; -1 follows
  // nothing).
  float GetGrowthDistance() const { return growth_; }
  void SetGrowthDistance(float distance) { growth_ = distance; }
  // The same as the similarity the Polyline Selector shows, in percent: c = 100 − √t (a negative
  // distance counts as 0, so the answer is never NaN), and t = (100 − c)² back.
  float GetCorrelation() const;
  void SetCorrelation(float percent);
  uint8_t GetAutoMultiSelect() const { return growthOn_; }
  void SetAutoMultiSelect(uint8_t on) { growthOn_ = on; }

  // --- IVObject ------------------------------------------------------------------------------

  // The union of the boxes of the sets both used and visible, the empty box without any.
  void GetBoundingBox(float& minX, float& maxX, float& minY, float& maxY, float& minZ,
                      float& maxZ) const override;
  MObjectRef CreatePar() const override;
  // Outside the engine's 2D slice state: every slice of every visible set, with the set's line
  // record made current (SetDrawParameters), through MSetPolyLine2D::Draw3DWithClosing while the
  // record is an IVLayerdBaseGlobalPar with its closing flag, else Draw3D. True.
  bool Draw3D(IVEngine& engine, IVPar* record) override;
  // In the 2D slice state: a slice record (IVParSetPolyline2D) filled by the engine
  // (GetDrawParameters), its clip point carried into the database's frame by the inverse of the
  // engine's object placement, its thickness the slab; then every slice of every visible set
  // with a pen of the set's style, width and colour → false at the first slice that fails
  // (drawing stops there), else true. Outside the state, or without sets: true, nothing drawn.
  bool Draw2D(IVEngine& engine, IVPar* record, CDC& dc, int pass) override;

  // --- IVObjectMouse: the growth mode ---------------------------------------------------------

  // kGrowthPart in mode 19, else 0.
  uint32_t HitTest(IVPar* record, IVEngine& engine, float x, float y, float z,
                   uint32_t modeId) override;
  // Starts the rubber band at the mouse point → true (the drag is kept) for the growth part.
  bool LButtonDown(IVPar* record, IVEngine& engine, uint32_t keyFlags, float x, float y, float z,
                   uint32_t part) override;
  // The band's end follows the mouse; the band is drawn on the engine's device context as a drag
  // rectangle (1 × 1 frame, yellow brush), erasing the one drawn before except the first time.
  void LDragMove(IVPar* record, IVEngine& engine, uint32_t keyFlags, float x, float y, float z,
                 uint32_t part) override;
  // The band's corners carried into the database's frame by the inverse of its transform and
  // ordered, then PickPolyline with them truncated; while growth is off with the growth distance
  // -1 (restored after); the target is used, and hint 16 (object changed) names the database.
  void LButtonUp(IVPar* record, IVEngine& engine, uint32_t keyFlags, float x, float y, float z,
                 uint32_t part) override;
  // Every slice of every set.
  bool ApplyTransform(const MTransform& t) override;

  // --- Registry operations -------------------------------------------------------------------
  // A copy with every set and field, count 0.
  MDynBase* CreateNew() const override;
  bool Write(MBinaryFile& stream) override;
  bool Read(MBinaryFile& stream) override;
  const MDynClass* GetDynClass() const override;
  void* Cast(const MDynClass* descriptor) override;
  static MLayerdBaseGlobal* From(MDynBase* object);

 private:
  bool Grow(uint32_t count);
  // The sets with their bytes, held apart so that a database read whole can be taken over.
  struct SetTable {
    SetTable() = default;
    SetTable(const SetTable&) = delete;
    SetTable& operator=(const SetTable&) = delete;
    ~SetTable();
    MArray<MPolylineSet*> sets;
    MArray<uint8_t> visible;
    MArray<uint8_t> used;
  };

  uint32_t Count() const { return table_ != nullptr ? table_->sets.GetCount() : 0; }
  bool InRange(uint32_t i) const { return i < Count(); }
  MPolylineSet& Set(uint32_t i) const { return **table_->sets.GetAt(i); }
  void WidenBox(const MPolylineSet& set);
  void TakeOver(MLayerdBaseGlobal& other);
  bool CopyFrom(const MLayerdBaseGlobal& other);
  bool ReadData(MBinaryFile& stream, uint32_t left);
  bool ReadVersion1(MBinaryFile& stream, uint32_t left);
  bool ReadSlices(MBinaryFile& stream, MPolylineSet& set, uint32_t slices, uint32_t& left);
  // The engine's slice record with its clip point in the database's frame and the slab.
  void FillSliceRecord(IVEngine& engine, IVParSetPolyline2D& slab) const;

  // Null only while memory is short (no sets).
  std::unique_ptr<SetTable> table_;
  uint32_t current_ = kNone;
  uint32_t source_ = kNone;
  uint32_t target_ = kNone;
  float growth_ = 9.0f;
  uint8_t growthOn_ = 1;
  MHandle<MGeometryRecord> geometry_;
  // The rubber band of the growth mode: its corners as the mouse gave them, the rectangle drawn
  // last (device units) and whether none is drawn yet.
  float bandStartX_ = 0.0f;
  float bandEndX_ = 0.0f;
  float bandEndY_ = 0.0f;
  float bandStartY_ = 0.0f;
  RECT bandDrawn_ = {0, 0, 0, 0};
  uint8_t bandFirst_ = 1;
};
