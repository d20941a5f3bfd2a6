// The 3D calculation and the 3DD export of a mask, and the polylines of a mask.
#include <cfloat>
#include <cmath>
#include <cstring>

#include "app/AppSettings.h"
#include "app/MProgress.h"
#include "cad/MCadModel.h"
#include "foundation/MessageBoxes.h"
#include "foundation/NumericHelpers.h"
#include "foundation/OrientationCode.h"
#include "imaging/MImageVolume.h"
#include "imaging/MSegmentation.h"
#include "objects/MUpdateInfo.h"
#include "project/MDocument.h"
#include "rapid/MLyrMeshJob.h"
#include "scene/MGreyWindow12.h"
#include "surface/calculation/C3DQualitySettings.h"
#include "surface/files/MaskExport.h"
#include "surface/labels/MLabelSet.h"
#include "surface/objects/IVLabel.h"
#include "surface/objects/IVSrf.h"
#include "surface/polylines/MLayerdBaseGlobal.h"
#include "surface/polylines/MPolylineSet.h"
#include "surface/polylines/MaskPolylines.h"

namespace {

constexpr const char* kSurfaceFailed = "Surface Generation failed !";

// Removes the temporary file on every path out of the calculation.
struct TemporaryFile {
  MFileName name;
  // An empty name means that no file was named, so there is nothing to remove.
  ~TemporaryFile() {
    if (!name.IsEmpty()) name.Remove();
  }
};

// Gives null in three cases: no model, no database object in the model, or an object of another
// class.
MLayerdBaseGlobal* DatabaseOf(MCadModel* model) {
  if (model == nullptr) return nullptr;
  MDynBase* object = model->GetPolylineDatabase().GetObject();
  return object != nullptr ? static_cast<MLayerdBaseGlobal*>(
                                 object->Cast(&MLayerdBaseGlobal::classMLayerdBaseGlobal))
                           : nullptr;
}

}  // namespace

// Tests the orientation code, then whether the mask has any content, then its threshold flag. Each
// refusal shows its own message, so callers just return.
bool MDocument::ChecksOf3DD(uint16_t index) {
  // Three characters are copied, so the terminator has to be added before the code can be read as
  // a string.
  char code[4];
  std::memcpy(code, project_.Geometry().orientation, 3);
  code[3] = '\0';
  if (!OrientationIsValid(code)) {
    WarningBoxRes(1022);
    return false;
  }
  MSegmentation* segmentation = project_.FindSegmentation();
  const MMask* mask = segmentation != nullptr ? segmentation->GetMask(index) : nullptr;
  uint16_t box[6];
  // A missing mask and one without bounds get the same message. The box itself is not used
  // further; the return value is what counts.
  if (mask == nullptr || !segmentation->GetMaskBounds(box, segmentation->GetMaskBit(index))) {
    InfoBox("%s", "The mask you selected is completely empty.\nPlease select another mask.");
    return false;
  }
  if (mask->GetFlag() == 0) {
    InfoBox("%s", "This mask has not yet been thresholded.\nPlease threshold the mask first.");
    return false;
  }
  return true;
}

// The index must have passed ChecksOf3DD, because the segmentation is used here without a null
// test. Both callers in this file see to that.
bool MDocument::Write3DD(uint16_t index, const MFileName& name, uint8_t mode) {
  MSegmentation* segmentation = project_.FindSegmentation();
  MImageVolume* volume = project_.FindVolume();
  const int32_t state = segmentation->GetTiltState();
  MHandle<MTiltTable> tables;
  if (volume != nullptr) tables = volume->GetTiltTables();
  // The export runs in tilt state 0, whatever state the segmentation was in; that state is kept in
  // a local for the return.
  segmentation->ApplyTiltCorrection(tables, 0);
  MMaskExportSeries series;
  project_.GetSeriesInfo(series);
  MLabelSet labels;
  AddLabelsTo3dd(labels, index);
  // The label set is passed when at least one slot was marked, otherwise a null pointer stands for
  // no labels.
  const bool written = ExportTo3dd(*segmentation, index, name, series, 1,
                                   labels.slotMask != 0 ? &labels : nullptr, mode);
  if (!written) MessageBoxF(MB_OK | MB_ICONSTOP, "%s", "An error occured during 3DD creation !");
  // Runs after a failed export too, otherwise the segmentation would be left in state 0.
  segmentation->ApplyTiltCorrection(tables, state);
  return written;
}

