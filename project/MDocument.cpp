// The project document: construction, open, save, close, the hint table and the registration
// of created, loaded and deleted objects.
#include "project/MDocument.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "app/AppSettings.h"
#include "app/MProgress.h"
#include "cad/MCadModel.h"
#include "foundation/MUID.h"
#include "foundation/MessageBoxes.h"
#include "imaging/MImageVolume.h"
#include "imaging/MSegmentation.h"
#include "imaging/objects/IVImageSeg3D.h"
#include "objects/IVCurveBased.h"
#include "objects/IVObject.h"
#include "objects/IVPoint.h"
#include "objects/MUpdateInfo.h"
#include "objects/MUpdateMouse.h"
#include "objects/MUpdateSTLBased.h"
#include "project/OldProjectImport.h"
#include "surface/labels/MLabelFont.h"
#include "surface/objects/IVLabel.h"
#include "surface/objects/IVParSTLData.h"
#include "surface/objects/IVSTLBased.h"
#include "surface/polylines/MLayerdBaseGlobal.h"

namespace {

// Raised by the constructor and lowered by the destructor. Open relies on it to see whether other
// documents exist.
int32_t liveDocuments = 0;

constexpr const char* kReadOnlyQuestion =
    "One of the project files is marked as read-only.\nDo you want to change the read-only flag "
    "so you can save the project file ?";
// These two classes are recognised by name: deleting a profile does not mark the project modified,
// and the slice object is never passed to RegisterObject.
constexpr const char* kImageProfileClass = "IVImageProfile";
constexpr const char* kImageSliceClass = "IVImageSeg3D";

}  // namespace

// Takes at most eight characters, stops at the first point, lowers letters and turns other signs
// into underscores: "Jaw-01.dat" gives "jaw_01" and "Mandible2" gives "mandible".
MString OldProjectName(const char* line) {
  std::string name;
  for (int i = 0; i < 8 && line[i] != '\0'; ++i) {
    // tolower and isalnum are undefined for negative values other than EOF, so the character goes
    // through unsigned char first.
    const unsigned char c = static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(line[i])));
    if (c == '.') break;
    name += std::isalnum(c) ? static_cast<char>(c) : '_';
  }
  MString result;
  result = name.c_str();
  return result;
}

// Reads the name of the parameter file from the first line of lyrdat.inf beside the opened file.
// The result is false just when that file cannot be opened; info then holds its path, which
// ImportOld shows in its message.
bool OldProjectParameterFile(const MFileName& opened, MFileName& parameters, MFileName& info) {
  info = opened;
  info.SetName("lyrdat", MFileName::kMaxPath);
  info.SetExtension(".inf", MFileName::kMaxPath);
  std::FILE* file = std::fopen(info.GetPath(), "r");
  if (file == nullptr) return false;
  char line[80] = {0};
  // A file without a readable line counts as an empty name, not as a failure.
  if (std::fgets(line, sizeof line, file) == nullptr) line[0] = '\0';
  std::fclose(file);
  const MString name = OldProjectName(line);
  // An empty name (an empty line, or one that a point ends at once) takes the opened file's
  // base name, as does a name whose parameter file is missing.
  parameters = opened;
  if (name.GetLength() != 0) {
    parameters.SetName(name.c_str(), MFileName::kMaxPath);
    parameters.SetExtension(".vxr", MFileName::kMaxPath);
    if (!parameters.Exists()) parameters = opened;
  }
  // Set for all the ways that lead here, because the fallbacks still carry the extension of the
  // opened file.
  parameters.SetExtension(".vxr", MFileName::kMaxPath);
  return true;
}

MDocument::MDocument() {
  coordSystem_.CreateByName("IVCoordSystem");
  // The coordinate system gets its record straight away; if it could not be created, the record
  // stays empty.
  if (IVObject* system = IVObject::From(coordSystem_)) coordSystemRecord_ = system->CreatePar();
  ++liveDocuments;
}

