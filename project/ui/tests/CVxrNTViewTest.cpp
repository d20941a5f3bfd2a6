// The image views in a project window of three panes on a two-mask project: the three slice
// orientations and the 3D view with a calculated surface, checked at chosen pixels; a scripted
// run of commands whose hints are compared with the views' tables; real input: Ctrl+Up steps
// the slice, the object under the pointer sets the cursor, a right click opens the context menu
// whose command runs; and the segmentation bars docked in the main frame over the project, whose
// thresholding, region growing, cavity fill and drawing give the masks that the windowless
// operations give; and the creation modes, whose picks on a slice make points, a plane and a
// line in the document's image axis, by scripted and by real clicks.
#include <gtest/gtest.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <fstream>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "app/ChildLayout.h"
#include "app/MMouseModeMeasure.h"
#include "app/MMouseModeMove.h"
#include "app/MMouseModeZoom.h"
#include "app/MProgress.h"
#include "app/MUpdateCreate.h"
#include "app/ViewModeTable.h"
#include "app/ui/CChildFrame.h"
#include "app/ui/CDlgCreationInfo.h"
#include "app/ui/MMeasureTip.h"
#include "cad/IVNurbsCurve.h"
#include "cad/IVSphere.h"
#include "cad/MMouseModeFitSurface.h"
#include "cad/IVLine.h"
#include "cad/IVPlane.h"
#include "cad/ui/CDlgSelectPolylineSet.h"
#include "implant/IVDentalPolyline.h"
#include "imaging/MImage.h"
#include "imaging/MImageFile.h"
#include "imaging/MSegmentation.h"
#include "imaging/MaskThreshold.h"
#include "imaging/objects/IVImageSeg3D.h"
#include "imaging/objects/IVParImageSeg3D.h"
#include "objects/IVPoint.h"
#include "objects/ObjectCursor.h"
#include "objects/ui/ObjectUiRegistry.h"
#include "imaging/MBrushRaster.h"
#include "imaging/MEditBrush.h"
#include "imaging/ui/CCavityFillBar.h"
#include "imaging/ui/CDrawingBar.h"
#include "imaging/ui/CRegionGrowingBar.h"
#include "imaging/ui/CThresholdingBar.h"
#include "implant/IVCylImplant.h"
#include "implant/IVDentalPolyline.h"
#include "implant/IVReslice.h"
#include "implant/ui/CDlgImplantProperties.h"
#include "foundation/MTransform.h"
#include "objects/MUpdateInfo.h"
#include "objects/IVBasePoint.h"
#include "objects/IVObjectTrans.h"
#include "objects/MUpdateMouse.h"
#include "objects/MUpdateObjectManipulateInit.h"
#include "platform/ui/CDocTemplate.h"
#include "platform/ui/CFrameWnd.h"
#include "platform/ui/CMenu.h"
#include "platform/ui/CWinApp.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "project/tests/ProjectFixtures.h"
#include "project/ui/CVexoraNTDoc.h"
#include "implant/ui/CDlgPlanningDialogs.h"
#include "project/ui/CVxrNTView.h"
#include "scene/MGreyWindow12.h"
#include "surface/objects/IVLabel.h"
#include "surface/objects/IVSrf.h"
#include "surface/objects/MMouseModeLabel.h"
#include "surface/ui/CDlgLabelProperties.h"
#include "surface/tests/MeshFixtures.h"
#include "surface/ui/CDlgCreatePolylines.h"

namespace {

using namespace view_modes;

constexpr UINT kMainResource = 9700;
constexpr UINT kDocResource = 9701;
constexpr int kColumns = 64, kRows = 48, kSlices = 32;

// Box A (grey 1500) columns 6..33, rows 8..39, slices 4..27; box B (grey 2600) columns 28..57,
// rows 16..31, slices 8..19, over A; 100 elsewhere. The rows are symmetric about the middle, so
// the image files' top-down rows and the volume's bottom-up rows hold the same boxes. Mask 0
// (1000..4095) is A and B, mask 1 (2000..4095) is B.
uint16_t Grey(int x, int r, int z) {
  if (x >= 28 && x <= 57 && r >= 16 && r <= 31 && z >= 8 && z <= 19) return 2600;
  if (x >= 6 && x <= 33 && r >= 8 && r <= 39 && z >= 4 && z <= 27) return 1500;
  return 100;
}

void WriteSlice(const std::string& path, int z) {
  project_test::ImageSpec spec;
  spec.position = float(z) * 2.0f;
  spec.rows = kRows;
  spec.columns = kColumns;
  spec.packed = false;
  spec.pixelSize = 1.0f;
  spec.patient = "Box^Phantom";
  spec.grey = [z](int x, int r) { return Grey(x, r, z); };
  project_test::WriteImageFile(path, spec);
}

void SendThreshold(MDocument& doc, int32_t low, int32_t high) {
  MUpdateInfo hint(&doc);
  hint.SetCode(MUpdateInfo::kThreshold);
  hint.SetSubCode(1);
  hint.SetInt(0, low);
  hint.SetInt(1, high);
  hint.Send();
}

// The hints that reach the main window: the mode hints' ids and the codes of the others.
class HintRecorder : public MHintWindow {
 public:
  void OnHint(MUpdateBase& hint) override {
    if (auto* mouse = static_cast<MUpdateMouse*>(hint.Cast(&MUpdateMouse::classMUpdateMouse)))
      seen.push_back("mode " + std::to_string(mouse->modeId));
    else if (auto* info = static_cast<MUpdateInfo*>(hint.Cast(&MUpdateInfo::classMUpdateInfo))) {
      seen.push_back(std::to_string(info->GetCode()) + "/" + std::to_string(info->GetSubCode()));
      if (info->GetCode() == MUpdateInfo::kMask)
        shownMasks.push_back(info->IsSet(2) ? std::to_string(info->GetInt(2)) : "unset");
    }
  }
  MHintDocument* GetActiveDocument() override { return nullptr; }
  std::vector<std::string> Take() { return std::exchange(seen, {}); }
  std::vector<std::string> seen;
  // Slot 2 of each mask hint (the shown-mask set), "unset" when the hint has none.
  std::vector<std::string> shownMasks;
};

// The main window of the segmentation bars' test: records the hints and hands them to the bars,
// as the main frame does.
class BarRouter : public HintRecorder {
 public:
  void OnHint(MUpdateBase& hint) override {
    HintRecorder::OnHint(hint);
    for (auto& receiver : receivers) receiver(hint);
  }
  std::vector<std::function<void(MUpdateBase&)>> receivers;
};

class ViewApp : public CWinApp {
 public:
  ViewApp() : CWinApp("Vexora View Test") {}
};

std::string Texts(const vx::platform::ScriptMessageBoxSink& boxes) {
  std::string all;
  for (const auto& box : boxes.Boxes()) all += box.text + "\n";
  return all;
}

bool IsGrey(COLORREF c) { return GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c); }
COLORREF Ref(const MColor& c) { return RGB(c.red, c.green, c.blue); }
// A colour of the same hue as `mask` (the current mask is drawn in a ramp of its colour).
bool SameHue(COLORREF pixel, const MColor& mask) {
  const int channels[3] = {GetRValue(pixel), GetGValue(pixel), GetBValue(pixel)};
  const int wanted[3] = {mask.red, mask.green, mask.blue};
  int strongest = 0;
  for (int k = 1; k < 3; ++k)
    if (wanted[k] > wanted[strongest]) strongest = k;
  for (int k = 0; k < 3; ++k)
    if (k != strongest && channels[k] > channels[strongest]) return false;
  return channels[strongest] > 40 && !IsGrey(pixel);
}

