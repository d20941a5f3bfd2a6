#pragma once
// IVParSTLData: the drawing record of a triangle-mesh object (IVSTLData) and of every object
// that shows a mesh through one (the mesh-based objects, the label). Besides its triangle, line
// and clip parts it holds how the mesh is shown:
//   displayMode  1 the shaded triangles, 2 the sharp-edge lines only, 3 both, 8 only the
//                bounding box on the slice views (bit 0 draws the triangles, bit 1 the sharp
//                edges in 3D)
//   showBorders  nonzero: the border lines are drawn, in 3D when bordersIn3D is set, else on
//                the slice views
//   lineColor, surfaceLineColor  the sharp edges' colour in mode 2 and in mode 3
//   boxColor, borderColor        the bounding box's and the border lines' colours
//   hidden       nonzero: nothing in 3D and no box on the slice views
// The constructor sets only these fields (mode 1, the rest zero); the parts keep their own
// defaults. IVSTLData::CreatePar gives the program's colours.
//
// Registered as "IVParSTLData", bases "IVParTriangle", "IVParBaseLine", "IVParClip", with a
// create function; not stored (Write and Read transfer nothing).
#include <cstdint>

#include "foundation/MDynClass.h"
#include "objects/IVParParts.h"
#include "objects/MColor.h"

class IVParSTLData : public virtual IVParTriangle,
                     public virtual IVParBaseLine,
                     public virtual IVParClip {
 public:
  static MDynClass classIVParSTLData;
  static MDynBase* Create();

  static constexpr int16_t kModeSurface = 1;
  static constexpr int16_t kModeLines = 2;
  static constexpr int16_t kModeSurfaceAndLines = 3;
  static constexpr int16_t kModeBox = 8;

  int16_t displayMode = kModeSurface;
  uint8_t showBorders = 0;
  uint8_t bordersIn3D = 0;
  MColor lineColor;
  MColor surfaceLineColor;
  MColor boxColor;
  MColor borderColor;
  uint8_t hidden = 0;

  // A record of the same class with every part and field, count 0.
  MDynBase* CreateNew() const override;
  const MDynClass* GetDynClass() const override;
  // Its own descriptor, then the triangle, line and clip parts.
  void* Cast(const MDynClass* descriptor) override;
  static IVParSTLData* From(MDynBase* object);
};
