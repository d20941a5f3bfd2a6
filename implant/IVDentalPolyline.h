#pragma once
// IVDentalPolyline: the curve the user draws along the dental arch on axial slices. Reslices are
// placed across it and implants are planned along it; every distance along it is measured in
// the x-y plane. Points P[0 … n−1] in model millimetres.
//
// Arc lengths: segment i (1 ≤ i ≤ n − 1) runs from P[i−1] to P[i] with the x-y length S[i];
// A[i] = A[i−1] + S[i] with A[0] = 0, and A[n] = A[n−1] is the total length (S[0] = S[n] = 0).
// Both tables have n + 1 entries after every change of the points (ComputeArcLengths); with
// n ≤ 1 they hold two zeros. A position on the curve is (segment i, parameter t) with
// 0 ≤ t ≤ 1 (t = 1 is the segment's end, so that the end of the curve and a vertex reached
// exactly have a point); a segment of length 0 has only t = 0. Operations on a segment outside
// 1 … n − 1, a parameter outside [0, 1] or an arc outside [0, total] answer false and leave
// their outputs unchanged: the walks along the curve rely on these refusals to end.
//
// Record: chunk "IVDPOL" 2.1 holding "MUID", the "IVDEPD" part and "DATA" 1.2 with the count n
// (u32) and n points (3 float32 each). A flat record (major version below 2) holds the data
// directly with the outer chunk's version. Reading: a "DATA" chunk of another major version
// fails; a minor version other than 2 reads no points (success); a count the chunk cannot hold,
// or a point that is not finite, fails and leaves the points as they were. Flags,
// settings and reslice lists are not stored (the name travels in the "IVDEPD" part, as every
// named object's does).
//
// Mouse (the engine holds the polyline's transform): a pick hits a vertex (kPartVertex) within
// 2 mm in x-y, else a segment within 4 mm (kPartSegment; kPartResliceSegment in the mode
// "Reslice on Polyline", keeping the pick in hitPoint). An inactive polyline is never hit. A
// vertex is dragged as copies (the vertex and its neighbours in device coordinates, an
// inverted rubber band); the button up writes the vertex back, computes the arc lengths and
// sends hint 16; CancelDrag (a lost capture) leaves the polyline as it was.
//
// Registered as "IVDentalPolyline", tag "IVDPOL", version 1.2, base "IVDependency", with a
// create function. Pass mask 4 (the direct pass).
#include <cstdint>
#include <cstdio>
#include <vector>

#include "foundation/MDynClass.h"
#include "foundation/MObjectRef.h"
#include "foundation/MString.h"
#include "foundation/Point3.h"
#include "objects/IVDependency.h"
#include "objects/IVPar.h"

class IVCylImplant;
class IVReslice;
class MBinaryFile;
class MHintDocument;

class IVDentalPolyline : public IVDependency {
 public:
  static MDynClass classIVDentalPolyline;
  static MDynBase* Create();

  // Part codes.
  static constexpr uint32_t kPartVertex = 3;
  static constexpr uint32_t kPartSegment = 4;
  static constexpr uint32_t kPartResliceSegment = 5;
  // The creation mode "Implant/Reslice on Polyline", whose picks on a segment place reslices.
  static constexpr uint32_t kResliceOnPolylineMode = 11;
  // Popup commands, in menu order (kPopupEntries); Add Point only over a vertex or a segment.
  static constexpr uint32_t kDeleteCommand = 16385;
  static constexpr uint32_t kPropertiesCommand = 16386;
  static constexpr uint32_t kVisibleCommand = 16392;
  static constexpr uint32_t kActiveCommand = 16391;
  static constexpr uint32_t kAddPointCommand = 16390;
  static constexpr uint32_t kReformatCommand = 16389;
  static constexpr uint32_t kDeleteReformatCommand = 16393;
  static constexpr uint32_t kResliceCommand = 16394;
  static constexpr uint32_t kExportCommand = 16388;
  struct PopupEntry {
    uint32_t command;
    const char* text;
  };
  static constexpr PopupEntry kPopupEntries[] = {
      {kDeleteCommand, "&Delete"},          {kPropertiesCommand, "&Properties"},
      {kVisibleCommand, "&Visible"},        {kActiveCommand, "&Active"},
      {kAddPointCommand, "&Add Point"},     {kReformatCommand, "&Reformat"},
      {kDeleteReformatCommand, "&Delete Reformat"}, {kResliceCommand, "&Reslice"},
      {kExportCommand, "&Export"}};

