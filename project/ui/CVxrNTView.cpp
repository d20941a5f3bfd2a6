/*
 * Shows one pane of the project, as image slices or as a 3D scene, and lets the user work in it.
 * Mouse input goes through RouteMouse to the mode manager and its active mode; commands change the
 * view or send a hint. Hints come back to each view through OnUpdate, whose handlers change the
 * scenes, mark the engine passes to redo and invalidate the window, and OnDraw then renders. Both
 * scenes are kept up to date whichever is shown. is3D_ selects engine and modes, so RegisterModes
 * must follow each change of it, and the count of 3D views is shared by the views.
 */
#include "project/ui/CVxrNTView.h"

#include <cmath>
#include <cstring>

#include "app/AppSettings.h"
#include "app/ChildLayout.h"
#include "app/MProgress.h"
#include "app/MMouseModeGeneric.h"
#include "app/MMouseModeMeasure.h"
#include "app/MMouseModeMove.h"
#include "app/MMouseModeObjectMove.h"
#include "app/MMouseModeObjectRotate.h"
#include "app/MMouseModeRotate.h"
#include "app/MMouseModeZoom.h"
#include "app/MUpdateCreate.h"
#include "app/MUpdateCreatePoint.h"
#include "app/ViewModeTable.h"
#include "app/ui/CDlgCreationInfo.h"
#include "app/ui/MMeasureTip.h"
#include "cad/MCadModel.h"
#include "cad/MMouseModeFitSurface.h"
#include "cad/MUpdateCreateNurbsCurve.h"
#include "cad/MUpdateCreateCircle.h"
#include "cad/MUpdateCreateCone.h"
#include "cad/MUpdateCreateCylinder.h"
#include "cad/MUpdateCreateLine.h"
#include "cad/MUpdateCreatePlane.h"
#include "cad/MUpdateCreateSphere.h"
#include "cad/ui/CDlgSelectPolylineSet.h"
#include "foundation/MTransform.h"
#include "foundation/MessageBoxes.h"
#include "foundation/NumericHelpers.h"
#include "foundation/OrientationCode.h"
#include "imaging/MImageVolume.h"
#include "imaging/MSegmentation.h"
#include "imaging/MUpdateMouseCavity.h"
#include "imaging/MUpdateMouseEdit.h"
#include "imaging/MUpdateMouseRegGrow.h"
#include "imaging/MUpdateMouseThreshold.h"
#include "imaging/objects/IVImageProfile.h"
#include "imaging/objects/IVImageSeg3D.h"
#include "imaging/objects/IVParImageSeg3D.h"
#include "implant/MUpdateCreateCylImplant.h"
#include "implant/MUpdateCreateDentalPolyline.h"
#include "implant/MUpdateCreateReslice.h"
#include "implant/ui/CDlgPlanningDialogs.h"
#include "objects/IVCoordSystem.h"
#include "objects/IVDependency.h"
#include "objects/IVParParts.h"
#include "objects/MUpdateInfo.h"
#include "objects/MUpdateMouse.h"
#include "objects/MUpdateObjectManipulate.h"
#include "objects/MUpdateObjectManipulateEnd.h"
#include "objects/MUpdateObjectManipulateInit.h"
#include "objects/MUpdateSTLBased.h"
#include "objects/ui/ObjectUiRegistry.h"
#include "platform/ui/CFrameWnd.h"
#include "platform/ui/CMenu.h"
#include "platform/ui/CWinApp.h"
#include "platform/ui/WindowDC.h"
#include "project/ui/CVexoraNTDoc.h"
#include "surface/objects/IVLabel.h"
#include "surface/objects/IVParSTLData.h"
#include "surface/objects/IVSrf.h"
#include "surface/objects/LabelProperties.h"
#include "surface/objects/MMouseModeLabel.h"
#include "surface/ui/CDlgLabelProperties.h"

using namespace view_modes;

IMPLEMENT_DYNCREATE(CVxrNTView, CView)

bool CVxrNTView::settingsRead_ = true;
// One background for the 3D scenes of all views. OnViewKindHint stores a new colour in it, and the
// other views hand it to their engine later, in OnMaskHint or SwitchTo3D.
MColor CVxrNTView::background3D_;
// Shared by the views and set on every change of activation that OnActivateView handles. Mask
// hints carry it as pointer 0, which receivers compare with the segmentation of their own slices.
MSegmentation* CVxrNTView::activeSegmentation_ = nullptr;

namespace {

// Bits for MRenderEngine::Invalidate that name the passes to redo. They can be combined, and 255
// sets all eight bits and so includes the others.
constexpr uint8_t kPass3D = 1, kPassDirect = 4, kPassBackground = 8, kPassAll = 255;
constexpr uint32_t kFlagsShown = IVParEngine::kDeviceBitmap | IVParEngine::kKeepAspect;

const char* const kUnloadedMessage =
    "Unable to go to drawing mode while the image data has been unloaded.\n"
    "Please disable all 3D views and try again.";

// Compares the class itself, so an object of a class derived from IVSrf would not count as a
// surface here.
bool IsSurface(const IVObject* object) {
  return object != nullptr && object->GetDynClass() == &IVSrf::classIVSrf;
}

// Accepts null, so callers can pass the current record of a scene without testing it first.
IVParImageSeg3D* SliceRecordOf(IVPar* record) {
  return record != nullptr ? IVParImageSeg3D::From(record) : nullptr;
}

}  // namespace

BEGIN_MESSAGE_MAP(CVxrNTView, CView)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_SETCURSOR()
ON_WM_CONTEXTMENU()
ON_WM_KEYUP()
ON_WM_SIZE()
ON_WM_ERASEBKGND()
ON_WM_CAPTURECHANGED()
ON_MESSAGE(CVxrNTView::kResendMaskMessage, OnResendMask)
ON_COMMAND(kCmdSelection, OnSelection)
ON_UPDATE_COMMAND_UI(kCmdSelection, OnUpdateModeCommand)
ON_COMMAND(kCmdUnzoom, OnUnzoom)
ON_COMMAND(kCmdZoomIn, OnZoomIn)
ON_COMMAND(kCmdZoomOut, OnZoomOut)
ON_COMMAND(kCmdNextSlice, OnNextSlice)
ON_COMMAND(kCmdPreviousSlice, OnPreviousSlice)
ON_COMMAND(kCmdTenSlicesUp, OnTenSlicesUp)
ON_COMMAND(kCmdTenSlicesDown, OnTenSlicesDown)
ON_COMMAND(kCmdToolAction, OnToolAction)
ON_COMMAND(kCmdIndicatorOrientation, OnIndicatorOrientation)
ON_COMMAND(kCmdIndicatorTable, OnIndicatorTable)
ON_COMMAND(kCmdIndicatorSlice, OnIndicatorSlice)
ON_UPDATE_COMMAND_UI(kCmdIndicatorOrientation, OnUpdateIndicatorOrientation)
ON_UPDATE_COMMAND_UI(kCmdIndicatorTable, OnUpdateIndicatorTable)
ON_UPDATE_COMMAND_UI(kCmdIndicatorSlice, OnUpdateIndicatorSlice)
ON_COMMAND_RANGE(kCmdOrientationLeft, kCmdOrientationBottom, OnOrientationLetter)
ON_COMMAND(kCmdGantryTilt, OnGantryTilt)
ON_UPDATE_COMMAND_UI(kCmdGantryTilt, OnUpdateGantryTilt)
ON_COMMAND(kCmdView3D, OnView3D)
ON_UPDATE_COMMAND_UI(kCmdView3D, OnUpdateView3D)
ON_COMMAND(kCmdTransparent, OnTransparent)
ON_UPDATE_COMMAND_UI(kCmdTransparent, OnUpdateTransparent)
ON_COMMAND(kCmdUpdatePolylines, OnUpdatePolylines)
ON_COMMAND(kCmdFitCircleOnPolylines, OnFitCircleOnPolylines)
ON_COMMAND(kCmdSemiAutomaticPlanning, OnSemiAutomaticPlanning)
ON_COMMAND(kCmdLabel, OnLabel)
ON_UPDATE_COMMAND_UI(kCmdLabel, OnUpdateLabel)
ON_COMMAND_RANGE(IVObjectMouse::kFirstPopupCommand, IVObjectMouse::kLastPopupCommand,
                 OnPopupCommand)
ON_UPDATE_COMMAND_UI_RANGE(IVObjectMouse::kFirstPopupCommand, IVObjectMouse::kLastPopupCommand,
                           OnUpdatePopupCommand)
ON_UPDATE_COMMAND_UI(ID_FILE_PRINT, OnUpdateDisabled)
ON_UPDATE_COMMAND_UI(ID_FILE_PRINT_PREVIEW, OnUpdateDisabled)
// The mode commands lie between the other commands' ids: their range comes after them, and a
// command of the range that is no mode command goes on to the document and the frames.
ON_COMMAND_EX_RANGE(kCmdRegionGrowing, kCmdFreeReslice, OnModeCommand)
ON_UPDATE_COMMAND_UI_RANGE(kCmdRegionGrowing, kCmdFreeReslice, OnUpdateModeCommand)
END_MESSAGE_MAP()

// --- Construction, modes ------------------------------------------------------------------------

CVxrNTView::CVxrNTView() {
  // Builds a mode for each table row; RegisterModes later picks from them by id. modes_ owns them,
  // and measure_, label_, objectRotate_ and objectMove_ only point into it. Those pointers stay
  // valid while the vector grows, since growth moves the owning pointers and not the modes.
  for (const ModeRow& row : kModeRows) {
    switch (row.id) {
      case kZoom:
        modes_.push_back(std::make_unique<MMouseModeZoom>(row.id, row.objectsFirst, row.extra));
        break;
      case kMoveOnce:
      case kMove:
        modes_.push_back(std::make_unique<MMouseModeMove>(row.id, row.objectsFirst, row.extra));
        break;
      case kRotate:
        modes_.push_back(std::make_unique<MMouseModeRotate>(row.id, row.objectsFirst, row.extra));
        break;
      case kMeasure: {
        auto measure = std::make_unique<MMouseModeMeasure>(row.id, row.objectsFirst, row.extra,
                                                           std::make_unique<MMeasureTip>(this));
        // Taken before std::move empties the local pointer.
        measure_ = measure.get();
        modes_.push_back(std::move(measure));
        break;
      }
      case kNurbsCurve:
        modes_.push_back(
            std::make_unique<MUpdateCreateNurbsCurve>(row.id, &CDlgCreationInfo::MakeShared));
        break;
      case kDentalPolyline:
        modes_.push_back(
            std::make_unique<MUpdateCreateDentalPolyline>(row.id, &CDlgCreationInfo::MakeShared));
        break;
      case kFitSurface:
        modes_.push_back(
            std::make_unique<MMouseModeFitSurface>(row.id, &CDlgCreationInfo::MakeShared));
        break;
      // OnModeHint and OnLabel use label_ without a null test, so the mode table has to keep a row
      // with this id.
      case kLabel: {
        auto label = std::make_unique<MMouseModeLabel>(row.id, row.objectsFirst, row.extra);
        label_ = label.get();
        modes_.push_back(std::move(label));
        break;
      }
      case kPoint:
        modes_.push_back(std::make_unique<MUpdateCreatePoint>(&CDlgCreationInfo::MakeShared));
        break;
      case kLine:
        modes_.push_back(std::make_unique<MUpdateCreateLine>(&CDlgCreationInfo::MakeShared));
        break;
      case kPlane:
        modes_.push_back(std::make_unique<MUpdateCreatePlane>(&CDlgCreationInfo::MakeShared));
        break;
      case kCircle:
        modes_.push_back(std::make_unique<MUpdateCreateCircle>(&CDlgCreationInfo::MakeShared));
        break;
      case kSphere:
        modes_.push_back(std::make_unique<MUpdateCreateSphere>(&CDlgCreationInfo::MakeShared));
        break;
      case kCylinder:
        modes_.push_back(std::make_unique<MUpdateCreateCylinder>(&CDlgCreationInfo::MakeShared));
        break;
      case kCone:
        modes_.push_back(std::make_unique<MUpdateCreateCone>(&CDlgCreationInfo::MakeShared));
        break;
      case kImplantCylinder:
        modes_.push_back(
            std::make_unique<MUpdateCreateCylImplant>(row.id, &CDlgCreationInfo::MakeShared));
        break;
      case kFreeReslice:
        modes_.push_back(
            std::make_unique<MUpdateCreateReslice>(row.id, &CDlgCreationInfo::MakeShared));
        break;
      // The manipulation handlers use objectRotate_ and objectMove_ without a null test, so the
      // rows for both ids must stay in the table.
      case kObjectRotate: {
        auto rotate =
            std::make_unique<MMouseModeObjectRotate>(row.id, row.objectsFirst, row.extra);
        objectRotate_ = rotate.get();
        modes_.push_back(std::move(rotate));
        break;
      }
      case kObjectMove: {
        auto move = std::make_unique<MMouseModeObjectMove>(row.id, row.objectsFirst, row.extra);
        objectMove_ = move.get();
        modes_.push_back(std::move(move));
        break;
      }
      // A row whose id has no case above gets the generic mode, so a new id in the table works
      // without a class of its own.
      default:
        modes_.push_back(std::make_unique<MMouseModeGeneric>(row.id, row.objectsFirst, row.extra));
        break;
    }
  }
  // The 2D panes draw and pick on slices: the objects draw their cuts there, not their 3D form,
  // and answer hit tests of the slice (the labels' drag).
  for (MRenderEngine& engine : engines2D_) engine.SetSliceState(true);
  // Must follow the loop, because it searches modes_ and passes the manager plain pointers to what
  // it finds.
  RegisterModes();
}

