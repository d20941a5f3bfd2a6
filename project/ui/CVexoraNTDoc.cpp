/*
 * Connects the windowless project core to the framework's document and to the dialogs. Framework
 * calls such as open, save and close are passed to core_, and command handlers ask for their input
 * in a dialog first and call core_ only after OK. Hints go the other way: core_ calls
 * UpdateAllViews on this object, which hands them to the views. The constructor and destructor set
 * up and withdraw that link. Reopening a reorganised project needs a strict order, since closing
 * deletes this object.
 */
#include "project/ui/CVexoraNTDoc.h"

#include <cstring>
#include <string>
#include <vector>

#include "foundation/MessageBoxes.h"
#include "app/AppSettings.h"
#include "platform/ui/CDocTemplate.h"
#include "platform/ui/CWinApp.h"
#include "project/ui/CDlgBackupProject.h"
#include "project/ui/CDlgOrganizeImages.h"
#include "platform/ui/CommonDialogs.h"
#include "foundation/MessagePump.h"
#include "imaging/MSegmentation.h"
#include "implant/ui/DentalExportPath.h"
#include "cad/CadObjectForms.h"
#include "cad/MCadModel.h"
#include "cad/ui/CDlgCadInfo.h"
#include "cad/ui/CDlgCurveFitParameters.h"
#include "cad/ui/CDlgSelectPolylineSet.h"
#include "cad/ui/CDlgSurfaceFitParameters.h"
#include "objects/IVPoint.h"
#include "objects/ui/CDlgPointInfo.h"
#include "surface/ui/CDlgCalculate3D.h"
#include "surface/ui/CDlgCreatePolylines.h"

// The ranges rely on neighbouring ids: 33063 to 33066 covers line, circle, plane and cylinder, and
// 33027 to 33029 covers sphere, plane and cylinder. The sphere entry (33068) and the line fit
// (33031) lie apart from them and get ranges of one id.
IMPLEMENT_DYNCREATE(CVexoraNTDoc, CDocument)
BEGIN_MESSAGE_MAP(CVexoraNTDoc, CDocument)
ON_COMMAND(CVexoraNTDoc::kLoadStlFile, OnLoadStlFile)
ON_COMMAND(CVexoraNTDoc::kExportIges, OnExportIges)
ON_COMMAND(CVexoraNTDoc::kCalculate3D, OnCalculate3D)
ON_COMMAND(CVexoraNTDoc::kCreatePolylines, OnCreatePolylines)
ON_COMMAND_RANGE(CVexoraNTDoc::kEnterPoint, CVexoraNTDoc::kEnterPoint, OnKeyboardEntry)
ON_COMMAND_RANGE(CVexoraNTDoc::kEnterLine, CVexoraNTDoc::kEnterCylinder, OnKeyboardEntry)
ON_COMMAND_RANGE(CVexoraNTDoc::kEnterSphere, CVexoraNTDoc::kEnterSphere, OnKeyboardEntry)
ON_COMMAND_RANGE(CVexoraNTDoc::kFitSphere, CVexoraNTDoc::kFitCylinder, OnFitOnPolylines)
ON_COMMAND_RANGE(CVexoraNTDoc::kFitLine, CVexoraNTDoc::kFitLine, OnFitOnPolylines)
ON_COMMAND(CVexoraNTDoc::kFitCurves, OnFitCurves)
ON_COMMAND(CVexoraNTDoc::kFitSurface, OnFitSurface)
ON_COMMAND(CVexoraNTDoc::kOrganizeImages, OnOrganizeImages)
ON_COMMAND(CVexoraNTDoc::kExportImplants, OnExportImplants)
ON_COMMAND(CVexoraNTDoc::kExportDentalPolylines, OnExportDentalPolylines)
ON_COMMAND(CVexoraNTDoc::kImportDentalPlan, OnImportDentalPlan)
END_MESSAGE_MAP()

namespace {

// The keyboard entries of the CAD primitives: the command, the form and the class it creates.
struct PrimitiveEntry {
  UINT command;
  CadForm form;
  const char* className;
};
// OnKeyboardEntry searches this table by command. A new primitive needs a row here and an id
// inside a mapped range; a command without a row does nothing.
constexpr PrimitiveEntry kPrimitiveEntries[] = {
    {CVexoraNTDoc::kEnterLine, CadForm::kLine, "IVLine"},
    {CVexoraNTDoc::kEnterCircle, CadForm::kCircle, "IVCircle"},
    {CVexoraNTDoc::kEnterPlane, CadForm::kPlane, "IVPlane"},
    {CVexoraNTDoc::kEnterCylinder, CadForm::kCylinder, "IVCylinder"},
    {CVexoraNTDoc::kEnterSphere, CadForm::kSphere, "IVSphere"},
};

}  // namespace

