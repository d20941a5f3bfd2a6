#pragma once
// Fakes and fixtures of the scene tests: an object that records every call the engine makes
// (with the chain mode and the record it was called with) and draws its triangles, points and
// lines through the engine; a record with all five drawing parts; meshes built in code.
#include <cmath>
#include <string>
#include <vector>

#include "foundation/MDynClass.h"
#include "foundation/MObjectRef.h"
#include "foundation/MTransform.h"
#include "foundation/Point3.h"
#include "objects/IVObject.h"
#include "objects/IVParParts.h"
#include "platform/gdi/CDC.h"
#include "scene/render/MRenderEngine.h"

// One call an object received.
struct FakeCall {
  std::string object;
  std::string what;  // "Draw3D", "Draw2D/2", "Draw2D/4", "DrawExtra"
  uint8_t chainMode;
  const IVPar* record;
  MTransform placement;
};

class FakeObject : public virtual IVObject {
 public:
  static MDynClass classFakeObject;
  static MDynBase* Create() { return new FakeObject; }

  FakeObject() : IVObject(kPass3D) {}

  // Triangles in object coordinates, three corners each, and points and segments.
  std::vector<Point3f> triangles;
  std::vector<Point3f> points;
  std::vector<Point3f> segments;
  float box[6] = {3.4028235e38f,  -3.4028235e38f, 3.4028235e38f,
                  -3.4028235e38f, 3.4028235e38f,  -3.4028235e38f};
  bool result = true;
  // Draw2D sets the pixel at logical (1, 0) of its device context to this colour (when set).
  COLORREF mark = 0xFFFFFFFF;
  std::string name = "object";
  std::vector<FakeCall>* log = nullptr;
  // Values the background pass saw.
  IVFrameImage lastFrame;

  void GetBoundingBox(float& minX, float& maxX, float& minY, float& maxY, float& minZ,
                      float& maxZ) const override {
    minX = box[0], maxX = box[1], minY = box[2], maxY = box[3], minZ = box[4], maxZ = box[5];
  }
  bool Draw3D(IVEngine& engine, IVPar* record) override {
    Record("Draw3D", engine, record);
    if (record != nullptr) engine.SetDrawParameters(*record, 1);
    const MTransform& toFrame = engine.GetViewTransform(IVEngine::kObjectToDevice);
    const MTransform& turn = engine.GetViewTransform(IVEngine::kNormalRotation);
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
      Point3f p[3] = {triangles[i], triangles[i + 1], triangles[i + 2]};
      Point3f n = p[1].Subtract3(p[0]).Cross(p[2].Subtract3(p[0]));
      turn.RotateVector(n.x, n.y, n.z);
      n.Normalize();
      for (Point3f& q : p) toFrame.Apply(q.x, q.y, q.z);
      engine.DrawTriangle(p[0], p[1], p[2], n);
    }
    for (Point3f q : points) {
      toFrame.Apply(q.x, q.y, q.z);
      engine.DrawPoint(q);
    }
    for (size_t i = 0; i + 1 < segments.size(); i += 2) {
      Point3f a = segments[i], b = segments[i + 1];
      toFrame.Apply(a.x, a.y, a.z);
      toFrame.Apply(b.x, b.y, b.z);
      engine.DrawLine(a, b);
    }
    return result;
  }
  bool Draw2D(IVEngine& engine, IVPar* record, CDC& dc, int pass) override {
    Record(pass == 2 ? "Draw2D/2" : "Draw2D/4", engine, record);
    if (mark != 0xFFFFFFFF) dc.SetPixel(1, 0, mark);
    return result;
  }
  bool DrawExtra(IVFrameImage& frame, IVEngine& engine, IVPar* record, IVViewPoint&) override {
    Record("DrawExtra", engine, record);
    lastFrame = frame;
    return result;
  }
  // Carries the triangles, points and segments; counts the calls.
  bool ApplyTransform(const MTransform& t) override {
    for (std::vector<Point3f>* list : {&triangles, &points, &segments})
      for (Point3f& q : *list) t.Apply(q.x, q.y, q.z);
    ++applied;
    return true;
  }
  int applied = 0;

  const MDynClass* GetDynClass() const override { return &classFakeObject; }
  void* Cast(const MDynClass* d) override {
    return d == &classFakeObject ? static_cast<FakeObject*>(this) : IVObject::Cast(d);
  }
  static FakeObject* From(const MObjectRef& ref) {
    MDynBase* o = ref.GetObject();
    return o != nullptr ? static_cast<FakeObject*>(o->Cast(&classFakeObject)) : nullptr;
  }

 private:
  void Record(const char* what, IVEngine& engine, IVPar* record) {
    if (log == nullptr) return;
    auto& e = static_cast<MRenderEngine&>(engine);
    log->push_back({name, what, e.GetTransformMode(), record,
                    engine.GetViewTransform(IVEngine::kObjectPlacement)});
  }
};