CVxrNTView::~CVxrNTView() {
  if (is3D_) {
    is3D_ = false;
    // A view destroyed while in 3D has to give back its share of the count. If it did not, the
    // count would stay above zero and no later switch to 2D would reload the images. With two such
    // views the first takes 2 to 1 and leaves the images unloaded; the second reaches 0 and
    // reloads them.
    int32_t& count = MDocument::ViewsIn3D();
    if (count > 0) --count;
    // The last 3D view of a project that stays open gives its 2D views their images back.
    CVexoraNTDoc* document = GetDocument();
    if (count == 0 && document != nullptr && document->GetCore().GetProject().ImagesUnloaded())
      document->GetCore().GetProject().ReloadImages();
  }
}

CVexoraNTDoc* CVxrNTView::GetDocument() const {
  // Gives null when the view has no document or one of another class, which is why callers test
  // the result.
  return dynamic_cast<CVexoraNTDoc*>(CView::GetDocument());
}

bool CVxrNTView::ImagesUnloaded() const {
  const CVexoraNTDoc* document = GetDocument();
  // Both tests are needed: a 3D view alone does not mean unloaded images, because SwitchTo3D
  // unloads them only when the unload option is on.
  return MDocument::ViewsIn3D() != 0 && document != nullptr &&
         const_cast<CVexoraNTDoc*>(document)->GetCore().GetProject().ImagesUnloaded();
}

// Sets up the manager for the current value of is3D_. The reset drops the modes of the other kind
// of view. Modes are added in the order of the id set, not of modes_, and an id without a mode is
// passed over. The start mode is activated last, once it has been registered.
void CVxrNTView::RegisterModes() {
  manager_.Reset();
  manager_.AddPane(is3D_ ? &engine3D_ : &engines2D_[0]);
  const uint32_t* set = is3D_ ? kSet3D : kSet2D;
  const size_t count = is3D_ ? std::size(kSet3D) : std::size(kSet2D);
  for (size_t i = 0; i < count; ++i)
    for (const auto& mode : modes_)
      if (mode->GetId() == set[i]) manager_.AddMode(mode.get());
  manager_.Activate(is3D_ ? kStart3D : kStart2D, nullptr, 1);
}

// Appends the part of the context menu that does not depend on the clicked object. A 3D view gets
// only Selection and Measure under Modes and no Draw or Indicators menu, because those work on
// slices.
bool CVxrNTView::AppendViewMenu(CMenu& menu) const {
  menu.AppendMenu(MF_STRING, kCmdZoom, "Zoom");
  menu.AppendMenu(MF_STRING, kCmdUnzoom, "Unzoom");
  menu.AppendMenu(MF_STRING, kCmdMove, "Move");
  menu.AppendMenu(MF_STRING, kCmdRotate, "Rotate");
  menu.AppendMenu(MF_SEPARATOR);
  struct Item {
    uint32_t id;
    const char* text;
  };
  const auto submenu = [&menu](const char* title, std::initializer_list<Item> items) {
    CMenu sub;
    sub.CreatePopupMenu();
    for (const Item& item : items) sub.AppendMenu(MF_STRING, item.id, item.text);
    // Detach gives the popup's handle to the parent menu; otherwise the destructor of sub would
    // destroy a popup that the menu still shows.
    menu.AppendMenu(MF_POPUP, UINT_PTR(sub.Detach()), title);
  };
  if (is3D_) {
    submenu("Modes", {{kCmdSelection, "Selection"}, {kCmdMeasure, "Measure"}});
    return true;
  }
  submenu("Modes", {{kCmdSelection, "Selection"},
                    {kCmdThresholding, "Threshold"},
                    {kCmdRegionGrowing, "Region Grow"},
                    {kCmdCavityFill, "Cavity Fill"},
                    {kCmdEdit, "Edit"},
                    {kCmdMeasure, "Measure"}});
  menu.AppendMenu(MF_SEPARATOR);
  submenu("Draw", {{kCmdPoint, "Point"},
                   {kCmdLine, "Line"},
                   {kCmdCircle, "Circle"},
                   {kCmdSphere, "Sphere"},
                   {kCmdPlane, "Plane"},
                   {kCmdCylinder, "cylinder"},
                   {kCmdNurbsCurve, "FF Curve"}});
  menu.AppendMenu(MF_SEPARATOR);
  submenu("Indicators", {{kCmdIndicatorOrientation, "Orientation"},
                         {kCmdIndicatorTable, "Table Position"},
                         {kCmdIndicatorSlice, "Slice Indicators"}});
  return true;
}

// --- Set-up -------------------------------------------------------------------------------------

void CVxrNTView::OnInitialUpdate() {
  // True here means that the settings are still to be read. The flag is static, so the first view
  // reads them and the views after it skip this.
  if (settingsRead_) {
    ReadUnload2DAtStart(GetSettingsFile().c_str());
    settingsRead_ = false;
  }
  const int32_t number = TakeNextViewNumber();
  // Clamped to 0 to 3, and later reduced modulo 3 to choose the orientation: views 0 and 3 both
  // get entry 0.
  viewNumber_ = uint32_t(number < 0 ? 0 : number > 3 ? 3 : number);
  CVexoraNTDoc* document = GetDocument();
  if (document == nullptr) return;
  MDocument& core = document->GetCore();
  manager_.SetSender(this, document->GetHintDocument());

  MScene& scene = scenes2D_[0];
  // The qualified call copies only the axis part of the scene and leaves its objects and view
  // point alone.
  scene.IVAxisOrient::CopyFrom(*core.GetFirstAxis());
  scene.RemoveAll();
  scene3D_.RemoveAll();
  // Each slice record becomes an entry of its own, and the entries share the one image object.
  // They must be added before the other objects, because the choice of the current entry below
  // counts from the start of the scene.
  MObjectList& records = core.GetSliceRecords();
  for (uint32_t i = 0; i < records.GetCount(); ++i)
    scene.AddObject(core.GetImageSliceObject(), *records.GetAt(i));
  // Objects and records are parallel lists: index i in one belongs to index i in the other.
  // Surfaces are left out of the 2D scene.
  MObjectList& objects = core.GetObjects();
  MObjectList& parameters = core.GetRecords();
  for (uint32_t i = 0; i < objects.GetCount(); ++i)
    if (!IsSurface(IVObject::From(objects.GetAt(i)->GetObject())))
      scene.AddObject(*objects.GetAt(i), *parameters.GetAt(i));
  AddCoordSystem(core);
  scene.SetCurrentEntry(viewNumber_ % 3);
  GiveCreationModesAxis(*core.GetImageAxis());

  RECT client;
  GetClientRect(&client);
  MRenderEngine& engine = engines2D_[0];
  // Needs the current entry chosen above; without a current slice FitSlice returns false and the
  // engine gets neither size nor scene.
  FitSlice(client.right, client.bottom);
  settings_.renderFlags = kFlagsShown;
  settings_.pixelFormat = IVEngine::kPixelIndexed;
  engine.SetSettings(settings_);
  engine.SetBackground(MColor(0, 0, 0, 0));
  Invalidate();

  // The 3D view point: the image axis turned into the reference orientation, centred on the
  // volume.
  scene3D_.IVAxisOrient::CopyFrom(*core.GetImageAxis());
  // The turn between the two orientation codes is computed as a matrix and split into three
  // angles, the form in which the view point takes a rotation.
  MTransform turn;
  MOrientation::GetMatrix(turn, core.GetImageAxis()->GetCode(), "RBP");
  float ax = 0, ay = 0, az = 0;
  turn.GetRotationAngles(ax, ay, az);
  scene3D_.SetRotation(ax, ay, az);
  if (IVImageSeg3D* slice = core.GetImageSlice()) {
    MImageVolume* volume = slice->GetVolume();
    const float pixel = slice->GetPixelSize();
    // Both stay 0 for a volume without slices, and the test below keeps slices - 1 from wrapping
    // round to 65535. With 512 pixels of 0.5 the centre is at 128, and slices from 10 to 110 give
    // a depth of 50.
    float first = 0, last = 0;
    const uint32_t slices = volume->GetSize(2);
    if (slices > 0) {
      volume->GetSlicePosition(0, first);
      volume->GetSlicePosition(uint16_t(slices - 1), last);
    }
    scene3D_.SetCentre(float(volume->GetSize(0)) * pixel / 2, float(volume->GetSize(1)) * pixel / 2,
                       (last - first) / 2);
  }
  // The window is left empty until the objects are in the scene; FitView, near the end, then fits
  // it to them.
  scene3D_.SetWindow(0, 0, 0, 0);

  if (IVPar* current = scene.GetCurrentPar()) engine3D_.SetDrawParameters(*current, 1);
  // A token size while the view is in 2D; SwitchTo3D enlarges the engine to the client area.
  int32_t w = 4, h = 4;
  engine3D_.Resize(w, h);
  engine3D_.SetViewport(0, 0, 4, 4, 1.0f);
  engine3D_.SetScene(&scene3D_);
  engine3D_.SetBackground(background3D_);
  MObjectRef depth("IVParDepth");
  if (IVParDepth* shading = dynamic_cast<IVParDepth*>(depth.GetObject())) {
    shading->colors.SetSize(1);
    *shading->colors.GetAt(0) = MColor(0, 0, 0, 2);
    shading->minIntensity = 0.1f;
    engine3D_.SetDrawParameters(*shading, 1);
  }
  settings_.renderFlags = kFlagsShown;
  settings_.pixelFormat = IVEngine::kPixelTrueColour;
  engine3D_.SetSettings(settings_);

  // A second pass over the same lists, this time with the surfaces. Labels start hidden in 3D and
  // are shown once the surface of their mask has its mesh loaded, see ShowLabelsOf.
  for (uint32_t i = 0; i < objects.GetCount(); ++i) {
    scene3D_.AddObject(*objects.GetAt(i), *parameters.GetAt(i));
    if (IVLabel::From(objects.GetAt(i)->GetObject()) != nullptr)
      scene3D_.SetObjectFlag(scene3D_.GetObjectCount() - 1, 0);
  }
  scene3D_.FitView();
  engine3D_.SetSource(this, document->GetHintDocument());
  engines2D_[0].SetSource(this, document->GetHintDocument());
}

// Runs at set-up and again on an image orientation hint. The cast picks out the modes that create
// objects; the others have no axis to set.
void CVxrNTView::GiveCreationModesAxis(IVAxisOrient& imageAxis) {
  for (const auto& mode : modes_)
    if (auto* creation = dynamic_cast<MUpdateCreate*>(mode.get())) creation->SetAxis(&imageAxis);
}

void CVxrNTView::AddCoordSystem(MDocument& core) {
  // Goes into the 3D scene only, and is called again after each RemoveAll. A handle without a
  // coordinate system adds nothing.
  if (IVCoordSystem::From(core.GetCoordSystem().GetObject()) != nullptr)
    scene3D_.AddObject(core.GetCoordSystem(), core.GetCoordSystemRecord());
}

// Gives the 2D engine the pixel size of the slice, not of the window; the viewport then stretches
// that image to width and height with the slice's aspect ratio. A false result means that there
// was no current slice or that its size was not positive, and the engine keeps its former size and
// scene.
bool CVxrNTView::FitSlice(int32_t width, int32_t height) {
  IVParImageSeg3D* record = nullptr;
  IVImageSeg3D* slice = CurrentSlice(&record);
  if (slice == nullptr) return false;
  MRenderEngine& engine = engines2D_[0];
  MScene& scene = scenes2D_[0];
  slice->LookAt(scene, *record);
  engine.SetPalette(record->GetPalette());
  int32_t w = 0, h = 0;
  if (!slice->GetSliceSize(*record, w, h) || w <= 0 || h <= 0) return false;
  engine.Resize(w, h);
  engine.SetScene(&scene);
  engine.SetViewport(0, 0, width, height, slice->GetAspectRatio(*record));
  return true;
}

