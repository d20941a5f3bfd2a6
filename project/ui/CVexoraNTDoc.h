#pragma once
// CVexoraNTDoc: the project document as the document templates make it (runtime class
// "CVexoraNTDoc"). It holds the windowless project document (MDocument), which does all the
// work, and adds what needs windows: the template's filter extension that tells an old project
// (".vxr") from a project, the title and path taken from the project record, the views that
// get every hint after the document's own reaction (the hint's address as the view hint), and
// the commands that ask for files (Load STL File, Export all objects to IGES), open the mask
// dialogs over the project's masks (Calculate 3D; Create Polylines, refused while the image data
// is unloaded), or ask for the values of a new object: the keyboard entries (the point's and the
// primitives' information forms, empty and editable; OK creates the object of the form's class
// with the typed values) and the fits on a polyline set of the CAD model's database (Select
// Polyline-set for the line, sphere, plane and cylinder, Curve and Surface Fit Parameters for
// the freeform curves and surface; Cancel fits nothing).
//
// There is no Save As: a save always writes the open project under its own path.
#include "platform/ui/CDocument.h"
#include "project/MDocument.h"

class CVexoraNTDoc : public CDocument, public MDocumentViews {
  DECLARE_DYNCREATE(CVexoraNTDoc)

 public:
  // Command ids of the document's commands.
  static constexpr UINT kLoadStlFile = 33042;
  static constexpr UINT kExportIges = 33033;
  static constexpr UINT kCalculate3D = 33104;
  static constexpr UINT kCreatePolylines = 33106;
  static constexpr UINT kEnterPoint = 33079;
  static constexpr UINT kEnterLine = 33063;
  static constexpr UINT kEnterCircle = 33064;
  static constexpr UINT kEnterPlane = 33065;
  static constexpr UINT kEnterCylinder = 33066;
  static constexpr UINT kEnterSphere = 33068;
  static constexpr UINT kFitLine = 33031;
  static constexpr UINT kFitSphere = 33027;
  static constexpr UINT kFitPlane = 33028;
  static constexpr UINT kFitCylinder = 33029;
  static constexpr UINT kFitCurves = 33046;
  static constexpr UINT kFitSurface = 33026;
  static constexpr UINT kExportImplants = 32914;
  static constexpr UINT kExportDentalPolylines = 33129;
  static constexpr UINT kImportDentalPlan = 33101;

  CVexoraNTDoc();
  ~CVexoraNTDoc() override;

  MDocument& GetCore() { return core_; }
  // The document that hints of this project name.
  MHintDocument* GetHintDocument() { return &core_; }

  // The title is the project's patient name, the path the project file's, whatever is given.
  void SetTitle(const char* title) override;
  void SetPathName(const char* path, BOOL addToMru = TRUE) override;
  BOOL IsModified() override { return core_.IsModified() ? TRUE : FALSE; }
  void SetModifiedFlag(BOOL modified = TRUE) override { core_.SetModifiedFlag(modified != FALSE); }
  // Shows "Sorry, this function has not yet been implemented." → false: projects are opened.
  BOOL OnNewDocument() override;
  // MDocument::Open, as an old project when the template's filter extension is ".vxr".
  BOOL OnOpenDocument(const char* path) override;
  // MDocument::Save (the path is the project's own).
  BOOL OnSaveDocument(const char* path) override;
  // Hint 8 first, then the frames and views close.
  void OnCloseDocument() override;
  // Saves under the current path without looking at the file's read-only attribute (the save
  // asks about read-only project files itself).
  BOOL DoFileSave() override;

  // MDocumentViews: every view's OnUpdate with the hint's address.
  void UpdateAllViews(MUpdateBase& hint) override;

 protected:
  void OnLoadStlFile();
  void OnExportIges();
  void OnCalculate3D();
  void OnCreatePolylines();
  void OnKeyboardEntry(UINT id);
  void OnFitOnPolylines(UINT id);
  void OnFitCurves();
  void OnFitSurface();
  void OnExportImplants();
  void OnExportDentalPolylines();
  void OnImportDentalPlan();
  DECLARE_MESSAGE_MAP()

 private:
  MDocument core_;
};
