#pragma once
// CVxrNTView: the one view class of the project windows. A view is a 2D slice view (one image
// slice of the project with its masks, contours and objects, drawn into an 8-bit palette frame)
// or a 3D view (the project's surfaces and objects in true colour); it owns the scenes and
// render engines it draws with, its mode manager and one object for every interaction mode.
//
// Set-up (OnInitialUpdate): the 2D scene holds the image slice once with each of the document's
// three slice records and the objects other than surfaces; entry (view number mod 3) is the
// shown slice, so the first three views of a project window show the axial, coronal and
// sagittal slice. The 3D scene holds the coordinate system and the objects, labels hidden.
// Drawing: every paint renders the pending passes of the shown engine into its frame, puts the
// frame on the window and draws the pane border (green while the view is active). Changes
// arrive as update hints (OnUpdate), which mark engines and invalidate the window; nothing
// redraws inside a hint. Commands: the tools (modes), zoom, slice stepping, the indicators, the
// switch between 2D and 3D with the unloading of the image data, the transparent mode, the
// polyline update and the circle fit on polylines (Calculate Polylines goes on to the
// document); the context menu holds the navigation, the tools and the indicators.
//
// Program-wide state shared by the views: the unload setting (the application's Unload2D flag,
// read from "quorvand.ini" at the first initial update), the count of 3D views (the
// document's), the 3D background colour and the segmentation of the view activated last. The
// images count as unloaded while a 3D view exists and the project record says its images are
// unloaded.
//
// A view of zero width or height draws nothing and divides by nothing. Printing draws nothing.
#include <cstdint>
#include <memory>
#include <vector>

#include "app/MMouseModeManager.h"
#include "objects/MColor.h"
#include "platform/ui/CView.h"
#include "scene/render/IVParEngine.h"
#include "scene/render/MRenderEngine.h"
#include "scene/render/MScene.h"

class CCmdUI;
class CMenu;
class CVexoraNTDoc;
class IVAxisOrient;
class IVImageSeg3D;
class IVParImageSeg3D;
class MDocument;
class MMouseModeLabel;
class MMouseModeMeasure;
class MMouseModeObjectManipulate;
class MUpdateObjectManipulate;
class MUpdateObjectManipulateEnd;
class MUpdateObjectManipulateInit;
class MSegmentation;
class MUpdateInfo;
class MUpdateMouse;

class CVxrNTView : public CView {
  DECLARE_DYNCREATE(CVxrNTView)

 public:
  // The pane border's colours and the message that repeats the activation's mask hint.
  static constexpr COLORREF kActiveBorder = RGB(128, 255, 128);
  static constexpr COLORREF kInactiveBorder = RGB(0, 0, 0);
  static constexpr UINT kResendMaskMessage = 1234;
  static constexpr uint32_t kPanes2D = 1;

  // A 2D view with the 2D mode set registered and Selection active (announced by a mode hint).
  CVxrNTView();
  // A 3D view leaves the 3D count; the last one clears the 3D state of the project.
  ~CVxrNTView() override;

  CVexoraNTDoc* GetDocument() const;
  MRenderEngine& GetEngine2D() { return engines2D_[0]; }
  MScene& GetScene2D() { return scenes2D_[0]; }
  MRenderEngine& GetEngine3D() { return engine3D_; }
  MScene& GetScene3D() { return scene3D_; }
  MMouseModeManager& GetManager() { return manager_; }
  uint32_t GetActiveMode() const { return manager_.GetActiveId(); }
  // The view's object rotate (29) and object move (30) modes.
  MMouseModeObjectManipulate& GetObjectRotateMode() { return *objectRotate_; }
  MMouseModeObjectManipulate& GetObjectMoveMode() { return *objectMove_; }
  // The view's measure mode.
  const MMouseModeMeasure& GetMeasureMode() const { return *measure_; }
  // The view's label tool.
  MMouseModeLabel& GetLabelMode() { return *label_; }
  bool Is3D() const { return is3D_; }
  bool IsActive() const { return active_; }
  uint32_t GetViewNumber() const { return viewNumber_; }
  // The engine the view shows: the 3D engine of a 3D view, else the first 2D engine.
  MRenderEngine& GetShownEngine() { return is3D_ ? engine3D_ : engines2D_[0]; }

