#pragma once
// A view of the window layer that shows a scene of the render engine, as the workstation's
// panes do: a mesh object (a cube) in front of an image plane that the background pass paints,
// as a slice image is painted. Shared by the render-to-view test and bench/ui; it defines the
// classes' run-time records, so one source file of a program includes it.
//
// The image plane fills the frame with a ramp along x: the pixel in frame column c is
// PlaneColour(c). The cube (side 16 about the origin, turned so that three faces show) lies in
// the middle of the view window (-16, -16) to (16, 16), which the engine fits into the frame
// with the smaller ratio, so the view's centre shows the cube at any size.
#include <cfloat>
#include <cstdint>
#include <cstring>

#include "foundation/MDynClass.h"
#include "foundation/MObjectRef.h"
#include "objects/IVObject.h"
#include "objects/IVParPoint.h"
#include "platform/ui/CDocument.h"
#include "platform/ui/CFrameWnd.h"
#include "platform/ui/CSplitterWnd.h"
#include "platform/ui/CView.h"
#include "scene/render/MRenderEngine.h"
#include "scene/render/MScene.h"
#include "surface/objects/IVSTLData.h"
#include "surface/tests/MeshFixtures.h"

namespace scene_view {

// The ramp of the image plane in frame column `column`.
inline COLORREF PlaneColour(int32_t column) { return RGB(column & 0xFF, 96, 160); }

// The image plane: the scene's current entry, painting the whole frame in the background pass.
class ImagePlane : public virtual IVObject {
 public:
  static MDynClass classImagePlane;
  static MDynBase* Create() { return new ImagePlane; }
  ImagePlane() : IVObject(kPass3D | kPassBackground) {}

  bool DrawExtra(IVFrameImage& frame, IVEngine& engine, IVPar*, IVViewPoint&) override {
    if (frame.bytesPerPixel != 4) return false;
    for (int32_t row = 0; row < frame.rows; ++row) {
      auto* words = reinterpret_cast<uint32_t*>(frame.pixels + size_t(row) * size_t(frame.rowLength) * 4);
      for (int32_t column = 0; column < frame.rowLength; ++column) {
        const COLORREF c = PlaneColour(column);
        words[column] = uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
      }
    }
    // The plane lies behind everything the 3D pass draws.
    engine.ClearDepth(-FLT_MAX);
    return true;
  }
  bool Draw3D(IVEngine&, IVPar*) override { return true; }
  bool ApplyTransform(const MTransform&) override { return true; }
  // The plane has no extent of its own: the view is fitted to the cube.
  void GetBoundingBox(float& minX, float& maxX, float& minY, float& maxY, float& minZ,
                      float& maxZ) const override {
    minX = minY = minZ = FLT_MAX;
    maxX = maxY = maxZ = -FLT_MAX;
  }
  const MDynClass* GetDynClass() const override { return &classImagePlane; }
  void* Cast(const MDynClass* d) override {
    return d == &classImagePlane ? static_cast<ImagePlane*>(this) : IVObject::Cast(d);
  }
};
inline MDynClass ImagePlane::classImagePlane =
    MDynClass::Register("SceneViewImagePlane", &ImagePlane::Create, "IVObject");

class SceneDoc : public CDocument {
  DECLARE_DYNCREATE(SceneDoc)
};
IMPLEMENT_DYNCREATE(SceneDoc, CDocument)

// The view: its engine renders the scene into a frame of the client's size in device pixels
// (the view's picture has the screen's device pixels) at every paint, and the frame reaches the
// view's device context unscaled at (0, 0).
class SceneView : public CView {
  DECLARE_DYNCREATE(SceneView)

 public:
  SceneView() {
    engine_.SetSettings(IVParEngine(0, IVEngine::kPixelTrueColour, 15));
    engine_.SetBackground(MColor(0, 0, 0));
    MObjectRef cube("IVSTLData");
    IVSTLData* data = IVSTLData::From(cube);
    mesh_fixtures::BuildCube(data->GetMesh(), -8, -8, -8, 16);
    data->GetMesh().UpdateTopology(30.0f);
    scene_.AddObject(cube, data->CreatePar());
    MObjectRef plane("SceneViewImagePlane");
    // The plane takes no drawing parameters; any record marks it as an entry.
    MObjectRef planeRecord(&IVParPoint::classIVParPoint);
    scene_.AddObject(plane, planeRecord);
    scene_.SetCurrentEntry(1);
    scene_.SetRotation(30, -30, 0);
    engine_.SetScene(&scene_);
  }
  void OnInitialUpdate() override {
    UseDevicePixels();
    CView::OnInitialUpdate();
  }
  void OnDraw(CDC* dc) override {
    RECT client;
    GetClientRect(&client);
    if (client.right <= 0 || client.bottom <= 0) return;
    scale_ = GetPictureScale();
    if (client.right * scale_ != width_ || client.bottom * scale_ != height_) {
      width_ = client.right * scale_, height_ = client.bottom * scale_;
      int32_t w = width_, h = height_;
      if (!engine_.Resize(w, h)) return;
    }
    scene_.SetWindow(-16, -16, 16, 16);
    engine_.SetDC(dc);
    engine_.Invalidate(0xFF);
    if (engine_.Render()) ++frames_;
    engine_.SetDC(nullptr);
  }
  // The frame's width and height in pixels (its rows rounded up to 4 pixels).
  int32_t FrameWidth() const { return engine_.GetFrameWidth(); }
  int32_t FrameHeight() const { return engine_.GetFrameHeight(); }
  // Frames rendered completely, and the device pixels per client pixel of the last.
  int frames_ = 0;
  int scale_ = 1;

 private:
  MRenderEngine engine_;
  MScene scene_;
  int32_t width_ = 0, height_ = 0;
};
IMPLEMENT_DYNCREATE(SceneView, CView)

// A child frame of three scene views in two static splitters, as project windows are: the left
// column (300 pixels wide) one view, the right column two views above each other.
class SceneChild : public CMDIChildWnd {
  DECLARE_DYNCREATE(SceneChild)

 public:
  CSplitterWnd outer_, right_;

 protected:
  BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext* context) override {
    if (!outer_.CreateStatic(this, 1, 2)) return FALSE;
    outer_.SetColumnInfo(0, 300, 50);
    if (!outer_.CreateView(0, 0, context->m_pNewViewClass, SIZE{300, 300}, context)) return FALSE;
    if (!right_.CreateStatic(&outer_, 2, 1, WS_CHILD | WS_VISIBLE, UINT(outer_.IdFromRowCol(0, 1))))
      return FALSE;
    return right_.CreateView(0, 0, context->m_pNewViewClass, SIZE{300, 200}, context) &&
           right_.CreateView(1, 0, context->m_pNewViewClass, SIZE{300, 200}, context);
  }
};
IMPLEMENT_DYNCREATE(SceneChild, CMDIChildWnd)

}  // namespace scene_view