CVexoraNTDoc::CVexoraNTDoc() { core_.SetViews(this); }

// The body runs before core_ is destroyed, so the core no longer holds a pointer to this
// half-destroyed object while it is torn down itself.
CVexoraNTDoc::~CVexoraNTDoc() { core_.SetViews(nullptr); }

void CVexoraNTDoc::SetTitle(const char*) {
  CDocument::SetTitle(core_.GetProject().PatientName().c_str());
}

void CVexoraNTDoc::SetPathName(const char*, BOOL addToMru) {
  CDocument::SetPathName(core_.GetProject().GetPath().GetPath(), addToMru);
  // Set after the path, so the patient name stands whatever title the base call left.
  SetTitle(nullptr);
}

// The result is FALSE on both paths; the message appears only when the base class was ready to
// make a new document.
BOOL CVexoraNTDoc::OnNewDocument() {
  if (CDocument::OnNewDocument())
    InfoBox("%s", "Sorry, this function has not yet been implemented.");
  return FALSE;
}

BOOL CVexoraNTDoc::OnOpenDocument(const char* path) {
  CString extension;
  // Without a template, or when the template has no filter extension, the project is opened as one
  // of the current kind.
  const bool old = GetDocTemplate() != nullptr &&
                   GetDocTemplate()->GetDocString(extension, CDocTemplate::filterExt) &&
                   std::strcmp(extension.GetString(), ".vxr") == 0;
  return core_.Open(MFileName(path), old) ? TRUE : FALSE;
}

BOOL CVexoraNTDoc::OnSaveDocument(const char*) { return core_.Save() ? TRUE : FALSE; }

void CVexoraNTDoc::OnCloseDocument() {
  core_.Close();
  // Comes last because the base call can delete this document, core_ included.
  CDocument::OnCloseDocument();
}

BOOL CVexoraNTDoc::DoFileSave() { return DoSave(GetPathName().GetString(), TRUE); }

void CVexoraNTDoc::UpdateAllViews(MUpdateBase& hint) {
  // The views get the address of the caller's hint, so it is valid only during this call. No
  // sender is named, so the view that sent the hint receives it too and has to recognise itself
  // with IsSentBy.
  CDocument::UpdateAllViews(nullptr, reinterpret_cast<LPARAM>(&hint), nullptr);
}

void CVexoraNTDoc::OnLoadStlFile() {
  MFileName start;
  GetDialogDirectory(start);
  CFileDialog dialog(TRUE, "stl", nullptr,
                     OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST |
                         OFN_ALLOWMULTISELECT,
                     "STL Files (*.stl)|*.stl||");
  dialog.m_ofn.lpstrTitle = "Import STL-files";
  // The dialog structure stores only the pointer, so start has to live until DoModal has returned.
  dialog.m_ofn.lpstrInitialDir = start.GetPath();
  if (dialog.DoModal() != IDOK) return;
  std::vector<MFileName> paths;
  for (const std::string& path : dialog.GetPathNames()) paths.emplace_back(path.c_str());
  core_.LoadStlFiles(paths);
}

void CVexoraNTDoc::OnExportIges() {
  // Kept in a named string because lpstrInitialDir below points into it while the dialog is open.
  const std::string directory = core_.GetProject().GetDirectory();
  CFileDialog dialog(FALSE, "igs", core_.GetProject().PatientName().c_str(),
                     OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "IGES Files (*.igs)|*.igs||");
  dialog.m_ofn.lpstrTitle = "Export Iges model";
  dialog.m_ofn.lpstrInitialDir = directory.c_str();
  if (dialog.DoModal() != IDOK) return;
  // Handles the waiting messages, such as the repaint of what the dialog covered, before the
  // export occupies the thread.
  PumpMessages();
  core_.ExportIges(MFileName(dialog.GetPathName().GetString()));
}

void CVexoraNTDoc::OnOrganizeImages() {
  CDlgOrganizeImages dialog;
  dialog.SetProject(core_.GetProject());
  if (dialog.DoModal() != IDOK) return;
  // The backup is offered while the project file still has its old content. The dialog's result is
  // not looked at, so cancelling it does not stop the reorganising.
  CDlgBackupProject backup;
  backup.SetProject(&core_.GetProject());
  backup.DoModal();
  // Written before this document closes, so that a failure (its message shown) loses nothing.
  MProjectData& changed = dialog.GetProject();
  if (!changed.Write()) return;
  const std::string path = changed.GetPath().GetPath();
  // The new record is already on disk, so what this document still holds must not count as unsaved
  // changes when it closes.
  SetModifiedFlag(FALSE);
  OnCloseDocument();  // deletes this document: nothing of it is used below
  if (CWinApp* app = AfxGetApp()) app->OpenDocumentFile(path.c_str());
}