MDocument::~MDocument() {
  --liveDocuments;
  // The volume is unloaded first, then the object and record lists are released, and the model is
  // emptied last.
  if (MImageVolume* volume = project_.FindVolume()) volume->Unload();
  objects_.Free();
  records_.Free();
  if (model_.GetPtr() != nullptr) model_.Get()->RemoveAll();
  // The project directory is reset just when this document had set it, so destroying a document
  // that never got that far leaves the setting alone.
  if (setDirectory_) SetProjectDirectory(nullptr);
}

int32_t MDocument::LiveCount() { return liveDocuments; }

MCadModel* MDocument::GetModel() const { return model_.GetPtr(); }

// --- Open -----------------------------------------------------------------------------------

bool MDocument::ReadProject(const MFileName& path) {
  // A model left from an earlier read is let go, so that Open creates a fresh one for the new
  // project.
  if (model_.GetPtr() != nullptr) model_.Release();
  // Each step runs only if the one before it succeeded: the project file, the images, then the
  // current segmentation and polyline files.
  return project_.Read(path) && project_.ReadImages() &&
         project_.SelectSegmentFile(MProjectData::kStoredCurrent) &&
         project_.SelectPolylineFile(MProjectData::kStoredCurrent);
}

// Converts after the user agrees: the old parameters are imported, the result is saved beside them
// with the extension .vpj, and the current segmentation and polylines are selected as in
// ReadProject.
bool MDocument::ImportOld(const MFileName& path) {
  if (MessageBoxF(MB_YESNO | MB_ICONQUESTION, "%s",
                  "This file is from a previous version of Vexora. The file needs to be converted "
                  "to the new file format.\nAre you sure you want to convert the file ? ") != IDYES)
    return false;
  MFileName parameters, info;
  if (!OldProjectParameterFile(path, parameters, info)) {
    InfoBoxRes(61454, info.GetPath());
    return false;
  }
  if (!ImportOldProject(project_, parameters)) return false;
  MFileName saved(parameters);
  saved.SetExtension(".vpj", MFileName::kMaxPath);
  if (!project_.SaveAs(saved)) return false;
  // An imported project gets the full 0..4095 range, the same limits to which OnThreshold clamps.
  project_.storedLow = 0;
  project_.storedHigh = 4095;
  return project_.SelectSegmentFile(MProjectData::kStoredCurrent) &&
         project_.SelectPolylineFile(MProjectData::kStoredCurrent);
}