  // Program-wide state.
  static const MColor& GetBackground3D() { return background3D_; }
  static MSegmentation* GetActiveSegmentation() { return activeSegmentation_; }
  // Whether the image data of the view's project is unloaded while a 3D view exists.
  bool ImagesUnloaded() const;

  // Resets the manager and registers the set of the current state (2D or 3D), activates its
  // start mode with a mode hint and chooses the context menu of the set.
  void RegisterModes();
  // The view's own entries of the context menu (2D or 3D) appended to `menu` → true.
  bool AppendViewMenu(CMenu& menu) const;

  void OnInitialUpdate() override;
  void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) override;
  void OnDraw(CDC* dc) override;
  void OnActivateView(BOOL activate, CView* activateView, CView* deactiveView) override;
  BOOL PreTranslateMessage(MSG* message) override;

 protected:
  // Window messages.
  void OnLButtonDown(UINT flags, POINT point);
  void OnLButtonUp(UINT flags, POINT point);
  void OnLButtonDblClk(UINT flags, POINT point);
  void OnRButtonDown(UINT flags, POINT point);
  void OnRButtonUp(UINT flags, POINT point);
  void OnMouseMove(UINT flags, POINT point);
  // The object under the cursor sets the cursor (the Edit tool's brush preview draws there);
  // else the window's own.
  BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
  void OnContextMenu(CWnd* window, POINT point);
  void OnKeyUp(UINT key, UINT repeat, UINT flags);
  void OnSize(UINT type, int width, int height);
  BOOL OnEraseBkgnd(CDC* dc);
  void OnCaptureChanged(CWnd* window);
  LRESULT OnResendMask(WPARAM, LPARAM);

  // Commands.
  void OnSelection();
  // A mode command → TRUE; any other command of the range goes on (FALSE).
  BOOL OnModeCommand(UINT id);
  void OnUpdateModeCommand(CCmdUI* update);
  void OnUnzoom();
  void OnZoomIn();
  void OnZoomOut();
  void OnNextSlice();
  void OnPreviousSlice();
  void OnTenSlicesUp();
  void OnTenSlicesDown();
  void OnToolAction();
  void OnIndicatorOrientation();
  void OnIndicatorTable();
  void OnIndicatorSlice();
  void OnUpdateIndicatorOrientation(CCmdUI* update);
  void OnUpdateIndicatorTable(CCmdUI* update);
  void OnUpdateIndicatorSlice(CCmdUI* update);
  void OnOrientationLetter(UINT id);
  void OnGantryTilt();
  void OnUpdateGantryTilt(CCmdUI* update);
  void OnView3D();
  void OnUpdateView3D(CCmdUI* update);
  void OnTransparent();
  void OnUpdateTransparent(CCmdUI* update);
  void OnUpdatePolylines();
  // Tools/Label: on an axial view the "Label Properties" dialog preset with the label tool's
  // values makes a new pending label that the tool then places; again while the tool is active
  // it leaves the tool. Refused with a message on any other view.
  void OnLabel();
  void OnUpdateLabel(CCmdUI* update);
  // Dornix/Circle/Fit on Polylines: a circle on the chosen polyline set at the shown XY slice,
  // announced as a new object; refused outside an XY view, a failed fit shows its reason.
  void OnFitCircleOnPolylines();
  // Implant/Semi-automatic planning: shows the "Semi-Automatic Planning" dialog, whose answer
  // changes nothing.
  void OnSemiAutomaticPlanning();
  void OnPopupCommand(UINT id);
  void OnUpdatePopupCommand(CCmdUI* update);
  void OnUpdateDisabled(CCmdUI* update);
  DECLARE_MESSAGE_MAP()

 private:
  // The current entry of the first 2D scene as an image slice with its record; null when it is
  // not one.
  IVImageSeg3D* CurrentSlice(IVParImageSeg3D** record);
  // Every 2D entry whose record is an IVParImageSeg3D, with its pane index.
  template <typename Visit>
  void ForEachSliceEntry(Visit visit);
  // Sends the mode hint of the mode command's activation (with the tool's hint class).
  bool ActivateWithHint(uint32_t mode, uint32_t command);
  // The refusal of a drawing tool while the images are unloaded → true when refused.
  bool RefuseUnloaded();
  // Sends code 27 (the 3D state) with the 3D flag, the transparency and the depth shading.
  void SendViewKind(MUpdateInfo& hint);
  void AnnounceSlicePosition(IVImageSeg3D& slice, IVParImageSeg3D& record);
  void SendSliceMoved(uint32_t pane);
  void StepSlice(bool next);
  void StepTen(int32_t delta);
  void Zoom(float factor);
  // Builds the 2D pane's frame for its current slice and places it in (0, 0, width, height).
  bool FitSlice(int32_t width, int32_t height);
  // The document's coordinate system in the 3D scene.
  void AddCoordSystem(MDocument& core);
  // Every creation mode of the view receives a copy of the document's image axis, in which its
  // picks are expressed.
  void GiveCreationModesAxis(IVAxisOrient& imageAxis);
  void SwitchTo3D(int32_t width, int32_t height);
  void SwitchTo2D(int32_t width, int32_t height);
  // Runs `work` with the shown engine on the window's device context (the objects under the
  // mouse read its mapping) → what `work` returns.
  template <typename Work>
  auto OnWindowDC(Work work);
  void RouteMouse(void (MMouseModeManager::*route)(uint32_t, int32_t, int32_t), UINT flags,
                  POINT point);

  // The refreshers of the hints.
  void OnModeHint(MUpdateMouse& hint);
  // Leaving an object manipulation mode for another mode than the other one ends the
  // manipulation (the end hint); the marker shows in the rotate mode only.
  void LeaveManipulation(uint32_t next);
  void OnManipulationStart(MUpdateObjectManipulateInit& hint);
  void OnManipulationStep(MUpdateObjectManipulate& hint);
  void OnManipulationEnd(MUpdateObjectManipulateEnd& hint);
  // Marks both engines for a full redraw and invalidates the window.
  void RedrawAll();
  // Sets the visibility byte of the marker's entry in the first 2D scene and the 3D scene.
  void ShowMarker(const MObjectRef& marker, uint8_t visible);
  void OnSurfaceHint(MUpdateBase& hint, bool surface);
  void OnInfoHint(MUpdateInfo& hint);
  void RebuildScenes();
  void OnMaskHint(MUpdateInfo& hint);
  void OnObjectCreated(MUpdateInfo& hint);
  void OnObjectChanged(MUpdateInfo& hint);
  void OnObjectDeleted(MUpdateInfo& hint);
  void OnObjectVisibility(MUpdateInfo& hint);
  void OnViewKindHint(MUpdateInfo& hint);
  // Shows or hides the labels of a surface's mask in the 3D scene.
  void ShowLabelsOf(uint32_t mask, uint8_t visible);
  // Whether a visible surface of the mask is in the 3D scene.
  bool HasVisibleSurface(uint32_t mask) const;
  void Invalidate(bool erase = false) { InvalidateRect(nullptr, erase ? TRUE : FALSE); }

  MRenderEngine engines2D_[kPanes2D];
  MScene scenes2D_[kPanes2D];
  MMouseModeManager manager_;
  IVParEngine settings_{8, IVEngine::kPixelIndexed, 15};
  bool active_ = false;
  uint32_t viewNumber_ = 0;
  std::vector<std::unique_ptr<MMouseMode>> modes_;
  MMouseModeMeasure* measure_ = nullptr;
  MMouseModeLabel* label_ = nullptr;
  MMouseModeObjectManipulate* objectRotate_ = nullptr;
  MMouseModeObjectManipulate* objectMove_ = nullptr;
  bool is3D_ = false;
  MRenderEngine engine3D_;
  MScene scene3D_;

  static bool settingsRead_;
  static MColor background3D_;
  static MSegmentation* activeSegmentation_;
};