class CVxrNTViewTest : public vx::ui::testing::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    if (IsSkipped()) return;
    auto& resources = vx::ui::testing::Resources();
    const std::string menu =
        "<object class=\"wxMenu\"><label>_File</label>"
        "<object class=\"wxMenuItem\" name=\"57601\"><label>_Open...</label></object></object>";
    for (UINT id : {kMainResource, kDocResource})
      resources.Add(RT_MENU, id,
                    vx::ui::testing::Xrc("<object class=\"wxMenuBar\" name=\"" +
                                         std::to_string(id) + "\">" + menu + "</object>"));
    resources.Add(RT_STRING, kMainResource, "Vexora View Test");
    for (UINT dialog :
         {140u, UINT(CDlgCreatePolylines::kTemplate), UINT(CDlgSelectPolylineSet::kTemplate),
          UINT(CDlgCreationInfo::kTemplate), UINT(CDlgSemiAutoPlanning::kTemplate)})
      resources.Add(RT_DIALOG, dialog, vx::ui::testing::DialogLayout(VX_RESOURCES, dialog));
    resources.Add(RT_STRING, kDocResource,
                  "\nVexora\nVexora Projects\nVexora Project Files (*.vpj)\n.vpj\nVxrNTProj\n"
                  "Vexora Project");
    BuildProject();
    if (HasFatalFailure()) return;
    MUpdateBase::SetMainWindow(&router_);
    app_ = std::make_unique<ViewApp>();
    docTemplate_ = new CMultiDocTemplate(kDocResource, RUNTIME_CLASS(CVexoraNTDoc),
                                         RUNTIME_CLASS(CChildFrame), RUNTIME_CLASS(CVxrNTView));
    app_->AddDocTemplate(docTemplate_);
    main_ = vx::ui::testing::OpenMainFrame(*app_, kMainResource, 900, 700);
    ASSERT_NE(main_, nullptr);
    document_ = static_cast<CVexoraNTDoc*>(app_->OpenDocumentFile(dir_.Path("p.vpj").c_str()));
    ASSERT_NE(document_, nullptr) << Texts(boxes_);
    for (POSITION at = document_->GetFirstViewPosition(); at != nullptr;)
      views_.push_back(static_cast<CVxrNTView*>(document_->GetNextView(at)));
    ASSERT_EQ(views_.size(), 3u);
    ASSERT_TRUE(vx::ui::testing::FlushUntil([&] {
      RECT client;
      views_[2]->GetClientRect(&client);
      return client.right > 100 && client.bottom > 100;
    }));
    recorder_.Take();
  }
  void TearDown() override {
    router_.receivers.clear();
    if (app_) {
      vx::ui::testing::CloseApplication(*app_, main_);
      app_.reset();
    }
    MUpdateBase::SetMainWindow(nullptr);
    UiTest::TearDown();
    EXPECT_EQ(MDocument::LiveCount(), 0);
    EXPECT_EQ(MDocument::ViewsIn3D(), 0);
  }

  // The project, with its two masks thresholded and saved.
  void BuildProject() {
    MProjectData project;
    project.GetPath() = dir_.Path("p.vpj").c_str();
    for (int z = 0; z < kSlices; ++z) {
      const std::string name = "s" + std::to_string(z) + ".img";
      WriteSlice(dir_.Path(name), z);
      ASSERT_TRUE(project.AddImageFile(dir_.Name(name)));
    }
    ASSERT_TRUE(project.ReadImages());
    ASSERT_TRUE(project.SelectSegmentFile(MProjectData::kStoredCurrent));
    ASSERT_TRUE(project.SelectPolylineFile(MProjectData::kStoredCurrent));
    ASSERT_TRUE(project.Write());
    MDocument doc;
    ASSERT_TRUE(doc.Open(dir_.Name("p.vpj"), false)) << Texts(boxes_);
    MSegmentation& masks = *doc.GetProject().FindSegmentation();
    masks.SetCurrent(0);
    masks.UseMask(0);
    SendThreshold(doc, 1000, 4095);
    masks.SetCurrent(1);
    masks.UseMask(1);
    SendThreshold(doc, 2000, 4095);
    masks.GetMask(0)->SetName("Box");
    ASSERT_TRUE(doc.Save()) << Texts(boxes_);
  }

  // The surface of mask 0 as a calculation makes it: a closed mesh in mesh units (1/10000 mm)
  // inside the volume, announced as a new object → its colour.
  MColor AddSurface() {
    MObjectRef object("IVSrf");
    IVSrf* surface = IVSrf::From(object);
    EXPECT_NE(surface, nullptr);
    if (surface == nullptr) return MColor();
    mesh_fixtures::BuildCube(surface->GetMesh(), 160000, 120000, 200000, 300000);
    surface->GetMesh().UpdateTopology(30.0f);
    surface->SetMeshLoaded(1);
    surface->maskIndex = 0;
    surface->SetName("Box");
    const MColor colour = Masks().GetMask(0)->GetColor();
    surface->surfaceColor = colour;
    MObjectRef record = surface->CreatePar();
    MUpdateInfo created(document_->GetHintDocument());
    created.SetCode(MUpdateInfo::kObjectCreated);
    created.SetObject(0, object.GetObject());
    created.SetObject(1, record.GetObject());
    created.Send();
    return colour;
  }

  // Lets the real input's events arrive.
  static void Settle() {
    for (int k = 0; k < 10; ++k) {
      vx::ui::FlushEvents();
      wxMilliSleep(10);
    }
  }
  // A left drag with the real pointer from one client point of the view to another, in steps.
  static void Drag(CVxrNTView* view, POINT from, POINT to, int steps) {
    wxUIActionSimulator input;
    const auto moveTo = [&](int32_t x, int32_t y) {
      POINT screen{x, y};
      view->ClientToScreen(&screen);
      input.MouseMove(screen.x, screen.y);
      Settle();
    };
    moveTo(from.x, from.y);
    input.MouseDown();
    Settle();
    for (int k = 1; k <= steps; ++k)
      moveTo(from.x + (to.x - from.x) * k / steps, from.y + (to.y - from.y) * k / steps);
    input.MouseUp();
    Settle();
  }

  // What the update handlers of the frame's route say of a command with `view` active.
  static CCmdUI UpdateOf(CVxrNTView* view, UINT id) {
    CCmdUI state;
    state.m_nID = id;
    view->GetParentFrame()->SetActiveView(view);
    view->GetParentFrame()->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &state, nullptr);
    return state;
  }
  // Runs a command through the frame's route with `view` active.
  void Command(CVxrNTView* view, UINT id) {
    CFrameWnd* frame = view->GetParentFrame();
    frame->SetActiveView(view);
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
    vx::ui::FlushEvents();
  }

  // The client point that shows the centre of slice pixel (column, row) in the view's 2D pane.
  static POINT ClientOf(CVxrNTView* view, float column, float row) {
    MRenderEngine& engine = view->GetEngine2D();
    int32_t l, t, r, b, fl, ft, fr, fb;
    engine.GetDestRect(l, t, r, b);
    engine.GetFrameRect(fl, ft, fr, fb);
    const float sx = float(r - l + 1) / float(fr - fl + 1),
                sy = float(b - t + 1) / float(fb - ft + 1);
    return POINT{l + int32_t((column - float(fl) + 0.5f) * sx),
                 t + int32_t((float(fb) - row + 0.5f) * sy)};
  }
  COLORREF PixelOf(CVxrNTView* view, float column, float row) {
    const POINT p = ClientOf(view, column, row);
    return vx::ui::testing::ScreenPixel(view, p.x, p.y);
  }
  IVParImageSeg3D& Shown(CVxrNTView* view) {
    return *IVParImageSeg3D::From(view->GetScene2D().GetCurrentPar());
  }
  void Paint() {
    for (CVxrNTView* view : views_) view->UpdateWindow();
    vx::ui::FlushEvents();
  }

  // A bar of the program's layout docked on the main frame, given every hint that reaches the
  // main window until the test ends (TearDown stops it first).
  template <class Bar>
  void OpenBar(Bar& bar) {
    vx::ui::testing::Resources().Add(RT_DIALOG, Bar::kTemplate,
                                     vx::ui::testing::DialogLayout(VX_RESOURCES, Bar::kTemplate));
    ASSERT_TRUE(bar.Create(main_, WS_VISIBLE | CBRS_TOP));
    router_.receivers.push_back([&bar](MUpdateBase& hint) { bar.OnUpdateHint(hint); });
  }
  MSegmentation& Masks() { return *document_->GetCore().GetProject().FindSegmentation(); }
  // The view that shows slices at constant z; null when none does.
  CVxrNTView* AxialView() {
    for (CVxrNTView* view : views_)
      if (Shown(view).orientationType == 1) return view;
    return nullptr;
  }
  // A client point of the view with the depth there, read by its active creation mode into the
  // mode's axis, as a press there would be.
  static void InAxis(CVxrNTView* view, POINT p, float out[3]) {
    ASSERT_TRUE(view->GetManager().FindPane(p.x, p.y));
    out[0] = float(p.x), out[1] = float(p.y), out[2] = view->GetManager().DepthAt(p.x, p.y);
    ASSERT_NE(out[2], -FLT_MAX);
    auto* mode = dynamic_cast<MUpdateCreate*>(view->GetManager().GetActiveMode());
    ASSERT_NE(mode, nullptr);
    mode->DeviceToAxis(view->GetEngine2D(), out);
  }
  // A choice in one of a bar's lists, as the user makes it.
  static void Choose(CWnd& bar, int id, int position) {
    auto* list = static_cast<CComboBox*>(CWnd::FromHandlePermanent(bar.GetDlgItem(id)->m_hWnd));
    list->SetCurSel(position);
    bar.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), LPARAM(list->m_hWnd));
  }
  // A left click on the centre of slice pixel (column, row) of the view's 2D pane.
  void Click(CVxrNTView* view, float column, float row) {
    Paint();
    const POINT p = ClientOf(view, column, row);
    view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(uint32_t(p.x), uint32_t(p.y)));
    view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(uint32_t(p.x), uint32_t(p.y)));
    vx::ui::FlushEvents();
  }
  // `expected` shaped as the project's masks are (sizes, origins, slice order), with mask
  // `index` thresholded at (low, high) by the windowless thresholding of the project's volume
  // → false when it cannot be made.
  bool Windowless(MSegmentation& expected, uint16_t index, uint16_t low, uint16_t high) {
    MSegmentation& masks = Masks();
    MProjectData& project = document_->GetCore().GetProject();
    if (!expected.Create(masks.GetXSize(), masks.GetYSize(), masks.GetZSize(), masks.GetXOrigin(),
                         masks.GetYOrigin(), masks.GetZOrigin()) ||
        !expected.SetSliceOrder(masks.GetSliceOrder()))
      return false;
    expected.UseMask(index)->SetThreshold(low, high, 0, 1);
    return ThresholdMask(expected, index, *project.FindVolume(), *project.GreyWindow().Get(),
                         nullptr);
  }
  // Every voxel's bits of the project's masks, slice by slice, row by row.
  std::vector<uint32_t> AllBits() {
    MSegmentation& masks = Masks();
    std::vector<uint32_t> all;
    for (uint16_t z = 0; z < masks.GetZSize(); ++z)
      for (uint16_t y = 0; y < masks.GetYSize(); ++y) {
        MMaskRow* row = masks.GetRow(y, z);
        row->FindRun(0);
        for (uint16_t x = 0; x < masks.GetXSize(); ++x) all.push_back(row->GetBitsAt(x));
      }
    return all;
  }
  // Fails at the first voxel where bit `bit` of the project's masks and bit `wantedBit` of
  // `wanted` differ → the voxels holding the wanted bit.
  uint64_t CompareMasks(uint32_t bit, MSegmentation& wanted, uint32_t wantedBit) {
    MSegmentation& masks = Masks();
    uint64_t inside = 0;
    bool reported = false;
    for (uint16_t z = 0; z < masks.GetZSize(); ++z)
      for (uint16_t y = 0; y < masks.GetYSize(); ++y) {
        MMaskRow* mine = masks.GetRow(y, z);
        MMaskRow* theirs = wanted.GetRow(y, z);
        mine->FindRun(0);
        theirs->FindRun(0);
        for (uint16_t x = 0; x < masks.GetXSize(); ++x) {
          const bool in = (theirs->GetBitsAt(x) & wantedBit) != 0;
          inside += in;
          if (!reported && ((mine->GetBitsAt(x) & bit) != 0) != in) {
            ADD_FAILURE() << "voxel " << x << " " << y << " " << z << " differs";
            reported = true;
          }
        }
      }
    return inside;
  }

  // The point a pick at a client point of the 2D pane gives: the device point with the depth
  // drawn there back through the view chain to the world, then into the document's image axis.
  std::vector<float> PickedPoint(CVxrNTView* view, POINT p) {
    MMouseModeManager& manager = view->GetManager();
    EXPECT_TRUE(manager.FindPane(p.x, p.y));
    float q[3] = {float(p.x), float(p.y), manager.DepthAt(p.x, p.y)};
    EXPECT_NE(q[2], -FLT_MAX);
    MTransform toDevice, image;
    view->GetEngine2D().GetSceneToDevice(toDevice);
    toDevice.ApplyInverse(q[0], q[1], q[2]);
    document_->GetCore().GetImageAxis()->GetTransform(image);
    image.ApplyInverse(q[0], q[1], q[2]);
    return {q[0], q[1], q[2]};
  }

  project_test::ScratchDirectory dir_;
  BarRouter router_;
  HintRecorder& recorder_ = router_;
  std::unique_ptr<ViewApp> app_;
  CMultiDocTemplate* docTemplate_ = nullptr;
  CMDIFrameWnd* main_ = nullptr;
  CVexoraNTDoc* document_ = nullptr;
  std::vector<CVxrNTView*> views_;
};

TEST_F(CVxrNTViewTest, TheThreeSlicesShowTheirMasksAndTheGreyWindow) {
  Paint();
  vx::ui::testing::SavePicture(main_, "view_three_slices");
  const MSegmentation& masks = *document_->GetCore().GetProject().FindSegmentation();
  const MColor mask0 = masks.GetMask(0)->GetColor(), mask1 = masks.GetMask(1)->GetColor();
  ASSERT_EQ(masks.GetCurrent(), 1);
  // The view numbers 0, 1, 2 show the axial (z 16), coronal (y 24) and sagittal (x 32) slices.
  struct Probe {
    float column, row;
    char kind;  // 'g' background grey, '0' mask 0's colour, '1' the current mask 1's hue
  };
  struct Case {
    uint32_t type;
    std::vector<Probe> probes;
  };
  const Case cases[] = {
      {IVParImageSeg3D::kAxial, {{2, 2, 'g'}, {10, 12, '0'}, {45, 20, '1'}, {61, 45, 'g'}}},
      // Coronal: columns x, rows z.
      {IVParImageSeg3D::kCoronal, {{2, 2, 'g'}, {12, 24, '0'}, {45, 12, '1'}, {61, 30, 'g'}}},
      // Sagittal: columns y, rows z.
      {IVParImageSeg3D::kSagittal, {{2, 2, 'g'}, {12, 24, '0'}, {20, 12, '1'}, {45, 30, 'g'}}},
  };
  COLORREF background = 0;
  for (size_t k = 0; k < 3; ++k) {
    CVxrNTView* view = views_[k];
    EXPECT_EQ(view->GetViewNumber(), k);
    EXPECT_FALSE(view->Is3D());
    EXPECT_EQ(view->GetManager().GetModeCount(), 28u);
    EXPECT_EQ(view->GetActiveMode(), kSelection);
    ASSERT_EQ(Shown(view).orientationType, cases[k].type) << k;
    for (const Probe& p : cases[k].probes) {
      const COLORREF pixel = PixelOf(view, p.column, p.row);
      const std::string where = "view " + std::to_string(k) + " at " + std::to_string(p.column) +
                                "," + std::to_string(p.row);
      if (p.kind == 'g') {
        EXPECT_TRUE(IsGrey(pixel)) << where;
        if (background == 0) background = pixel;
        EXPECT_EQ(pixel, background) << where;
      } else if (p.kind == '0') {
        EXPECT_EQ(pixel, Ref(mask0)) << where;
      } else {
        EXPECT_TRUE(SameHue(pixel, mask1)) << where << " " << std::hex << pixel;
      }
    }
  }
  // The active view's border is green, the others' black.
  CVxrNTView* active = static_cast<CVxrNTView*>(views_[0]->GetParentFrame()->GetActiveView());
  ASSERT_NE(active, nullptr);
  for (CVxrNTView* view : views_) {
    EXPECT_EQ(view->IsActive(), view == active);
    EXPECT_EQ(vx::ui::testing::ScreenPixel(view, 0, 40),
              view == active ? CVxrNTView::kActiveBorder : CVxrNTView::kInactiveBorder);
  }
}