  // The planning settings of the properties dialog.
  struct Settings {
    float reformatStep = 1.0f;   // mm between the reslices of Reformat
    float resliceWidth = 35.0f;  // mm, the length of every reslice across the curve
    float sideSpacing = 1.0f;    // mm between the side reslices around a clicked one
    int32_t sideCount = 4;       // side reslices around a clicked one
  };
  static constexpr int32_t kMaxSideCount = 100;

  IVDentalPolyline();
  IVDentalPolyline(const IVDentalPolyline& other);
  IVDentalPolyline& operator=(const IVDentalPolyline& other) = default;

  bool active = true;
  bool visible = true;
  int32_t hitIndex = -1;
  float hitPoint[3] = {0.0f, 0.0f, 0.0f};

  const std::vector<Point3f>& GetPoints() const { return points_; }
  // Replaces the points and computes the arc lengths.
  void SetPoints(std::vector<Point3f> points);
  const std::vector<float>& GetArcLengths() const { return arcLengths_; }
  const std::vector<float>& GetSegmentLengths() const { return segmentLengths_; }
  float GetTotalLength() const { return arcLengths_.back(); }
  const Settings& GetSettings() const { return settings_; }
  // → false (the settings unchanged) unless the three distances are finite and above 0 and the
  // count lies in 0 … kMaxSideCount.
  bool SetSettings(const Settings& settings);

  void ComputeArcLengths();
  // The segment nearest to q in x-y whose closest point lies on it within 4 mm and nearer than
  // √400000 mm (ties keep the earlier one), its foot point in `foot` → -1 (foot unchanged) when
  // there is none.
  int32_t NearestSegment(float x, float y, float foot[2]) const;
  // t = |q − P[i−1]|_xy / S[i], held to [0, 1]; 0 on a segment of length 0.
  bool ParamOnSegment(float x, float y, uint32_t segment, float& t) const;
  // q with z = P[i].z projected onto the 3D line through P[i−1] and P[i]; P[i−1] itself when
  // the two coincide.
  bool ProjectOnSegmentLine(const float q[3], uint32_t segment, float out[3]) const;
  // P[i−1] − P[i].
  bool SegmentVector(uint32_t segment, float out[3]) const;
  // A[i−1] + t·S[i].
  bool ArcAt(uint32_t segment, float t, float& arc) const;
  // From segment ≥ 1, the segment and parameter of the arc s: the segment advances while
  // s ≥ A[segment] and segment < n − 1, so that a vertex reached exactly starts the next
  // segment and the end of the curve is t = 1 of the last one. False on a curve whose length
  // overflows a float.
  bool SegmentAtArc(uint32_t& segment, float s, float& t) const;
  // P[i−1] + (P[i] − P[i−1])·t in x and y, with z that of P[i−1].
  bool PointOnSegment(uint32_t segment, float t, float out[3]) const;
  // The arc between two positions, in either order.
  bool ArcLengthBetween(uint32_t segment1, float t1, uint32_t segment2, float t2,
                        float& arc) const;
  // From the curve point nearest to `start` the arc `distance` towards P[n−1] (towards P[0]
  // when towardsEnd is false): the segment, parameter and point there. An arc before the start
  // of the curve is held at its start and answers false (the outputs written); one beyond its
  // end is held at the end. False, nothing written, when no segment is near `start`.
  bool PointAtArcDistance(const float start[3], float distance, bool towardsEnd,
                          uint32_t& segment, float& t, float point[3]) const;
  // The ends of a reslice of width w across segment i through c: c ± q·w/2 with q the x-y
  // perpendicular (−u.y, u.x, 0)/|(u.x, u.y)| of u = P[i−1] − P[i] → false when the segment has
  // no length in x-y.
  bool ResliceEnds(const float centre[3], uint32_t segment, float width, float first[3],
                   float second[3]) const;
  // Inserts the midpoint of the segment at hitIndex (the last segment when hitIndex is the last
  // vertex, else the one after it) → false (nothing inserted) with fewer than two points or a
  // hit index outside the points.
  bool AddPointAtHit();