// Gives a slice only when the current entry has both a slice image and a slice record. The
// caller's record pointer is written on success alone, so callers start it at null and test the
// returned slice before using it.
IVImageSeg3D* CVxrNTView::CurrentSlice(IVParImageSeg3D** record) {
  MScene& scene = scenes2D_[0];
  IVImageSeg3D* slice = IVImageSeg3D::From(scene.GetCurrentObject());
  IVParImageSeg3D* par = SliceRecordOf(scene.GetCurrentPar());
  if (slice == nullptr || par == nullptr) return nullptr;
  if (record != nullptr) *record = par;
  return slice;
}

// Visits every slice entry, not just the current one, so that an orientation that is not shown now
// is up to date when it is chosen. The visitor must not add or remove entries, because the loop
// counts through the live scene.
template <typename Visit>
void CVxrNTView::ForEachSliceEntry(Visit visit) {
  for (uint32_t pane = 0; pane < kPanes2D; ++pane) {
    MScene& scene = scenes2D_[pane];
    for (uint32_t i = 0; i < scene.GetObjectCount(); ++i) {
      IVImageSeg3D* slice = IVImageSeg3D::From(scene.GetObject(i));
      IVParImageSeg3D* record = SliceRecordOf(scene.GetObjectPar(i));
      if (slice != nullptr && record != nullptr) visit(pane, *slice, *record);
    }
  }
}

// --- Drawing, activation, sizing ---------------------------------------------------------------

void CVxrNTView::OnDraw(CDC* dc) {
  if (dc->IsPrinting()) return;
  // The paint covers the last measurement's line: its tip goes too.
  if (measure_ != nullptr) measure_->CloseTip();
  RECT client;
  GetClientRect(&client);
  if (client.right <= 0 || client.bottom <= 0) return;
  if (is3D_) {
    // Only the direct pass is marked on every paint. The other passes are redone when the handler
    // that changed their content has marked them.
    engine3D_.Invalidate(kPassDirect);
    engine3D_.SetDC(dc);
    engine3D_.Render();
    // The device context belongs to this paint, so the engine must not keep it.
    engine3D_.SetDC(nullptr);
  } else {
    for (MRenderEngine& engine : engines2D_) {
      // An engine has no scene until FitSlice has succeeded for the first time.
      if (engine.GetMScene() == nullptr) continue;
      engine.Invalidate(kPassDirect);
      engine.SetDC(dc);
      engine.Render();
      engine.SetDC(nullptr);
    }
  }
  CPen pen(PS_SOLID, 2, active_ ? kActiveBorder : kInactiveBorder);
  // The old pen goes back before this function ends, because GDI cannot delete a pen that is still
  // selected. The hollow brush keeps Rectangle from filling over the image.
  const HPEN oldPen = dc->SelectObject(&pen);
  const HBRUSH oldBrush = dc->SelectObject(HBRUSH(vx::platform::GetStockObject(NULL_BRUSH)));
  dc->Rectangle(&client);
  dc->SelectObject(oldPen);
  dc->SelectObject(oldBrush);
}

void CVxrNTView::OnActivateView(BOOL activate, CView* activateView, CView* deactiveView) {
  CView::OnActivateView(activate, activateView, deactiveView);
  // A repeated activation of the view that is already active would only send the same hints again.
  if (active_ && activate && activateView == this) return;
  CVexoraNTDoc* document = GetDocument();
  IVImageSeg3D* slice = document != nullptr ? document->GetCore().GetImageSlice() : nullptr;
  activeSegmentation_ = slice != nullptr ? slice->GetSegmentation() : nullptr;
  // Also false when another view is being activated, which takes this view out of the hint cases
  // that only the active view answers.
  active_ = activateView == this;
  if (activate && document != nullptr) {
    // Reports what the newly active view shows, in three steps: its masks, its slice position and
    // whether it is 2D or 3D. The same hint object serves the first and the last step.
    MUpdateInfo hint(this, document->GetHintDocument());
    hint.SetCode(MUpdateInfo::kMask);
    hint.SetSubCode(MUpdateInfo::kMaskDisplaySet);
    hint.SetPointer(0, activeSegmentation_);
    hint.SetInt(1, 0);
    MScene& scene = scenes2D_[0];
    if (scene.GetCurrentPar() != nullptr) {
      IVParImageSeg3D* record = SliceRecordOf(scene.GetCurrentPar());
      // Value 2 is a bit set of visible masks, and -1 sets all 32 bits. With no current record at
      // all it stays unset, which is why OnMaskHint asks IsSet(2) before reading it.
      hint.SetInt(2, record != nullptr ? int32_t(record->visibleMasks) : -1);
    }
    hint.Send();
    IVParImageSeg3D* record = nullptr;
    if (IVImageSeg3D* shown = CurrentSlice(&record)) AnnounceSlicePosition(*shown, *record);
    SendViewKind(hint);
  }
  Invalidate();
}

// Sends the mask hint of OnActivateView again without any change of activation. Value 2 is filled
// here in each case, with all bits as the default and the record's own bits when there is a
// record.
LRESULT CVxrNTView::OnResendMask(WPARAM, LPARAM) {
  CVexoraNTDoc* document = GetDocument();
  if (document == nullptr) return 1;
  MUpdateInfo hint(this, document->GetHintDocument());
  hint.SetCode(MUpdateInfo::kMask);
  hint.SetSubCode(MUpdateInfo::kMaskDisplaySet);
  hint.SetPointer(0, activeSegmentation_);
  hint.SetInt(1, 0);
  hint.SetInt(2, -1);
  if (IVParImageSeg2D* record = IVParImageSeg2D::From(scenes2D_[0].GetCurrentPar()))
    hint.SetInt(2, int32_t(record->visibleMasks));
  hint.Send();
  return 1;
}

void CVxrNTView::SendViewKind(MUpdateInfo& hint) {
  const IVParEngine settings = engine3D_.GetSettings();
  // Callers may pass a hint that was already sent, so its old values are cleared first. Value 3,
  // the background colour, stays unset, and OnViewKindHint then leaves the background as it is.
  hint.Clear();
  hint.SetCode(MUpdateInfo::kViewKind);
  hint.SetSubCode(0);
  hint.SetInt(0, is3D_ ? 1 : 0);
  // The sense is inverted: 1 stands for layered drawing, 0 for true colour. OnViewKindHint decodes
  // it the same way.
  hint.SetInt(1, (settings.pixelFormat & IVEngine::kPixelTrueColour) == 0 ? 1 : 0);
  hint.SetInt(2, int32_t(settings.renderFlags & IVParEngine::kDepthShading));
  hint.Send();
}

void CVxrNTView::AnnounceSlicePosition(IVImageSeg3D& slice, IVParImageSeg3D& record) {
  CVexoraNTDoc* document = GetDocument();
  if (document == nullptr) return;
  MUpdateInfo hint(this, document->GetHintDocument());
  hint.SetCode(MUpdateInfo::kSlicePosition);
  // 5 sets bits 1 and 4. OnInfoHint moves slices only for bit 2, so this announcement does not
  // change the slice of a view that receives it.
  hint.SetSubCode(5);
  hint.SetInt(0, 0);
  hint.SetInt(1, int32_t(uint16_t(slice.GetSliceCount(record))));
  hint.SetInt(2, int32_t(uint16_t(slice.GetSliceIndex(record))));
  hint.Send();
}

void CVxrNTView::OnSize(UINT type, int width, int height) {
  // A minimised window reports 0 by 0; the engines then keep the sizes they had.
  if (width > 0 && height > 0) {
    if (is3D_) {
      int32_t w = width, h = height;
      if (engine3D_.Resize(w, h)) {
        engine3D_.SetViewport(0, 0, w - 1, h - 1, 1.0f);
        Invalidate();
      }
    } else if (kPanes2D == 1 && scenes2D_[0].GetObjectCount() > 0) {
      IVParImageSeg3D* record = nullptr;
      if (IVImageSeg3D* slice = CurrentSlice(&record)) {
        // Only the viewport follows the window. The engine keeps the slice's own size from
        // FitSlice, so resizing a 2D view changes the stretch and not the rendered image.
        engines2D_[0].SetViewport(0, 0, width - 1, height - 1, slice->GetAspectRatio(*record));
        Invalidate();
      }
    }
  }
  CView::OnSize(type, width, height);
}

// Nothing is erased because OnDraw paints the client area anyway; erasing it first would make the
// view flicker.
BOOL CVxrNTView::OnEraseBkgnd(CDC*) { return FALSE; }

// --- Input ----------------------------------------------------------------------------------------

template <typename Work>
auto CVxrNTView::OnWindowDC(Work work) {
  // Lends the shown engine a window device context while work runs, so that modes can draw outside
  // a paint. The result of work is stored in a variable, so work has to return a value even if
  // nobody needs it.
  CClientDC dc(this);
  MRenderEngine& engine = GetShownEngine();
  engine.SetDC(&dc);
  const auto result = work();
  engine.SetDC(nullptr);
  return result;
}

// The manager method comes in as a member pointer, so all mouse handlers share the device context
// and the test for a changed view point.
void CVxrNTView::RouteMouse(void (MMouseModeManager::*route)(uint32_t, int32_t, int32_t),
                            UINT flags, POINT point) {
  // A mode that zoomed, moved or turned the view rendered it at once; the paint that follows
  // draws the pane border over it again.
  IVViewPoint& shown = is3D_ ? static_cast<IVViewPoint&>(scene3D_) : scenes2D_[0];
  // Holds only the view point part of the scene, so a mode that changed an object but not the view
  // causes no repaint here.
  IVViewPoint before;
  before.Assign(shown);
  OnWindowDC([&] {
    (manager_.*route)(flags, point.x, point.y);
    return true;
  });
  if (shown.NotEquals(before)) Invalidate();
}

void CVxrNTView::OnLButtonDown(UINT flags, POINT point) {
  // A click gives the view the keyboard (its accelerators), as a window takes it when clicked.
  if (GetFocus() != this) SetFocus();
  // Checked after the focus call; a view that is not active by then does not pass the click to its
  // modes.
  if (!active_) return;
  RouteMouse(&MMouseModeManager::OnLButtonDown, flags, point);
  // With the capture, moves and the release still arrive when the mouse leaves the window during a
  // drag.
  if (manager_.IsDragging()) SetCapture();
}

void CVxrNTView::OnLButtonUp(UINT flags, POINT point) {
  // Read before the release is routed, because handling the release ends the drag; asked
  // afterwards, the answer would be false and the capture would stay.
  const bool dragging = manager_.IsDragging();
  RouteMouse(&MMouseModeManager::OnLButtonUp, flags, point);
  // ReleaseCapture triggers OnCaptureChanged, which cancels a running drag, so the mode has to
  // receive the release first.
  if (dragging && GetCapture() == this) ReleaseCapture();
}

void CVxrNTView::OnLButtonDblClk(UINT flags, POINT point) {
  RouteMouse(&MMouseModeManager::OnLButtonDblClk, flags, point);
}

void CVxrNTView::OnRButtonDown(UINT flags, POINT point) {
  if (GetFocus() != this) SetFocus();
  RouteMouse(&MMouseModeManager::OnRButtonDown, flags, point);
  if (manager_.IsDragging()) SetCapture();
}

void CVxrNTView::OnRButtonUp(UINT flags, POINT point) {
  const bool dragging = manager_.IsDragging();
  RouteMouse(&MMouseModeManager::OnRButtonUp, flags, point);
  // A right button release that ended a drag stops here and opens no menu.
  if (dragging) {
    if (GetCapture() == this) ReleaseCapture();
    return;
  }
  // A right click that no object kept asks for the context menu, at the screen point.
  POINT screen = point;
  ClientToScreen(&screen);
  SendMessage(WM_CONTEXTMENU, WPARAM(m_hWnd), MAKELPARAM(screen.x, screen.y));
}

void CVxrNTView::OnMouseMove(UINT flags, POINT point) {
  RouteMouse(&MMouseModeManager::OnMouseMove, flags, point);
}