TEST_F(CVxrNTViewTest, TheThreeDimensionalViewShowsTheSurface) {
  const MColor green = AddSurface();
  if (HasFatalFailure()) return;
  CVxrNTView* view = views_[0];
  recorder_.Take();
  Command(view, kCmdView3D);
  ASSERT_TRUE(view->Is3D());
  EXPECT_EQ(view->GetManager().GetModeCount(), 9u);
  EXPECT_EQ(view->GetActiveMode(), kRotate);
  EXPECT_EQ(MDocument::ViewsIn3D(), 1);
  // The other views have no Rotate and fall back to Selection.
  EXPECT_EQ(views_[1]->GetActiveMode(), kSelection);
  const std::vector<std::string> hints = recorder_.Take();
  EXPECT_EQ(hints, (std::vector<std::string>{"mode 17", "27/0"}));
  // The images are unloaded while the 3D view is open (the unload setting is on).
  EXPECT_TRUE(document_->GetCore().GetProject().ImagesUnloaded());
  EXPECT_TRUE(view->ImagesUnloaded());
  // The drawing tools refuse while the images are unloaded.
  Command(views_[1], kCmdThresholding);
  EXPECT_EQ(views_[1]->GetActiveMode(), kSelection);
  EXPECT_NE(Texts(boxes_).find("Unable to go to drawing mode"), std::string::npos);
  Paint();
  vx::ui::testing::SavePicture(main_, "view_3d_surface");
  RECT client;
  view->GetClientRect(&client);
  const COLORREF corner = vx::ui::testing::ScreenPixel(view, 5, 5);
  const COLORREF middle = vx::ui::testing::ScreenPixel(view, client.right / 2, client.bottom / 2);
  // The shaded surface covers the middle, the background shows at the corner.
  EXPECT_EQ(corner, Ref(CVxrNTView::GetBackground3D()));
  EXPECT_NE(middle, corner);
  EXPECT_TRUE(SameHue(middle, green)) << std::hex << middle;
  // Back to 2D: the images are read again and Selection is active everywhere.
  view->GetParentFrame()->SetActiveView(view);
  recorder_.Take();
  Command(view, kCmdView3D);
  EXPECT_FALSE(view->Is3D());
  EXPECT_EQ(MDocument::ViewsIn3D(), 0);
  EXPECT_FALSE(document_->GetCore().GetProject().ImagesUnloaded());
  EXPECT_EQ(recorder_.Take(), (std::vector<std::string>{"mode 0", "27/0"}));
  EXPECT_EQ(view->GetManager().GetModeCount(), 28u);
}

// A second window of the project whose view goes 3D unloads the images; closing that window
// gives the first window's views their images and their drawing tools back.
TEST_F(CVxrNTViewTest, ClosingTheLastThreeDimensionalWindowReloadsTheImages) {
  CVxrNTView* axial = views_[0];
  MProjectData& project = document_->GetCore().GetProject();
  // Calculate Polylines reaches the document's dialog while the images are there.
  std::vector<std::string> captions;
  const auto calculatePolylines = [&] {
    script_.Then([&captions](vx::ui::ModalRun& run) {
      captions.push_back(run.text);
      run.window->GetDlgItem(IDCANCEL)->SendMessage(BM_CLICK);
    });
    Command(axial, kCmdCalculatePolylines);
  };
  calculatePolylines();
  EXPECT_EQ(captions, std::vector<std::string>{"Create Polylines"});

  CFrameWnd* second = docTemplate_->CreateNewFrame(document_, axial->GetParentFrame());
  ASSERT_NE(second, nullptr);
  docTemplate_->InitialUpdateFrame(second, document_);
  vx::ui::FlushEvents();
  CVxrNTView* other = nullptr;
  for (POSITION at = document_->GetFirstViewPosition(); at != nullptr;) {
    auto* view = static_cast<CVxrNTView*>(document_->GetNextView(at));
    if (view->GetParentFrame() == second) other = view;
  }
  ASSERT_NE(other, nullptr);
  Command(other, kCmdView3D);
  ASSERT_TRUE(other->Is3D());
  EXPECT_TRUE(project.ImagesUnloaded());
  Command(axial, kCmdThresholding);
  EXPECT_EQ(axial->GetActiveMode(), kSelection);
  captions.clear();
  Command(axial, kCmdCalculatePolylines);
  EXPECT_TRUE(captions.empty());
  EXPECT_NE(Texts(boxes_).find("Unable to calculate polylines"), std::string::npos);

  second->DestroyWindow();
  vx::ui::FlushEvents();
  EXPECT_EQ(MDocument::ViewsIn3D(), 0);
  EXPECT_FALSE(project.ImagesUnloaded());
  EXPECT_FALSE(axial->ImagesUnloaded());
  recorder_.Take();
  Command(axial, kCmdThresholding);
  EXPECT_EQ(axial->GetActiveMode(), kThresholding);
  Command(axial, kCmdThresholding);
  calculatePolylines();
  EXPECT_EQ(captions, std::vector<std::string>{"Create Polylines"});
  // The slice is drawn from the images read again: box B's mask shows.
  axial->GetEngine2D().Invalidate(8);
  axial->InvalidateRect(nullptr, FALSE);
  Paint();
  const MColor mask1 = project.FindSegmentation()->GetMask(1)->GetColor();
  EXPECT_TRUE(SameHue(PixelOf(axial, 45, 20), mask1));
}

// The circle fit on polylines: refused outside an XY view; on the XY view's slice it fits the
// chosen set's polylines there and announces the circle; a slice without polylines shows the
// fit's reason, announces nothing and leaves no progress run open.
// Implant/Semi-automatic planning shows its dialog over the view; its answer changes nothing.
TEST_F(CVxrNTViewTest, SemiAutomaticPlanningShowsItsDialogAndIgnoresTheAnswer) {
  for (int answer : {IDOK, IDCANCEL}) {
    std::string caption;
    script_.Then([&](vx::ui::ModalRun& run) {
      caption = run.text;
      run.window->GetDlgItem(answer)->SendMessage(BM_CLICK);
    });
    recorder_.Take();
    Command(views_[0], kCmdSemiAutomaticPlanning);
    EXPECT_EQ(caption, "Semi-Automatic Planning");
    EXPECT_EQ(script_.PendingSteps(), 0u);
    EXPECT_TRUE(recorder_.Take().empty()) << answer;
  }
}

TEST_F(CVxrNTViewTest, FitCircleOnPolylinesOfTheShownSlice) {
  ASSERT_TRUE(document_->GetCore().CalculatePolylinesForMask(0)) << Texts(boxes_);
  recorder_.Take();
  Command(views_[1], kCmdFitCircleOnPolylines);
  EXPECT_NE(Texts(boxes_).find("You can only fit a circle in a XY view !"), std::string::npos);
  CVxrNTView* axial = views_[0];
  IVImageSeg3D& slice = *document_->GetCore().GetImageSlice();
  struct Case {
    int32_t slice;
    bool fitted;
  };
  for (const Case& c : {Case{16, true}, Case{0, false}}) {
    ASSERT_TRUE(slice.SetSliceIndex(Shown(axial), c.slice));
    const size_t boxes = boxes_.Boxes().size();
    const uint32_t entries = axial->GetScene2D().GetObjectCount();
    std::string caption;
    script_.Then([&caption](vx::ui::ModalRun& run) {
      caption = run.text;
      run.window->GetDlgItem(IDOK)->SendMessage(BM_CLICK);
    });
    recorder_.Take();
    Command(axial, kCmdFitCircleOnPolylines);
    EXPECT_EQ(caption, "Select Polyline-set") << c.slice;
    EXPECT_EQ(MProgress::Instance().GetOpenCount(), 0) << c.slice;
    // The view, active again once the dialog closed, repeats its activation hints.
    const std::vector<std::string> hints = recorder_.Take();
    const auto created = std::count(hints.begin(), hints.end(), "13/0");
    if (c.fitted) {
      EXPECT_EQ(created, 1);
      EXPECT_EQ(boxes_.Boxes().size(), boxes) << Texts(boxes_);
      EXPECT_EQ(axial->GetScene2D().GetObjectCount(), entries + 1);
    } else {
      EXPECT_EQ(created, 0);
      ASSERT_EQ(boxes_.Boxes().size(), boxes + 1);
      EXPECT_FALSE(boxes_.Boxes().back().text.empty());
      EXPECT_EQ(axial->GetScene2D().GetObjectCount(), entries);
    }
  }
}

// What the update handlers say in a 2D and in a 3D view, the 3D context menu, and sizes of no
// width or height, which change neither pane.
TEST_F(CVxrNTViewTest, UpdateHandlersContextMenuAndEmptySizesIn2DAnd3D) {
  CVxrNTView* view = views_[0];
  struct State {
    UINT command;
    bool enabled2D, enabled3D;
    int checked2D, checked3D;
  };
  const State states[] = {
      {kCmdRotate, false, true, 0, 1},      {kCmdSelection, true, true, 1, 0},
      {kCmdView3D, true, true, 0, 1},       {kCmdTransparent, false, true, 0, 0},
      {ID_FILE_PRINT, false, false, 0, 0},  {ID_FILE_PRINT_PREVIEW, false, false, 0, 0},
      {kCmdThresholding, true, true, 0, 0}, {kCmdLabel, true, true, 0, 0},
      {kCmdFitSphere, true, true, 0, 0},
  };
  const auto update = [this, view](UINT id) { return UpdateOf(view, id); };
  const auto menuTexts = [view] {
    CMenu menu;
    menu.CreatePopupMenu();
    view->AppendViewMenu(menu);
    std::vector<std::string> texts;
    for (UINT k = 0; k < menu.GetMenuItemCount(); ++k) {
      CString text;
      menu.GetMenuString(k, text, MF_BYPOSITION);
      texts.push_back(text.GetString());
    }
    return texts;
  };
  const auto emptySizes = [view](MRenderEngine& engine) {
    int32_t before[4], after[4];
    engine.GetDestRect(before[0], before[1], before[2], before[3]);
    const int32_t width = engine.GetFrameWidth(), height = engine.GetFrameHeight();
    for (LPARAM size : {MAKELPARAM(0, 300), MAKELPARAM(300, 0), MAKELPARAM(0, 0)}) {
      view->SendMessage(WM_SIZE, 0, size);
      engine.GetDestRect(after[0], after[1], after[2], after[3]);
      EXPECT_EQ(std::vector<int32_t>(after, after + 4), std::vector<int32_t>(before, before + 4));
      EXPECT_EQ(engine.GetFrameWidth(), width);
      EXPECT_EQ(engine.GetFrameHeight(), height);
    }
  };
  for (const State& s : states) {
    const CCmdUI state = update(s.command);
    EXPECT_EQ(state.m_bEnabled, s.enabled2D) << s.command;
    EXPECT_EQ(state.m_nCheck, s.checked2D) << s.command;
  }
  emptySizes(view->GetEngine2D());
  Command(view, kCmdView3D);
  ASSERT_TRUE(view->Is3D());
  for (const State& s : states) {
    const CCmdUI state = update(s.command);
    EXPECT_EQ(state.m_bEnabled, s.enabled3D) << s.command;
    EXPECT_EQ(state.m_nCheck, s.checked3D) << s.command;
  }
  // The 3D menu has no Draw and no Indicators submenu.
  EXPECT_EQ(menuTexts(),
            (std::vector<std::string>{"Zoom", "Unzoom", "Move", "Rotate", "", "Modes"}));
  emptySizes(view->GetEngine3D());
  Command(view, kCmdView3D);
  EXPECT_FALSE(view->Is3D());
}