// The order matters: read the project, build the slice object, apply the tilt, update the axes,
// create the model, register the stored objects, threshold if needed, and then tell the views.
// Each later step uses what an earlier one has set up.
bool MDocument::Open(const MFileName& path, bool oldProject) {
  // This document is counted too, so 1 means that it is the only one.
  if (liveDocuments != 1) {
    InfoBox("%s", "Sorry, All documents have to be closed first !");
    return false;
  }
  if (!path.Exists()) {
    WarningBoxRes(61454, path.GetPath());
    return false;
  }
  ProgressBegin("Opening Vexora project.", false);
  const bool read = oldProject ? ImportOld(path) : ReadProject(path);
  // Ended before the result is looked at, so a failed read leaves no progress display open.
  ProgressEnd();
  if (!read) return false;
  MImageVolume* volume = project_.FindVolume();
  MSegmentation* segmentation = project_.FindSegmentation();
  if (volume == nullptr || segmentation == nullptr || volume->GetSize(2) == 0) {
    WarningBox("The project %s holds no readable image.", project_.GetPath().GetPath());
    return false;
  }
  SetProjectDirectory(project_.GetDirectory().c_str());
  // Tells the destructor that the directory has to be reset.
  setDirectory_ = true;

  imageSliceObject_.CreateByName(kImageSliceClass);
  imageSlice_ = IVImageSeg3D::From(imageSliceObject_);
  if (imageSlice_ == nullptr) {
    WarningBox("%s", "Not enough memory to open the project.");
    return false;
  }
  // The slice object works on the project's own volume, segmentation and grey window, reached
  // through handles.
  imageSlice_->GetVolumeHandle() = project_.Volume();
  imageSlice_->GetSegmentationHandle() = project_.Segmentation();
  imageSlice_->GetGreyTableHandle() = project_.GreyWindow();

  const float tilt = project_.Geometry().gantryTilt;
  bool askTilt = false;
  if (tilt != 0.0f) {
    // The stored tilt is applied here in any case. Whether to ask about it is only noted, and the
    // question follows at the end, once the views know of the project.
    askTilt = project_.tiltApplied == 0;
    ApplyGantryTilt(tilt);
  }
  // Comes after the tilt and before the slice object, the model and the stored objects are given
  // their axes.
  UpdateAxes();
  imageSlice_->IVObject::SetAxis(&axes_[0]);
  CreateSliceRecords();
  if (model_.GetPtr() == nullptr && !model_.Create()) {
    WarningBox("%s", "Not enough memory to open the project.");
    return false;
  }
  model_.Get()->SetAxis(axes_[1]);
  // Needs the model to exist, since it is used there without a test.
  RegisterLoadedObjects();

  // Default thresholds are for projects in which no used mask has been thresholded yet. A single
  // thresholded mask switches them off for all, and the others stay as they were stored.
  bool anyThresholded = false;
  for (uint16_t m = 0; m < MMaskTable::kMaskCount; ++m) {
    const MMask* mask = segmentation->GetMask(m);
    if (mask->IsUsed() && mask->GetFlag() != 0) anyThresholded = true;
  }
  if (!anyThresholded) {
    ProgressBegin("Thresholding all masks with default threshold value.", false);
    for (uint16_t m = 0; m < MMaskTable::kMaskCount; ++m)
      if (segmentation->GetMask(m)->IsUsed()) ThresholdDefault(m);
    ProgressEnd();
  }
  // Set after the last exit that can fail. Until then Save refuses to write.
  open_ = true;

  // One hint object carries three messages in turn: the project is open, the grey range, and the
  // contrast. Its slots are refilled between the sends.
  MUpdateInfo hint(this);
  hint.SetCode(MUpdateInfo::kProjectOpened);
  hint.SetPointer(0, model_.GetPtr());
  hint.Send();
  hint.SetCode(MUpdateInfo::kGreyWindow);
  hint.SetInt(0, project_.storedLow);
  hint.SetInt(1, project_.storedHigh);
  hint.Send();
  hint.SetCode(MUpdateInfo::kContrast);
  // The nonzero value in slot 0 makes OnInfoHint take slots 1 and 2 as the project's contrast;
  // here they are the stored values themselves.
  hint.SetInt(0, 1);
  hint.SetInt(1, project_.contrastLow);
  hint.SetInt(2, project_.contrastHigh);
  hint.Send();
  // Has to follow the hints, because the contrast hint sets modified_ and a project just opened
  // would otherwise count as changed.
  modified_ = false;

  if (askTilt) {
    MUpdateInfo ask(this);
    ask.SetCode(MUpdateInfo::kGantryTilt);
    // OnInfoHint does nothing for subcode 0, so this is a question to the views. Subcodes 1 and 2
    // apply a tilt, and 2 also marks the project modified.
    ask.SetSubCode(0);
    ask.SetFloat(0, tilt);
    ask.Send();
  }
  // The conditions run in order: ask if a file is read-only, clear the flags on Yes, and complain
  // if that fails. The project is open whatever the outcome, and No is the default button.
  if (project_.HasReadOnlyFile() &&
      MessageBoxF(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, "%s", kReadOnlyQuestion) == IDYES &&
      !project_.ClearReadOnlyFlags())
    MessageBoxF(MB_OK | MB_ICONSTOP, "%s",
                "Could not reset the read-only flag of one of the project files.\nYou will not be "
                "able to save.");
  return true;
}

// --- Save and close -------------------------------------------------------------------------

