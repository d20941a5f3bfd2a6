#pragma once
// MRenderEngine: the software renderer of one pane of a view (the IVEngine the objects draw
// through). It owns the pane's frame (an 8-bit palette image in pixel format 1, a 32-bit
// true-colour frame in formats 2 and 8), the depth array, the render buffer that rasterises into
// them, the layered fragment buffer of format 8, the current drawing parameters with their
// routines, and the chain of seven transforms; it points at the pane's scene and at the device
// context it draws on, neither owned.
//
// Calling order (the view): SetPalette, Resize, SetScene, SetViewport, SetSettings,
// SetBackground at set-up; Resize and SetViewport on every size change; SetDC, Invalidate(4)
// and Render for every paint.
//
// The pieces live in files of their own: the frame, its placement and output here
// (MRenderEngine.cpp); the transform chain, placement helpers and zoom fitting
// (RenderEngineChain.cpp); drawing parameters, routine selection, points and lines
// (RenderEngineParameters.cpp); the triangle routines (RenderEngineTriangles.cpp); the
// render passes (RenderEnginePasses.cpp).
//
// Frames: Resize allocates the frame of the pixel format with the row length rounded up to a
// multiple of 4 pixels (the size actually used is written back) and, with the 3D pass enabled,
// one depth per pixel (format 8: a layered cell of 3 fragments per pixel instead). It refuses
// a size that is not positive or whose pixel count reaches 2^31, format 1 without a palette,
// and format 4; the engine then has no frame and draws nothing.
//
// Empty routine slots (format 4, a triangle mode other than 1, 3, 5 and 7) draw nothing; the
// point and line entries then report false. Triangles with a coordinate or normal component
// that is not finite are dropped where they enter (DrawTriangle).
//
// Destination rectangle: unset while its left is -1 or it is inverted (right < left or bottom
// < top); the frame is then drawn unscaled at (0, 0).
//
// Single-threaded: the user-interface thread only.
#include <cstdint>
#include <vector>

#include "foundation/MHandle.h"
#include "foundation/MNdArray.h"
#include "foundation/MTransform.h"
#include "foundation/Point3.h"
#include "objects/IVEngine.h"
#include "objects/IVParParts.h"
#include "objects/MColor.h"
#include "objects/MPalette.h"
#include "scene/render/IVParEngine.h"
#include "scene/image/MDibFrame.h"
#include "scene/image/MDibImage.h"
#include "scene/raster/MSelectionBuffer.h"
#include "scene/raster/MZBuffer.h"

class CDC;
class IVAxisOrient;
class IVObject;
class IVViewPoint;
class MScene;
struct IVFrameImage;

class MRenderEngine : public IVEngine {
 public:
  // Start values: no frame, no scene, no target, no palette; settings (8, 1, 15); background
  // black; destination rectangle unset; every transform the identity.
  MRenderEngine();
  // Frees the frames, the depth array and the layered cells, releases the palette.
  ~MRenderEngine() override;
  MRenderEngine(const MRenderEngine&) = delete;
  MRenderEngine& operator=(const MRenderEngine&) = delete;