// Activation announces the shown-mask set of the view's slice, which the other views take; a
// view without a current record announces none and the others keep theirs.
TEST_F(CVxrNTViewTest, ActivationSharesTheShownMasks) {
  Shown(views_[1]).visibleMasks = 2;
  recorder_.shownMasks.clear();
  views_[1]->GetParentFrame()->SetActiveView(views_[1]);
  vx::ui::FlushEvents();
  EXPECT_TRUE(views_[1]->IsActive());
  EXPECT_EQ(recorder_.shownMasks, std::vector<std::string>{"2"});
  for (CVxrNTView* view : views_) EXPECT_EQ(Shown(view).visibleMasks, 2u);
  Shown(views_[0]).visibleMasks = 1;
  views_[2]->GetScene2D().RemoveAll();
  recorder_.shownMasks.clear();
  views_[2]->GetParentFrame()->SetActiveView(views_[2]);
  vx::ui::FlushEvents();
  EXPECT_TRUE(views_[2]->IsActive());
  EXPECT_EQ(recorder_.shownMasks, std::vector<std::string>{"unset"});
  EXPECT_EQ(Shown(views_[0]).visibleMasks, 1u);
  EXPECT_EQ(Shown(views_[1]).visibleMasks, 2u);
  Paint();
}

TEST_F(CVxrNTViewTest, ScriptedCommandsSendTheirHints) {
  CVxrNTView* axial = views_[0];
  IVParImageSeg3D& record = Shown(axial);
  IVImageSeg3D& slice = *document_->GetCore().GetImageSlice();
  ASSERT_EQ(slice.GetSliceIndex(record), 16);
  Paint();
  // Box B shows at (45, 20) in slice 16 but not in slice 26.
  const COLORREF before = PixelOf(axial, 45, 20);
  struct Step {
    UINT command;
    std::vector<std::string> hints;
    int32_t slice;  // the axial view's slice afterwards
    uint32_t mode;  // its active mode afterwards
  };
  const Step steps[] = {
      {kCmdNextSlice, {"2/0", "17/5"}, 17, kSelection},
      {kCmdPreviousSlice, {"2/0", "17/5"}, 16, kSelection},
      {kCmdTenSlicesUp, {}, 26, kSelection},
      {kCmdTenSlicesUp, {}, 31, kSelection},  // stops at the last slice
      {kCmdNextSlice, {}, 31, kSelection},    // nothing after the last slice
      {kCmdTenSlicesDown, {}, 21, kSelection},
      {kCmdTenSlicesDown, {}, 11, kSelection},
      {kCmdTenSlicesDown, {}, 1, kSelection},
      {kCmdTenSlicesDown, {}, 0, kSelection},
      {kCmdTenSlicesUp, {}, 10, kSelection},
      {kCmdTenSlicesUp, {}, 20, kSelection},
      {kCmdThresholding, {"mode 2"}, 20, kThresholding},
      {kCmdThresholding, {"mode 0"}, 20, kSelection},
      {kCmdMeasure, {"mode 18"}, 20, kMeasure},
      {kCmdMeasure, {"mode 0"}, 20, kSelection},
      {kCmdZoom, {"mode 1"}, 20, kZoom},
      {kCmdSelection, {"mode 0"}, 20, kSelection},
      {kCmdSelection, {}, 20, kSelection},
      {kCmdIndicatorOrientation, {"20/2"}, 20, kSelection},
      {kCmdToolAction, {"15/0"}, 20, kSelection},
  };
  for (const Step& step : steps) {
    Command(axial, step.command);
    EXPECT_EQ(recorder_.Take(), step.hints) << step.command;
    EXPECT_EQ(slice.GetSliceIndex(record), step.slice) << step.command;
    EXPECT_EQ(axial->GetActiveMode(), step.mode) << step.command;
    for (CVxrNTView* other : views_) EXPECT_EQ(other->GetActiveMode(), step.mode) << step.command;
  }
  // The orientation indicators went off in every view; the slice indicators only in this one.
  for (CVxrNTView* view : views_)
    EXPECT_EQ(Shown(view).displayFlags & IVParImageSeg3D::kShowMarkers, 0u);
  Command(axial, kCmdIndicatorSlice);
  EXPECT_TRUE(recorder_.Take().empty());
  EXPECT_EQ(Shown(axial).displayFlags & IVParImageSeg3D::kShowSectionLines, 0u);
  EXPECT_NE(Shown(views_[1]).displayFlags & IVParImageSeg3D::kShowSectionLines, 0u);
  // Slice 26 lies beyond box B: the picture changed where B was.
  Command(axial, kCmdTenSlicesUp);
  EXPECT_EQ(slice.GetSliceIndex(record), 30);
  Command(axial, kCmdTenSlicesDown);
  Command(axial, kCmdNextSlice);
  Command(axial, kCmdNextSlice);
  Command(axial, kCmdNextSlice);
  Command(axial, kCmdNextSlice);
  Command(axial, kCmdNextSlice);
  Command(axial, kCmdNextSlice);
  EXPECT_EQ(slice.GetSliceIndex(record), 26);
  Paint();
  vx::ui::testing::SavePicture(main_, "view_after_commands");
  const COLORREF after = PixelOf(axial, 45, 20);
  EXPECT_NE(after, before);
  EXPECT_TRUE(IsGrey(after));
  // Zoom in narrows the view window by a quarter about its centre.
  recorder_.Take();
  float x0, y0, x1, y1;
  axial->GetScene2D().GetWindow(x0, y0, x1, y1);
  Command(axial, kCmdZoomIn);
  float z0, w0, z1, w1;
  axial->GetScene2D().GetWindow(z0, w0, z1, w1);
  // The frame's placement keeps the window on whole pixels.
  EXPECT_NEAR(z1 - z0, 0.75f * (x1 - x0 + 1), 1.0f) << x0 << " " << x1 << " " << z0 << " " << z1;
  EXPECT_NEAR(z0 + z1, x0 + x1, 1.0f);
  EXPECT_TRUE(recorder_.Take().empty());
}

TEST_F(CVxrNTViewTest, RealKeysStepTheSliceAndTheContextMenuRunsItsCommand) {
  CVxrNTView* axial = views_[0];
  IVParImageSeg3D& record = Shown(axial);
  IVImageSeg3D& slice = *document_->GetCore().GetImageSlice();
  RECT client;
  axial->GetClientRect(&client);
  POINT centre{client.right / 2, client.bottom / 2};
  axial->ClientToScreen(&centre);
  wxUIActionSimulator input;
  const auto settle = [] {
    for (int k = 0; k < 10; ++k) {
      vx::ui::FlushEvents();
      wxMilliSleep(10);
    }
  };
  input.MouseMove(centre.x, centre.y);
  settle();
  input.MouseClick();
  settle();
  ASSERT_TRUE(vx::ui::testing::FlushUntil([&] { return axial->IsActive(); }));
  // Ctrl held while a key goes down and up, as a hand types it.
  const auto withControl = [&](int key) {
    input.KeyDown(WXK_CONTROL);
    settle();
    input.KeyDown(key);
    settle();
    input.KeyUp(key);
    settle();
    input.KeyUp(WXK_CONTROL);
    settle();
  };
  withControl(WXK_UP);
  withControl(WXK_UP);
  EXPECT_TRUE(vx::ui::testing::FlushUntil([&] { return slice.GetSliceIndex(record) == 18; }))
      << slice.GetSliceIndex(record);
  withControl(WXK_PAGEDOWN);
  EXPECT_TRUE(vx::ui::testing::FlushUntil([&] { return slice.GetSliceIndex(record) == 8; }))
      << slice.GetSliceIndex(record);

  // Over the sagittal slice's section line the image slice asks for the moving cursor; away
  // from the lines no object sets one.
  static std::vector<uintptr_t> cursors;
  cursors.clear();
  object_cursor::Install([](uintptr_t id) { cursors.push_back(id); });
  const auto moveTo = [&](float column, float row) {
    POINT screen = ClientOf(axial, column, row);
    axial->ClientToScreen(&screen);
    input.MouseMove(screen.x, screen.y);
    settle();
  };
  moveTo(32, 10);
  EXPECT_FALSE(cursors.empty());
  EXPECT_EQ(std::count(cursors.begin(), cursors.end(), object_cursor::kSizeAll),
            std::ptrdiff_t(cursors.size()));
  const size_t overLine = cursors.size();
  moveTo(10, 10);
  object_cursor::Install(nullptr);
  EXPECT_EQ(cursors.size(), overLine);
  input.MouseMove(centre.x, centre.y);
  settle();

  // The right click opens the 2D context menu: an id it does not hold chooses nothing, Unzoom
  // (after a zoom) frames the whole slice again.
  std::vector<std::pair<UINT, std::string>> items;
  script_.Then([&items](vx::ui::ModalRun& run) {
    items = run.items;
    run.Answer(int(kCmdZoomIn));
  });
  float x0, y0, x1, y1;
  axial->GetScene2D().GetWindow(x0, y0, x1, y1);
  input.MouseClick(wxMOUSE_BTN_RIGHT);
  ASSERT_TRUE(vx::ui::testing::FlushUntil([&] { return !items.empty(); }));
  settle();
  std::vector<std::string> texts;
  for (const auto& item : items) texts.push_back(item.second);
  // Zoom in is not an entry of the menu: choosing it chooses nothing.
  EXPECT_EQ(texts, (std::vector<std::string>{"Zoom", "Unzoom", "Move", "Rotate", "", "Modes", "",
                                             "Draw", "", "Indicators"}));
  float z0, w0, z1, w1;
  axial->GetScene2D().GetWindow(z0, w0, z1, w1);
  EXPECT_EQ(z1 - z0, x1 - x0);
  script_.Then([](vx::ui::ModalRun& run) { run.Answer(int(kCmdUnzoom)); });
  recorder_.Take();
  Command(axial, kCmdZoomIn);
  input.MouseClick(wxMOUSE_BTN_RIGHT);
  ASSERT_TRUE(vx::ui::testing::FlushUntil([&] {
    float a0, b0, a1, b1;
    axial->GetScene2D().GetWindow(a0, b0, a1, b1);
    return a1 - a0 == x1 - x0;
  }));
}

// The Thresholding bar docked in the main frame over the opened project: the tool chosen in a
// view starts the operation on the current mask, and a range typed into the bar and applied
// thresholds the project, whose mask then holds exactly the voxels that the windowless
// thresholding of the same volume with the same range gives.
TEST_F(CVxrNTViewTest, TheThresholdingBarThresholdsTheProjectAsTheWindowlessOperationDoes) {
  CThresholdingBar bar;
  OpenBar(bar);
  if (HasFatalFailure()) return;
  MSegmentation& masks = Masks();
  masks.SetCurrent(0);
  CVxrNTView* axial = views_[0];
  Command(axial, kCmdThresholding);
  ASSERT_EQ(axial->GetActiveMode(), kThresholding);
  EXPECT_EQ(bar.GetModel().GetDocument(), document_->GetHintDocument());
  EXPECT_EQ(vx::ui::testing::ItemText(&bar, CThresholdingBar::kMin), "1000")
      << "the mask's own range";

  // Box B alone, where the mask held A and B.
  bar.SetDlgItemText(CThresholdingBar::kMin, "2000");
  bar.SetDlgItemText(CThresholdingBar::kMax, "3000");
  bar.SendMessage(WM_COMMAND, MAKEWPARAM(CThresholdingBar::kApply, BN_CLICKED),
                  LPARAM(bar.GetDlgItem(CThresholdingBar::kApply)->m_hWnd));
  vx::ui::FlushEvents();
  EXPECT_TRUE(boxes_.Boxes().empty()) << Texts(boxes_);
  EXPECT_EQ(axial->GetActiveMode(), kSelection) << "Apply ends the tool";
  const MMask& mask = *masks.GetMask(0);
  EXPECT_EQ(mask.GetLow(0), 2000);
  EXPECT_EQ(mask.GetHigh(0), 3000);

  MSegmentation expected;
  ASSERT_TRUE(Windowless(expected, 0, 2000, 3000));
  EXPECT_EQ(CompareMasks(masks.GetMaskBit(0), expected, expected.GetMaskBit(0)),
            30u * 16u * 12u)
      << "box B";
}