  // --- Planning along the curve (DentalPlanning.cpp) -------------------------------------------
  // Reslices are placed across the curve (ResliceEnds with the reslice width, centred on it)
  // and implants along it, standing straight down in z from a point of the curve. New objects
  // are made through the class registry; reslices filed by the placed kind add 1 to
  // resliceCounter first, so that it equals the number of placed reslices.
  static constexpr int32_t kMaxPlannedImplants = 32;
  static constexpr uint32_t kMaxReformatReslices = 10000;
  const std::vector<MObjectRef>& GetReformatReslices() const { return reformatReslices_; }
  const std::vector<MObjectRef>& GetPlacedReslices() const { return placedReslices_; }
  uint32_t GetResliceCounter() const { return resliceCounter_; }

  // Fills a new reslice: kind (kReformat files it in the reformat list, kPlaced in the placed
  // list, kSide nowhere) and its name, the polyline's axis, the flag, centre, direction and
  // ends, and its dependency: on the latest placed reslice for kSide, else on the polyline.
  void InitReslice(const MObjectRef& reslice, const float centre[3], const float direction[3],
                   const float first[3], const float second[3], bool activeFlag, uint8_t kind);
  // The series of reslices every reformatStep along the whole curve, inactive, sharing one
  // record, each announced with hint 13 from the engine; the polyline becomes inactive. An
  // existing series is first deleted after a question ("Yes" only). → false, nothing made,
  // when the polyline is inactive, the question is not answered Yes, or the curve has no
  // length or fewer than two points; at most kMaxReformatReslices are made.
  bool Reformat(IVEngine& engine);
  // Hint 18 for every reslice of the series, the list emptied, the polyline active → true.
  bool DeleteReformat(IVEngine& engine);
  // A placed reslice at the curve point nearest to q on segment hitIndex, with sideCount
  // inactive side reslices sideSpacing apart around it (those before the curve's start
  // skipped, the series ending at its end), each announced with hint 13 from the engine.
  void CreateReslicesAtPoint(IVEngine& engine, const float q[3]);
  // A placed reslice across the curve at the implant's x and y, z 0: its angle becomes the
  // implant's reslice angle; announced with hint 13 for `document` → false, nothing made, with
  // fewer than two points or no segment near the implant.
  bool CreateImplantReslice(MObjectRef& reslice, MObjectRef& record, MHintDocument* document,
                            IVCylImplant& implant);
  // The positions of `number` implants dividing the arc between the curve points nearest to a
  // and b into equal parts; with number 0 as many as keep every gap at least `minimal`
  // (trunc(arc / minimal) − 1). `minimal` becomes the spacing used, `number` the count. →
  // false, nothing written, when no segment is near a or b, `minimal` is not a number above 0,
  // or number is negative; a count above kMaxPlannedImplants is held at it.
  bool ComputePositionsBetween(std::vector<Point3f>& points, std::vector<uint32_t>& segments,
                               const float a[3], const float b[3], float& minimal,
                               int32_t& number) const;
  // New implants (with records) at the positions between the two implants, each with a placed
  // reslice: copyParameters takes the first implant's catalogue data, else the defaults; the z
  // of their start is the first implant's. The lists hold the new objects for the caller to
  // announce → ComputePositionsBetween's answer.
  bool PlanImplantsBetween(std::vector<MObjectRef>& implants, std::vector<MObjectRef>& records,
                           std::vector<MObjectRef>& reslices,
                           std::vector<MObjectRef>& resliceRecords, const IVCylImplant& first,
                           const IVCylImplant& second, float minimal, int32_t number,
                           bool copyParameters);
  // A new implant `distance` along the curve from the reference (towards the last point when
  // towardsEnd), with a placed reslice; parallel makes it stand in its reslice as the reference
  // stands in its own. → false, nothing made, when no segment is near the reference.
  bool PlaceImplantAtDistance(MObjectRef& implant, MObjectRef& record, MObjectRef& reslice,
                              MObjectRef& resliceRecord, const IVCylImplant& reference,
                              float distance, bool towardsEnd, bool parallel,
                              bool copyParameters);
  // The implant's axis from the polyline, p1 = c, p2 = c − (0, 0, length), the record in mode 2
  // with the implant colour, then its mesh.
  void InitImplantAt(IVCylImplant& implant, MObjectRef& record, const float c[3]);