BOOL CVxrNTView::OnSetCursor(CWnd* window, UINT hitTest, UINT message) {
  POINT point;
  // Outside the client area the base class chooses, for instance, the sizing cursors. Inside, TRUE
  // keeps the base class from replacing the cursor that the mode has set.
  if (hitTest == HTCLIENT && GetCursorPos(&point)) {
    ScreenToClient(&point);
    if (OnWindowDC([&] { return manager_.SetCursorAt(point.x, point.y); })) return TRUE;
  }
  return CView::OnSetCursor(window, hitTest, message);
}

void CVxrNTView::OnCaptureChanged(CWnd* window) {
  // Another window has taken the capture, so the release of the button may not arrive here any
  // more. The pointer is also null after the view's own ReleaseCapture, when the drag is already
  // over.
  if (window != this) manager_.CancelDrag();
}

void CVxrNTView::OnContextMenu(CWnd*, POINT point) {
  POINT client = point;
  ScreenToClient(&client);
  CMenu menu;
  if (!menu.CreatePopupMenu()) return;
  // The hit test needs client coordinates, while the menu is placed with the screen point given.
  const MMouseModeManager::Hit hit = OnWindowDC([&] { return manager_.HitAt(client.x, client.y); });
  if (hit.object != nullptr) {
    // False from the object, or from the active mode below, cancels the whole menu.
    if (!ObjectUiRegistry::Global().AppendPopupMenu(*hit.object, hit.record, menu, hit.part)) return;
    if (menu.GetMenuItemCount() > 0) menu.AppendMenu(MF_SEPARATOR);
  }
  MMouseMode* mode = manager_.GetActiveMode();
  if (mode != nullptr && !mode->AppendPopupMenu(menu)) return;
  // Stored before the menu opens, since a menu command carries only its id. The popup, update and
  // orientation handlers read the object back from here.
  manager_.SetPopupTarget(hit);
  AppendViewMenu(menu);
  // The main window owns the menu, so that the chosen command takes the usual command route; the
  // parent frame stands in when there is no main window.
  CWnd* owner = AfxGetMainWnd() != nullptr ? AfxGetMainWnd() : GetParentFrame();
  menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, owner);
}

void CVxrNTView::OnPopupCommand(UINT id) {
  // The target is the object under the last right click that opened a menu. If the click hit
  // nothing, its object is null and the command does nothing.
  const MMouseModeManager::Hit& hit = manager_.GetPopupTarget();
  if (hit.object != nullptr)
    ObjectUiRegistry::Global().RunPopupCommand(*hit.object, id, hit.record, GetShownEngine(), this);
}

void CVxrNTView::OnUpdatePopupCommand(CCmdUI* update) {
  const MMouseModeManager::Hit& hit = manager_.GetPopupTarget();
  if (hit.object != nullptr) hit.object->OnUpdatePopupCommand(*update, hit.record, GetShownEngine());
}

void CVxrNTView::OnKeyUp(UINT key, UINT repeat, UINT flags) {
  if (manager_.GetActiveId() == kEdit) {
    const UINT upper = key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key;
    CVexoraNTDoc* document = GetDocument();
    if ((upper == 'D' || upper == 'E' || upper == 'T') && document != nullptr) {
      IVParImageSeg3D* record = SliceRecordOf(scenes2D_[0].GetCurrentPar());
      MUpdateInfo hint(this, document->GetHintDocument());
      hint.SetCode(MUpdateInfo::kEditSettings);
      // Subcode 2 says that only values 4 and 5 are meant, so receivers change the operation and
      // the threshold index and leave their brush alone. D, E and T give the operations 0, 1 and
      // 2.
      hint.SetSubCode(2);
      hint.SetInt(4, upper == 'D' ? 0 : upper == 'E' ? 1 : 2);
      hint.SetInt(5, record != nullptr ? int32_t(record->thresholdIndex) : 0);
      hint.Send();
    } else if (upper == 'U') {
      OnUpdatePolylines();
    }
  }
  CView::OnKeyUp(key, repeat, flags);
}

BOOL CVxrNTView::PreTranslateMessage(MSG* message) {
  // The view's accelerators: Ctrl with the key runs the command through the frame's route, so
  // that a command its update handler disables does not run.
  if (message->message == WM_KEYDOWN && (GetKeyState(VK_CONTROL) & 0x8000) != 0) {
    // 0 means that the key is no accelerator, and the message goes on to the base class. For a
    // command, TRUE ends the handling so that the key is not dispatched as well.
    const uint32_t command = AcceleratorCommand(uint32_t(message->wParam));
    CFrameWnd* frame = GetParentFrame();
    if (command != 0 && frame != nullptr) {
      frame->SendMessage(WM_COMMAND, MAKEWPARAM(command, 0), 0);
      return TRUE;
    }
  }
  return CView::PreTranslateMessage(message);
}

// --- Tool commands --------------------------------------------------------------------------------

bool CVxrNTView::RefuseUnloaded() {
  // Shows the message itself and returns true when the images are unloaded, so a caller only has
  // to stop.
  if (!ImagesUnloaded()) return false;
  MessageBoxF(MB_OK | MB_ICONINFORMATION, "%s", kUnloadedMessage);
  return true;
}

void CVxrNTView::OnSelection() {
  if (manager_.GetActiveId() != kSelection) manager_.Activate(kSelection, nullptr, 1);
}

// Starts a mode with a hint filled from the current masks. Without masks, and for modes that need
// none, the hint is null. The command matters for Edit alone, where it chooses the first
// operation.
bool CVxrNTView::ActivateWithHint(uint32_t mode, uint32_t command) {
  CVexoraNTDoc* document = GetDocument();
  MSegmentation* masks = nullptr;
  if (document != nullptr) masks = document->GetCore().GetProject().FindSegmentation();
  if (mode == kThresholding && masks != nullptr) {
    MUpdateMouseThreshold hint;
    hint.mask = masks->GetMask(masks->GetCurrent());
    return manager_.Activate(mode, &hint, 1);
  }
  if ((mode == kRegionGrowing || mode == kCavityFill) && masks != nullptr) {
    if (mode == kRegionGrowing) {
      MUpdateMouseRegGrow hint;
      hint.source = masks->GetSource(), hint.target = masks->GetTarget();
      return manager_.Activate(mode, &hint, 1);
    }
    MUpdateMouseCavity hint;
    hint.source = masks->GetSource(), hint.target = masks->GetTarget();
    return manager_.Activate(mode, &hint, 1);
  }
  if (mode == kEdit && masks != nullptr) {
    MUpdateMouseEdit hint;
    hint.TakeCurrentMask(*masks);
    // Each edit command other than erase and threshold starts with drawing.
    hint.operation = command == kCmdEditErase       ? MUpdateMouseEdit::kErase
                     : command == kCmdEditThreshold ? MUpdateMouseEdit::kThreshold
                                                    : MUpdateMouseEdit::kDraw;
    return manager_.Activate(mode, &hint, 1);
  }
  return manager_.Activate(mode, nullptr, 1);
}

BOOL CVxrNTView::OnModeCommand(UINT id) {
  const ModeCommand* command = FindModeCommand(id);
  // FALSE lets the command travel on, because the mapped range also contains ids that are not
  // modes. Every path below returns TRUE, a refusal included, since its message has already
  // answered the user.
  if (command == nullptr) return FALSE;
  const uint32_t mode = command->mode;
  CVexoraNTDoc* document = GetDocument();
  MSegmentation* masks =
      document != nullptr ? document->GetCore().GetProject().FindSegmentation() : nullptr;
  if ((mode == kThresholding || mode == kEdit) && RefuseUnloaded()) return TRUE;
  // Tested only when masks exist: with a mask table but no current mask there is nothing to edit.
  if (mode == kEdit && masks != nullptr && masks->GetCurrent() == MMaskTable::kNoMask) {
    InfoBoxRes(61465, "");
    return TRUE;
  }
  // Noted once, before the masks are prepared and the mode changes; both the preparation and the
  // toggle below depend on it.
  const bool active = manager_.GetActiveId() == mode;
  // Region growing prepares its masks also when it returns to Selection, cavity fill only when
  // it starts.
  if (masks != nullptr && (mode == kRegionGrowing || (mode == kCavityFill && !active))) {
    // When another mask has become current since the last run, it becomes the source and the
    // former target is dropped. With an unchanged source the target is kept.
    if (masks->GetSource() != masks->GetCurrent()) {
      masks->SetSource(masks->GetCurrent());
      masks->SetTarget(MMaskTable::kNoMask);
    }
    masks->CheckSource();
    masks->CheckTarget();
  }
  // The fit commands name the primitive the fit-on-surface mode fits before they activate it.
  if (mode == kFitSurface && !active)
    MMouseModeFitSurface::SetFitSurfaceMode(MMouseModeFitSurface::KindOfCommand(id));
  // Choosing the command of the active mode again leaves that mode, for Selection or for the mode
  // before it, as its table row says. A row with neither choice starts the mode again with a fresh
  // hint.
  if (active && command->toggle == Toggle::kToSelection) {
    manager_.Activate(kSelection, nullptr, 1);
  } else if (active && command->toggle == Toggle::kToPrevious) {
    manager_.ActivatePrevious(1);
  } else {
    ActivateWithHint(mode, id);
  }
  return TRUE;
}

void CVxrNTView::OnUpdateModeCommand(CCmdUI* update) {
  if (update->m_nID == kCmdSelection) {
    update->SetCheck(manager_.GetActiveId() == kSelection ? 1 : 0);
    return;
  }
  const ModeCommand* command = FindModeCommand(update->m_nID);
  // The id is in the range but is no mode, so another handler further along the route has to set
  // its state.
  if (command == nullptr) return update->ContinueRouting();
  // The implant and reslice commands without an update handler of their own.
  if (command->mode == kDentalPolyline || command->mode == kResliceOnPolyline ||
      command->mode == kFreeReslice) {
    return;
  }
  const bool active = manager_.GetActiveId() == command->mode;
  if (command->mode == kFitSurface) {
    // Several commands share the one fit mode, so the chosen primitive decides which of them is
    // checked.
    update->SetCheck(active && MMouseModeFitSurface::GetFitSurfaceMode() ==
                                   MMouseModeFitSurface::KindOfCommand(update->m_nID));
    return;
  }
  update->SetCheck(active ? 1 : 0);
  // Rotating is offered in 3D alone; a slice has no rotation to change.
  if (command->mode == kRotate) update->Enable(is3D_ ? TRUE : FALSE);
}

// --- View commands --------------------------------------------------------------------------------

void CVxrNTView::OnUnzoom() {
  if (is3D_) {
    scene3D_.FitView();
    Invalidate();
    return;
  }
  IVParImageSeg3D* record = nullptr;
  if (IVImageSeg3D* slice = CurrentSlice(&record)) {
    // LookAt sets the view point back to the whole slice, and the background pass has to be redone
    // for it.
    slice->LookAt(scenes2D_[0], *record);
    engines2D_[0].Invalidate(kPassBackground);
    Invalidate();
  }
}

// The factor scales the visible window, not the picture: at 0.75 a window 400 wide becomes 300, so
// things look larger, and at 1.25 it becomes 500.
void CVxrNTView::Zoom(float factor) {
  IVViewPoint& view = is3D_ ? static_cast<IVViewPoint&>(scene3D_) : scenes2D_[0];
  float x0, y0, x1, y1;
  view.GetWindow(x0, y0, x1, y1);
  ScaleWindow(x0, y0, x1, y1, factor);
  IVParImageSeg3D* record = nullptr;
  IVImageSeg3D* slice = is3D_ ? nullptr : CurrentSlice(&record);
  int32_t w = 0, h = 0;
  // Only zooming out can make the window larger than the slice, so only then is it clipped.
  // GetSliceSize fills w and h within this condition, and in 3D the null slice skips it.
  if (factor > 1.0f && slice != nullptr && slice->GetSliceSize(*record, w, h))
    ClipWindow(x0, y0, x1, y1, w, h);
  view.SetWindow(x0, y0, x1, y1);
  Invalidate();
}

void CVxrNTView::OnZoomIn() { Zoom(0.75f); }
void CVxrNTView::OnZoomOut() { Zoom(1.25f); }

void CVxrNTView::SendSliceMoved(uint32_t pane) {
  CVexoraNTDoc* document = GetDocument();
  MScene& scene = scenes2D_[pane];
  if (document == nullptr) return;
  MUpdateInfo hint(this, document->GetHintDocument());
  hint.SetCode(MUpdateInfo::kSliceMoved);
  // Searched by object and record together, since several entries share the one image object and
  // only the record tells them apart.
  hint.SetInt(0, int32_t(scene.FindObjectByPar(scene.GetCurrentObject(), scene.GetCurrentPar())));
  // Converted to IVScene first because the receiver casts the bare pointer back to exactly that
  // type before it tries MScene; another type on this side could give a wrong address.
  hint.SetPointer(1, static_cast<IVScene*>(&scene));
  hint.Send();
}