// The Region Growing and Cavity Fill bars over the opened project: each bar chooses its source
// mask and "New Mask" as the target, a click in the axial view runs the tool, and the new mask
// holds exactly what the windowless operation from that voxel gives: growing from a voxel of box
// B takes all of B; filling from a voxel beside the boxes takes all the space around A and B.
TEST_F(CVxrNTViewTest, TheRegionGrowingAndCavityFillBarsAndAClickActAsTheWindowlessOperations) {
  CRegionGrowingBar growing;
  OpenBar(growing);
  CCavityFillBar filling;
  OpenBar(filling);
  if (HasFatalFailure()) return;
  MSegmentation& masks = Masks();
  // The mask table as an opened project announces it.
  MUpdateInfo table(nullptr, document_->GetHintDocument());
  table.SetCode(MUpdateInfo::kMask);
  table.SetSubCode(MUpdateInfo::kMaskDisplaySet);
  table.SetPointer(0, &masks);
  table.Send();
  ASSERT_EQ(growing.GetModel().GetIndexList(), (std::vector<uint16_t>{0, 1, 2}));
  CVxrNTView* axial = views_[0];
  const uint32_t volume = uint32_t(kColumns) * kRows * kSlices;
  const uint32_t boxes = 28u * 32u * 24u + 24u * 16u * 12u;  // A and the part of B beside A
  struct Case {
    CMaskToolBar* bar;
    UINT command;
    uint32_t mode;
    uint16_t source;  // the source mask, thresholded windowlessly as the project's is
    uint16_t low;
    float column, row;
    uint32_t voxels;
  };
  const Case cases[] = {
      {&growing, kCmdRegionGrowing, kRegionGrowing, 1, 2000, 45, 20, 30u * 16u * 12u},
      {&filling, kCmdCavityFill, kCavityFill, 0, 1000, 50, 42, volume - boxes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    Command(axial, c.command);
    ASSERT_EQ(axial->GetActiveMode(), c.mode);
    const uint16_t target = masks.FindFreeMask();
    const std::vector<uint16_t>& listed = c.bar->GetModel().GetIndexList();
    ASSERT_EQ(listed.back(), target) << "\"New Mask\" for the free slot";
    Choose(*c.bar, CMaskToolBar::kSource, c.source);
    Choose(*c.bar, CMaskToolBar::kTarget, int(listed.size()) - 1);
    ASSERT_EQ(masks.GetSource(), c.source);
    ASSERT_EQ(masks.GetTarget(), target);

    const uint16_t z = uint16_t(document_->GetCore().GetImageSlice()->GetSliceIndex(Shown(axial)));
    Click(axial, c.column, c.row);
    EXPECT_TRUE(boxes_.Boxes().empty()) << Texts(boxes_);
    ASSERT_TRUE(masks.GetMask(target)->IsUsed()) << "the new mask";

    MSegmentation expected;
    ASSERT_TRUE(Windowless(expected, c.source, c.low, 4095));
    expected.UseMask(target);
    const uint32_t from = expected.GetMaskBit(c.source), to = expected.GetMaskBit(target);
    const uint16_t x1 = uint16_t(kColumns - 1), y1 = uint16_t(kRows - 1),
                   z1 = uint16_t(kSlices - 1);
    const uint16_t column = uint16_t(c.column), row = uint16_t(c.row);
    ASSERT_TRUE(c.mode == kRegionGrowing
                    ? expected.RegionGrow(column, row, z, from, to, 0, x1, 0, y1, 0, z1)
                    : expected.CavityFill(column, row, z, from, to, 0, x1, 0, y1, 0, z1));
    EXPECT_EQ(CompareMasks(masks.GetMaskBit(target), expected, to), c.voxels);
  }
}

// The Drawing bar over the opened project: the Edit tool takes the bar's brush, a width typed
// into the bar makes it a 5 × 5 circle, and a click beside the boxes draws into the current mask
// exactly the pixels that the windowless brush stamps there, in the shown slice only.
TEST_F(CVxrNTViewTest, TheDrawingBarsBrushDrawsWhatTheWindowlessBrushStamps) {
  CDrawingBar bar;
  OpenBar(bar);
  if (HasFatalFailure()) return;
  MSegmentation& masks = Masks();
  masks.SetCurrent(0);
  const std::vector<uint32_t> before = AllBits();
  CVxrNTView* axial = views_[0];
  Command(axial, kCmdEdit);
  ASSERT_EQ(axial->GetActiveMode(), kEdit);
  CWnd* width = bar.GetDlgItem(CDrawingBar::kWidth);
  width->SetWindowText("5");
  bar.SendMessage(WM_COMMAND, MAKEWPARAM(CDrawingBar::kWidth, kEditEnterCode),
                  LPARAM(width->m_hWnd));
  EXPECT_EQ(Shown(axial).editBrush.GetWidth(), 5);
  EXPECT_EQ(Shown(axial).editBrush.GetHeight(), 5) << "same size";

  const uint16_t z = uint16_t(document_->GetCore().GetImageSlice()->GetSliceIndex(Shown(axial)));
  Click(axial, 50, 42);
  EXPECT_TRUE(boxes_.Boxes().empty()) << Texts(boxes_);

  // The windowless brush on a raster of the slice, stamped at the centre that the drawn pixels
  // surround (the view's rows may run either way).
  const std::vector<uint32_t> after = AllBits();
  const size_t X = kColumns, Y = kRows;
  int32_t left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
  for (size_t i = 0; i < after.size(); ++i) {
    if (after[i] == before[i]) continue;
    ASSERT_EQ(i / (X * Y), z) << "only the shown slice";
    ASSERT_EQ(after[i], before[i] | 1u) << "mask 0 added, nothing else";
    const int32_t x = int32_t(i % X), y = int32_t(i / X % Y);
    left = std::min(left, x), right = std::max(right, x);
    top = std::min(top, y), bottom = std::max(bottom, y);
  }
  ASSERT_EQ(right - left, 4);
  ASSERT_EQ(bottom - top, 4);
  EXPECT_EQ((left + right) / 2, 50);
  MEditBrush brush;
  ASSERT_TRUE(brush.Rebuild(5, 5, int32_t(X), MEditBrush::kCircle));
  MBrushRaster raster;
  ASSERT_TRUE(raster.Resize(uint32_t(X), uint32_t(Y), 1));
  int32_t cx = (left + right) / 2, cy = (top + bottom) / 2;
  ASSERT_TRUE(raster.Stamp(brush, cx, cy, 1));
  size_t stamped = 0;
  for (size_t y = 0; y < Y; ++y)
    for (size_t x = 0; x < X; ++x) {
      const size_t i = (size_t(z) * Y + y) * X + x;
      const bool drawn = after[i] != before[i];
      const bool wanted = raster.GetData()[y * X + x] == 1;
      stamped += wanted;
      EXPECT_EQ(drawn, wanted) << x << " " << y;
    }
  EXPECT_EQ(stamped, 21u) << "a 5 x 5 circle";
}

}  // namespace

// Real drags of the pointer: a zoom rectangle on the axial slice zooms the view to it and
// returns to Selection; a move drag carries the slice point under the press to the release; in
// 3D a rotation drag turns the surface about the view's centre, whose image stays in place.
TEST_F(CVxrNTViewTest, DragsDrawImplantsAndFreeReslicesOnTheAxialSlice) {
  CVxrNTView* axial = AxialView();
  ASSERT_NE(axial, nullptr);
  MObjectList& objects = document_->GetCore().GetObjects();
  Paint();
  // The object the document filed since `count`; null unless it filed exactly one.
  const auto newest = [&](uint32_t count) -> MDynBase* {
    return objects.GetCount() == count + 1 ? objects.GetAt(count)->GetObject() : nullptr;
  };

  // An implant by a drag with the real pointer inside box A, from row 14 down to row 30.
  Command(axial, kCmdImplantCylinder);
  ASSERT_EQ(axial->GetActiveMode(), kImplantCylinder);
  const POINT top = ClientOf(axial, 15, 14), bottom = ClientOf(axial, 15, 30);
  float start[3], towards[3];
  InAxis(axial, top, start);
  InAxis(axial, bottom, towards);
  uint32_t count = objects.GetCount();
  Drag(axial, top, bottom, 4);
  IVCylImplant* implant = IVCylImplant::From(newest(count));
  ASSERT_NE(implant, nullptr);
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(implant->p1[k], start[k], 1e-3f) << k;
    EXPECT_NEAR(implant->p2[k], towards[k], 1e-3f) << k;
  }
  EXPECT_EQ(implant->length, 13.0f);
  EXPECT_EQ(implant->diameter, 3.75f);
  EXPECT_EQ(axial->GetActiveMode(), kImplantCylinder) << "the mode stays for the next implant";

  // A free reslice by scripted messages across both boxes along row 20.
  Command(axial, kCmdFreeReslice);
  ASSERT_EQ(axial->GetActiveMode(), kFreeReslice);
  const POINT left = ClientOf(axial, 10, 20), right = ClientOf(axial, 50, 20);
  count = objects.GetCount();
  const auto at = [](POINT p) { return MAKELPARAM(uint32_t(p.x), uint32_t(p.y)); };
  axial->SendMessage(WM_MOUSEMOVE, 0, at(left));
  axial->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at(left));
  axial->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, at(ClientOf(axial, 30, 30)));
  axial->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, at(right));
  axial->SendMessage(WM_LBUTTONUP, 0, at(right));
  vx::ui::FlushEvents();
  IVReslice* reslice = IVReslice::From(newest(count));
  ASSERT_NE(reslice, nullptr);
  EXPECT_EQ(reslice->GetKind(), IVReslice::kFree);
  EXPECT_EQ(std::string(reslice->GetName().c_str()).rfind('F', 0), 0u);
  EXPECT_NEAR(reslice->GetAngle(), 90.0f, 1.0f) << "across the slice from left to right";

  // Both are drawn on the slice in the green of active objects.
  axial->InvalidateRect(nullptr, FALSE);
  Paint();
  vx::ui::testing::SavePicture(main_, "view_implant_and_free_reslice");
  const COLORREF green = RGB(0, 230, 0);
  EXPECT_EQ(PixelOf(axial, 40, 20), green) << "the reslice";
  // The implant's axis runs beyond its ends on the slice, here through row 22.
  EXPECT_EQ(PixelOf(axial, 15, 22), green) << "the implant's axis";
  EXPECT_NE(PixelOf(axial, 40, 34), green);
}

