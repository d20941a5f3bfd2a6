// The document's axes and centres, the re-orientation of the project after the images'
// orientation code changed, and the gantry tilt.
#include <cstring>

#include "cad/MCadModel.h"
#include "foundation/MTransform.h"
#include "foundation/MessageBoxes.h"
#include "foundation/OrientationCode.h"
#include "imaging/MImageVolume.h"
#include "imaging/MSegmentation.h"
#include "imaging/MTiltTable.h"
#include "imaging/objects/IVImageSeg3D.h"
#include "imaging/objects/IVParImageSeg3D.h"
#include "objects/IVObject.h"
#include "project/MDocument.h"
#include "surface/labels/MLabelFont.h"
#include "surface/objects/IVLabel.h"
#include "surface/polylines/MLayerdBaseGlobal.h"

namespace {

// The coordinates on axes_[4] are in 1/10000 mm. The factor 5000 in UpdateAxes is half of this:
// 512 columns of 0.4 mm have their centre at 512 * 0.4 * 5000 = 1024000.
constexpr float kUnitsPerMm = 10000.0f;

// The true sizes of the volume (columns before rounding the rows up to 4 bytes, rows, slices),
// its pixel size, slice step and the position of slice 0.
struct VolumeFrame {
  float columns = 0.0f, rows = 0.0f, slices = 0.0f;
  // The stored row length, padding included: 510 true columns may be stored as 512.
  float rowLength = 0.0f;
  float pixel = 0.0f, step = 0.0f, z0 = 0.0f;
  // The rows that the tilt adds to the image, 0 without a tilt table.
  float band = 0.0f;
};

// Without a volume the counts stay 0, while pixel size and slice step still come from the geometry
// record.
VolumeFrame FrameOf(MProjectData& project) {
  VolumeFrame f;
  MImageVolume* volume = project.FindVolume();
  const MGeometryRecord& geometry = project.Geometry();
  f.pixel = geometry.pixelSize;
  f.step = geometry.tiltedSliceDistance;
  if (volume != nullptr) {
    f.rowLength = volume->GetSize(0);
    f.rows = volume->GetSize(1);
    f.slices = volume->GetSize(2);
    volume->GetSlicePosition(0, f.z0);
    if (const MTiltTable* tilt = volume->GetTiltHelper())
      f.band = float(tilt->tiltedRows) - float(tilt->untiltedRows);
  }
  // A project that gives no column count falls back on the stored row length.
  f.columns = project.GetColumns() != 0 ? project.GetColumns() : f.rowLength;
  return f;
}

}  // namespace

// Each axis is set up with its own scale and then placed so that the image centre, written in that
// axis's units, falls on patientCentre_. That keeps voxels, millimetres and the fine units in
// register, so the centre must be computed before the axes.
void MDocument::UpdateAxes() {
  const VolumeFrame f = FrameOf(project_);
  char c[4];
  // Only the three letters are copied, and the terminator is added by hand for the functions that
  // take a string.
  std::memcpy(c, project_.Geometry().orientation, 3);
  c[3] = '\0';
  OrientationComplete(c);
  // The second letter is reversed for the axes that count image rows; axes_[1] is built from the
  // code without this reversal.
  char c1[4] = {c[0], OrientationOpposite(c[1]), c[2], '\0'};

  const float sizes[3] = {f.columns * f.pixel * 0.5f, f.rows * f.pixel * 0.5f,
                          f.slices * f.step * 0.5f};
  for (float& v : patientCentre_) v = 0.0f;
  for (int i = 0; i < 3; ++i) {
    // The sizes are in image order and patientCentre_ in patient order, so the letter picks the
    // entry. Only the slice direction has an offset: 120 slices of 1 mm from z0 = -50 have their
    // centre at 60 - 50 = 10.
    const int axis = OrientationAxis(c1[i]);
    if (axis >= 0) patientCentre_[axis] = sizes[i] + (i == 2 ? f.z0 : 0.0f);
  }
  voxelCentre_[0] = f.columns * 0.5f;
  voxelCentre_[1] = f.rows * 0.5f;
  voxelCentre_[2] = f.slices * 0.5f;
  const float* pc = patientCentre_;

  axes_[0].Set(c1, f.pixel, f.pixel, f.step, 0.0f, 0.0f, 0.0f);
  axes_[0].PlacePoint(voxelCentre_[0], voxelCentre_[1], voxelCentre_[2], pc[0], pc[1], pc[2]);
  const float unit = 1.0f / kUnitsPerMm;
  axes_[4].Set(c1, unit, unit, unit, 0.0f, 0.0f, 0.0f);
  axes_[4].PlacePoint(f.columns * f.pixel * 5000.0f, f.rows * f.pixel * 5000.0f,
                      (f.z0 + f.slices * f.step * 0.5f) * kUnitsPerMm, pc[0], pc[1], pc[2]);
  axes_[2].Set(c1, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f);
  // The third coordinate leaves out z0, so this axis counts from slice 0, while axes_[1] includes
  // it: 60 against 10 in the example above.
  axes_[2].PlacePoint(sizes[0], sizes[1], sizes[2], pc[0], pc[1], pc[2]);
  axes_[3].CopyFrom(axes_[0]);

  char c2[4];
  std::memcpy(c2, c, 4);
  // A code that cannot be normalised is replaced, so that axes_[1] still gets three usable
  // letters.
  if (!OrientationNormalize(c2)) std::memcpy(c2, "RBP", 4);
  axes_[1].Set(c2, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f);
  axes_[1].PlacePoint(sizes[0], sizes[1], f.z0 + sizes[2], pc[0], pc[1], pc[2]);
  if (IVObject* system = IVObject::From(coordSystem_)) system->IVObject::SetAxis(&axes_[1]);
}