void CVxrNTView::StepSlice(bool next) {
  IVParImageSeg3D* record = nullptr;
  IVImageSeg3D* slice = CurrentSlice(&record);
  if (slice == nullptr) return;
  // A step that the slice refuses ends here, without hints or a repaint.
  if (!(next ? slice->NextSlice(*record) : slice->PreviousSlice(*record))) return;
  engines2D_[0].Invalidate(kPassBackground);
  // Two hints for two readers: the first makes other views redraw what depends on this slice, the
  // second carries the slice count and index.
  SendSliceMoved(0);
  AnnounceSlicePosition(*slice, *record);
  Invalidate();
}

void CVxrNTView::OnNextSlice() { StepSlice(true); }
void CVxrNTView::OnPreviousSlice() { StepSlice(false); }

void CVxrNTView::StepTen(int32_t delta) {
  for (uint32_t pane = 0; pane < kPanes2D; ++pane) {
    MScene& scene = scenes2D_[pane];
    IVImageSeg3D* slice = IVImageSeg3D::From(scene.GetCurrentObject());
    IVParImageSeg3D* record = SliceRecordOf(scene.GetCurrentPar());
    if (slice == nullptr || record == nullptr) continue;
    // The new index counts from the present one: 25 becomes 35 or 15. A pane is marked only when
    // SetSliceIndex reports success.
    if (slice->SetSliceIndex(*record, slice->GetSliceIndex(*record) + delta))
      engines2D_[pane].Invalidate(kPassBackground);
  }
  Invalidate();
}

void CVxrNTView::OnTenSlicesUp() { StepTen(10); }
void CVxrNTView::OnTenSlicesDown() { StepTen(-10); }

void CVxrNTView::OnToolAction() {
  CVexoraNTDoc* document = GetDocument();
  if (document == nullptr) return;
  MUpdateInfo hint(this, document->GetHintDocument());
  hint.SetCode(MUpdateInfo::kToolToggle);
  hint.SetSubCode(0);
  hint.Send();
}

void CVxrNTView::OnIndicatorOrientation() {
  CVexoraNTDoc* document = GetDocument();
  if (document == nullptr) return;
  MUpdateInfo hint(this, document->GetHintDocument());
  hint.SetCode(MUpdateInfo::kIndicators);
  // The subcode is the display flag itself. OnInfoHint flips that bit in each view that receives
  // the hint, so a second command restores the old state.
  hint.SetSubCode(int32_t(IVParImageSeg3D::kShowMarkers));
  hint.Send();
}

void CVxrNTView::OnIndicatorTable() {
  CVexoraNTDoc* document = GetDocument();
  if (document == nullptr) return;
  MUpdateInfo hint(this, document->GetHintDocument());
  hint.SetCode(MUpdateInfo::kIndicators);
  hint.SetSubCode(int32_t(IVParImageSeg3D::kShowPosition));
  hint.Send();
}

void CVxrNTView::OnIndicatorSlice() {
  CVexoraNTDoc* document = GetDocument();
  if (document == nullptr) return;
  MUpdateInfo hint(this, document->GetHintDocument());
  hint.SetCode(MUpdateInfo::kIndicators);
  hint.SetSubCode(int32_t(IVParImageSeg3D::kShowSectionLines));
  // Handed straight to this view's own handler and not sent, so the section lines are switched in
  // this view alone.
  OnInfoHint(hint);
}

void CVxrNTView::OnUpdateIndicatorOrientation(CCmdUI* update) {
  IVParImageSeg3D* record = SliceRecordOf(scenes2D_[0].GetCurrentPar());
  // With no slice record the item is simply unchecked.
  update->SetCheck(record != nullptr && (record->displayFlags & IVParImageSeg3D::kShowMarkers));
}

void CVxrNTView::OnUpdateIndicatorTable(CCmdUI* update) {
  IVParImageSeg3D* record = SliceRecordOf(scenes2D_[0].GetCurrentPar());
  update->SetCheck(record != nullptr && (record->displayFlags & IVParImageSeg3D::kShowPosition));
}

void CVxrNTView::OnUpdateIndicatorSlice(CCmdUI* update) {
  IVParImageSeg3D* record = SliceRecordOf(scenes2D_[0].GetCurrentPar());
  update->SetCheck(record != nullptr &&
                   (record->displayFlags & IVParImageSeg3D::kShowSectionLines));
}

void CVxrNTView::OnOrientationLetter(UINT id) {
  const MMouseModeManager::Hit& hit = manager_.GetPopupTarget();
  if (hit.object != nullptr) hit.object->OnPopupCommand(id, hit.record, GetShownEngine());
}

void CVxrNTView::OnGantryTilt() {
  CVexoraNTDoc* document = GetDocument();
  if (document == nullptr) return;
  MUpdateInfo hint(this, document->GetHintDocument());
  hint.SetCode(MUpdateInfo::kGantryTilt);
  // Subcode 0 passes the stored tilt on. OnInfoHint does nothing for it, and refits the slice for
  // any other subcode.
  hint.SetSubCode(0);
  hint.SetFloat(0, document->GetCore().GetProject().Geometry().gantryTilt);
  hint.Send();
}

void CVxrNTView::OnUpdateGantryTilt(CCmdUI* update) {
  CVexoraNTDoc* document = GetDocument();
  const float tilt = document != nullptr ? document->GetCore().GetProject().Geometry().gantryTilt
                                         : 0.0f;
  // Offered only for images with a tilt, and not while the unload option is on and some view is in
  // 3D.
  update->Enable(tilt != 0.0f && !(GetUnload2D() && MDocument::ViewsIn3D() != 0));
}

void CVxrNTView::OnView3D() {
  RECT client;
  GetClientRect(&client);
  if (is3D_)
    SwitchTo2D(client.right, client.bottom);
  else
    SwitchTo3D(client.right, client.bottom);
}

// Tests everything that can refuse the switch before it changes anything, so a refusal leaves the
// view, the count and the images as they were.
void CVxrNTView::SwitchTo3D(int32_t width, int32_t height) {
  CVexoraNTDoc* document = GetDocument();
  if (document == nullptr) return;
  const uint32_t mode = manager_.GetActiveId();
  // These two tools work on the image data, which the switch would unload when the option is on.
  if (GetUnload2D() && (mode == kThresholding || mode == kEdit)) {
    InfoBox("%s",
            "Unable to go to 3D mode when a 2D edit tool is selected\n"
            "and the option to unload the image data has been selected.\n"
            "Please change the option or exit the 2D edit tool and try again.");
    return;
  }
  MProjectData& project = document->GetCore().GetProject();
  // The fourth byte stays 0 and ends the string, since only the three orientation letters are
  // copied.
  char code[4] = {0, 0, 0, 0};
  std::memcpy(code, project.Geometry().orientation, 3);
  if (!OrientationIsUsable(code)) {
    WarningBoxRes(1022);
    return;
  }
  int32_t& count = MDocument::ViewsIn3D();
  // Asked before the count is raised, so only the first view to enter 3D unloads the images.
  if (count == 0 && GetUnload2D()) {
    ProgressBegin("Unloading Images", false);
    project.UnloadImages();
    ProgressEnd();
  }
  // The count and is3D_ change together; SwitchTo2D and the destructor undo both.
  ++count;
  is3D_ = true;
  // Must follow the change of is3D_, which decides the pane and the set of modes.
  RegisterModes();
  for (MRenderEngine& engine : engines2D_) {
    int32_t w = 4, h = 4;
    // The hidden 2D engines shrink to a token size; FitSlice gives the first one its slice size
    // again on the way back.
    engine.Resize(w, h);
  }
  if (width > 0 && height > 0) {
    int32_t w = width, h = height;
    engine3D_.Resize(w, h);
    engine3D_.SetViewport(0, 0, width, height, 1.0f);
  }
  engine3D_.SetBackground(background3D_);
  scene3D_.FitView();
  engine3D_.Invalidate(kPassAll);
  Invalidate();
  // Sent at the end, so that receivers find a view that has finished switching.
  MUpdateInfo hint(this, document->GetHintDocument());
  SendViewKind(hint);
}

void CVxrNTView::SwitchTo2D(int32_t width, int32_t height) {
  CVexoraNTDoc* document = GetDocument();
  if (document == nullptr) return;
  int32_t& count = MDocument::ViewsIn3D();
  if (count > 0) --count;
  is3D_ = false;
  MProjectData& project = document->GetCore().GetProject();
  // Only the last view to leave 3D restores the images, and only if they were unloaded at all.
  if (count == 0 && project.ImagesUnloaded()) {
    ProgressBegin("Re-Initialising 2D Mode", true);
    ProgressBeginStep(0.0, double(scene3D_.GetObjectCount()), "%s", "Unloading Surfaces");
    for (uint32_t i = 0; i < scene3D_.GetObjectCount(); ++i) {
      IVObject* object = scene3D_.GetObject(i);
      IVSTLBased* surface = IsSurface(object) ? IVSTLBased::From(object) : nullptr;
      // Only surfaces with a loaded mesh are asked to change. This comes before the images are
      // read, so that meshes and images need not be in memory together.
      if (surface != nullptr && surface->IsMeshLoaded()) {
        MUpdateSurface hint(this, document->GetHintDocument());
        hint.requestKind = MUpdateSTLBased::kShowHide;
        hint.object = *scene3D_.GetObjectHandle(i);
        hint.Send();
      }
      ProgressSetPosition(double(i));
    }
    ProgressEndStep();
    // A failure is reported but does not stop the switch: the view goes on into 2D.
    if (!project.ReloadImages())
      WarningBox("%s", "The images of the project could not be read again.");
    ProgressEnd();
  }
  RegisterModes();
  int32_t w = 4, h = 4;
  engine3D_.Resize(w, h);
  engine3D_.SetViewport(0, 0, 4, 4, 1.0f);
  // FitSlice must run first, as it gives the engine back the size that SwitchTo3D took away; only
  // with a slice to show is anything redrawn.
  if (scenes2D_[0].GetObjectCount() > 0 && FitSlice(width, height)) {
    engines2D_[0].Invalidate(kPassAll);
    Invalidate();
  }
  // Drops layered drawing and depth shading, so the next switch to 3D does not take up the look of
  // the last one.
  IVParEngine settings = engine3D_.GetSettings();
  settings.renderFlags &= ~IVParEngine::kDepthShading;
  settings.pixelFormat = IVEngine::kPixelTrueColour;
  engine3D_.SetSettings(settings);
  MUpdateInfo hint(this, document->GetHintDocument());
  SendViewKind(hint);
}

void CVxrNTView::OnUpdateView3D(CCmdUI* update) { update->SetCheck(is3D_ ? 1 : 0); }

void CVxrNTView::OnTransparent() {
  if (!is3D_) return;
  IVParEngine settings = engine3D_.GetSettings();
  if (settings.pixelFormat & IVEngine::kPixelTrueColour) {
    settings.pixelFormat = IVEngine::kPixelLayered;
  } else {
    settings.pixelFormat = IVEngine::kPixelTrueColour;
    // Depth shading ends together with layered drawing; switching to layered leaves the render
    // flags as they are.
    settings.renderFlags &= ~IVParEngine::kDepthShading;
  }
  engine3D_.SetSettings(settings);
  engine3D_.Invalidate(kPassAll);
  Invalidate(true);
  CVexoraNTDoc* document = GetDocument();
  if (document == nullptr) return;
  MUpdateInfo hint(this, document->GetHintDocument());
  SendViewKind(hint);
}

void CVxrNTView::OnUpdateTransparent(CCmdUI* update) {
  update->Enable(is3D_ ? TRUE : FALSE);
  update->SetCheck(is3D_ && engine3D_.GetPixelFormat() != IVEngine::kPixelTrueColour ? 1 : 0);
}

void CVxrNTView::OnUpdatePolylines() {
  IVParImageSeg3D* record = SliceRecordOf(scenes2D_[0].GetCurrentPar());
  if (is3D_ || scenes2D_[0].GetCurrentPar() == nullptr) {
    InfoBox("%s", "Impossible to update the contours in a 3D view\nPlease select a 2D XY view");
    return;
  }
  // Only an axial slice has a z origin that names one layer of contours, and the update below
  // needs that layer.
  if (record == nullptr || record->orientationType != IVParImageSeg3D::kAxial) {
    InfoBox("%s", "Update of contours only possible if a XY view is active");
    return;
  }
  CVexoraNTDoc* document = GetDocument();
  MSegmentation* masks =
      document != nullptr ? document->GetCore().GetProject().FindSegmentation() : nullptr;
  if (masks == nullptr) return;
  // The z origin is rounded to the nearest whole slice, so 12.6 updates slice 13.
  document->GetCore().UpdatePolylines(masks->GetCurrent(),
                                      uint32_t(RoundToInt(record->Origin()[2])));
}