void CVexoraNTDoc::OnExportImplants() {
  // An empty path means that no file was chosen, and nothing is exported.
  const std::string path = AskDentalExportPath("cyl1");
  if (!path.empty()) core_.ExportImplants(MFileName(path.c_str()));
}

void CVexoraNTDoc::OnExportDentalPolylines() {
  const std::string path = AskDentalExportPath("poly1");
  if (!path.empty()) core_.ExportDentalPolylines(MFileName(path.c_str()));
}

void CVexoraNTDoc::OnImportDentalPlan() { core_.ImportDentalPlan(); }

void CVexoraNTDoc::OnCalculate3D() {
  MSegmentation* masks = core_.GetProject().FindSegmentation();
  if (masks == nullptr) return;
  CDlgCalculate3D dialog;
  dialog.DoModalFor(core_, *masks);
}

void CVexoraNTDoc::OnCreatePolylines() {
  if (!MDocument::IsImageDataAvailable()) {
    InfoBox("%s",
            "Unable to calculate polylines while the image data has been unloaded.\nPlease "
            "disable all 3D views and try again.");
    return;
  }
  MSegmentation* masks = core_.GetProject().FindSegmentation();
  if (masks == nullptr) return;
  CDlgCreatePolylines dialog;
  dialog.DoModalFor(core_, *masks);
}

void CVexoraNTDoc::OnKeyboardEntry(UINT id) {
  // The point is missing from the primitive table because it has a form of its own and a StoreTo
  // that reports no failure.
  if (id == kEnterPoint) {
    CDlgPointInfo dialog;
    dialog.SetNewObjectMode();
    if (dialog.DoModal() != IDOK) return;
    MObjectRef object("IVPoint");
    IVPoint* point = IVPoint::From(object);
    if (point == nullptr) return;
    dialog.StoreTo(*point);
    core_.AddEnteredObject(object);
    return;
  }
  for (const PrimitiveEntry& entry : kPrimitiveEntries) {
    if (entry.command != id) continue;
    CDlgCadInfo dialog(entry.form, nullptr);
    dialog.SetNewObjectMode();
    if (dialog.DoModal() != IDOK) return;
    // Created only after OK, so Cancel leaves no object behind. If the class gives no object, or
    // StoreTo refuses the typed values, nothing reaches the core.
    MObjectRef object(entry.className);
    if (object.GetObject() == nullptr || !dialog.StoreTo(*object.GetObject())) return;
    core_.AddEnteredObject(object);
    return;
  }
}

// Runs a fit dialog over the CAD model's polyline database → true when OK chose a set.
template <class Dialog>
static bool ChooseFitSet(MDocument& document, Dialog& dialog) {
  MCadModel* model = document.GetModel();
  if (model == nullptr) return false;
  dialog.SetDatabase(model->GetPolylineDatabase());
  // The test for a set of 0 or above is what lets the callers cast the choice to uint32_t; -1
  // would turn into 4294967295.
  return dialog.DoModal() == IDOK && dialog.GetChosenSet() >= 0;
}

void CVexoraNTDoc::OnFitOnPolylines(UINT id) {
  CDlgSelectPolylineSet dialog;
  if (!ChooseFitSet(core_, dialog)) return;
  // Cylinder is the remaining case and is not compared. An id newly mapped to this handler needs
  // its own test here, or it would be fitted as a cylinder.
  const MDocument::FitKind kind = id == kFitLine     ? MDocument::FitKind::kLine
                                  : id == kFitSphere ? MDocument::FitKind::kSphere
                                  : id == kFitPlane  ? MDocument::FitKind::kPlane
                                                     : MDocument::FitKind::kCylinder;
  core_.FitOnPolylines(kind, uint32_t(dialog.GetChosenSet()));
}

void CVexoraNTDoc::OnFitCurves() {
  CDlgCurveFitParameters dialog;
  if (!ChooseFitSet(core_, dialog)) return;
  const CurveFitParameters& p = dialog.GetParameters();
  core_.FitCurves(uint32_t(dialog.GetChosenSet()), {p.order, p.controlPoints, p.closed != 0});
}

void CVexoraNTDoc::OnFitSurface() {
  CDlgSurfaceFitParameters dialog;
  if (!ChooseFitSet(core_, dialog)) return;
  const SurfaceFitParameters& p = dialog.GetParameters();
  core_.FitFreeformSurface(uint32_t(dialog.GetChosenSet()),
                           {p.uOrder, p.uControlPoints, p.uClosed != 0},
                           {p.vOrder, p.vControlPoints, p.vClosed != 0});
}