void MDocument::CreateSliceRecords() {
  static constexpr uint32_t kTypes[3] = {IVParImageSeg3D::kAxial, IVParImageSeg3D::kCoronal,
                                         IVParImageSeg3D::kSagittal};
  const VolumeFrame f = FrameOf(project_);
  // Each view starts at the middle of its own direction, in the order of kTypes. The sagittal one
  // counts along the stored row, padding included.
  const float starts[3] = {f.slices * 0.5f, f.rows * 0.5f, f.rowLength * 0.5f};
  MGreyWindow12* grey = project_.GreyWindow().Get();
  MSegmentation* segmentation = project_.FindSegmentation();
  for (int i = 0; i < 3; ++i) {
    MObjectRef handle("IVParImageSeg3D");
    IVParImageSeg3D* record = IVParImageSeg3D::From(handle.GetObject());
    if (record == nullptr || grey == nullptr || segmentation == nullptr) continue;
    sliceRecords_.InsertAt(handle, sliceRecords_.GetCount(), MObjectList::kGrowBy);
    // The range has to be set before DisplayOf turns the two contrast limits into display values.
    grey->SetRange(project_.storedLow, project_.storedHigh);
    record->greyWindow.Build(grey->DisplayOf(project_.contrastLow),
                             grey->DisplayOf(project_.contrastHigh));
    record->UpdatePalette(*segmentation, *grey);
    record->SetOrientation(kTypes[i], starts[i]);
  }
}

bool MDocument::ApplyGantryTilt(float angle) {
  if (!project_.SetGantryTilt(angle)) {
    WarningBox("The gantry tilt of %f degrees cannot be applied.", double(angle));
    return false;
  }
  // Read after SetGantryTilt, because the new tilt can change the slice step and the number of
  // rows. The width runs to the last column: 511 * 0.4 = 204.4 mm for 512 columns.
  const VolumeFrame f = FrameOf(project_);
  IVLabel::SetDrawParams((f.columns - 1.0f) * f.pixel, (f.rows - 1.0f) * f.pixel,
                         f.slices * f.step, angle, f.pixel, f.band * f.pixel);
  return true;
}

// The label geometry at open: the image-slice object's box with the record's tilt.
void MDocument::SetLabelGeometryFromVolume() {
  const VolumeFrame f = FrameOf(project_);
  float minX = 0.0f, maxX = 0.0f, minY = 0.0f, maxY = 0.0f, minZ = 0.0f, maxZ = 0.0f;
  if (imageSlice_ != nullptr) imageSlice_->GetBoundingBox(minX, maxX, minY, maxY, minZ, maxZ);
  // The box is in voxel indexes, so slices 0 to 99 need the added 1 to give 100 steps. Without an
  // image-slice object the box is zero and the depth is one step.
  IVLabel::SetDrawParams(f.pixel * maxX, f.pixel * maxY, f.step * (maxZ + 1.0f),
                         project_.Geometry().gantryTilt, f.pixel, f.band * f.pixel);
}

void MDocument::OnOrientationChanged() {
  modified_ = true;
  // Has to be read before UpdateAxes overwrites axes_[0], or the two values could not differ.
  const bool before = OrientationIsRightHanded(axes_[0].GetCode());
  UpdateAxes();
  const bool after = OrientationIsRightHanded(axes_[0].GetCode());
  if (imageSlice_ != nullptr) imageSlice_->IVObject::SetAxis(&axes_[0]);
  const VolumeFrame f = FrameOf(project_);
  MTransform mirror;
  mirror.SetScaling(1.0f, -1.0f, 1.0f, 0.0f, f.rows * f.pixel * 0.5f, 0.0f);
  for (uint32_t i = 0; i < objects_.GetCount(); ++i) {
    MDynBase* object = objects_.GetAt(i)->GetObject();
    IVObject* visual = IVObject::From(object);
    if (visual == nullptr) continue;
    if (IVLabel* label = IVLabel::From(object)) {
      // Labels use the millimetre axis that counts from slice 0, and are laid out anew once it is
      // set. This call is virtual, while the qualified IVObject::SetAxis calls below run the base
      // version.
      visual->SetAxis(&axes_[2]);
      MLabelFont font;
      label->PlaceOnAxis(font);
    } else if (object->IsKindOf(&MLayerdBaseGlobal::classMLayerdBaseGlobal)) {
      visual->IVObject::SetAxis(&axes_[4]);
    } else if (object->IsKindOfName("IVImageProfile")) {
      visual->IVObject::SetAxis(&axes_[3]);
    } else {
      // A change of handedness would leave these objects mirrored against the images, so their
      // geometry is flipped in y about half the image height. Reexpress works with the axis the
      // object holds at that moment and so comes before SetAxis.
      if (before != after) {
        const IVAxis* axis = visual->GetAxis();
        if (axis != nullptr) visual->Reexpress(mirror, *axis);
      }
      visual->IVObject::SetAxis(&axes_[1]);
    }
  }
  // The model gets the same axis as the ordinary objects, so that both stay in one coordinate
  // system.
  if (model_.GetPtr() != nullptr) model_.Get()->SetAxis(axes_[1]);
}