bool MDocument::Save() {
  if (!open_) return false;
  if (project_.HasReadOnlyFile()) {
    if (MessageBoxF(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, "%s", kReadOnlyQuestion) != IDYES)
      return false;
    if (!project_.ClearReadOnlyFlags()) {
      MessageBoxF(MB_OK | MB_ICONSTOP, "%s",
                  "Could not reset the read-only flag of one of the project files.\nSorry, unable "
                  "to save the project.");
      return false;
    }
  }
  if (!project_.Write()) {
    MessageBoxF(MB_OK | MB_ICONSTOP, "%s", "Error saving the Vexora project file !");
    return false;
  }
  // Reached after a successful write alone, so a failed save still counts as unsaved.
  modified_ = false;
  return true;
}

// Announces the closing and does nothing more; the resources are released in the destructor.
void MDocument::Close() {
  MUpdateInfo hint(this);
  hint.SetCode(MUpdateInfo::kDocumentClosing);
  hint.SetPointer(0, this);
  hint.Send();
}

// --- Registration ---------------------------------------------------------------------------

void MDocument::AppendObject(const MObjectRef& object, const MObjectRef& record) {
  // objects_ and records_ run in parallel: entry i of one belongs to entry i of the other. An
  // empty record is therefore inserted too, and RemoveDeleted removes from both.
  objects_.InsertAt(object, objects_.GetCount(), MObjectList::kGrowBy);
  records_.InsertAt(record, records_.GetCount(), MObjectList::kGrowBy);
}

void MDocument::RegisterLoadedObjects() {
  // Comes before the loop, where PlaceOnAxis puts the labels in position.
  SetLabelGeometryFromVolume();
  MSegmentation* segmentation = project_.FindSegmentation();
  for (ObjectFileEntry& entry : project_.Objects()) {
    MDynBase* object = entry.object.GetObject();
    if (object == nullptr) continue;
    IVObject* visual = IVObject::From(object);
    if (visual == nullptr) {
      WarningBox("The object file %s holds no visualisation object; it is left out.",
                 entry.name.c_str());
      continue;
    }
    if (IVLabel* label = IVLabel::From(object)) {
      // The kind of object decides its axis: labels take axes_[2], the polyline database axes_[4]
      // and the rest axes_[1].
      visual->IVObject::SetAxis(&axes_[2]);
      MLabelFont font;
      label->PlaceOnAxis(font);
      MObjectRef record = visual->CreatePar();
      if (IVParSTLData* par = dynamic_cast<IVParSTLData*>(record.GetObject())) {
        const int32_t index = label->GetMask();
        // A label whose mask index lies outside the table takes the colour of mask 0: an index of
        // -1 gives 0.
        const uint16_t mask = index >= 0 && index < MMaskTable::kMaskCount ? uint16_t(index) : 0;
        const MColor colour = segmentation->GetMask(mask)->GetColor();
        par->lineColor = colour;
        par->colors[2] = colour;
        par->colors[1] = MColor(0, 0, 0, 0);
      }
      AppendObject(entry.object, record);
    } else if (object->IsKindOf(&MLayerdBaseGlobal::classMLayerdBaseGlobal)) {
      visual->IVObject::SetAxis(&axes_[4]);
      AppendObject(entry.object, visual->CreatePar());
    } else {
      visual->IVObject::SetAxis(&axes_[1]);
      // Meshes and curves are rebuilt after their axis is set and before their record is created.
      if (IVSTLBased* mesh = IVSTLBased::From(object))
        mesh->RebuildMesh(0.1f);
      else if (IVCurveBased* curve = IVCurveBased::From(object))
        curve->Rebuild(0.01f);
      AppendObject(entry.object, visual->CreatePar());
    }
    // Reached by all three kinds, so each object that was listed is in the model as well.
    model_.Get()->AddObject(entry.object);
  }
  // Whether a polyline database exists is known only after the loop, because it can be one of the
  // objects just added.
  if (model_.Get()->GetPolylineDatabase().GetObject() != nullptr)
    model_.Get()->SetGeometry(project_.GeometryHandle());
}