void CVxrNTView::OnLabel() {
  // The command acts as a switch: given again, it drops a label not yet placed, returns to the
  // previous mode and repaints.
  if (manager_.GetActiveId() == kLabel) {
    label_->DiscardPending();
    manager_.ActivatePrevious(1);
    Invalidate();
    return;
  }
  IVParImageSeg3D* record = nullptr;
  CVexoraNTDoc* document = GetDocument();
  // The order of the tests matters: CurrentSlice fills record, and its orientation is read only if
  // a slice was found.
  if (is3D_ || CurrentSlice(&record) == nullptr ||
      record->orientationType != IVParImageSeg3D::kAxial || document == nullptr) {
    InfoBox("%s", "You can only create a label in an XY view");
    return;
  }
  MDocument& core = document->GetCore();
  LabelProperties properties;
  label_->PresetProperties(properties, core.GetProject().FindSegmentation());
  CDlgLabelProperties dialog(properties, this);
  if (dialog.DoModal() != IDOK) return;
  MString error;
  // CreateLabel runs only when the properties were accepted, so the error text belongs to the
  // first step that failed.
  if (!label_->TakeProperties(properties, &error) ||
      !label_->CreateLabel(properties.text.c_str(), engines2D_[0], *core.GetThirdAxis(), &error)) {
    WarningBox("%s", error.c_str());
    return;
  }
  // Activated only after the label has been created, since the mode is there to place it.
  // OnModeHint discards a pending label as soon as another mode is active.
  manager_.Activate(kLabel, nullptr, 1);
}

void CVxrNTView::OnUpdateLabel(CCmdUI* update) {
  update->SetCheck(manager_.GetActiveId() == kLabel ? 1 : 0);
}

void CVxrNTView::OnFitCircleOnPolylines() {
  IVParImageSeg3D* record = nullptr;
  IVImageSeg3D* slice = CurrentSlice(&record);
  if (slice == nullptr || record->orientationType != IVParImageSeg3D::kAxial) {
    InfoBox("%s", "You can only fit a circle in a XY view !");
    return;
  }
  CVexoraNTDoc* document = GetDocument();
  MCadModel* model = document != nullptr ? document->GetCore().GetModel() : nullptr;
  if (model == nullptr) return;
  // The polylines' layer is the stored slice of the shown grid slice.
  const int32_t shown = RoundToInt(record->Origin()[2]);
  // Clamped before the cast, because the order takes 16 bits: -3 becomes 0 and 70000 becomes
  // 65535.
  const uint16_t grid = uint16_t(shown < 0 ? 0 : shown > 0xFFFF ? 0xFFFF : shown);
  const MImageOrder* order = slice->GetVolume()->GetSliceOrder().Get();
  // With a slice order the grid slice is translated to the stored slice behind it; without one the
  // two numbers are the same.
  const int32_t layer = order != nullptr ? int32_t(order->GetIndex(grid)) : int32_t(grid);
  CDlgSelectPolylineSet dialog(this);
  dialog.SetDatabase(model->GetPolylineDatabase());
  if (dialog.DoModal() != IDOK || dialog.GetChosenSet() == CDlgSelectPolylineSet::kNoSet) return;
  document->GetCore().FitCircleOnPolylines(uint32_t(dialog.GetChosenSet()), layer);
}

void CVxrNTView::OnSemiAutomaticPlanning() {
  CDlgSemiAutoPlanning dialog(this);
  dialog.DoModal();
}

void CVxrNTView::OnUpdateDisabled(CCmdUI* update) { update->Enable(FALSE); }

// --- Hints ----------------------------------------------------------------------------------------

void CVxrNTView::OnUpdate(CView*, LPARAM value, CObject*) {
  // The value is the address passed by CVexoraNTDoc::UpdateAllViews. A plain framework update has
  // none, and a hint of another project is ignored.
  auto* hint = reinterpret_cast<MUpdateBase*>(value);
  CVexoraNTDoc* document = GetDocument();
  if (hint == nullptr || document == nullptr || hint->GetDocument() != document->GetHintDocument())
    return;
  // The first class that matches handles the hint alone, so the order of these tests decides for a
  // hint that could be cast to more than one of them.
  if (auto* mouse = static_cast<MUpdateMouse*>(hint->Cast(&MUpdateMouse::classMUpdateMouse)))
    return OnModeHint(*mouse);
  if (auto* start = MUpdateObjectManipulateInit::From(hint)) return OnManipulationStart(*start);
  if (auto* step = MUpdateObjectManipulate::From(hint)) return OnManipulationStep(*step);
  if (auto* end = MUpdateObjectManipulateEnd::From(hint)) return OnManipulationEnd(*end);
  if (hint->Cast(&MUpdateSurface::classMUpdateSurface) != nullptr)
    return OnSurfaceHint(*hint, true);
  if (hint->Cast(&MUpdateSTLLink::classMUpdateSTLLink) != nullptr)
    return OnSurfaceHint(*hint, false);
  if (auto* info = static_cast<MUpdateInfo*>(hint->Cast(&MUpdateInfo::classMUpdateInfo)))
    OnInfoHint(*info);
}

void CVxrNTView::OnModeHint(MUpdateMouse& hint) {
  // Frees the edit rasters of all slices when Edit is left, unless the hint marks the change as
  // temporary.
  if (manager_.GetActiveId() == kEdit && hint.temporaryFlag == 0) {
    ForEachSliceEntry([](uint32_t, IVImageSeg3D&, IVParImageSeg3D& record) {
      record.editRaster.ClearSizes();
    });
  }
  // Has to come before the mode changes, because it asks which mode is still active.
  LeaveManipulation(hint.modeId);
  // A mode that this view has not registered cannot be set, and the view falls back to Selection.
  if (!manager_.SetActiveMode(hint.modeId)) manager_.SetActiveMode(kSelection);
  // A label the tool still had pending when another tool was chosen is not placed later.
  if (manager_.GetActiveId() != kLabel) label_->DiscardPending();
  if (auto* edit = static_cast<MUpdateMouseEdit*>(hint.Cast(&MUpdateMouseEdit::classMUpdateMouseEdit))) {
    (void)edit;
    // The rasters are prepared for each slice entry, so that editing can go on when another entry
    // becomes current.
    ForEachSliceEntry([](uint32_t, IVImageSeg3D& slice, IVParImageSeg3D& record) {
      slice.PrepareEditRaster(record);
    });
  } else if (hint.Cast(&MUpdateMouseThreshold::classMUpdateMouseThreshold) != nullptr) {
    bool touched = false;
    ForEachSliceEntry([this, &touched](uint32_t pane, IVImageSeg3D& slice,
                                       IVParImageSeg3D& record) {
      // Thresholding shows its range through the palette, so each record is switched to the
      // preview and its palette rebuilt from the masks and grey values.
      record.shadeChoice = IVParImageSeg2D::kThresholdPreview;
      if (MSegmentation* masks = slice.GetSegmentation())
        record.UpdatePalette(*masks, *slice.GetGreyTable());
      engines2D_[pane].Invalidate(kPassBackground);
      touched = true;
    });
    if (touched) Invalidate();
  }
}

void CVxrNTView::LeaveManipulation(uint32_t next) {
  const uint32_t active = manager_.GetActiveId();
  // Nothing has to be ended when no manipulation mode is active.
  if (active != kObjectRotate && active != kObjectMove) return;
  // Only the marker's visibility changes between the two manipulation modes.
  if (next == kObjectRotate || next == kObjectMove) {
    // The marker belongs to the rotation: it is shown on a change from moving to rotating and
    // hidden the other way round.
    if (next != active) ShowMarker(objectRotate_->GetFeedbackObject(), next == kObjectRotate);
    return;
  }
  MMouseModeObjectManipulate& mode = active == kObjectRotate ? *objectRotate_ : *objectMove_;
  CVexoraNTDoc* document = GetDocument();
  // Ending goes through a hint and not a direct call, so each view of the project applies the
  // result, this one through OnManipulationEnd.
  MUpdateObjectManipulateEnd end(this, document != nullptr ? document->GetHintDocument() : nullptr);
  end.manipulation = mode.GetManipulation();
  end.feedbackObject = mode.GetFeedbackObject();
  end.Send();
}

void CVxrNTView::ShowMarker(const MObjectRef& marker, uint8_t visible) {
  for (MScene* scene : {&scenes2D_[0], &scene3D_}) {
    const uint32_t index = scene->FindObject(marker);
    // An index equal to or above the count means that the scene does not hold the marker.
    if (index < scene->GetObjectCount()) scene->SetObjectFlag(index, visible);
  }
  RedrawAll();
}

void CVxrNTView::RedrawAll() {
  // Marks the hidden engines as well, so a later switch between 2D and 3D does not show an old
  // image.
  engine3D_.Invalidate(kPassAll);
  for (MRenderEngine& engine : engines2D_) engine.Invalidate(kPassAll);
  Invalidate();
}

// Adds the manipulated object to both scenes, whichever is shown, so that a switch during the
// manipulation finds it there.
void CVxrNTView::OnManipulationStart(MUpdateObjectManipulateInit& hint) {
  scene3D_.AddManipulated(hint);
  scenes2D_[0].AddManipulated(hint);
  RedrawAll();
  // Both modes receive the same manipulation before one is activated, so the user can change
  // between rotating and moving without a new start hint.
  objectRotate_->TakeManipulation(hint.manipulation, hint.feedbackObject);
  objectMove_->TakeManipulation(hint.manipulation, hint.feedbackObject);
  if (hint.kind == MUpdateObjectManipulateInit::kRotate)
    manager_.Activate(kObjectRotate, nullptr, 1);
  else if (hint.kind == MUpdateObjectManipulateInit::kMove)
    manager_.Activate(kObjectMove, nullptr, 1);
}

void CVxrNTView::OnManipulationStep(MUpdateObjectManipulate& hint) {
  scene3D_.StepManipulation(hint);
  scenes2D_[0].StepManipulation(hint);
  RedrawAll();
}

void CVxrNTView::OnManipulationEnd(MUpdateObjectManipulateEnd& hint) {
  // Applied to both scenes before the redraw, so slices and 3D show the same final position.
  scene3D_.ApplyManipulation(hint);
  scenes2D_[0].ApplyManipulation(hint);
  RedrawAll();
}

void CVxrNTView::OnSurfaceHint(MUpdateBase& base, bool surface) {
  // OnUpdate has already found the hint to be one of the two derived classes, so the cast to their
  // common base is dereferenced without a test.
  auto& hint = static_cast<MUpdateSTLBased&>(*static_cast<MUpdateSTLBased*>(
      base.Cast(&MUpdateSTLBased::classMUpdateSTLBased)));
  if (surface) {
    // The labels of a mask follow its surface: shown when the mesh is loaded, hidden when it is
    // not. This happens before the 2D return, so the flags are right when the view later enters
    // 3D.
    IVSrf* object = IVSrf::From(hint.object.GetObject());
    if (object != nullptr && (hint.requestKind == 1 || hint.requestKind == 2))
      ShowLabelsOf(object->maskIndex, object->IsMeshLoaded() ? 1 : 0);
    if (!is3D_) return;
    // A new name does not change the picture, so the 3D pass is not redone for it.
    if (hint.requestKind != MUpdateSTLBased::kName && scene3D_.GetObjectCount() > 0)
      engine3D_.Invalidate(kPass3D);
    Invalidate(true);
    return;
  }
  // Objects that are not surfaces are also cut by the slices, so the engine in use is marked in
  // either kind of view.
  if (is3D_) {
    if (scene3D_.GetObjectCount() > 0) engine3D_.Invalidate(kPass3D);
  } else if (scenes2D_[0].GetObjectCount() > 0) {
    engines2D_[0].Invalidate(kPass3D);
  }
  Invalidate(true);
}

void CVxrNTView::ShowLabelsOf(uint32_t mask, uint8_t visible) {
  for (uint32_t i = 0; i < scene3D_.GetObjectCount(); ++i) {
    IVLabel* label = IVLabel::From(scene3D_.GetObject(i));
    // The label's mask is signed; a negative one turns into a very large number and matches no
    // ordinary mask index.
    if (label != nullptr && uint32_t(label->GetMask()) == mask) scene3D_.SetObjectFlag(i, visible);
  }
}

