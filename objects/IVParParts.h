#pragma once
// The shared parts of the parameter records (IVPar.h). Each is registered with base "IVPar" and
// a create function making a part with the defaults below, and may also be held directly as a
// member (the render engine keeps one of each as its current drawing state; such members are
// never counted).
//
//   IVParBasePoint  point markers: colour 0, pen style 0 (PS_SOLID), mix mode 13 (R2_COPYPEN),
//                   marker size 1 (pixels; also the 3D point size)
//   IVParBaseLine   lines: colour 0, pen style 0 (PS_SOLID; 1 PS_DASH), mix mode 13, width 1
//   IVParTriangle   shaded triangles: five colours (edge, front grazing, front facing, back
//                   grazing, back facing), all 0, and the triangle mode count, 1
//   IVParClip       the cutting plane: normal (1, 1, 1) (normalised by the engine that takes
//                   it), point (0, 0, 0), enabled 1 (0 switches cutting off)
//   IVParDepth      depth shading: a list of colours whose first bytes are the ramp start
//                   indices (empty), an enabled byte (1) and the minimum intensity (0)
//
// Slice views draw objects as their intersection with the clip plane of their record.
#include <cstdint>

#include "foundation/MArray.h"
#include "foundation/MDynClass.h"
#include "objects/IVPar.h"
#include "objects/MColor.h"

class IVParBasePoint : public virtual IVPar {
 public:
  static MDynClass classIVParBasePoint;
  static MDynBase* Create();

  MColor color;
  int32_t penStyle = 0;
  int32_t mixMode = 13;
  int32_t markerSize = 1;

  MDynBase* CreateNew() const override;
  const MDynClass* GetDynClass() const override;
  void* Cast(const MDynClass* descriptor) override;
  static IVParBasePoint* From(MDynBase* object);
};

class IVParBaseLine : public virtual IVPar {
 public:
  static MDynClass classIVParBaseLine;
  static MDynBase* Create();

  IVParBaseLine() = default;
  IVParBaseLine(const MColor& c, int32_t style) : color(c), penStyle(style) {}

  MColor color;
  int32_t penStyle = 0;
  int32_t mixMode = 13;
  int32_t penWidth = 1;

  // The four line styles that the reslices of the implant planning draw with, made at start-up
  // and never counted or deleted: (200, 50, 50), (0, 230, 0) and (230, 200, 0) solid, and
  // (50, 50, 200) dashed, each with mix mode 13 and width 1. `index` is 0 to 3.
  static IVParBaseLine& LineStyle(int index);

  MDynBase* CreateNew() const override;
  const MDynClass* GetDynClass() const override;
  void* Cast(const MDynClass* descriptor) override;
  static IVParBaseLine* From(MDynBase* object);
};

class IVParTriangle : public virtual IVPar {
 public:
  static MDynClass classIVParTriangle;
  static MDynBase* Create();

  static constexpr int kColors = 5;
  // Edge, front grazing, front facing, back grazing, back facing.
  MColor colors[kColors];
  int32_t count = 1;

  MDynBase* CreateNew() const override;
  const MDynClass* GetDynClass() const override;
  void* Cast(const MDynClass* descriptor) override;
  static IVParTriangle* From(MDynBase* object);
};

class IVParClip : public virtual IVPar {
 public:
  static MDynClass classIVParClip;
  static MDynBase* Create();

  float normal[3] = {1.0f, 1.0f, 1.0f};
  float point[3] = {0.0f, 0.0f, 0.0f};
  uint8_t enabled = 1;

  MDynBase* CreateNew() const override;
  const MDynClass* GetDynClass() const override;
  void* Cast(const MDynClass* descriptor) override;
  static IVParClip* From(MDynBase* object);
};

class IVParDepth : public virtual IVPar {
 public:
  static MDynClass classIVParDepth;
  static MDynBase* Create();

  IVParDepth() = default;
  // Copies the colour list too.
  IVParDepth(const IVParDepth& other);
  IVParDepth& operator=(const IVParDepth& other);

  // The growth step of the colour list; new entries are black.
  static constexpr uint32_t kGrowBy = 20;
  MArray<MColor> colors;
  uint8_t enabled = 1;
  float minIntensity = 0.0f;

  MDynBase* CreateNew() const override;
  const MDynClass* GetDynClass() const override;
  void* Cast(const MDynClass* descriptor) override;
  static IVParDepth* From(MDynBase* object);
};
