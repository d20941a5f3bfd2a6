/*
 * Answers engine calls from public fields: a test sets the fields, hands the engine to an object
 * and then reads what was left behind. Drawing and state-setting calls pass through Record, which
 * appends their name to calls; the const queries and GetDepthAt leave no entry. Nothing is
 * computed between the fields, so changing one matrix of chain does not update the others.
 */
#pragma once
// A render engine for tests: it draws nothing, answers from fields the test sets (the chain's
// transforms, the frame and destination rectangles, the depth, the scene and the target) and
// records the name of every call in order (and the end points of lines), so a test sees what an
// object asked of it.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/MTransform.h"
#include "foundation/Point3.h"
#include "objects/IVEngine.h"
#include "objects/IVPar.h"

class RecordingEngine : public IVEngine {
 public:
  bool SetDrawParameters(IVPar&, uint8_t) override { return Record("SetDrawParameters", true); }
  void GetDrawParameters(IVPar&) override { Record("GetDrawParameters"); }
  bool DrawPoint(const Point3f&) override { return Record("DrawPoint", true); }
  // The n-th element of lines belongs to the n-th "DrawLine" in calls, because both grow together
  // here.
  bool DrawLine(const Point3f& start, const Point3f& end) override {
    lines.push_back({start, end});
    return Record("DrawLine", true);
  }
  void DrawTriangle(const Point3f&, const Point3f&, const Point3f&, const Point3f&) override {
    Record("DrawTriangle");
  }
  void SetPalette(MHandle<MPalette>&) override { Record("SetPalette"); }
  uint32_t GetPixelFormat() const override { return pixelFormat; }
  void ClearDepth(float value) override {
    Record("ClearDepth");
    depth = value;
  }
  float GetDepthAt(int32_t, int32_t) override { return depth; }
  void BuildViewTransform(uint8_t mode) override {
    Record("BuildViewTransform");
    builtMode = mode;
  }
  void SetObject(IVViewPoint&) override { Record("SetObject"); }
  // Stores the placement alone; kObjectToDevice keeps its value, so a test that needs
  // DeviceToObject to follow a placement sets that matrix itself.
  bool SetObjectTransform(const MTransform& placement, uint8_t) override {
    chain[kObjectPlacement] = placement;
    return Record("SetObjectTransform", true);
  }
  bool SetObjectTransformFrom(const IVAxisOrient&, uint8_t) override {
    return Record("SetObjectTransformFrom", true);
  }
  bool SetTransformForObject(IVObject&, uint8_t) override {
    return Record("SetTransformForObject", true);
  }
  const MTransform& GetViewTransform(Transform which) const override { return chain[which]; }
  void GetViewToDevice(MTransform& out) const override { out = chain[kFrameToDevice]; }
  void GetSceneToDevice(MTransform& out) const override { out = chain[kSceneToDevice]; }
  // Works in place: device coordinates come in and object coordinates go out through the same
  // three references.
  void DeviceToObject(float& x, float& y, float& z) const override {
    chain[kObjectToDevice].ApplyInverse(x, y, z);
  }
  void SetViewportAspect(float) override { Record("SetViewportAspect"); }
  void GetFrameRect(int32_t& l, int32_t& t, int32_t& r, int32_t& b) const override {
    l = frame[0], t = frame[1], r = frame[2], b = frame[3];
  }
  bool GetDestRect(int32_t& l, int32_t& t, int32_t& r, int32_t& b) const override {
    GetFrameRect(l, t, r, b);
    return false;
  }
  IVScene* GetScene() const override { return scene; }
  bool IsSliceState() const override { return sliceState; }
  CDC* GetDC() const override { return dc; }
  // The bits add up and are not cleared here: masks 1 and 4 leave pending at 5.
  void Invalidate(uint8_t mask) override {
    Record("Invalidate");
    pending |= mask;
  }
  // Answers false with the default fields; a test must set both scene and dc to get true.
  bool Render() override { return Record("Render", scene != nullptr && dc != nullptr); }

  std::vector<std::string> calls;
  // The end points of every DrawLine, in order.
  struct Line {
    Point3f start, end;
  };
  std::vector<Line> lines;
  // Indexed by Transform values, so kNormalRotation must stay the largest of them, or
  // GetViewTransform would read past the end.
  MTransform chain[kNormalRotation + 1];
  int32_t frame[4] = {0, 0, 99, 99};
  uint32_t pixelFormat = kPixelTrueColour;
  // The lowest finite float, answered for each pixel until the test or ClearDepth replaces it.
  float depth = -3.4028235e38f;
  uint8_t builtMode = 0;
  uint8_t pending = 0;
  bool sliceState = false;
  IVScene* scene = nullptr;
  CDC* dc = nullptr;

 private:
  bool Record(const char* name, bool result = true) {
    calls.emplace_back(name);
    return result;
  }
};
