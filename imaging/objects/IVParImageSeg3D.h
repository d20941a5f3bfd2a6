#pragma once
// IVParImageSeg3D: the record with which a view shows the image slice object (IVImageSeg3D):
// the display part (IVParImageSeg2D), which slice (orientation type and plane), the display
// flags of the annotations, the four orientation markers, and the edit brush with the raster
// an edit stroke paints into.
//
// Orientation types: 1 constant z (columns x, rows y), 2 constant x (columns y, rows z), 3
// constant y (columns x, rows z), 4 oblique (a plane containing one volume axis, made by the
// reslice tool: origin a corner, u the full edge along the drawn line, v the full extent along
// the contained axis, a unit normal), 5 none. The plane is origin, normal, u, v in volume
// coordinates (voxel units: x column, y row, z grid slice).
//
// Registered as "IVParImageSeg3D", base "IVParImageSeg2D", with a create function; not stored.
// A clone copies every field, shares the palette and the edit raster's bytes, and gets a brush
// of its own with the same shape, sizes, row length, aspect and same-size flag.
#include <cstdint>

#include "foundation/MDynClass.h"
#include "imaging/MBrushRaster.h"
#include "imaging/MEditBrush.h"
#include "imaging/objects/IVParImageSeg2D.h"
#include "imaging/objects/MSliceMarker.h"

class IVParImageSeg3D : public virtual IVParImageSeg2D {
 public:
  static MDynClass classIVParImageSeg3D;
  static MDynBase* Create();

  static constexpr uint32_t kAxial = 1;     // constant z
  static constexpr uint32_t kSagittal = 2;  // constant x
  static constexpr uint32_t kCoronal = 3;   // constant y
  static constexpr uint32_t kOblique = 4;
  static constexpr uint32_t kNone = 5;

  // Display flags.
  static constexpr uint32_t kShowPosition = 1;
  static constexpr uint32_t kShowMarkers = 2;
  static constexpr uint32_t kShowSectionLines = 4;

  // Edit operations.
  static constexpr uint32_t kEditDraw = 0;
  static constexpr uint32_t kEditErase = 1;
  static constexpr uint32_t kEditThreshold = 2;

  // Type 5, flags 7, edit operation 0, plane all 0, markers without axis, a new brush, an empty
  // raster.
  IVParImageSeg3D() = default;
  IVParImageSeg3D(const IVParImageSeg3D& other);
  IVParImageSeg3D& operator=(const IVParImageSeg3D& other);
  ~IVParImageSeg3D() override = default;

  // Types 1, 2, 3: the axis-aligned plane at `position` along the type's axis
  //   1: origin (0, 0, position), normal (0, 0, 1),  u (1, 0, 0), v (0, 1, 0)
  //   2: origin (position, 0, 0), normal (1, 0, 0),  u (0, 1, 0), v (0, 0, 1)
  //   3: origin (0, position, 0), normal (0, −1, 0), u (1, 0, 0), v (0, 0, 1)
  // → 0. Any other type stores type 5 (the plane unchanged) → 1.
  int32_t SetOrientation(uint32_t type, float position);

  float* Origin() { return plane; }
  float* Normal() { return plane + 3; }
  float* U() { return plane + 6; }
  float* V() { return plane + 9; }
  const float* Origin() const { return plane; }
  const float* Normal() const { return plane + 3; }
  const float* U() const { return plane + 6; }
  const float* V() const { return plane + 9; }

  // Set to 0 by everything that makes a record; read by nothing.
  uint32_t reserved = 0;
  uint32_t orientationType = kNone;
  uint32_t editOperation = kEditDraw;
  // Which of the current mask's three threshold pairs the threshold edit uses.
  uint16_t thresholdIndex = 0;
  uint32_t displayFlags = kShowPosition | kShowMarkers | kShowSectionLines;
  // The markers of the left, top, right and bottom edges.
  MSliceMarker markers[4];
  // Origin, normal, u, v.
  float plane[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // The brush of the Edit tool and the slice-sized raster a stroke paints into
  // (IVImageSeg3D::PrepareEditRaster sizes it).
  MEditBrush editBrush;
  MBrushRaster editRaster;

  MDynBase* CreateNew() const override;
  const MDynClass* GetDynClass() const override;
  void* Cast(const MDynClass* descriptor) override;
  static IVParImageSeg3D* From(MDynBase* object);
};