// Collects the labels that belong to one mask. Slots are filled in the order of objects_, and the
// walk ends once kLabelSlots are taken.
void MDocument::AddLabelsTo3dd(MLabelSet& labels, uint16_t index) {
  labels.slotMask = 0;
  MImageVolume* volume = project_.FindVolume();
  float first = 0.0f, last = 0.0f;
  // A volume without slices has no last position, so both values stay 0 and the depth handed to
  // the labels is 0.
  if (volume != nullptr && volume->GetSize(2) != 0) {
    volume->GetSlicePosition(0, first);
    volume->GetSlicePosition(volume->GetSize(2) - 1, last);
  }
  const MGeometryRecord& geometry = project_.Geometry();
  int32_t slot = 0;
  for (uint32_t i = 0; i < objects_.GetCount() && slot < kLabelSlots; ++i) {
    const IVLabel* label = IVLabel::From(objects_.GetAt(i)->GetObject());
    if (label == nullptr || label->GetMask() != int32_t(index)) continue;
    MString error;
    if (!label->FillLabelRecord(labels.labels[slot], geometry.pixelSize, first,
                                geometry.gantryTilt, last - first, &error)) {
      WarningBox("%s", error.c_str());
      // The slot number does not advance, so the next label overwrites the failed record and the
      // used slots stay contiguous from 0.
      continue;
    }
    labels.MarkSlotUsed(slot);
    ++slot;
  }
}

bool MDocument::ExportMaskTo3DDTemp(uint16_t index, const MFileName& name, uint8_t mode) {
  return ChecksOf3DD(index) && Write3DD(index, name, mode);
}

const MMaskTable* MDocument::BatchMaskTable() const { return project_.FindSegmentation(); }

// With calculate false this is a check alone, or a check and a 3DD export if a path is given. With
// calculate true the mask goes through two temporary files: Write3DD fills the volume file,
// CalculateSurface turns it into an STL file, and MakeSurface loads that into a new object.
bool MDocument::Export3DD(uint16_t index, bool calculate, uint8_t quality,
                          const MFileName* exportPath) {
  const size_t images = project_.ImageFiles().size();
  if (images < 3) {
    InfoBox("This image set only contains %lu slice(s).\nThis operation can only be performed on "
            "image sets of at least 3 slices.",
            static_cast<unsigned long>(images));
    return false;
  }
  if (!ChecksOf3DD(index)) return false;
  if (!calculate) {
    if (exportPath == nullptr) return true;
    Write3DD(index, *exportPath, 0);
    return true;
  }
  // Declared before anything can fail, so their destructors remove the files at each return below,
  // after the STL file has been read.
  TemporaryFile volumeFile, stlFile;
  volumeFile.name.MakeTempName(nullptr, "vx3d", ".3dd", MFileName::kSharedCounter);
  stlFile.name.MakeTempName(nullptr, "vx3d", ".stl", MFileName::kSharedCounter);
  // A usable name is not enough: both files must already exist on disk before the calculation
  // starts.
  if (volumeFile.name.IsEmpty() || stlFile.name.IsEmpty() || !volumeFile.name.Exists() ||
      !stlFile.name.Exists()) {
    WarningBox("%s", "No temporary file can be made for the surface calculation.");
    return false;
  }
  // Has to come before the images are unloaded, since Write3DD reads the tilt tables and slice
  // positions of the volume.
  Write3DD(index, volumeFile.name, 0);
  // Records whether this call did the unloading. Images that were unloaded before it stay unloaded
  // afterwards.
  bool unloaded = false;
  if (GetUnload2D() && !project_.ImagesUnloaded()) {
    project_.UnloadImages();
    unloaded = true;
  }
  // The result is held back so that the images are reloaded after a failed calculation as well.
  const bool made = MakeSurface(index, stlFile.name, quality, volumeFile.name);
  if (unloaded) project_.ReloadImages();
  return made;
}

bool MDocument::MakeSurface(uint16_t index, const MFileName& stl, uint8_t quality,
                            const MFileName& volume) {
  if (!CalculateSurface(stl, volume, quality)) {
    WarningBox("%s", kSurfaceFailed);
    return false;
  }
  MObjectRef object("IVSrf");
  IVSrf* surface = IVSrf::From(object);
  // A surface that could not be made gives an empty record, which lets one test below cover the
  // object, the record and the reading of the file.
  MObjectRef record = surface != nullptr ? surface->CreatePar() : MObjectRef();
  MString error;
  if (surface == nullptr || record.GetObject() == nullptr ||
      !surface->OpenSTLFile(stl.GetPath(), &error)) {
    WarningBox("%s\n%s", kSurfaceFailed, error.c_str());
    return false;
  }
  const MMask* mask = project_.FindSegmentation()->GetMask(index);
  // Name, colour and mask index tie the surface to its mask. They are set before Announce so that
  // the object is registered complete.
  surface->SetName(mask->GetName().c_str());
  surface->surfaceColor = mask->GetColor();
  surface->maskIndex = index;
  surface->SetQuality(quality);
  surface->IVObject::SetAxis(&axes_[1]);
  Announce(object, record);
  return true;
}

