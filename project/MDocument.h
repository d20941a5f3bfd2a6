#pragma once
// MDocument: the open project, without windows. It holds the project record with its image
// volume, masks and file lists, the five orientation axes that tie image coordinates to patient
// coordinates, the coordinate-system object, the CAD model container and the lists of the
// project's visualisation objects and their parameter records. It is the first receiver of
// every update hint of its project (SendUpdate: its own reaction, then its views), carries out
// what bars and dialogs announce (thresholds, masks, region growing, cavity fill, objects
// created and deleted, gantry tilt, image orientation) and does the work of the commands on the
// whole project (3D calculation, 3DD and IGES export, polylines of a mask, STL loading, fits).
//
// The window layer's document (project/ui) owns one MDocument, asks the file dialogs and
// passes the chosen paths in; everything else runs here, tested without a display.
//
// Only one project is open at a time: Open refuses while another MDocument exists (the live
// count). Failures are results: false, with the message shown through the message-box service
// (or by the project record, which names its own files), and the state each call's comment
// says. Single-threaded (user-interface thread); hints are delivered synchronously and may nest.
#include <cstdint>
#include <vector>

#include "cad/MCadModelSource.h"
#include "foundation/MFileName.h"
#include "foundation/MHandle.h"
#include "foundation/MObjectList.h"
#include "foundation/MObjectRef.h"
#include "foundation/MString.h"
#include "objects/HintRouting.h"
#include "objects/IVAxis.h"
#include "project/MProjectData.h"
#include "rapid/IBatchMaskSource.h"
#include "surface/calculation/IMaskCommands.h"

class IVImageSeg3D;
class MCadModel;
class MLabelSet;
class MUpdateBase;
class MUpdateInfo;

// The views of a document: the window layer hands every hint on to them after the document's
// own reaction (MFC's UpdateAllViews).
class MDocumentViews {
 public:
  virtual void UpdateAllViews(MUpdateBase& hint) = 0;

 protected:
  ~MDocumentViews() = default;
};

// The name the old-project import gives the new project, from the first line of "lyrdat.inf":
// its first 8 characters (a line end counting as characters), lower case, letters and digits
// kept, every other character '_', a '.' ending the name ("A B/C-12" → "a_b_c_12").
MString OldProjectName(const char* line);
// The parameter file that the import of the old project opened as `opened` converts:
// "<name>.vxr" beside it, <name> the OldProjectName of the first line (at most 79 bytes) of
// "lyrdat.inf" there; `opened` with the extension ".vxr" when that name is empty or names no
// file. → false, `info` the information file's path and `parameters` unchanged, when
// "lyrdat.inf" cannot be opened.
bool OldProjectParameterFile(const MFileName& opened, MFileName& parameters, MFileName& info);