// Handles kObjectCreated: lists the object with its record, adds it to the model, initialises its
// transform and registers it with the project. A hint without a visual object in slot 0 is
// ignored.
void MDocument::RegisterCreated(MUpdateInfo& hint) {
  MDynBase* object = hint.GetObject(0);
  IVObject* visual = IVObject::From(object);
  if (visual == nullptr) return;
  modified_ = true;
  MObjectRef handle;
  handle.AssignObject(object);
  bool listed = false;
  for (uint32_t i = 0; i < objects_.GetCount() && !listed; ++i)
    listed = objects_.GetAt(i)->GetObject() == object;
  // An object listed already is in the container already: filing it again would leave a second
  // entry there that its deletion does not remove.
  if (!listed) {
    // A duplicate (CreateNew) carries its original's identity without holding it: filed under
    // it, both records would be read back into one object.
    MUID* identity = static_cast<MUID*>(object->Cast(&MUID::classMUID));
    if (identity != nullptr && !identity->IsNull() && !identity->IsLive()) identity->Renew();
    MObjectRef record;
    // The record in slot 1 is optional; without it an empty one is listed, which keeps the two
    // lists aligned.
    if (hint.IsSet(1)) record.AssignObject(hint.GetObject(1));
    AppendObject(handle, record);
    if (model_.GetPtr() != nullptr) model_.Get()->AddObject(handle);
  }
  // Done for objects already listed too, so sending the hint again resets the transform from the
  // axis.
  if (IVSTLBased* mesh = IVSTLBased::From(object))
    mesh->InitTransformFromAxis(&axes_[1]);
  else if (IVCurveBased* curve = IVCurveBased::From(object))
    curve->InitTransformFromAxis(&axes_[1]);
  else if (IVPoint* point = IVPoint::From(object))
    point->InitTransformFromAxis(&axes_[1]);
  if (!object->IsKindOfName(kImageSliceClass)) {
    const char* name = nullptr;
    uint32_t size = 0;
    // Slot 2 can bring a name, either as a buffer or as a pointer to characters. A number there,
    // or an unset slot, leaves the name null.
    if (hint.IsSet(2) && hint.GetType(2) != MUpdateInfo::kNumber)
      name = static_cast<const char*>(hint.GetType(2) == MUpdateInfo::kBuffer
                                          ? hint.GetBuffer(2, size)
                                          : hint.GetPointer(2));
    project_.RegisterObject(object, name, false);
  }
}

void MDocument::RemoveDeleted(MDynBase* object) {
  if (object == nullptr) return;
  // Holds a reference, so the object outlives its removal from the lists, the project and the
  // model; its class is still asked for in the last line.
  MObjectRef keep;
  keep.AssignObject(object);
  bool found = false;
  for (uint32_t i = 0; i < objects_.GetCount();) {
    // After a removal the next entry moves into place i, so i advances only when nothing was
    // removed.
    if (objects_.GetAt(i)->GetObject() == object) {
      objects_.RemoveAt(i, MObjectList::kShrinkAt);
      records_.RemoveAt(i, MObjectList::kShrinkAt);
      found = true;
    } else {
      ++i;
    }
  }
  project_.RemoveObject(object, true);
  if (model_.GetPtr() != nullptr) model_.Get()->RemoveObject(keep);
  // Image profiles can go without the project counting as changed, and so can an object that was
  // not listed.
  if (found && !object->IsKindOfName(kImageProfileClass)) modified_ = true;
}