// A plan on the axial slice from start to export: a dental polyline filed as a new object, its
// Reformat from its menu, an implant drawn with the real pointer and opened from its menu by a
// real right click, confirmed without a change (it stays as it was), the project saved and
// reopened with both, then the document's implant export.
TEST_F(CVxrNTViewTest, APlanIsMadeSavedReopenedAndExported) {
  vx::ui::testing::Resources().Add(
      RT_DIALOG, CDlgImplantProperties::kTemplate,
      vx::ui::testing::DialogLayout(VX_RESOURCES, CDlgImplantProperties::kTemplate));
  CVxrNTView* axial = AxialView();
  ASSERT_NE(axial, nullptr);
  MDocument& core = document_->GetCore();
  Paint();
  Command(axial, kCmdImplantCylinder);
  // The polyline along row 12 through box A, in the axis the modes pick in.
  float a[3], b[3];
  InAxis(axial, ClientOf(axial, 8, 12), a);
  InAxis(axial, ClientOf(axial, 30, 12), b);
  MObjectRef lineObject("IVDentalPolyline");
  IVDentalPolyline& line = *IVDentalPolyline::From(lineObject);
  line.SetAxis(core.GetImageAxis());
  line.SetPoints({{a[0], a[1], a[2]}, {b[0], b[1], b[2]}});
  MObjectRef lineRecord = line.CreatePar();
  MUpdateInfo created(document_->GetHintDocument());
  created.SetCode(MUpdateInfo::kObjectCreated);
  created.SetObject(0, lineObject.GetObject());
  created.SetObject(1, lineRecord.GetObject());
  created.Send();
  const uint32_t withLine = core.GetObjects().GetCount();
  ASSERT_TRUE(ObjectUiRegistry::Global().RunPopupCommand(
      line, IVDentalPolyline::kReformatCommand, IVPar::From(lineRecord.GetObject()),
      axial->GetEngine2D(), axial));
  const size_t reslices = line.GetReformatReslices().size();
  EXPECT_GT(reslices, 2u);
  EXPECT_EQ(core.GetObjects().GetCount(), withLine + reslices);

  // The implant, drawn inside box A below the reslices (they reach row 29).
  const POINT top = ClientOf(axial, 20, 31), bottom = ClientOf(axial, 20, 38);
  Drag(axial, top, bottom, 4);
  IVCylImplant* implant = nullptr;
  for (uint32_t i = 0; i < core.GetObjects().GetCount(); ++i)
    if (IVCylImplant* found = IVCylImplant::From(*core.GetObjects().GetAt(i))) implant = found;
  ASSERT_NE(implant, nullptr);
  float p1[3], p2[3];
  std::memcpy(p1, implant->p1, sizeof p1);
  std::memcpy(p2, implant->p2, sizeof p2);

  // A real right click on its start in Selection: its menu, Properties, OK without a change.
  Command(axial, kCmdSelection);
  std::vector<std::string> entries;
  script_.Then([&entries](vx::ui::ModalRun& run) {
    for (const auto& item : run.items) entries.push_back(item.second);
    run.Answer(int(IVCylImplant::kPropertiesCommand));
  });
  bool edited = false;
  script_.Then([&edited](vx::ui::ModalRun& run) {
    EXPECT_EQ(run.text, "Implant properties");
    vx::ui::testing::SavePicture(run.window, "plan_implant_properties");
    edited = true;
    run.window->GetDlgItem(IDOK)->SendMessage(BM_CLICK);
  });
  wxUIActionSimulator input;
  POINT screen = top;
  axial->ClientToScreen(&screen);
  input.MouseMove(screen.x, screen.y);
  Settle();
  input.MouseClick(wxMOUSE_BTN_RIGHT);
  ASSERT_TRUE(vx::ui::testing::FlushUntil([&] { return edited; }));
  Settle();
  ASSERT_GE(entries.size(), 6u);
  EXPECT_EQ(entries[1], "Properties");
  for (int k = 0; k < 3; ++k) {
    EXPECT_FLOAT_EQ(implant->p1[k], p1[k]) << k;
    EXPECT_FLOAT_EQ(implant->p2[k], p2[k]) << k;
  }
  axial->InvalidateRect(nullptr, FALSE);
  Paint();
  vx::ui::testing::SavePicture(main_, "plan_axial_with_reslices_and_implant");
  EXPECT_EQ(PixelOf(axial, 20, 42), RGB(0, 230, 0)) << "the implant's axis beyond its end";
  EXPECT_EQ(PixelOf(axial, 20, 20), RGB(200, 50, 50)) << "an inactive reformat reslice";

  // Saved and reopened: the polyline, its reslices and the implant come back.
  ASSERT_TRUE(document_->DoFileSave()) << Texts(boxes_);
  document_->OnCloseDocument();
  vx::ui::FlushEvents();
  document_ = static_cast<CVexoraNTDoc*>(app_->OpenDocumentFile(dir_.Path("p.vpj").c_str()));
  ASSERT_NE(document_, nullptr) << Texts(boxes_);
  views_.clear();
  MObjectList& reopened = document_->GetCore().GetObjects();
  uint32_t lines = 0, resliceCount = 0;
  const IVCylImplant* back = nullptr;
  for (uint32_t i = 0; i < reopened.GetCount(); ++i) {
    MDynBase* object = reopened.GetAt(i)->GetObject();
    lines += IVDentalPolyline::From(object) != nullptr;
    resliceCount += IVReslice::From(object) != nullptr;
    if (const IVCylImplant* found = IVCylImplant::From(object)) back = found;
  }
  EXPECT_EQ(lines, 1u);
  EXPECT_EQ(resliceCount, reslices);
  ASSERT_NE(back, nullptr);
  for (int k = 0; k < 3; ++k) {
    EXPECT_FLOAT_EQ(back->p1[k], p1[k]) << k;
    EXPECT_FLOAT_EQ(back->p2[k], p2[k]) << k;
  }

  // The document's export writes the implant's line.
  script_.Then([&](vx::ui::ModalRun& run) {
    EXPECT_EQ(run.kind, vx::ui::ModalRun::Kind::kFileDialog);
    run.paths = {dir_.Path("plan.txt")};
    run.Answer(IDOK);
  });
  main_->SendMessage(WM_COMMAND, CVexoraNTDoc::kExportImplants, 0);
  vx::ui::FlushEvents();
  std::ifstream in(dir_.Path("plan.txt"));
  std::string header, implantLine;
  std::getline(in, header);
  std::getline(in, implantLine);
  EXPECT_EQ(header.rfind("# Cylinder", 0), 0u) << header;
  EXPECT_EQ(implantLine.rfind("Cylinder ", 0), 0u) << implantLine;
  EXPECT_EQ(script_.PendingSteps(), 0u);
}

TEST_F(CVxrNTViewTest, RealDragsZoomMoveAndRotateTheView) {
  CVxrNTView* axial = views_[0];
  MScene& scene = axial->GetScene2D();
  MRenderEngine& engine = axial->GetEngine2D();
  Paint();
  Command(axial, kCmdZoom);
  ASSERT_EQ(axial->GetActiveMode(), kZoom);
  vx::ui::testing::SavePicture(main_, "view_zoom_before");
  // Box A alone lies about column 15, row 24; the view's middle shows box B over it.
  const POINT from = ClientOf(axial, 10, 18), to = ClientOf(axial, 20, 30);
  const COLORREF inside = PixelOf(axial, 15, 24), middle = PixelOf(axial, 32, 24);
  ASSERT_NE(inside, middle);
  float expected[4];
  scene.GetWindow(expected[0], expected[1], expected[2], expected[3]);
  MTransform toDevice;
  engine.GetViewToDevice(toDevice);
  MMouseModeZoom::ZoomedWindow(toDevice, std::min(from.x, to.x), std::min(from.y, to.y),
                               std::max(from.x, to.x), std::max(from.y, to.y), expected);
  Drag(axial, from, to, 5);
  // The slice's frame then aligns the window with its pixels: within one slice pixel.
  float window[4];
  scene.GetWindow(window[0], window[1], window[2], window[3]);
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(window[k], expected[k], 1.0f) << k;
  // Zoom is one-shot: Selection is back.
  EXPECT_EQ(axial->GetActiveMode(), kSelection);
  Paint();
  vx::ui::testing::SavePicture(main_, "view_zoom_after");
  RECT client;
  axial->GetClientRect(&client);
  const COLORREF centre = vx::ui::testing::ScreenPixel(axial, client.right / 2, client.bottom / 2);
  EXPECT_EQ(centre, inside) << std::hex << centre;

  // Move: the slice point under the press ends under the release.
  Command(axial, kCmdMove);
  ASSERT_EQ(axial->GetActiveMode(), kMove);
  const POINT grab{client.right / 2, client.bottom / 2};
  const POINT drop{grab.x + 40, grab.y - 25};
  engine.GetViewToDevice(toDevice);
  float gx, gy;
  MMouseModeMove::DeviceToView(toDevice, grab.x, grab.y, gx, gy);
  Drag(axial, grab, drop, 4);
  engine.GetViewToDevice(toDevice);
  float dx, dy;
  MMouseModeMove::DeviceToView(toDevice, drop.x, drop.y, dx, dy);
  EXPECT_NEAR(dx, gx, 1.0f);
  EXPECT_NEAR(dy, gy, 1.0f);
  EXPECT_EQ(axial->GetActiveMode(), kMove);  // move stays
  Paint();
  vx::ui::testing::SavePicture(main_, "view_move_after");
  EXPECT_EQ(vx::ui::testing::ScreenPixel(axial, drop.x, drop.y), inside);

  // Rotate in 3D: a horizontal drag inside the trackball turns the view about its y axis.
  const MColor green = AddSurface();
  if (HasFatalFailure()) return;
  Command(axial, kCmdView3D);
  ASSERT_TRUE(axial->Is3D());
  ASSERT_EQ(axial->GetActiveMode(), kRotate);
  Paint();
  // Measure across the cube's front face (30 mm wide, facing the viewer): the tip shows the
  // length between the two surface points until the next paint.
  Command(axial, kCmdMeasure);
  ASSERT_EQ(axial->GetActiveMode(), kMeasure);
  axial->GetClientRect(&client);
  const POINT left{client.right / 2 - 100, client.bottom / 2},
      right{client.right / 2 + 100, client.bottom / 2};
  float a[3], b[3];
  const auto depthAt = [&](POINT p) {
    return axial->GetManager().FindPane(p.x, p.y) ? axial->GetManager().DepthAt(p.x, p.y) : 0;
  };
  MMouseModeMeasure::DeviceToMillimetres(axial->GetEngine3D(), left.x, left.y, depthAt(left), a);
  MMouseModeMeasure::DeviceToMillimetres(axial->GetEngine3D(), right.x, right.y, depthAt(right),
                                         b);
  const float length = std::hypot(b[0] - a[0], b[1] - a[1], b[2] - a[2]);
  EXPECT_GT(length, 10.0f);
  EXPECT_LT(length, 30.0f);
  Drag(axial, left, right, 4);
  vx::ui::testing::SavePicture(main_, "view_measure");
  const MMouseModeMeasure& measure = axial->GetMeasureMode();
  EXPECT_FALSE(measure.IsMeasuring());
  const auto* tip = dynamic_cast<const MMeasureTip*>(measure.GetTip());
  ASSERT_NE(tip, nullptr);
  ASSERT_TRUE(tip->Exists());
  EXPECT_EQ(std::string(tip->GetWindow().GetText().c_str()),
            MMouseModeMeasure::FormatLength(length));
  axial->InvalidateRect(nullptr, FALSE);
  Paint();
  EXPECT_FALSE(tip->Exists());
  Command(axial, kCmdMeasure);  // again: back to Rotate
  ASSERT_EQ(axial->GetActiveMode(), kRotate);
  vx::ui::testing::SavePicture(main_, "view_rotate_before");
  MScene& scene3D = axial->GetScene3D();
  MRenderEngine& engine3D = axial->GetEngine3D();
  const auto pivot = [&] {
    float c[3];
    scene3D.GetCentre(c[0], c[1], c[2]);
    engine3D.GetViewTransform(IVEngine::kSceneToDevice).Apply(c[0], c[1], c[2]);
    return std::vector<float>{c[0], c[1]};
  };
  const std::vector<float> pivotBefore = pivot();
  float before[3];
  scene3D.GetRotation(before[0], before[1], before[2]);
  axial->GetClientRect(&client);
  const POINT start{client.right / 2 - 30, client.bottom / 2};
  Drag(axial, start, POINT{start.x + 60, start.y}, 6);
  float after[3];
  scene3D.GetRotation(after[0], after[1], after[2]);
  // Six steps about the view's y axis add up to 60 pixels of 90 ÷ r degrees.
  float c[3];
  scene3D.GetCentre(c[0], c[1], c[2]);
  const int32_t half = std::min(client.right / 2, client.bottom / 2);
  const float turn = 60.0f * 90.0f / (float(2 * half) * 0.33333334f);
  MTransform was, step, wanted, got;
  was.SetRotationTranslation(before[0], before[1], before[2], c[0], c[1], c[2]);
  step.SetRotationTranslation(0, turn, 0, c[0], c[1], c[2]);
  wanted.Compose(step, was);
  got.SetRotationTranslation(after[0], after[1], after[2], c[0], c[1], c[2]);
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(got.Matrix()[k], wanted.Matrix()[k], 2e-3) << k;
  Paint();
  vx::ui::testing::SavePicture(main_, "view_rotate_after");
  const std::vector<float> pivotAfter = pivot();
  EXPECT_NEAR(pivotAfter[0], pivotBefore[0], 0.01f);
  EXPECT_NEAR(pivotAfter[1], pivotBefore[1], 0.01f);
  EXPECT_TRUE(SameHue(vx::ui::testing::ScreenPixel(axial, client.right / 2, client.bottom / 2),
                      green));
  Command(axial, kCmdView3D);
}