class MDocument : public MHintDocument, public IMaskCommands, public IBatchMaskSource,
                  public MCadModelSource {
 public:
  // The primitives a fit on a polyline set makes.
  enum class FitKind { kLine, kSphere, kPlane, kCylinder };
  // One direction of a freeform fit: the B-spline order, the number of control points and
  // whether the direction is closed (periodic).
  struct FreeformDirection {
    int32_t order = 2;
    int32_t count = 2;
    bool closed = false;
  };

  // Empty axes and lists, centres 0, the coordinate-system object and its record; the live
  // count grows by one.
  MDocument();
  // Frees the image data, empties the object lists, clears the project directory of the
  // program's settings (when this document set it); the live count shrinks by one.
  virtual ~MDocument();
  MDocument(const MDocument&) = delete;
  MDocument& operator=(const MDocument&) = delete;

  // The number of MDocument objects alive in the process.
  static int32_t LiveCount();
  // The views that receive hints after the document (not owned; null: none).
  void SetViews(MDocumentViews* views) { views_ = views; }

  // --- Open, save, close ------------------------------------------------------------------

  // Opens the project file `path` (a ".vpj"), or with `oldProject` converts the old project
  // whose parameter file ".vxr" is `path` (after the user agreed) and opens the new ".vpj".
  // Then builds the axes, the container and the object lists, thresholds the masks with their
  // defaults when no used mask is thresholded, announces the project (hints 31, 29, 3), clears
  // the modified flag, asks for the gantry tilt (hint 22) when its correction was not applied
  // yet and offers to clear read-only flags. → false with a message, the document to be
  // discarded, when another document exists, the path is missing, the read or import fails, or
  // the project holds no readable image.
  bool Open(const MFileName& path, bool oldProject);
  // Saves the project under its own path after the read-only question → false with a message
  // ("Error saving the Vexora project file !" after the record's own) when the user refuses,
  // the flags cannot be cleared or the record's save fails; the files and the modified flag are
  // then as they were.
  bool Save();
  // Hint 8 (document closing) with this document, before the window layer closes its views.
  void Close();
  bool IsOpen() const { return open_; }
  bool IsModified() const { return modified_; }
  void SetModifiedFlag(bool modified = true) { modified_ = modified; }

  // --- Hints ------------------------------------------------------------------------------

  // The document's reaction (OnUpdateHint), then the views.
  void SendUpdate(MUpdateBase& hint) override;
  // The reaction alone: hints of another document are ignored.
  void OnUpdateHint(MUpdateBase& hint);

  // --- Segmentation ---------------------------------------------------------------------------

  // False while a view shows its 3D scene and "Unload2D" is on (the image data is unloaded).
  static bool IsImageDataAvailable();
  // The program-wide count of views showing their 3D scene; the views keep it.
  static int32_t& ViewsIn3D();
  // Mask m's first pair (its low lowered to half the grey window's high when above it) with the
  // thresholded flag, then every slice thresholded into the mask → false with a message when
  // thresholding fails (the mask's flag then stays clear).
  bool ThresholdDefault(uint16_t mask);

  // --- Axes, orientation, gantry tilt ---------------------------------------------------------

  // Rebuilds both centres and the five axes from the volume; the coordinate system takes the
  // image axis.
  void UpdateAxes();
  // The project record's SetGantryTilt, then the label geometry → false with a message when
  // the record refuses the angle.
  bool ApplyGantryTilt(float angle);
  IVAxisOrient* GetFirstAxis() { return &axes_[0]; }
  IVAxisOrient* GetImageAxis() { return &axes_[1]; }
  IVAxisOrient* GetThirdAxis() { return &axes_[2]; }
  IVAxisOrient* GetFourthAxis() { return &axes_[3]; }
  IVAxisOrient* GetFifthAxis() { return &axes_[4]; }
  const float* GetPatientCentre() const { return patientCentre_; }
  const float* GetVoxelCentre() const { return voxelCentre_; }
  // Appends three "IVParImageSeg3D" records to the slice records, each with the project's grey
  // window, its 8-bit window between the contrast bounds and its palette from the mask table:
  // record 0 the slice at slices x 0.5 (type 1), record 1 the row at rows x 0.5 (type 3),
  // record 2 the column at row length x 0.5 (type 2). Called once by Open.
  void CreateSliceRecords();

  // --- 3D calculation and 3DD export --------------------------------------------------------

  // The checks (at least 3 images, a valid orientation, mask not empty, thresholded), then the
  // mask written as a 3DD file: with `calculate` into a unique temporary, turned into a surface
  // "IVSrf" named after the mask and announced with hint 13 (both temporaries removed on every
  // path); without, to `exportPath`. → false with a message when a check, the write or the
  // calculation fails.
  bool Export3DD(uint16_t mask, bool calculate, uint8_t quality, const MFileName* exportPath);
  // The checks but the slice count, then the mask written to `name` with the writer's mode
  // flag → false when a check failed or the write failed (both shown).
  bool ExportMaskTo3DDTemp(uint16_t mask, const MFileName& name, uint8_t mode);
  // The conversion wizard's masks: the segmentation's mask table (null without one), and
  // ExportMaskTo3DDTemp with mode 1 (positions only) for `withoutImages`.
  const MMaskTable* BatchMaskTable() const override;
  bool ExportBatchMask(uint16_t mask, const MFileName& file, bool withoutImages) override {
    return ExportMaskTo3DDTemp(mask, file, withoutImages ? 1 : 0);
  }
  // Clears the label block's used set and fills its records 0, 1, ... with the label objects of
  // mask m in list order (at most the block's 16; a label that cannot fill its record is left
  // out and named in a warning).
  void AddLabelsTo3dd(MLabelSet& labels, uint16_t mask);
  // The surface calculation of the 3DD file into the STL file `stl` with the quality's
  // settings → false for a quality other than 0, 1, 2 or when the calculation fails.
  bool CalculateSurface(const MFileName& stl, const MFileName& volume, uint8_t quality);
  // The mask dialogs' calculation: Export3DD(mask, true, quality, nullptr).
  bool Calculate3D(uint16_t mask, uint8_t quality) override {
    return Export3DD(mask, true, quality, nullptr);
  }

  // --- Polylines of a mask ------------------------------------------------------------------

  // The contours of mask m over all slices become the database's set m; hint 16 with the
  // database → false with a message when there is no database or the extraction fails.
  bool CalculatePolylinesForMask(uint16_t mask) override;
  // Re-extracts slice `slice` of set m when the set is used; else asks whether to create the
  // polylines now → false when nothing was done or it failed.
  bool UpdatePolylines(uint16_t mask, uint32_t slice);

  // --- Objects --------------------------------------------------------------------------------

  // Loads each STL file as an "IVSTLLink" and announces it; a file that fails to load is
  // reported ("Could not load the STL file '%s'.") and the others follow → the number loaded.
  uint32_t LoadStlFiles(const std::vector<MFileName>& paths);
  // An object entered by keyboard (the dialog filled it): takes the image axis, rebuilds as
  // its class wants and is announced with its own record → false for a null or non-visual
  // object.
  bool AddEnteredObject(const MObjectRef& object);
  // Fits the primitive on polyline set `set` of the database and announces it → false with the
  // fit's reason shown.
  bool FitOnPolylines(FitKind kind, uint32_t set);
  // The circle on the polylines of layer `layer` of set `set`, announced likewise.
  bool FitCircleOnPolylines(uint32_t set, int32_t layer);
  // One NURBS curve per polyline of set `set` (the default definition with the given order,
  // control-point count and closure), each announced with its record in the set's order →
  // false with the fit's reason shown, nothing announced, when one of them fails.
  bool FitCurves(uint32_t set, const FreeformDirection& curve);
  // One NURBS surface over the polylines of set `set` (u across them, v along each), announced
  // → false with the fit's reason shown.
  bool FitFreeformSurface(uint32_t set, const FreeformDirection& u, const FreeformDirection& v);
  // Writes every CAD object to the IGES file → the container's result, its reason shown.
  bool ExportIges(const MFileName& path);

  // --- The dental plan's files --------------------------------------------------------------
  // The plan file the import reads, in the project's directory.
  static constexpr const char* kDentalPlanFileName = "dentavio.pln";
  // Every implant cylinder of the object list, in list order, as text lines after one header
  // line (none without implants): y mirrored about 512 pixels, z shifted by slice 0's position.
  // The file replaces the one at `path` only when every line was written; otherwise the old
  // file stays and "Opening Export file %s failed !" or "Export to %s failed !" is shown → false.
  bool ExportImplants(const MFileName& path);
  // The same for the dental polylines' point lists (header "Polylines").
  bool ExportDentalPolylines(const MFileName& path);
  // Reads the seven implants of the plan file in the project's directory and announces each
  // (hint 13) with its record → the number created: 7, also for records that are all zero or
  // lie past the end of a short file (their values read as 0); 0 with message 61454 when the
  // file cannot be opened.
  uint32_t ImportDentalPlan();

  // --- Members read by the panels ---------------------------------------------------------
  MProjectData& GetProject() { return project_; }
  MObjectList& GetObjects() { return objects_; }
  MObjectList& GetRecords() { return records_; }
  // The CAD model and object store of the project; null when there is none.
  MCadModel* GetModel() const override;
  const MObjectRef& GetCoordSystem() const { return coordSystem_; }
  const MObjectRef& GetCoordSystemRecord() const { return coordSystemRecord_; }
  // The image-slice object the views show, made at open (empty, null before), and its three
  // records.
  const MObjectRef& GetImageSliceObject() const { return imageSliceObject_; }
  IVImageSeg3D* GetImageSlice() const { return imageSlice_; }
  MObjectList& GetSliceRecords() { return sliceRecords_; }

 private:
  bool ReadProject(const MFileName& path);
  bool ImportOld(const MFileName& path);
  void RegisterLoadedObjects();
  float FirstSlicePosition();
  bool ExportDentalText(const MFileName& path, bool implants);
  void RegisterCreated(MUpdateInfo& hint);
  void RemoveDeleted(MDynBase* object);
  void DeleteImageProfiles();
  void OnInfoHint(MUpdateInfo& hint);
  void OnThreshold(MUpdateInfo& hint);
  void OnMask(MUpdateInfo& hint);
  void OnGrowOrFill(MUpdateInfo& hint, bool fill);
  void OnOrientationChanged();
  void SetLabelGeometryFromVolume();
  void AppendObject(const MObjectRef& object, const MObjectRef& record);
  void Announce(const MObjectRef& object, const MObjectRef& record);
  bool ChecksOf3DD(uint16_t mask);
  bool Write3DD(uint16_t mask, const MFileName& name, uint8_t mode);
  bool AnnounceFitted(bool fitted, const MObjectRef& object, const MObjectRef& record,
                      const MString& error);
  bool MakeSurface(uint16_t mask, const MFileName& stl, uint8_t quality, const MFileName& volume);

  float patientCentre_[3] = {0.0f, 0.0f, 0.0f};
  float voxelCentre_[3] = {0.0f, 0.0f, 0.0f};
  IVAxisOrient axes_[5];
  MObjectRef coordSystem_;
  MObjectRef coordSystemRecord_;
  MProjectData project_;
  MObjectRef imageSliceObject_;
  IVImageSeg3D* imageSlice_ = nullptr;
  MHandle<MCadModel> model_;
  MObjectList sliceRecords_;
  MObjectList objects_;
  MObjectList records_;
  MDocumentViews* views_ = nullptr;
  bool modified_ = false;
  bool open_ = false;
  bool setDirectory_ = false;
};