bool MDocument::CalculateSurface(const MFileName& stl, const MFileName& volume, uint8_t quality) {
  // Qualities 0 to 2 are accepted. A quality of 3 returns false before any settings are loaded,
  // and MakeSurface reports it as a failed generation.
  if (quality > 2) return false;
  C3DQualitySettings settings(quality);
  settings.Load();
  const MGeometryRecord& geometry = project_.Geometry();
  MLyrMeshJob job;
  job.inputs.push_back(volume);
  job.outputs.push_back(stl);
  MLyrMeshConvParams& p = job.params;
  p.autoTranslate = 0;
  p.reduce = settings.GetReduction() ? 1 : 0;
  // Angle and tolerance are passed as whole ten-thousandths: an angle of 15 becomes 150000.
  p.reductionAngle = RoundToInt(double(settings.GetAngle()) * 10000.0);
  p.reductionBuffer = settings.GetBufferSize();
  p.reductionIterations = settings.GetIterations();
  // The tolerance setting is a multiple of the pixel size: 0.25 with a pixel size of 0.5 gives
  // 0.125, passed as 1250.
  p.reductionTolerance =
      RoundToInt(double(settings.GetTolerance()) * double(geometry.pixelSize) * 10000.0);
  // Resolutions are multiples as well, of the pixel size in the plane and of the slice spacing
  // along z: 2 with a pixel size of 0.5 gives 1.0.
  p.xyResolution = float(settings.GetXyResolution()) * geometry.pixelSize;
  p.zResolution = float(settings.GetZResolution()) * geometry.sliceSpacing;
  // The slice range limits nothing: from the first slice of the series to its last.
  const std::vector<float>& positions = project_.SlicePositions();
  // front() and back() are undefined on an empty vector, so a series without positions gets the
  // range 0 to 0.
  p.firstPosition = positions.empty() ? 0.0f : positions.front();
  p.lastPosition = positions.empty() ? 0.0f : positions.back();
  return job.Run();
}

// --- Polylines of a mask --------------------------------------------------------------------

bool MDocument::CalculatePolylinesForMask(uint16_t index) {
  MLayerdBaseGlobal* database = DatabaseOf(GetModel());
  MImageVolume* volume = project_.FindVolume();
  MSegmentation* segmentation = project_.FindSegmentation();
  MGreyWindow12* grey = project_.GreyWindow().Get();
  // All the parts are tested before the progress display begins, so this return leaves none open.
  if (database == nullptr || volume == nullptr || segmentation == nullptr || grey == nullptr ||
      index >= MMaskTable::kMaskCount) {
    WarningBox("%s", "The project holds no polyline database.");
    return false;
  }
  MPolylineSet set;
  ProgressBegin("Calculating polylines", false);
  const bool extracted = ExtractContours(set, *volume, *segmentation, index, *grey);
  bool stored = false;
  if (extracted) {
    // StoreSet is given no index, so the set has to be selected first.
    database->SelectSet(index);
    stored = database->StoreSet(set);
  }
  ProgressEnd();
  if (!stored) {
    WarningBox("The polylines of mask %s could not be calculated.",
               segmentation->GetMask(index)->GetName().c_str());
    return false;
  }
  // OnInfoHint answers this code by setting modified_ and marking the database as changed in the
  // project.
  MUpdateInfo hint(this);
  hint.SetCode(MUpdateInfo::kObjectChanged);
  hint.SetObject(0, database);
  hint.Send();
  return true;
}

// If the mask already has a set, the contours of one slice are renewed in it. Otherwise the user
// is asked, and on Yes the polylines of the whole mask are calculated, whatever slice was passed.
bool MDocument::UpdatePolylines(uint16_t index, uint32_t slice) {
  MLayerdBaseGlobal* database = DatabaseOf(GetModel());
  if (database == nullptr || index >= MMaskTable::kMaskCount) return false;
  bool done = false;
  if (database->IsSetUsed(index) != 0) {
    MPolylineSet* set = database->GetSet(index);
    MImageVolume* volume = project_.FindVolume();
    MSegmentation* segmentation = project_.FindSegmentation();
    MGreyWindow12* grey = project_.GreyWindow().Get();
    if (set == nullptr || volume == nullptr || segmentation == nullptr || grey == nullptr)
      return false;
    ProgressBegin("Calculating polylines", false);
    done = UpdateContours(*set, *volume, *segmentation, index, slice, *grey);
    ProgressEnd();
    if (!done) return false;
  } else {
    // Any answer but Yes returns false and leaves the database as it was.
    if (MessageBoxF(MB_YESNO | MB_ICONQUESTION, "%s",
                    "No polylines created yet for active mask.\nDo you want to create them "
                    "now?") != IDYES)
      return false;
    ProgressBegin("Calculating polylines", false);
    done = CalculatePolylinesForMask(index);
    ProgressEnd();
    if (!done) return false;
  }
  MUpdateInfo hint(this);
  hint.SetCode(MUpdateInfo::kObjectChanged);
  hint.SetObject(0, database);
  hint.Send();
  return true;
}
