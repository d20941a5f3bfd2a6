#pragma once
// MPolylineSet: one polyline set of a project, one MSetPolyLine2D per image slice (slice i is
// image i), the set's 3D box over the slices that hold polylines, and its display attributes:
// a line record (colour, pen style, mix mode, width) and a name. The polyline database owns its
// sets, names and colours them (InitNameAndColour) and reads and writes their slices.
//
// The polyline palette: 16 colours handed in turn to the sets the program names, by one counter
// of the whole program that starts at entry 0 and is never reset (a new project's first set
// continues the cycle).
//
// Boxes: UpdateBox takes the slices' boxes as they are, RecomputeBoxes recomputes the polylines'
// boxes first; both count only slices that hold polylines, and a slice's box never shrinks.
//
// Single-threaded.
#include <cstdint>

#include "foundation/MBuffer.h"
#include "foundation/MObjectRef.h"
#include "foundation/MString.h"
#include "objects/IVParParts.h"
#include "objects/MColor.h"
#include "surface/polylines/MSetPolyLine2D.h"

// The display attributes of a set: its line record and its name.
class MPolylineSetAttributes : public IVParBaseLine {
 public:
  // Colour (255, 128, 0) of kind 0, pen style 0, mix mode 13, width 1, no name.
  MPolylineSetAttributes();

  MString name;
};

class MPolylineSet {
 public:
  static constexpr int kPaletteSize = 16;
  // Sets 0 to 15 are "Set 1" to "Set 16", later ones "Selection 1", "Selection 2" ...
  static constexpr int kNamedSets = 16;

  // No slices, the empty box, the default attributes.
  MPolylineSet() = default;
  // Default attributes, and a deep copy of the other set's slices and box (what could be copied
  // when memory is short).
  MPolylineSet(const MPolylineSet& other);
  MPolylineSet& operator=(const MPolylineSet&) = delete;

  // --- Slices --------------------------------------------------------------------------------

  uint32_t GetSliceCount() const { return slices_.GetCount(); }
  // The slice at `index`, below GetSliceCount.
  MSetPolyLine2D& GetSlice(uint32_t index);
  const MSetPolyLine2D& GetSlice(uint32_t index) const;
  // n new empty slices in place of the old ones (nothing when n is the count) → false when
  // memory is short, the set then without slices.
  bool Alloc(uint32_t n);
  bool SetSliceCount(uint32_t n) { return Alloc(n); }
  // The first Min(count, n) slices kept, new empty ones after them → false when memory is short,
  // the set then unchanged.
  bool Resize(uint32_t n);
  void Free();

  // Alloc(other's slice count), every slice a deep copy of other's, then other's box; the
  // attributes stay → false when memory is short.
  bool AssignSlices(const MPolylineSet& other);
  // The same without the box, growing the slice count only (Alloc when empty, Resize when
  // smaller) → false when memory is short.
  bool CopySlices(const MPolylineSet& other);
  // The first slice holding two or more polylines, -1 when there is none.
  int32_t FirstSliceWithSeveral() const;

  // --- Selection (this set is the target; the source is another set of the same database) ---

  // Moves polyline p of source slice s into slice s of this set, then walks up and down the
  // slices: in each the closed polyline that follows the last one moved best (FindBestMatch)
  // moves too while its distance is at most `tolerance` (mm²; a negative tolerance moves the
  // pick alone); the first slice without such a polyline ends the walk. Bodies are moved, not
  // copied. A set without slices gets as many as the source has first. Out-of-range indices (of
  // either set) move nothing. The boxes of this set are recomputed in every case, the source's
  // are left.
  void SelectConnected(MPolylineSet& source, int32_t s, int32_t p, float tolerance);
  // Moves polyline p of source slice k to slice k of this set (appended, its box widening the
  // slice's, its height taken when the slice has none) → false, nothing moved, when k or p is
  // out of range in either set.
  bool MovePolyline(MPolylineSet& source, int32_t k, int32_t p);
  // Copies the stretch from .. to of polyline p of source slice s (MPointBlock::ExtractRange)
  // into slice s of this set, and the matching stretches of the closed polylines that follow it
  // up and down the slices while their distance (over all points) is at most `tolerance`; the
  // source keeps its polylines → false when s or p is negative or out of range in either set.
  bool SelectPartial(const MPolylineSet& source, int32_t s, int32_t p, int32_t from, int32_t to,
                     float tolerance);
  // Turns the single closed polylines of the slices above and below slice k (-1: the first
  // slice holding exactly one polyline) so that their start points follow that of slice k, up
  // to the first slice that does not hold exactly one closed polyline → false when k is out of
  // range or its slice does not hold exactly one closed polyline.
  bool AlignStarts(int32_t k);

  // --- Point queries, in mm --------------------------------------------------------------------

  // The distinct points of every polyline of every slice as (x, y, z) triples in `xyz`, and
  // the number of each polyline's in `counts` → false, both left as they were, when memory is
  // short.
  bool GetAllPoints(MBuffer<double>& xyz, MBuffer<int32_t>& counts) const;
  bool GetAllPointsFloat(MBuffer<float>& xyz, MBuffer<int32_t>& counts) const;
  // The same for slice k → false when it is out of range or holds no polyline, or memory is
  // short.
  bool GetSlicePoints(MBuffer<double>& xyz, MBuffer<int32_t>& counts, int32_t k) const;
  bool GetSlicePointsFloat(MBuffer<float>& xyz, MBuffer<int32_t>& counts, int32_t k) const;
  // One centroid per polyline, in slice and polyline order → false when memory is short or a
  // polyline has no points (no centroid), xyz then empty.
  bool GetCentroids(MBuffer<double>& xyz) const;
  bool GetCentroidsFloat(MBuffer<float>& xyz) const;

  // --- Box -----------------------------------------------------------------------------------

  int32_t minX = MPointBlock::kEmptyMin;
  int32_t maxX = MPointBlock::kEmptyMax;
  int32_t minY = MPointBlock::kEmptyMin;
  int32_t maxY = MPointBlock::kEmptyMax;
  int32_t minZ = MPointBlock::kEmptyMin;
  int32_t maxZ = MPointBlock::kEmptyMax;

  void ResetBox();
  void UpdateBox();
  void RecomputeBoxes();

  // --- Attributes ----------------------------------------------------------------------------

  MPolylineSetAttributes attributes;

  // The name of database entry `index` and the next palette colour (kind 0).
  void InitNameAndColour(uint32_t index);
  // Palette entry `index`, 0 to 15.
  static MColor PaletteColour(int index);
  // The entry the next InitNameAndColour takes, 0 to 15.
  static int NextPaletteEntry();

 private:
  bool CopySlicesFrom(const MPolylineSet& other);
  bool InRange(const MPolylineSet& source, int32_t s, int32_t p) const;
  void Move(MPolylineSet& source, uint32_t k, uint32_t p);
  template <class F>
  bool Points(MBuffer<F>& xyz, MBuffer<int32_t>& counts, uint32_t first, uint32_t end) const;
  template <class F>
  bool Centroids(MBuffer<F>& xyz) const;
  void WidenBy(const MSetPolyLine2D& slice);
  static bool MakeSlices(MObjectRef* slices, uint32_t n);

  // Slice handles, each holding one MSetPolyLine2D.
  MBuffer<MObjectRef> slices_;
};
