#pragma once
// IVEngine: the render engine of one pane of a view, as the visualisation objects use it. This
// folder declares it because objects draw through the engine while the engine draws the
// objects; the scene folder implements it (one engine per pane, owned by the view) with the
// frame buffers, the rasteriser and the render passes. Operations keep the names of the scene
// subsystem.
//
// Coordinates: object (of a visualisation object), scene (carried there by the entry's
// placement), frame (x the column of the frame buffer, y its row in storage order, bottom-up,
// z the depth, greater nearer; -3.4028235e38 marks an empty pixel) and device (pixels of the
// target device context, y down). The chain of seven transforms (Transform below) carries object
// coordinates into frame coordinates (mode 1, drawing into the frame) or device coordinates
// (mode 2); while an object draws, the chain holds its placement.
//
// Drawing: an object hands its record to SetDrawParameters, which takes over the parts the
// record has (IVParParts.h) under the override rule, converts the colours to the pixel format
// and selects the point, line and triangle routines; the object then calls DrawPoint, DrawLine
// and DrawTriangle with frame coordinates (object-to-device of a mode 1 chain). An object that
// changes the state for a while saves it with GetDrawParameters and restores it after.
//
// The engine is an update-hint source: its MUpdateBase part holds the view and the document of
// the pane (set by the mode manager), so an object answering a mouse event builds its hints
// from the engine (MUpdateInfo(engine)).
//
// Registered as "IVEngine", base "MDynBase", abstract: engines exist only as view members.
#include <cstdint>

#include "foundation/MDynClass.h"
#include "foundation/MHandle.h"
#include "objects/MUpdateBase.h"

class CDC;
class IVAxisOrient;
class IVObject;
class IVPar;
class IVScene;
class IVViewPoint;
class MPalette;
class MTransform;
struct Point3f;

class IVEngine : public MUpdateBase {
 public:
  static MDynClass classIVEngine;

  // Pixel formats of the frame.
  static constexpr uint32_t kPixelIndexed = 1;     // 8-bit palette indices
  static constexpr uint32_t kPixelTrueColour = 2;  // 32-bit true colour
  static constexpr uint32_t kPixelNone = 4;        // no frame at all
  static constexpr uint32_t kPixelLayered = 8;     // true colour with transparent layers

  // The transforms of the chain, in the order the engine holds them.
  enum Transform {
    kObjectPlacement,  // object to scene: the drawn entry's placement
    kSceneToFrame,     // the scene's view point mapped onto the frame rectangle
    kObjectToFrame,    // scene-to-frame after the placement
    kSceneToDevice,    // scene to frame (mode 1) or device (mode 2)
    kFrameToDevice,    // the identity (mode 1), the flip and scaling onto the device (mode 2)
    kObjectToDevice,   // object to frame (mode 1) or device (mode 2)
    kNormalRotation,   // object-to-device with unit rows and no translation: turns normals
  };
  // Chain modes of BuildViewTransform.
  static constexpr uint8_t kModeFrame = 1;
  static constexpr uint8_t kModeDevice = 2;

  // --- Drawing parameters and routines -------------------------------------------------------

  // Takes over the parts that `record` has (force: reselect the routines even when nothing
  // changed) → true when the record has at least one part.
  virtual bool SetDrawParameters(IVPar& record, uint8_t force) = 0;
  // Copies the engine's current parts into those parts that `record` has.
  virtual void GetDrawParameters(IVPar& record) = 0;
  // The current point routine at a frame point → true when drawn.
  virtual bool DrawPoint(const Point3f& point) = 0;
  // The current line routine → true when something of the segment was inside the frame.
  virtual bool DrawLine(const Point3f& start, const Point3f& end) = 0;
  // The current triangle routine: three vertices in frame coordinates in any order and the unit
  // face normal turned by the normal rotation (z > 0 faces the viewer and gives the brightness).
  virtual void DrawTriangle(const Point3f& a, const Point3f& b, const Point3f& c,
                            const Point3f& normal) = 0;
  // Shares the palette; in pixel format 1 the frame takes its colours.
  virtual void SetPalette(MHandle<MPalette>& palette) = 0;
  virtual uint32_t GetPixelFormat() const = 0;