bool CVxrNTView::HasVisibleSurface(uint32_t mask) const {
  for (uint32_t i = 0; i < scene3D_.GetObjectCount(); ++i) {
    IVObject* object = scene3D_.GetObject(i);
    IVSrf* surface = IsSurface(object) ? IVSrf::From(object) : nullptr;
    // A loaded mesh is what counts as visible; the display flag of the scene entry is not looked
    // at.
    if (surface != nullptr && surface->maskIndex == mask && surface->IsMeshLoaded()) return true;
  }
  return false;
}

void CVxrNTView::OnInfoHint(MUpdateInfo& hint) {
  CVexoraNTDoc* document = GetDocument();
  // Used by the cases that must not react to a hint this view sent, since the sender receives its
  // own hints too.
  const bool own = hint.IsSentBy(this);
  switch (hint.GetCode()) {
    case MUpdateInfo::kSliceMoved: {
      auto* sender = static_cast<IVScene*>(hint.GetPointer(1));
      // Reverses the cast made in SendSliceMoved: back to IVScene first, then checked down to
      // MScene.
      const MScene* senderScene = dynamic_cast<MScene*>(sender);
      if (senderScene == nullptr) return;
      const uint32_t index = uint32_t(hint.GetInt(0));
      if (index >= senderScene->GetObjectCount()) return;
      IVObject* object = senderScene->GetObject(index);
      IVPar* record = senderScene->GetObjectPar(index);
      bool found = false;
      for (uint32_t pane = 0; pane < kPanes2D; ++pane) {
        MScene& scene = scenes2D_[pane];
        // The sender's own pane has been marked already by the code that moved the slice.
        if (&scene == senderScene) continue;
        const uint32_t at = scene.FindObjectByPar(object, record);
        if (at >= scene.GetObjectCount()) continue;
        found = true;
        // If the moved slice is the one this pane shows, its background must be redone. If it is
        // another entry, only what is drawn directly over the picture changes.
        engines2D_[pane].Invalidate(scene.GetObjectPar(at) == scene.GetCurrentPar()
                                        ? kPassBackground
                                        : kPassDirect);
      }
      if (found) Invalidate();
      return;
    }
    case MUpdateInfo::kContrast: {
      // With value 0 the change is meant for the active view alone; any other value reaches all
      // views.
      if (hint.GetInt(0) == 0 && !active_) return;
      if (document == nullptr) return;
      const MProjectData& project = document->GetCore().GetProject();
      bool any = false;
      ForEachSliceEntry([&](uint32_t pane, IVImageSeg3D& slice, IVParImageSeg3D& record) {
        any = true;
        const MGreyWindow12& greys = *slice.GetGreyTable();
        // The project's limits are translated by the grey table into 8-bit display values, which
        // is what the record's window is compared with and built from.
        const uint8_t low = greys.DisplayOf(project.contrastLow);
        const uint8_t high = greys.DisplayOf(project.contrastHigh);
        // Leaves only this entry, not the loop: an unchanged window needs neither a rebuild nor a
        // new background.
        if (record.greyWindow.GetLow() == low && record.greyWindow.GetHigh() == high) return;
        record.greyWindow.Build(low, high);
        if (manager_.GetActiveId() == kThresholding && slice.GetSegmentation() != nullptr)
          record.UpdatePalette(*slice.GetSegmentation(), greys);
        engines2D_[pane].Invalidate(kPassBackground);
      });
      if (any) Invalidate();
      return;
    }
    case MUpdateInfo::kThreshold: {
      MSegmentation* masks =
          document != nullptr ? document->GetCore().GetProject().FindSegmentation() : nullptr;
      // Subcode 0 stores the new limits in the current mask and shows them at once. 1 and 2 end
      // the tool, and only if it is active. Each view stores the same limits again, which changes
      // nothing further.
      if (hint.GetSubCode() == 0 && masks != nullptr) {
        if (MMask* mask = masks->GetMask(masks->GetCurrent()))
          mask->SetThreshold(uint16_t(hint.GetInt(0)), uint16_t(hint.GetInt(1)), 0, 1);
        bool any = false;
        ForEachSliceEntry([&](uint32_t pane, IVImageSeg3D& slice, IVParImageSeg3D& record) {
          record.UpdatePalette(*masks, *slice.GetGreyTable());
          engines2D_[pane].Invalidate(kPassBackground);
          any = true;
        });
        if (any) Invalidate();
      } else if (hint.GetSubCode() == 1 || hint.GetSubCode() == 2) {
        if (manager_.GetActiveId() == kThresholding) manager_.Activate(kSelection, nullptr, 1);
      }
      return;
    }
    case 5:
    case MUpdateInfo::kProjectOpened:
      RebuildScenes();
      return;
    case MUpdateInfo::kMask:
      OnMaskHint(hint);
      return;
    case MUpdateInfo::kRegionGrowing:
    case MUpdateInfo::kCavityFill: {
      IVImageSeg3D* slice = document != nullptr ? document->GetCore().GetImageSlice() : nullptr;
      // The pointer names the segmentation that was worked on; a view of another one has nothing
      // to redraw.
      if (slice != nullptr && hint.GetPointer(0) == slice->GetSegmentation()) {
        engines2D_[0].Invalidate(kPassBackground);
        Invalidate();
      }
      return;
    }
    case MUpdateInfo::kEditSettings: {
      if (own) return;
      ForEachSliceEntry([&hint](uint32_t, IVImageSeg3D&, IVParImageSeg3D& record) {
        // The subcode is a bit set: bit 1 brings the brush in values 0 to 3, bit 2 the operation
        // and threshold index in values 4 and 5. A subcode of 3 changes both, and the 2 sent by
        // OnKeyUp leaves the brush alone.
        if (hint.GetSubCode() & 1) {
          record.editBrush.SetSameSize(hint.GetInt(3) == 1);
          // The brush is rebuilt for the first dimension of this record's raster, so entries with
          // rasters of different sizes each need their own.
          record.editBrush.Rebuild(hint.GetInt(1), hint.GetInt(2),
                                   int32_t(record.editRaster.GetSize(0)),
                                   uint16_t(hint.GetInt(0)));
        }
        if (hint.GetSubCode() & 2) {
          record.editOperation = uint32_t(hint.GetInt(4));
          record.thresholdIndex = uint16_t(hint.GetInt(5));
        }
      });
      return;
    }
    case MUpdateInfo::kModified:
      for (MRenderEngine& engine : engines2D_) engine.Invalidate(kPassBackground);
      Invalidate(true);
      return;
    case MUpdateInfo::kObjectCreated:
      OnObjectCreated(hint);
      return;
    case MUpdateInfo::kObjectChanged:
      OnObjectChanged(hint);
      return;
    case MUpdateInfo::kSlicePosition: {
      if (!active_ || own) return;
      // Bit 2 orders the view to go to the slice in value 2; bit 4, below, makes it report its
      // current slices.
      if (hint.GetSubCode() & 2) {
        for (uint32_t pane = 0; pane < kPanes2D; ++pane) {
          MScene& scene = scenes2D_[pane];
          IVImageSeg3D* slice = IVImageSeg3D::From(scene.GetCurrentObject());
          IVParImageSeg3D* record = SliceRecordOf(scene.GetCurrentPar());
          if (slice == nullptr || record == nullptr) continue;
          int32_t index = hint.GetInt(2);
          const MImageOrder* order = slice->GetVolume()->GetSliceOrder().Get();
          if (record->orientationType == IVParImageSeg3D::kAxial && order != nullptr) {
            // Translates to the stored slice and back, so all indices that share one stored slice
            // lead to the same position. The clamp keeps the cast to 16 bits from wrapping: -1
            // becomes 0.
            const uint16_t stored = uint16_t(index < 0 ? 0 : index > 0xFFFF ? 0xFFFF : index);
            index = order->GetPosition(order->GetIndex(stored));
          }
          slice->SetSliceIndex(*record, index);
          engines2D_[pane].Invalidate(kPassBackground);
        }
        Invalidate();
      }
      if (hint.GetSubCode() & 4)
        for (uint32_t pane = 0; pane < kPanes2D; ++pane) SendSliceMoved(pane);
      return;
    }
    case MUpdateInfo::kObjectDeleted:
      OnObjectDeleted(hint);
      return;
    case MUpdateInfo::kIndicators: {
      for (uint32_t pane = 0; pane < kPanes2D; ++pane) {
        if (IVParImageSeg3D* record = SliceRecordOf(scenes2D_[pane].GetCurrentPar())) {
          // An exclusive or, so the same hint switches the indicator on and then off again.
          record->displayFlags ^= uint32_t(hint.GetSubCode());
          engines2D_[pane].Invalidate(kPassBackground);
        }
      }
      Invalidate(true);
      return;
    }
    case MUpdateInfo::kDisplayChoices2D: {
      ForEachSliceEntry([&](uint32_t pane, IVImageSeg3D& slice, IVParImageSeg3D& record) {
        // Bit 1 and bit 2 tell which of the two values the hint brings; the choice without its bit
        // keeps its value. The palette is rebuilt after both, since it depends on them.
        if (hint.GetSubCode() & 1) record.shadeChoice = uint16_t(hint.GetInt(0));
        if (hint.GetSubCode() & 2) record.maskDisplayChoice = uint16_t(hint.GetInt(1));
        if (MSegmentation* masks = slice.GetSegmentation())
          record.UpdatePalette(*masks, *slice.GetGreyTable());
        engines2D_[pane].Invalidate(kPassBackground);
      });
      Invalidate(true);
      return;
    }
    case MUpdateInfo::kGantryTilt: {
      if (hint.GetSubCode() == 0) return;
      RECT client;
      GetClientRect(&client);
      // The slice's size or aspect ratio may have changed with the tilt, so the engine is fitted
      // anew.
      if (FitSlice(client.right, client.bottom)) engines2D_[0].Invalidate(kPassBackground);
      Invalidate(true);
      return;
    }
    case MUpdateInfo::kCreationFeedback:
      // The feedback of an object being drawn belongs to the view in which it is drawn.
      if (own) Invalidate(true);
      return;
    case MUpdateInfo::kImageOrientation: {
      if (document == nullptr) return;
      GiveCreationModesAxis(*document->GetCore().GetImageAxis());
      IVImageSeg3D* slice = document->GetCore().GetImageSlice();
      for (uint32_t pane = 0; pane < kPanes2D; ++pane) {
        engines2D_[pane].Invalidate(kPass3D);
        // The new axis has to be in the scene before its element transforms are computed from it.
        if (slice != nullptr && slice->GetAxisOrient() != nullptr)
          scenes2D_[pane].IVAxisOrient::CopyFrom(*slice->GetAxisOrient());
        scenes2D_[pane].UpdateElementTransforms();
      }
      if (scene3D_.GetObjectCount() > 0) {
        engine3D_.Invalidate(kPass3D);
        scene3D_.UpdateElementTransforms();
      }
      Invalidate(true);
      return;
    }
    case MUpdateInfo::kViewKind:
      OnViewKindHint(hint);
      return;
    case MUpdateInfo::kViewDirection:
      // Only the active view turns. The others keep their direction, although they receive the
      // hint as well.
      if (!active_) return;
      scene3D_.SetViewDirection(hint.GetInt(0));
      Invalidate();
      return;
    case MUpdateInfo::kObjectDisplay:
      OnObjectVisibility(hint);
      return;
    default:
      return;
  }
}