// A record with every drawing part.
class FakeRecord : public IVParBasePoint,
                   public IVParBaseLine,
                   public IVParTriangle,
                   public IVParClip,
                   public IVParDepth {
 public:
  static MDynClass classFakeRecord;
  static MDynBase* Create() { return new FakeRecord; }

  const MDynClass* GetDynClass() const override { return &classFakeRecord; }
  void* Cast(const MDynClass* d) override {
    if (d == &classFakeRecord) return static_cast<FakeRecord*>(this);
    for (void* part : {IVParBasePoint::Cast(d), IVParBaseLine::Cast(d), IVParTriangle::Cast(d),
                       IVParClip::Cast(d), IVParDepth::Cast(d)}) {
      if (part != nullptr) return part;
    }
    return nullptr;
  }
  MDynBase* CreateNew() const override { return nullptr; }
  static FakeRecord* From(const MObjectRef& ref) {
    MDynBase* o = ref.GetObject();
    return o != nullptr ? static_cast<FakeRecord*>(o->Cast(&classFakeRecord)) : nullptr;
  }
};

inline MDynClass FakeObject::classFakeObject =
    MDynClass::Register("FakeObject", &FakeObject::Create, "IVObject");
inline MDynClass FakeRecord::classFakeRecord =
    MDynClass::Register("FakeRecord", &FakeRecord::Create, "IVParBasePoint", "IVParBaseLine");

// A closed cube of side 2·h about c, its faces wound outwards (counter-clockwise from outside).
inline std::vector<Point3f> Cube(Point3f c, float h) {
  const auto v = [&](int i) {
    return Point3f(c.x + ((i & 1) ? h : -h), c.y + ((i & 2) ? h : -h), c.z + ((i & 4) ? h : -h));
  };
  const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                           {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  std::vector<Point3f> out;
  for (const auto& q : quads) {
    for (int k : {q[0], q[1], q[2], q[0], q[2], q[3]}) out.push_back(v(k));
  }
  return out;
}

// A sphere of radius r about c, wound outwards.
inline std::vector<Point3f> Sphere(Point3f c, float r, int rings, int segments) {
  const double pi = 3.14159265358979323846;
  const auto at = [&](int ring, int segment) {
    const double theta = pi * ring / rings, phi = 2 * pi * segment / segments;
    return Point3f(float(c.x + r * std::sin(theta) * std::cos(phi)),
                   float(c.y + r * std::sin(theta) * std::sin(phi)),
                   float(c.z + r * std::cos(theta)));
  };
  std::vector<Point3f> out;
  for (int i = 0; i < rings; ++i) {
    for (int s = 0; s < segments; ++s) {
      const Point3f p = at(i, s), q = at(i, s + 1), u = at(i + 1, s), w = at(i + 1, s + 1);
      if (i > 0) out.insert(out.end(), {p, w, q});
      if (i < rings - 1) out.insert(out.end(), {p, u, w});
    }
  }
  return out;
}