  // --- Drawing parameters and routines (RenderEngineParameters.cpp) ------------------------
  // Takes over the parts the record has, unless the engine's override flag is set and the
  // record's clear: the clip plane in frame coordinates through object-to-device (the chain
  // must be built for the object), the colours converted to the pixel format, the routines
  // reselected when `force` is set or the clip was switched off. Render flag kClipPlane is the
  // same afterwards. → true when the record has at least one of the five parts.
  bool SetDrawParameters(IVPar& record, uint8_t force) override;
  // Copies the engine's depth, clip, line, point and triangle parts (and the override flag) into
  // those the record has; no conversion.
  void GetDrawParameters(IVPar& record) override;
  bool DrawPoint(const Point3f& point) override { return (this->*pointRoutine_)(point); }
  bool DrawLine(const Point3f& start, const Point3f& end) override {
    return (this->*lineRoutine_)(start, end);
  }
  void DrawTriangle(const Point3f& a, const Point3f& b, const Point3f& c,
                    const Point3f& normal) override;
  // The slots by pixel format and render flag kClipPlane (the triangle slot by the part's mode).
  void SelectPointRoutine();
  void SelectLineRoutine();
  void SelectTriangleRoutine(const IVParTriangle& part);
  // The colour as the nearest entry of the palette (made on first use) / the RGB of its
  // palette entry.
  void ToPaletteIndex(MColor& colour);
  void ToRGB(MColor& colour);
  // The ramp of a face: h = |n.z| (held in [0, 1]), g the grazing and f the facing colour.
  // Indexed: index trunc(f·h + (1 − h)·g), kind 2. RGB: each channel trunc(f·h + g − h·g),
  // kind f's.
  static MColor ShadeIndexed(const MColor& grazing, const MColor& facing, const Point3f& normal);
  static MColor ShadeRGB(const MColor& grazing, const MColor& facing, const Point3f& normal);
  // Lets the object paint the frame (its DrawExtra) in formats 1, 2 and 8 → its result; false
  // without a frame.
  bool DrawBackgroundObject(IVObject& object, IVPar* record, IVViewPoint& viewPoint);