// Fills both scenes again from the document. The slice records are created anew here and not taken
// from the document, so every slice starts at its middle. Both scenes are emptied first, or the
// objects would appear twice.
void CVxrNTView::RebuildScenes() {
  CVexoraNTDoc* document = GetDocument();
  if (document == nullptr) return;
  MDocument& core = document->GetCore();
  MScene& scene = scenes2D_[0];
  scene.RemoveAll();
  scene3D_.RemoveAll();
  // The document's image slice heads its objects: the rebuild shows it in every 2D view.
  const auto addSlice = [this, &scene](const MObjectRef& object) {
    IVImageSeg3D* slice = IVImageSeg3D::From(object);
    MObjectRef handle("IVParImageSeg3D");
    IVParImageSeg3D* record = IVParImageSeg3D::From(handle.GetObject());
    if (slice == nullptr || record == nullptr) return;
    scene.AddObject(object, handle);
    if (MSegmentation* masks = slice->GetSegmentation())
      record->UpdatePalette(*masks, *slice->GetGreyTable());
    // The view number chooses the orientation: 0 and 3 axial, 1 coronal, 2 sagittal. The position
    // is half the axis size, so 100 slices start at 50.
    switch (viewNumber_ % 3) {
      case 0:
        record->SetOrientation(IVParImageSeg3D::kAxial, float(slice->GetAxisSize(2)) / 2);
        break;
      case 1:
        record->SetOrientation(IVParImageSeg3D::kCoronal, float(slice->GetAxisSize(1)) / 2);
        break;
      default:
        record->SetOrientation(IVParImageSeg3D::kSagittal, float(slice->GetAxisSize(0)) / 2);
        break;
    }
  };
  // Added before the loop so that it is entry 0, which is made current below. The loop therefore
  // leaves this image out and adds only other ones.
  if (core.GetImageSlice() != nullptr) addSlice(core.GetImageSliceObject());
  MObjectList& objects = core.GetObjects();
  MObjectList& records = core.GetRecords();
  for (uint32_t i = 0; i < objects.GetCount(); ++i) {
    const MObjectRef& object = *objects.GetAt(i);
    IVObject* visual = IVObject::From(object.GetObject());
    if (IVImageSeg3D::From(object) != nullptr) {
      if (IVImageSeg3D::From(object) != core.GetImageSlice()) addSlice(object);
    } else if (IsSurface(visual)) {
      scene3D_.AddObject(object, *records.GetAt(i));
      // Labels already in the scene are shown here, and labels that come later ask
      // HasVisibleSurface, so the order of surface and label in the list does not matter.
      if (IVSrf* surface = IVSrf::From(object.GetObject()); surface->IsMeshLoaded())
        ShowLabelsOf(surface->maskIndex, 1);
    } else if (IVLabel* label = IVLabel::From(object.GetObject())) {
      scene.AddObject(object, *records.GetAt(i));
      scene3D_.AddObject(object, *records.GetAt(i));
      scene3D_.SetObjectFlag(scene3D_.GetObjectCount() - 1,
                             HasVisibleSurface(uint32_t(label->GetMask())) ? 1 : 0);
    } else {
      scene.AddObject(object, *records.GetAt(i));
      scene3D_.AddObject(object, *records.GetAt(i));
    }
  }
  AddCoordSystem(core);
  if (scene.GetObjectCount() > 0) scene.SetCurrentEntry(0);
  RECT client;
  GetClientRect(&client);
  // Left out in 3D, where the 2D engine keeps its token size until SwitchTo2D fits it.
  if (!is3D_) FitSlice(client.right, client.bottom);
  for (MRenderEngine& engine : engines2D_) engine.Invalidate(kPassAll);
  engine3D_.Invalidate(kPassAll);
  Invalidate();
}

void CVxrNTView::OnMaskHint(MUpdateInfo& hint) {
  CVexoraNTDoc* document = GetDocument();
  if (hint.IsSentBy(this)) return;
  const int32_t sub = hint.GetSubCode();
  // Takes over the visible masks only when the sender has filled value 2; a set without it would
  // otherwise be read as a real choice.
  if (sub == MUpdateInfo::kMaskDisplaySet && hint.IsSet(2)) {
    if (IVParImageSeg2D* record = IVParImageSeg2D::From(scenes2D_[0].GetCurrentPar())) {
      record->visibleMasks = uint32_t(hint.GetInt(2));
      engines2D_[0].Invalidate(kPassBackground);
      Invalidate();
    }
  }
  // -1 stands for every change. Other subcodes without one of these bits need no new palette or
  // background.
  if (!(sub == -1 || (sub & (0x01 | 0x10 | 0x80 | 0x100)) != 0)) return;
  if (is3D_) {
    // A 3D view shows no mask palette. It only takes over the shared background and redoes its
    // objects.
    if (sub & (0x100 | 0x80)) {
      engine3D_.SetBackground(background3D_);
      if (scene3D_.GetObjectCount() > 0) engine3D_.Invalidate(kPass3D);
      Invalidate();
    }
    return;
  }
  MSegmentation* masks =
      document != nullptr ? document->GetCore().GetProject().FindSegmentation() : nullptr;
  bool touched = false;
  ForEachSliceEntry([&](uint32_t pane, IVImageSeg3D& slice, IVParImageSeg3D& record) {
    if (slice.GetSegmentation() != hint.GetPointer(0) || masks == nullptr) return;
    // The visible masks are 32 bits, and shifting by 32 or more is undefined, hence the test. The
    // current mask is made visible: mask 3 sets the bit of value 8.
    if (masks->GetCurrent() < 32) record.visibleMasks |= 1u << masks->GetCurrent();
    record.UpdatePalette(*masks, *slice.GetGreyTable());
    engines2D_[pane].Invalidate(kPassBackground);
    touched = true;
  });
  if (touched) Invalidate();
}

void CVxrNTView::OnObjectCreated(MUpdateInfo& hint) {
  MObjectRef object, record;
  object.AssignObject(hint.GetObject(0));
  // The record is optional; without it the object is added with an empty handle.
  if (hint.IsSet(1)) record.AssignObject(hint.GetObject(1));
  IVObject* visual = IVObject::From(object.GetObject());
  if (visual == nullptr) return;
  MScene& scene = scenes2D_[0];
  const bool profile = IVImageProfile::From(object.GetObject()) != nullptr;
  if (profile) {
    // At most one profile is kept, so the old one goes before the new one is added. Counting down
    // means that a removal does not shift the entries still to be checked.
    for (uint32_t i = scene.GetObjectCount(); i-- > 0;)
      if (IVImageProfile::From(scene.GetObject(i)) != nullptr) scene.RemoveObjectAt(i);
  }
  const bool surface = IsSurface(visual);
  // The kind decides the scene: a surface goes to 3D only, a profile or an image slice to 2D only,
  // and a label or any other object to both.
  if (!surface) scene.AddObject(object, record);
  if (IVLabel* label = IVLabel::From(object.GetObject())) {
    scene3D_.AddObject(object, record);
    scene3D_.SetObjectFlag(scene3D_.GetObjectCount() - 1,
                           HasVisibleSurface(uint32_t(label->GetMask())) ? 1 : 0);
  } else if (surface) {
    scene3D_.AddObject(object, record);
    IVSrf* srf = IVSrf::From(object.GetObject());
    if (srf != nullptr && srf->IsMeshLoaded()) ShowLabelsOf(srf->maskIndex, 1);
  } else if (!profile && IVImageSeg3D::From(object) == nullptr) {
    scene3D_.AddObject(object, record);
  }
  // The entry just added is the last one, hence count - 1. Surfaces are left out, as nothing was
  // added to the 2D scene for them.
  if (!surface && scene.GetObjectCount() > 0) scene.MoveEntryToFront(scene.GetObjectCount() - 1);
  for (MRenderEngine& engine : engines2D_) engine.Invalidate(kPass3D);
  engine3D_.Invalidate(kPass3D);
  Invalidate(true);
}

void CVxrNTView::OnObjectChanged(MUpdateInfo& hint) {
  MDynBase* object = hint.GetObject(0);
  // A changed label takes the colour of its mask in every scene that holds it; for other objects
  // it is enough to redo the 3D pass of the engine in use.
  if (IVLabel* label = IVLabel::From(object)) {
    CVexoraNTDoc* document = GetDocument();
    MSegmentation* masks =
        document != nullptr ? document->GetCore().GetProject().FindSegmentation() : nullptr;
    const int32_t index = label->GetMask();
    // The range is tested before the mask is fetched, because the result is used at once without a
    // null test.
    if (masks != nullptr && index >= 0 && index < MMaskTable::kMaskCount) {
      const MColor colour = masks->GetMask(uint16_t(index))->GetColor();
      const auto recolour = [&colour, label](MScene& scene, MRenderEngine& engine) {
        for (uint32_t i = 0; i < scene.GetObjectCount(); ++i) {
          // Both sides must be IVObject pointers for the comparison to mean the same object.
          if (scene.GetObject(i) != static_cast<IVObject*>(label)) continue;
          if (auto* record = dynamic_cast<IVParSTLData*>(scene.GetObjectPar(i))) {
            record->lineColor = colour;
            record->colors[2] = colour;
          }
          engine.Invalidate(kPassAll);
        }
      };
      for (uint32_t pane = 0; pane < kPanes2D; ++pane) recolour(scenes2D_[pane], engines2D_[pane]);
      recolour(scene3D_, engine3D_);
    }
  } else if (is3D_) {
    if (scene3D_.GetObjectCount() > 0) engine3D_.Invalidate(kPass3D);
  } else if (scenes2D_[0].GetObjectCount() > 0) {
    engines2D_[0].Invalidate(kPass3D);
  }
  Invalidate(true);
}

void CVxrNTView::OnObjectDeleted(MUpdateInfo& hint) {
  MObjectRef object;
  object.AssignObject(hint.GetObject(0));
  if (object.GetObject() == nullptr) return;
  bool redraw = false;
  for (uint32_t pane = 0; pane < kPanes2D; ++pane) {
    MScene& scene = scenes2D_[pane];
    if (scene.RemoveObject(object) && scene.GetObjectCount() > 0) {
      engines2D_[pane].Invalidate(kPassAll);
      redraw = true;
    }
  }
  IVSrf* surface = IsSurface(IVObject::From(object.GetObject())) ? IVSrf::From(object.GetObject())
                                                                 : nullptr;
  // Removing an entry shifts the ones behind it, so the object is searched again each time. The
  // loop ends when the search gives an index that is not below the current count.
  for (uint32_t at = scene3D_.FindObject(object); at < scene3D_.GetObjectCount();
       at = scene3D_.FindObject(object)) {
    engine3D_.Invalidate(kPass3D);
    scene3D_.RemoveObjectAt(at);
    redraw = true;
    if (surface != nullptr) {
      // The labels on a deleted surface leave the 3D scene with it. Counting down keeps the
      // remaining indices valid after each removal.
      for (uint32_t i = scene3D_.GetObjectCount(); i-- > 0;) {
        IVLabel* label = IVLabel::From(scene3D_.GetObject(i));
        if (label != nullptr && uint32_t(label->GetMask()) == surface->maskIndex)
          scene3D_.RemoveObjectAt(i);
      }
    }
  }
  if (redraw) Invalidate(true);
}

void CVxrNTView::OnObjectVisibility(MUpdateInfo& hint) {
  MObjectRef object;
  object.AssignObject(hint.GetObject(0));
  if (object.GetObject() == nullptr) return;
  // Exactly 1 shows the object; any other value hides it.
  const uint8_t visible = hint.GetInt(1) == 1 ? 1 : 0;
  // A dependency keeps a display flag of its own, which must agree with the flags of the scene
  // entries set below.
  if (IVDependency* dependency = IVDependency::From(object.GetObject()))
    dependency->SetDisplayFlag(visible);
  bool found = false;
  for (uint32_t pane = 0; pane < kPanes2D; ++pane) {
    const uint32_t at = scenes2D_[pane].FindObject(object);
    if (at >= scenes2D_[pane].GetObjectCount()) continue;
    scenes2D_[pane].SetObjectFlag(at, visible);
    engines2D_[pane].Invalidate(kPassAll);
    found = true;
  }
  const uint32_t at = scene3D_.FindObject(object);
  if (at < scene3D_.GetObjectCount()) {
    scene3D_.SetObjectFlag(at, visible);
    engine3D_.Invalidate(kPass3D);
    found = true;
  }
  if (found) Invalidate(true);
}

void CVxrNTView::OnViewKindHint(MUpdateInfo& hint) {
  // Only the active 3D view takes the settings, and not from its own hint, which would merely
  // repeat what it already has.
  if (hint.IsSentBy(this) || !active_ || !is3D_) return;
  IVParEngine settings = engine3D_.GetSettings();
  settings.pixelFormat = hint.GetInt(1) != 0 ? IVEngine::kPixelLayered : IVEngine::kPixelTrueColour;
  if (hint.GetInt(2) != 0)
    settings.renderFlags |= IVParEngine::kDepthShading;
  else
    settings.renderFlags &= ~IVParEngine::kDepthShading;
  // The colour is optional. Since the member is static, storing it here changes it for all views,
  // and each gives it to its engine when it next sets its background.
  if (hint.IsSet(3) && hint.GetPointer(3) != nullptr)
    background3D_ = *static_cast<const MColor*>(hint.GetPointer(3));
  engine3D_.SetSettings(settings);
  engine3D_.SetBackground(background3D_);
  engine3D_.Invalidate(kPassAll);
  Invalidate(true);
}