// The label tool from the Tools menu's command: refused off an axial view; on one the dialog's
// answers make a label that follows the real pointer and is dropped by a real click into the
// project, after which the previous tool is back.
TEST_F(CVxrNTViewTest, TheLabelToolPlacesALabelWithTheRealPointer) {
  vx::ui::testing::Resources().Add(
      RT_DIALOG, CDlgLabelProperties::kTemplate,
      vx::ui::testing::DialogLayout(VX_RESOURCES, CDlgLabelProperties::kTemplate));
  Command(views_[1], kCmdLabel);
  EXPECT_NE(Texts(boxes_).find("You can only create a label in an XY view"), std::string::npos);
  EXPECT_EQ(views_[1]->GetActiveMode(), kSelection);

  CVxrNTView* axial = views_[0];
  const uint32_t objects = document_->GetCore().GetObjects().GetCount();
  std::string caption;
  script_.Then([&caption](vx::ui::ModalRun& run) {
    caption = run.text;
    run.window->SetDlgItemText(CDlgLabelProperties::kText, "AB");
    run.window->GetDlgItem(IDOK)->SendMessage(BM_CLICK);
  });
  Command(axial, kCmdLabel);
  EXPECT_EQ(caption, "Label Properties");
  ASSERT_EQ(axial->GetActiveMode(), kLabel) << Texts(boxes_);
  IVLabel* label = axial->GetLabelMode().GetPending();
  ASSERT_NE(label, nullptr);
  EXPECT_STREQ(label->GetText().c_str(), "AB");
  EXPECT_EQ(label->size, 3.0f);
  Paint();
  vx::ui::testing::SavePicture(main_, "view_label_before");

  // The pointer beside the boxes, then 10 slice pixels (10 mm) to the right; the click drops it.
  wxUIActionSimulator input;
  const auto moveTo = [&](POINT p) {
    axial->ClientToScreen(&p);
    input.MouseMove(p.x, p.y);
    Settle();
  };
  const COLORREF background = PixelOf(axial, 52, 42);
  ASSERT_TRUE(IsGrey(background));
  moveTo(ClientOf(axial, 42, 42));
  ASSERT_TRUE(label->IsDragging());
  const float firstCentre = (label->end[0] + label->corner[0]) / 2;
  moveTo(ClientOf(axial, 52, 42));
  recorder_.Take();
  input.MouseClick();
  Settle();
  const std::vector<std::string> hints = recorder_.Take();
  EXPECT_EQ(std::count(hints.begin(), hints.end(), "13/0"), 1);
  EXPECT_EQ(axial->GetLabelMode().GetPending(), nullptr);
  EXPECT_EQ(axial->GetActiveMode(), kSelection);
  ASSERT_EQ(document_->GetCore().GetObjects().GetCount(), objects + 1);
  IVLabel* placed = IVLabel::From(document_->GetCore().GetObjects().GetAt(objects)->GetObject());
  ASSERT_EQ(placed, label);
  EXPECT_NEAR((label->end[0] + label->corner[0]) / 2 - firstCentre, 10.0f, 1.5f);
  EXPECT_GT(label->GetTextMesh().GetMesh().TriangleCount(), 0);
  // The label's text box starts in the shown slice's plane and is 3 mm deep: the next slice, 2
  // mm up, shows its cut about the drop point, in colour over the black background.
  Command(axial, kCmdNextSlice);
  Paint();
  vx::ui::testing::SavePicture(main_, "view_label_after");
  int coloured = 0;
  for (float column = 47; column <= 57; column += 0.5f)
    for (float row = 40; row <= 44; row += 0.5f) coloured += !IsGrey(PixelOf(axial, column, row));
  EXPECT_GT(coloured, 5);
  EXPECT_EQ(PixelOf(axial, 52, 46), background);

  // Tools/Label again while the tool waits with its label: the tool ends, the label is dropped.
  script_.Then([](vx::ui::ModalRun& run) {
    run.window->SetDlgItemText(CDlgLabelProperties::kText, "C");
    run.window->GetDlgItem(IDOK)->SendMessage(BM_CLICK);
  });
  Command(axial, kCmdLabel);
  ASSERT_EQ(axial->GetActiveMode(), kLabel) << Texts(boxes_);
  ASSERT_NE(axial->GetLabelMode().GetPending(), nullptr);
  Command(axial, kCmdLabel);
  EXPECT_EQ(axial->GetActiveMode(), kSelection);
  EXPECT_EQ(axial->GetLabelMode().GetPending(), nullptr);
  EXPECT_EQ(document_->GetCore().GetObjects().GetCount(), objects + 1);
}

// Fit on a surface from the Tools menu's command in a 3D view: a real click on a sphere's mesh
// fits a sphere of its radius there, which the project files; a click beside it does nothing;
// the command again returns to the previous mode.
TEST_F(CVxrNTViewTest, ARealClickInFitOnSurfaceModeFitsASphereOfTheMeshsRadius) {
  CVxrNTView* view = views_[0];
  Command(view, kCmdView3D);
  ASSERT_TRUE(view->Is3D());
  float centre[3];
  view->GetScene3D().GetCentre(centre[0], centre[1], centre[2]);
  MObjectRef given("IVSphere");
  SphereShape& shape = IVSphere::From(given)->GetShape();
  for (int k = 0; k < 3; ++k) shape.centre[k] = centre[k];
  shape.radius = 12;
  ASSERT_TRUE(document_->GetCore().AddEnteredObject(given));
  Command(view, kCmdFitSphere);
  ASSERT_EQ(view->GetActiveMode(), kFitSurface);
  EXPECT_EQ(MMouseModeFitSurface::GetFitSurfaceMode(), &IVSphere::classIVSphere);
  // The sphere's command is checked, the plane's not.
  EXPECT_EQ(UpdateOf(view, kCmdFitSphere).m_nCheck, 1);
  EXPECT_EQ(UpdateOf(view, kCmdFitPlane).m_nCheck, 0);
  Paint();
  vx::ui::testing::SavePicture(main_, "view_fit_sphere_before");

  MObjectList& objects = document_->GetCore().GetObjects();
  const uint32_t before = objects.GetCount();
  RECT client;
  view->GetClientRect(&client);
  wxUIActionSimulator input;
  const auto clickAt = [&](POINT p) {
    view->ClientToScreen(&p);
    input.MouseMove(p.x, p.y);
    Settle();
    input.MouseClick();
    Settle();
  };
  recorder_.Take();
  clickAt(POINT{client.right / 2, client.bottom / 2});
  const std::vector<std::string> hints = recorder_.Take();
  EXPECT_EQ(std::count(hints.begin(), hints.end(), "13/0"), 1);
  ASSERT_EQ(objects.GetCount(), before + 1) << Texts(boxes_);
  IVSphere* fitted = IVSphere::From(*objects.GetAt(before));
  ASSERT_NE(fitted, nullptr);
  EXPECT_NEAR(fitted->GetShape().radius, 12.0f, 0.1f);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(fitted->GetShape().centre[k], centre[k], 0.1f) << k;
  EXPECT_EQ(view->GetActiveMode(), kFitSurface);  // the mode stays for further clicks
  Paint();
  vx::ui::testing::SavePicture(main_, "view_fit_sphere_after");

  // Beside the sphere: the background, no fit and no box.
  Command(view, kCmdUnzoom);
  Paint();
  MMouseModeManager& manager = view->GetManager();
  POINT beside{-1, -1};
  for (int32_t x = 4; x < client.right && beside.x < 0; x += 8)
    if (manager.FindPane(x, 4) && manager.DepthAt(x, 4) == -FLT_MAX) beside = POINT{x, 4};
  ASSERT_GE(beside.x, 0);
  const size_t boxes = boxes_.Boxes().size();
  clickAt(beside);
  EXPECT_EQ(objects.GetCount(), before + 1);
  EXPECT_EQ(boxes_.Boxes().size(), boxes);
  Command(view, kCmdFitSphere);
  EXPECT_EQ(view->GetActiveMode(), kRotate);
  Command(view, kCmdView3D);
}

// Free-form curve and dental polyline creation with the real pointer on the axial view: three
// clicks on box A and a double click make a curve through four picks, and a dental polyline of
// the three points before the double click.
TEST_F(CVxrNTViewTest, RealClicksAndADoubleClickMakeACurveAndADentalPolyline) {
  CVxrNTView* axial = views_[0];
  MObjectList& objects = document_->GetCore().GetObjects();
  wxUIActionSimulator input;
  const auto moveTo = [&](float column, float row) {
    POINT p = ClientOf(axial, column, row);
    axial->ClientToScreen(&p);
    input.MouseMove(p.x, p.y);
    Settle();
  };
  const auto pickThreeAndDoubleClick = [&] {
    for (float column : {10.0f, 16.0f, 22.0f}) {
      moveTo(column, column);
      input.MouseClick();
      Settle();
    }
    moveTo(28, 20);
    input.MouseDblClick();
    Settle();
  };
  struct Case {
    UINT command;
    uint32_t mode;
    const char* picture;
  };
  for (const Case& c : {Case{kCmdNurbsCurve, kNurbsCurve, "view_curve_after"},
                        Case{kCmdDentalPolyline, kDentalPolyline, "view_dental_after"}}) {
    SCOPED_TRACE(c.picture);
    Command(axial, c.command);
    ASSERT_EQ(axial->GetActiveMode(), c.mode);
    Paint();
    const COLORREF boxA = PixelOf(axial, 13, 13);
    const uint32_t before = objects.GetCount();
    recorder_.Take();
    pickThreeAndDoubleClick();
    const std::vector<std::string> hints = recorder_.Take();
    EXPECT_EQ(std::count(hints.begin(), hints.end(), "13/0"), 1);
    ASSERT_EQ(objects.GetCount(), before + 1) << Texts(boxes_);
    MDynBase* made = objects.GetAt(before)->GetObject();
    if (c.mode == kNurbsCurve) {
      IVNurbsCurve* curve = IVNurbsCurve::From(made);
      ASSERT_NE(curve, nullptr);
      MNurbsCurve definition;
      curve->GetDefinition(definition);
      EXPECT_EQ(definition.count, 4);
      EXPECT_EQ(definition.order, 3);
    } else {
      IVDentalPolyline* polyline = IVDentalPolyline::From(made);
      ASSERT_NE(polyline, nullptr);
      ASSERT_EQ(polyline->GetPoints().size(), 3u);
      // The picks 6 slice pixels (6 mm) apart along the diagonal.
      const Point3f& a = polyline->GetPoints()[0];
      const Point3f& b = polyline->GetPoints()[1];
      EXPECT_NEAR(std::hypot(b.x - a.x, b.y - a.y, b.z - a.z), 6.0f * std::sqrt(2.0f), 0.5f);
    }
    // The polyline is drawn on the slice across box A, between its first two points (a curve
    // shows on slices only where it crosses them).
    Paint();
    vx::ui::testing::SavePicture(main_, c.picture);
    if (c.mode == kDentalPolyline) {
      EXPECT_NE(PixelOf(axial, 13, 13), boxA);
    }
    Command(axial, kCmdSelection);
  }
}

namespace {

// The newest object of the document as T; null when it is none of T.
template <class T>
T* Newest(CVexoraNTDoc* document) {
  MObjectList& objects = document->GetCore().GetObjects();
  return objects.GetCount() > 0 ? T::From(*objects.GetAt(objects.GetCount() - 1)) : nullptr;
}

}  // namespace