  // The point list export: "Polylines" once, then per polyline its block, in the C locale
  // whatever the process's locale → false when a write fails (a polyline without points writes
  // nothing).
  static bool WritePointListHeader(FILE* stream);
  bool WritePointList(FILE* stream) const;
  // The popup's export of this polyline alone to `path` through a replacing file → false,
  // `error` (when given) naming the file, when it cannot be written.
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
  bool IsDragging() const { return dragging_; }
  // Delete (active: hint 18), Visible (active: toggles, hint 16), Active (toggles, hint 16),
  // Add Point (hint 16), Reslice (true); Properties, Export, Reformat and Delete Reformat are
  // answered elsewhere (false here).
  bool OnPopupCommand(uint32_t commandId, IVPar* record, IVEngine& engine) override;
  bool IsPopupChecked(uint32_t commandId) const;

  // --- IVObject ------------------------------------------------------------------------------
  // The fixed box x 0 … 511, y 0 … 511, z 0.
  void GetBoundingBox(float& minX, float& maxX, float& minY, float& maxY, float& minZ,
                      float& maxZ) const override;
  MObjectRef CreatePar() const override;
  // On an axial slice view: the points joined, a circle of 2 pixels at each, the name in red
  // at the first (green, red when inactive) → false without points or when not shown.
  bool Draw2D(IVEngine& engine, IVPar* record, CDC& dc, int pass) override;
  // Unless the polyline depends on others: every point → M·p + t (the tables stay).
  bool ApplyTransform(const MTransform& t) override;

  // --- Registry operations -------------------------------------------------------------------
  MDynBase* CreateNew() const override;
  bool Write(MBinaryFile& stream) override;
  bool Read(MBinaryFile& stream) override;
  bool TakeStateFrom(MDynBase& read) override;
  const MDynClass* GetDynClass() const override;
  void* Cast(const MDynClass* descriptor) override;
  static IVDentalPolyline* From(MDynBase* object);
  static IVDentalPolyline* From(const MObjectRef& object) { return From(object.GetObject()); }

 private:
  bool ValidSegment(uint32_t segment) const { return segment >= 1 && segment + 1 <= points_.size(); }
  bool ReadPoints(MBinaryFile& stream, uint32_t available, uint8_t major, uint8_t minor);
  void DrawRubberBand(IVEngine& engine);
  void SendChanged(IVEngine* engine);

  // A new reslice and record, filed as placed, at the curve point c of `segment`.
  bool PlaceReslice(MObjectRef& reslice, MObjectRef& record, const float c[3], uint32_t segment);

  std::vector<Point3f> points_;
  std::vector<MObjectRef> reformatReslices_;
  std::vector<MObjectRef> placedReslices_;
  uint32_t resliceCounter_ = 0;
  std::vector<float> arcLengths_{0.0f, 0.0f};
  std::vector<float> segmentLengths_{0.0f, 0.0f};
  Settings settings_;
  // The drag of vertex dragIndex_: copies of it and its neighbours in device coordinates.
  bool dragging_ = false;
  bool feedbackDrawn_ = false;
  int32_t dragIndex_ = -1;
  float dragPoints_[3][3] = {};
};

// The class of the drawing record of a dental polyline: no fields of its own, nothing stored.
class IVParDentalPolyline : public virtual IVPar {
 public:
  static MDynClass classIVParDentalPolyline;
  static MDynBase* Create();
  MDynBase* CreateNew() const override;
  const MDynClass* GetDynClass() const override;
  void* Cast(const MDynClass* descriptor) override;
};