  // --- Depth ---------------------------------------------------------------------------------

  // Fills the depth of every frame pixel with the value (format 8: empties the layers and makes
  // the value their background depth).
  virtual void ClearDepth(float depth) = 0;
  // The depth shown at a frame pixel, -3.4028235e38 where nothing covers it.
  virtual float GetDepthAt(int32_t x, int32_t y) = 0;

  // --- The transform chain -------------------------------------------------------------------

  // Builds the chain for the mode and sets the target's mapping to match (mode 1: anisotropic,
  // y up; mode 2: MM_TEXT); nothing when the chain holds that mode already.
  virtual void BuildViewTransform(uint8_t mode) = 0;
  // Rebuilds the scene part of the chain from the view point (the placement and the mode stay).
  virtual void SetObject(IVViewPoint& viewPoint) = 0;
  // The placement becomes the transform, the object's axis relative to the scene's axis, or the
  // placement of the object's scene entry (its own axis relative to the scene's when the scene
  // does not hold it); the chain is rebuilt in `mode` (0: the mode of the last build) → true.
  virtual bool SetObjectTransform(const MTransform& placement, uint8_t mode) = 0;
  virtual bool SetObjectTransformFrom(const IVAxisOrient& axis, uint8_t mode) = 0;
  virtual bool SetTransformForObject(IVObject& object, uint8_t mode) = 0;
  // One transform of the chain as the last build left it.
  virtual const MTransform& GetViewTransform(Transform which) const = 0;
  // The view coordinates (the view point's window space) to the target: frame-to-device after
  // the mapping of the scene's view window onto the frame rectangle.
  virtual void GetViewToDevice(MTransform& out) const = 0;
  // World coordinates (where the objects' own transforms lead) to the target: scene-to-device
  // (as the last build left it) after the inverse of the scene axis's transform.
  virtual void GetSceneToDevice(MTransform& out) const = 0;
  // (x, y, z) := object-to-device inverted, applied in place: a device point with its depth
  // (mode 2) or a frame point (mode 1) in the drawn object's coordinates.
  virtual void DeviceToObject(float& x, float& y, float& z) const = 0;

  // --- The frame in the window ---------------------------------------------------------------

  // Places the frame again in the last requested rectangle for a slice whose pixels are
  // `aspect` times higher than wide.
  virtual void SetViewportAspect(float aspect) = 0;
  // The shown part of the frame, in frame coordinates (inclusive).
  virtual void GetFrameRect(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const = 0;
  // Where the frame is drawn on the target (device, inclusive) → true when it is set; else the
  // frame rectangle and false.
  virtual bool GetDestRect(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const = 0;

  // --- Scene, target and rendering -----------------------------------------------------------

  // The pane's scene, null before one is set.
  virtual IVScene* GetScene() const = 0;
  // The 2D slice state: true while the engine draws or picks for a 2D slice view. Objects skip
  // their 3D drawing while it is set and draw on slices only while it is set.
  virtual bool IsSliceState() const = 0;
  // The device context the next render, output or interaction draws on; null before the first.
  virtual CDC* GetDC() const = 0;
  // Adds passes (IVObject::kPass... bits) to redraw at the next render.
  virtual void Invalidate(uint8_t mask) = 0;
  // Draws the pending passes and puts the frame on the target → true when every object's draw
  // call succeeded; false without a scene or a target.
  virtual bool Render() = 0;

  // --- Registry operations -------------------------------------------------------------------
  const MDynClass* GetDynClass() const override;
  void* Cast(const MDynClass* descriptor) override;
};