  // --- Settings, frame and placement (MRenderEngine.cpp) -----------------------------------
  IVParEngine GetSettings() const { return settings_; }
  // Takes the settings; a change of pixel format, of kDeviceBitmap or of passes 1, 2 or 4
  // allocates the frame again at its size → true when every step succeeded.
  bool SetSettings(const IVParEngine& settings);
  uint32_t GetPixelFormat() const override { return settings_.pixelFormat; }
  // (Re)allocates the frame; the size used is written back → true on success.
  bool Resize(int32_t& width, int32_t& height);
  int32_t GetFrameWidth() const { return frameWidth_; }
  int32_t GetFrameHeight() const { return frameHeight_; }
  // Places the frame in the window rectangle (device, inclusive) for pixels `aspect` times
  // higher than wide (an aspect that is not finite, not positive or beyond 1e6 either way counts
  // as 1) → the two letterbox values shared by all engines (x, y: the uncovered frame pixels).
  const int32_t* SetViewport(int32_t left, int32_t top, int32_t right, int32_t bottom,
                             float aspect);
  void SetViewportAspect(float aspect) override;
  void SetBackground(const MColor& colour) { background_ = colour; }
  void GetBackground(MColor& colour) const { colour = background_; }
  void SetPalette(MHandle<MPalette>& palette) override;
  MHandle<MPalette>& GetPalette() { return palette_; }
  void GetFrameRect(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const override;
  void SetFrameRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
  bool GetDestRect(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const override;
  // Inclusive on all four edges of the destination rectangle as stored.
  bool ContainsPoint(int32_t x, int32_t y) const;
  float GetDepthAt(int32_t x, int32_t y) override;
  void ClearDepth(float depth) override;
  // Fills the depth array with the plane (normal, point in object coordinates) through
  // object-to-device; nothing in format 8.
  void PutPlane(const IVParClip& plane);
  // The frame's memory device context for GDI drawing, null when its storage has none.
  CDC* BeginFrameDraw(uint8_t forceBackground);
  void EndFrameDraw();
  // Draws the frame onto the target: unscaled at (0, 0), or the frame rectangle stretched into
  // the destination rectangle.
  void OutputFrame();
  // Fills the parts of the target's clip box outside a set destination rectangle with the
  // background colour.
  void FillMargins();
  // Clears the frame to the background colour (converted to the pixel format in place).
  void ClearFrame();
  // Depth shading with the ramps and minimum intensity of the depth part; format 8 composites
  // the layers into the frame (shaded when kDepthShading is set).
  void DepthPostPass();
  const MZBuffer& GetRenderBuffer() const { return buffer_; }
  const MSelectionBuffer& GetLayers() const { return layers_; }
  MDibImage& GetIndexedImage() { return image_; }
  MDibFrame& GetTrueColourFrame() { return frame_; }
  // The pixels of the current frame as the background pass hands them out (empty without one).
  IVFrameImage GetFrameImage();

  // --- The transform chain (RenderEngineChain.cpp) -----------------------------------------
  void BuildViewTransform(uint8_t mode) override;
  void SetObject(IVViewPoint& viewPoint) override;
  bool SetObjectTransform(const MTransform& placement, uint8_t mode) override;
  bool SetObjectTransformFrom(const IVAxisOrient& axis, uint8_t mode) override;
  bool SetTransformForObject(IVObject& object, uint8_t mode) override;
  const MTransform& GetViewTransform(Transform which) const override { return chain_[which]; }
  void DeviceToObject(float& x, float& y, float& z) const override;
  // Takes the transform as scene-to-frame and derives the rest of the scene step from it.
  void SetViewTransform(const MTransform& sceneToFrame);
  // frame-to-device after the window mapping of the scene's view window onto the frame rectangle.
  void GetViewToDevice(MTransform& out) const override;
  void GetSceneToDevice(MTransform& out) const override;
  // Fits the view point's window and the frame rectangle into an image of W × H pixels (the
  // window moved inside, widened to fill the letterbox) and rebuilds the chain.
  void FitZoomRect(IVViewPoint& viewPoint, int32_t imageWidth, int32_t imageHeight, float aspect);
  // Clears the scene's changed flag and the pending mask → the scene.
  MScene* ResetSceneChanged();
  uint8_t GetTransformMode() const { return transformMode_; }
  // 0 forces the next build.
  void SetTransformMode(uint8_t mode) { transformMode_ = mode; }

  // --- Scene, target and rendering (RenderEnginePasses.cpp) --------------------------------
  // Stores the scene, runs the scene step, pending mask 0xFF.
  void SetScene(MScene* scene);
  IVScene* GetScene() const override;
  MScene* GetMScene() const { return scene_; }
  // The 2D slice state: set by the view of a 2D slice pane while the engine draws or picks for it.
  bool IsSliceState() const override { return sliceState_; }
  void SetSliceState(bool on) { sliceState_ = on; }
  void SetDC(CDC* dc) { target_ = dc; }
  CDC* GetDC() const override { return target_; }
  void Invalidate(uint8_t mask) override { pending_ |= mask; }
  uint8_t GetPendingMask() const { return pending_; }
  // Draws the pending passes → true when every object's draw call succeeded; false without a
  // scene or a target, drawing nothing.
  bool Render() override;

  // The current drawing state.
  const IVParBasePoint& GetPointPart() const { return point_; }
  const IVParBaseLine& GetLinePart() const { return line_; }
  const IVParTriangle& GetTrianglePart() const { return triangle_; }
  const IVParClip& GetClipPart() const { return clip_; }
  const IVParDepth& GetDepthPart() const { return depth_; }
  // The clip plane in frame coordinates: depth c + a·x + b·y.
  void GetClipPlane(float& c, float& a, float& b) const { c = planeC_, a = planeA_, b = planeB_; }
  const std::vector<uint8_t>& GetRampStarts() const { return rampStarts_; }
  uint8_t GetOverrideFlag() const { return point_.overrideFlag; }

  using PointRoutine = bool (MRenderEngine::*)(const Point3f&);
  using LineRoutine = bool (MRenderEngine::*)(const Point3f&, const Point3f&);
  using TriangleRoutine = void (MRenderEngine::*)(const Point3f&, const Point3f&, const Point3f&,
                                                  const Point3f&);
  PointRoutine GetPointRoutine() const { return pointRoutine_; }
  LineRoutine GetLineRoutine() const { return lineRoutine_; }
  TriangleRoutine GetTriangleRoutine() const { return triangleRoutine_; }

  // --- Point and line routines (RenderEngineParameters.cpp) --------------------------------
  bool PointIndexed(const Point3f& p);
  bool PointIndexedClipped(const Point3f& p);
  bool PointRGB(const Point3f& p);
  bool PointRGBClipped(const Point3f& p);
  bool PointLayered(const Point3f& p);
  bool PointLayeredClipped(const Point3f& p);
  bool NoPoint(const Point3f& p);
  bool LineIndexed(const Point3f& p, const Point3f& q);
  bool LineIndexedClipped(const Point3f& p, const Point3f& q);
  bool LineRGB(const Point3f& p, const Point3f& q);
  bool LineRGBClipped(const Point3f& p, const Point3f& q);
  bool LineLayered(const Point3f& p, const Point3f& q);
  bool LineLayeredClipped(const Point3f& p, const Point3f& q);
  bool NoLine(const Point3f& p, const Point3f& q);

  // --- Triangle routines (RenderEngineTriangles.cpp) ---------------------------------------
  // Format 1, 2 or 8; clip plane; triangle mode 1, 3, 5 or 7.
  template <uint32_t kFormat, bool kClipped, int kMode>
  void Triangle(const Point3f& a, const Point3f& b, const Point3f& c, const Point3f& normal);
  void NoTriangle(const Point3f& a, const Point3f& b, const Point3f& c, const Point3f& normal);
  // The routine of a format, clip state and mode; NoTriangle for anything else.
  static TriangleRoutine TriangleRoutineFor(uint32_t format, bool clipped, int32_t mode);

 private:
  bool AllocateIndexed(int32_t& width, int32_t& height);
  bool AllocateTrueColour(int32_t& width, int32_t& height);
  // The depth array for W × H pixels when the 3D pass is on (else dropped) and the render buffer
  // pointed at the pixels and depths → false when the depths cannot be had.
  bool AttachRenderBuffer(void* pixels, int32_t width, int32_t height);
  void DropDepths();
  void FreeFrames();
  uint16_t StorageKind() const;
  bool IsDestSet() const;
  // Converts a colour to the pixel format in place.
  void ConvertColour(MColor& colour);
  void SetOverrideFlag(uint8_t flag);
  // The scene step for the engine's scene: scene-to-frame from its view point and the rest.
  void SceneStep();
  // The scene step from a given scene-to-frame.
  void DeriveFromSceneToFrame();
  // Placement := `placement`, mode byte 0, build in `mode` (0: the mode of the last build).
  void Rebuild(const MTransform& placement, uint8_t mode);
  // The scene axis's transform, inverted (the identity without a scene).
  MTransform SceneAxisInverse() const;
  // Draws one pass's entries: Draw3D (pass 1) or Draw2D on `dc`.
  bool DrawEntries(uint8_t pass, CDC* dc);

  // Frame and placement.
  int32_t frameRect_[4] = {0, 0, 0, 0};
  int32_t destRect_[4] = {-1, -1, -1, -1};
  int32_t requestedRect_[4] = {-1, -1, -1, -1};
  MTransform chain_[kNormalRotation + 1];
  uint8_t transformMode_ = 0;
  IVParEngine settings_;
  MColor background_;
  // The drawing state.
  IVParBasePoint point_;
  IVParBaseLine line_;
  IVParTriangle triangle_;
  IVParClip clip_;
  IVParDepth depth_;
  PointRoutine pointRoutine_ = &MRenderEngine::NoPoint;
  LineRoutine lineRoutine_ = &MRenderEngine::NoLine;
  TriangleRoutine triangleRoutine_ = &MRenderEngine::NoTriangle;
  MScene* scene_ = nullptr;
  bool sliceState_ = false;
  uint8_t pending_ = 0;
  CDC* target_ = nullptr;
  MZBuffer buffer_;
  MSelectionBuffer layers_;
  float planeC_ = 0.0f, planeA_ = 0.0f, planeB_ = 0.0f;
  std::vector<uint8_t> rampStarts_;
  float minIntensity_ = 0.0f;
  MNdArray<float> depths_;
  MDibImage image_;
  MDibFrame frame_;
  MHandle<MPalette> palette_;
  int32_t frameWidth_ = 0;
  int32_t frameHeight_ = 0;

  // The letterbox values of the last SetViewport of any engine.
  static int32_t letterbox_[2];
};