void MDocument::DeleteImageProfiles() {
  for (uint32_t i = 0; i < objects_.GetCount();) {
    MDynBase* object = objects_.GetAt(i)->GetObject();
    if (object != nullptr && object->IsKindOfName(kImageProfileClass)) {
      // Keeps the profile alive while its own deletion hint is handled, and for the comparison
      // after it.
      MObjectRef keep = *objects_.GetAt(i);
      MUpdateInfo hint(this);
      hint.SetCode(MUpdateInfo::kObjectDeleted);
      hint.SetObject(0, object);
      hint.Send();
      // The hint removed the entry, so the walk stays at this position; should the entry still
      // stand there, the walk steps past it rather than send the hint again.
      if (i < objects_.GetCount() && objects_.GetAt(i)->GetObject() == object) ++i;
    } else {
      ++i;
    }
  }
}

// --- Hints ----------------------------------------------------------------------------------

void MDocument::SendUpdate(MUpdateBase& hint) {
  OnUpdateHint(hint);
  if (views_ != nullptr) views_->UpdateAllViews(hint);
}

void MDocument::OnUpdateHint(MUpdateBase& hint) {
  // Hints that belong to another document are ignored.
  if (hint.GetDocument() != this) return;
  if (hint.IsKindOf(&MUpdateMouse::classMUpdateMouse)) return;
  // Cast gives null for a hint of another class, which then goes on to the MUpdateInfo test below.
  if (auto* mesh = static_cast<MUpdateSTLBased*>(hint.Cast(&MUpdateSTLBased::classMUpdateSTLBased))) {
    if (mesh->requestKind != MUpdateSTLBased::kShowHide) return;
    IVSTLBased* object = IVSTLBased::From(mesh->object);
    if (object == nullptr) return;
    // A load value of 1 brings the mesh in and 0 lets it go; other values change nothing.
    if (mesh->load == 1) {
      ProgressBegin("Loading Object", false);
      project_.LoadObjectMesh(object);
      // The axis is given to the object again after its mesh has been loaded.
      object->IVObject::SetAxis(&axes_[1]);
      ProgressEnd();
    } else if (mesh->load == 0) {
      project_.UnloadObjectMesh(object);
    }
    return;
  }
  if (auto* info = static_cast<MUpdateInfo*>(hint.Cast(&MUpdateInfo::classMUpdateInfo)))
    OnInfoHint(*info);
}

void MDocument::OnInfoHint(MUpdateInfo& hint) {
  const int32_t sub = hint.GetSubCode();
  switch (hint.GetCode()) {
    case MUpdateInfo::kContrast:
      // With 0 in slot 0 the hint leaves the project's contrast and modified_ untouched.
      if (hint.GetInt(0) != 0) {
        project_.contrastLow = static_cast<uint16_t>(hint.GetInt(1));
        project_.contrastHigh = static_cast<uint16_t>(hint.GetInt(2));
        modified_ = true;
      }
      break;
    case MUpdateInfo::kThreshold:
      if (sub == 1) OnThreshold(hint);
      break;
    case MUpdateInfo::kMask:
      OnMask(hint);
      break;
    case MUpdateInfo::kRegionGrowing:
      OnGrowOrFill(hint, false);
      break;
    case MUpdateInfo::kModified:
      if (sub == 0) modified_ = true;
      break;
    case MUpdateInfo::kObjectCreated:
      RegisterCreated(hint);
      break;
    case MUpdateInfo::kImageProfile:
      if (sub == 2) DeleteImageProfiles();
      break;
    case MUpdateInfo::kObjectChanged:
      // The project is marked modified even when slot 0 holds no pointer; a single object is
      // marked as changed just when it does.
      modified_ = true;
      if (hint.GetType(0) == MUpdateInfo::kPointer) project_.MarkObjectChanged(hint.GetObject(0));
      break;
    case MUpdateInfo::kObjectDeleted:
      RemoveDeleted(hint.GetObject(0));
      break;
    case MUpdateInfo::kGantryTilt:
      if (sub == 2) modified_ = true;
      if (sub == 1 || sub == 2) ApplyGantryTilt(hint.GetFloat(0));
      break;
    case MUpdateInfo::kImageOrientation:
      OnOrientationChanged();
      break;
    case MUpdateInfo::kCavityFill:
      OnGrowOrFill(hint, true);
      break;
    default:
      break;
  }
}