TEST_F(CVxrNTViewTest, PicksOnTheSliceCreatePointsLinesAndPlanesInTheImageAxis) {
  CVxrNTView* axial = views_[0];
  MObjectList& objects = document_->GetCore().GetObjects();
  Paint();
  Command(axial, kCmdPoint);
  ASSERT_EQ(axial->GetActiveMode(), kPoint);
  // The read-out of the creation modes exists and stays hidden.
  auto* info = dynamic_cast<CDlgCreationInfo*>(MUpdateCreate::GetReadout());
  ASSERT_NE(info, nullptr);
  EXPECT_FALSE(info->IsWindowVisible());
  const auto shownX = [info] {
    CString text;
    info->GetDlgItem(CDlgCreationInfo::kX)->GetWindowText(text);
    return std::string(text.GetString());
  };
  // A plain move shows the position under the cursor in the image axis, a move over the
  // background clears it, and a move with the button held leaves it.
  const POINT over = ClientOf(axial, 15, 24);
  const std::vector<float> under = PickedPoint(axial, over);
  axial->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(uint32_t(over.x), uint32_t(over.y)));
  EXPECT_EQ(shownX(), std::string(MString(under[0]).c_str()));
  const POINT beside = ClientOf(axial, -30, 24);
  axial->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(uint32_t(beside.x), uint32_t(beside.y)));
  EXPECT_EQ(shownX(), "xxx");
  axial->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(uint32_t(over.x), uint32_t(over.y)));
  const POINT held = ClientOf(axial, 40, 20);
  axial->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(uint32_t(held.x), uint32_t(held.y)));
  EXPECT_EQ(shownX(), "xxx");
  axial->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(uint32_t(held.x), uint32_t(held.y)));
  vx::ui::FlushEvents();
  ASSERT_NE(Newest<IVPoint>(document_), nullptr);  // at the last position of the drag
  const std::vector<float> dragged = PickedPoint(axial, held);
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(Newest<IVPoint>(document_)->Position()[i], dragged[size_t(i)], 1e-3f);
  // Three points on the shown axial slice, a known plane: each is the pick through the inverse
  // of the view chain, all in one plane of constant z.
  const float pixels[3][2] = {{15, 24}, {40, 20}, {20, 10}};
  std::vector<std::vector<float>> points;
  for (const auto& px : pixels) {
    const uint32_t before = objects.GetCount();
    const std::vector<float> expected = PickedPoint(axial, ClientOf(axial, px[0], px[1]));
    Click(axial, px[0], px[1]);
    ASSERT_EQ(objects.GetCount(), before + 1);
    IVPoint* point = Newest<IVPoint>(document_);
    ASSERT_NE(point, nullptr);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(point->Position()[i], expected[size_t(i)], 1e-3f);
    ASSERT_NE(point->GetAxisOrient(), nullptr);
    EXPECT_STREQ(point->GetAxisOrient()->GetCode(),
                 document_->GetCore().GetImageAxis()->GetCode());
    points.push_back(expected);
  }
  EXPECT_NEAR(points[1][2], points[0][2], 1e-3f);
  EXPECT_NEAR(points[2][2], points[0][2], 1e-3f);
  // A plane through three picks on the slice lies in it; a line joins two picks.
  Command(axial, kCmdPlane);
  ASSERT_EQ(axial->GetActiveMode(), kPlane);
  for (const auto& px : pixels) Click(axial, px[0], px[1]);
  IVPlane* plane = Newest<IVPlane>(document_);
  ASSERT_NE(plane, nullptr);
  EXPECT_NEAR(std::fabs(plane->GetShape().normal[2]), 1, 1e-5f);
  EXPECT_NEAR(plane->GetShape().point[2], points[0][2], 1e-3f);
  Command(axial, kCmdLine);
  ASSERT_EQ(axial->GetActiveMode(), kLine);
  Click(axial, pixels[0][0], pixels[0][1]);
  Click(axial, pixels[1][0], pixels[1][1]);
  IVLine* line = Newest<IVLine>(document_);
  ASSERT_NE(line, nullptr);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(line->GetShape().start[i], points[0][size_t(i)], 1e-3f);
    EXPECT_NEAR(line->GetShape().end[i], points[1][size_t(i)], 1e-3f);
  }
  // A click beside the slice, over the background, starts nothing.
  const uint32_t before = objects.GetCount();
  Click(axial, -30, 24);
  Click(axial, -30, 30);
  EXPECT_EQ(objects.GetCount(), before);
  Paint();
  vx::ui::testing::SavePicture(main_, "view_created_line");
}

TEST_F(CVxrNTViewTest, ARealClickCreatesAPoint) {
  CVxrNTView* axial = views_[0];
  MObjectList& objects = document_->GetCore().GetObjects();
  Paint();
  Command(axial, kCmdPoint);
  ASSERT_EQ(axial->GetActiveMode(), kPoint);
  vx::ui::testing::SavePicture(main_, "view_point_before");
  const uint32_t before = objects.GetCount();
  const POINT at = ClientOf(axial, 15, 24);
  const std::vector<float> expected = PickedPoint(axial, at);
  Drag(axial, at, at, 1);
  ASSERT_EQ(objects.GetCount(), before + 1);
  IVPoint* point = Newest<IVPoint>(document_);
  ASSERT_NE(point, nullptr);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(point->Position()[i], expected[size_t(i)], 1e-3f);
  // The point mode stays until another mode is chosen.
  EXPECT_EQ(axial->GetActiveMode(), kPoint);
  Paint();
  vx::ui::testing::SavePicture(main_, "view_point_after");
}

namespace {

// The surface's box in its own coordinates, its eight corners.
std::vector<Point3f> BoxCorners(const IVObject& object) {
  float b[6];
  object.GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
  std::vector<Point3f> corners;
  for (int k = 0; k < 8; ++k) corners.emplace_back(b[k & 1], b[2 + ((k >> 1) & 1)], b[4 + (k >> 2)]);
  return corners;
}

void ExpectNear2D(const Point3f& got, const Point3f& wanted) {
  EXPECT_NEAR(got.x, wanted.x, 0.1);
  EXPECT_NEAR(got.y, wanted.y, 0.1);
}

// Device pixels of the pane from world coordinates, as the manipulation modes take them.
MTransform WorldToDevice(MRenderEngine& engine) {
  engine.BuildViewTransform(IVEngine::kModeDevice);
  MTransform out;
  engine.GetSceneToDevice(out);
  return out;
}

TEST_F(CVxrNTViewTest, RealDragsMoveAndRotateAManipulatedSurface) {
  const MColor green = AddSurface();
  if (HasFatalFailure()) return;
  CVxrNTView* view = views_[0];
  Command(view, kCmdView3D);
  ASSERT_TRUE(view->Is3D());
  Paint();
  MScene& scene = view->GetScene3D();
  MRenderEngine& engine = view->GetEngine3D();
  uint32_t entry = 0;
  while (entry < scene.GetObjectCount() && IVSrf::From(scene.GetObject(entry)) == nullptr) ++entry;
  ASSERT_LT(entry, scene.GetObjectCount());
  const MObjectRef surface = *scene.GetObjectHandle(entry);
  const IVObject& object = *IVObject::From(surface);
  // The images of the surface's box corners and of its centre, as the view shows them.
  const auto images = [&] {
    std::vector<Point3f> out = BoxCorners(object);
    const MTransform toDevice = WorldToDevice(engine);
    MTransform placement;
    scene.GetObject(entry)->GetTransform(placement);
    for (Point3f& p : out) {
      placement.Apply(p.x, p.y, p.z);
      toDevice.Apply(p.x, p.y, p.z);
    }
    return out;
  };
  const auto centreOf = [](const std::vector<Point3f>& corners) {
    Point3f c(0, 0, 0);
    for (const Point3f& p : corners) c = Point3f(c.x + p.x / 8, c.y + p.y / 8, c.z + p.z / 8);
    return c;
  };

  // The panel's Move: every view wraps the surface and takes the move mode.
  MUpdateObjectManipulateInit start;
  start.kind = MUpdateObjectManipulateInit::kMove;
  start.objects = {surface};
  start.ComputePivot();
  start.SetDocument(document_->GetHintDocument());
  start.Send();
  ASSERT_EQ(view->GetActiveMode(), kObjectMove);
  EXPECT_EQ(views_[1]->GetActiveMode(), kObjectMove);
  EXPECT_EQ(scene.GetObject(entry)->GetDynClass(), &IVObjectTrans::classIVObjectTrans);
  const uint32_t marker = scene.FindObject(start.feedbackObject);
  ASSERT_LT(marker, scene.GetObjectCount());
  EXPECT_FALSE(scene.IsEntryVisible(marker));
  Paint();
  vx::ui::testing::SavePicture(main_, "object_move_before");
  const std::vector<Point3f> before = images();
  const Point3f centre = centreOf(before);
  const POINT grab{int32_t(centre.x), int32_t(centre.y)};
  Drag(view, grab, POINT{grab.x + 40, grab.y - 25}, 4);
  // Committed at the release: the record is the identity again, the geometry moved by exactly
  // the drag on the screen.
  const float* t = start.manipulation.GetPtr()->transform.Translation();
  EXPECT_EQ(std::vector<float>(t, t + 3), std::vector<float>(3, 0.0f));
  const std::vector<Point3f> moved = images();
  for (size_t k = 0; k < 8; ++k) {
    EXPECT_NEAR(moved[k].x - before[k].x, 40, 0.05) << k;
    EXPECT_NEAR(moved[k].y - before[k].y, -25, 0.05) << k;
  }
  Paint();
  vx::ui::testing::SavePicture(main_, "object_move_after");
  const Point3f movedCentre = centreOf(moved);
  EXPECT_TRUE(SameHue(
      vx::ui::testing::ScreenPixel(view, int32_t(movedCentre.x) + 3, int32_t(movedCentre.y)),
      green));

  // A drag whose capture is lost (a modal box, a grab) is cancelled: nothing moves.
  const POINT at{int32_t(movedCentre.x), int32_t(movedCentre.y)};
  view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(uint32_t(at.x), uint32_t(at.y)));
  view->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(uint32_t(at.x + 30), uint32_t(at.y + 20)));
  EXPECT_NE(start.manipulation.GetPtr()->transform.Translation()[0], 0.0f);
  view->SendMessage(WM_CAPTURECHANGED, 0, 0);
  view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(uint32_t(at.x + 30), uint32_t(at.y + 20)));
  vx::ui::FlushEvents();
  EXPECT_EQ(std::vector<float>(t, t + 3), std::vector<float>(3, 0.0f));
  const std::vector<Point3f> kept = images();
  for (size_t k = 0; k < 8; ++k) ExpectNear2D(kept[k], moved[k]);

  // The panel's Rotate while moving: the marker shows, the manipulation goes on.
  MUpdateMouse rotate(nullptr, document_->GetHintDocument());
  rotate.modeId = kObjectRotate;
  rotate.Send();
  ASSERT_EQ(view->GetActiveMode(), kObjectRotate);
  EXPECT_TRUE(scene.IsEntryVisible(marker));
  Paint();
  vx::ui::testing::SavePicture(main_, "object_rotate_before");
  Point3f pivot = start.GetMarker()->point;
  WorldToDevice(engine).Apply(pivot.x, pivot.y, pivot.z);
  ExpectNear2D(pivot, movedCentre);
  const float widthBefore = [&] {
    float b[6];
    object.GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    return b[1] - b[0];
  }();
  const POINT from{int32_t(pivot.x) - 40, int32_t(pivot.y) + 10};
  Drag(view, from, POINT{from.x + 60, from.y}, 6);
  Paint();
  vx::ui::testing::SavePicture(main_, "object_rotate_after");
  // Turned about the pivot: the cube's centre stays under the pivot, its box grew.
  const std::vector<Point3f> turned = images();
  Point3f pivotAfter = start.GetMarker()->point;
  WorldToDevice(engine).Apply(pivotAfter.x, pivotAfter.y, pivotAfter.z);
  ExpectNear2D(pivotAfter, pivot);
  ExpectNear2D(centreOf(turned), pivot);
  float b[6];
  object.GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
  EXPECT_GT(b[1] - b[0], widthBefore * 1.1f);
  EXPECT_EQ(vx::ui::testing::ScreenPixel(view, int32_t(pivot.x), int32_t(pivot.y)),
            RGB(255, 255, 64));

  // Another mode ends the manipulation: the surface is back in its entry, the marker gone and
  // the geometry moved no more.
  MUpdateMouse selection(nullptr, document_->GetHintDocument());
  selection.modeId = kSelection;
  selection.Send();
  EXPECT_EQ(view->GetActiveMode(), kSelection);
  EXPECT_EQ(scene.GetObject(entry), &object);
  EXPECT_EQ(scene.FindObject(start.feedbackObject), scene.GetObjectCount());
  const std::vector<Point3f> ended = images();
  for (size_t k = 0; k < 8; ++k) ExpectNear2D(ended[k], turned[k]);
  Paint();
  vx::ui::testing::SavePicture(main_, "object_manipulation_ended");
  Command(view, kCmdView3D);
}

}  // namespace
