#pragma once
// Records of the mesh objects spelled out by hand, and engines that show what the objects asked
// of them, for the tests of surface/objects.
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "foundation/tests/RecordBytes.h"
#include "objects/IVParParts.h"
#include "objects/tests/RecordingEngine.h"

namespace mesh_objects {

inline Bytes F32(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  return U32(bits);
}

// The floats one after the other.
inline Bytes Floats(std::initializer_list<float> values) {
  Bytes out;
  for (float v : values) out = out + F32(v);
  return out;
}

// The "IVDEPD" part of an object without links, with its name.
inline Bytes DependentPart(const std::string& name) {
  const Bytes noLinks = U32(0) + U32(0) + U32(0) + U32(0);
  Bytes nameData{uint8_t(name.size()), uint8_t(name.size() >> 8)};
  nameData.insert(nameData.end(), name.begin(), name.end());
  return Chunk("IVDEPD", 2, 1,
               Chunk("MDEPD", 2, 1, Chunk("DATA", 2, 0, noLinks)) + Chunk("DATA", 2, 0, nameData));
}

// The compressed stream of the triangle (0, 0, 0), (10, 0, 0), (0, 10, 0) as added in that
// order: the box (minima, then maxima), three vertices in key order (z, x, y) one byte per
// offset, one triangle of one-byte indices.
inline Bytes OneTriangleStream() {
  return U32(0) + U32(0) + U32(0) + U32(10) + U32(10) + U32(0) + U32(3) +
         Bytes{0, 0, 0, 0, 10, 0, 10, 0, 0} + U32(1) + Bytes{0, 2, 1};
}

// An engine that also notes the face colour of every triangle part it is given, the line
// colour of every line part, and the clip parts.
class ColourEngine : public RecordingEngine {
 public:
  bool SetDrawParameters(IVPar& record, uint8_t force) override {
    if (IVParTriangle* t = IVParTriangle::From(&record)) faceColours.push_back(t->colors[2]);
    if (IVParBaseLine* l = IVParBaseLine::From(&record)) lineColours.push_back(l->color);
    if (IVParClip* c = IVParClip::From(&record))
      clips.push_back({{c->normal[0], c->normal[1], c->normal[2]},
                       {c->point[0], c->point[1], c->point[2]},
                       c->enabled,
                       c->overrideFlag});
    RecordingEngine::SetDrawParameters(record, force);
    return answer;
  }
  // The engine's current triangle colours are grey 7.
  void GetDrawParameters(IVPar& record) override {
    if (IVParTriangle* t = IVParTriangle::From(&record)) t->colors[2] = MColor(7, 7, 7);
    RecordingEngine::GetDrawParameters(record);
  }
  int Count(const char* call) const {
    int n = 0;
    for (const std::string& c : calls) n += c == call;
    return n;
  }
  std::vector<MColor> faceColours, lineColours;
  struct Clip {
    float normal[3];
    float point[3];
    uint8_t enabled;
    uint8_t overrideFlag;
  };
  std::vector<Clip> clips;
  bool answer = true;
};

}  // namespace mesh_objects
