#include "import/MVendorMedium.h"

#include <cstring>
#include <string>
#include <utility>

#include "app/MProgress.h"
#include "foundation/MFileName.h"
#include "foundation/MMemFile.h"
#include "imaging/MCompressedImage.h"
#include "import/MImageReader.h"
#include "import/MImageSetList.h"
#include "import/MScsiDevice.h"

namespace vx::import {

const VendorFamily kVendorFamilies[5] = {
    {VendorFamilyId::kGEAdvantage, 512, false, true, true, GroupProgress::kNone},
    {VendorFamilyId::kGEYms, 256, true, false, true, GroupProgress::kAdvanceEach},
    {VendorFamilyId::kGETape, 8192, false, true, true, GroupProgress::kNone},
    {VendorFamilyId::kPhilips, 1024, false, true, true, GroupProgress::kAdvanceEach},
    {VendorFamilyId::kSiemens, 512, true, false, false, GroupProgress::kPositionOnTake},
};

const VendorFamily& FamilyOf(VendorFamilyId id) { return kVendorFamilies[size_t(id)]; }

void UseFamilySectorSize(MScsiDevice* device, VendorFamilyId id) {
  if (device != nullptr) device->sectorSize = FamilyOf(id).sectorSize;
}

}  // namespace vx::import

using vx::import::GroupProgress;

MVendorFileEntry::MVendorFileEntry(MScsiDevice* scsiDevice, vx::import::VendorFamilyId family)
    : MMediumFileEntry(scsiDevice), family_(family) {
  byteOrder.SetFileOrder(0);
  vx::import::UseFamilySectorSize(scsiDevice, family);
}

MConvertResult MVendorFileEntry::Convert(const char* targetDirectory) {
  MCompressedImage image;
  std::vector<uint8_t> bytes;
  MString reason;
  reason.Format("The image %s could not be read from the medium.", label.c_str());
  const MConvertResult unread = MConvertResult::Failed(reason);
  if (ReadsBeforeCheck() && !ReadImageBytes(bytes)) return unread;
  if (!IsAnyChecked()) return NothingChecked();
  if (!ReadsBeforeCheck() && !ReadImageBytes(bytes)) return unread;
  if (bytes.size() > MScsiDevice::kMaxFileBytes) return unread;
  if (!OutputNameStaysBelow(&reason)) return MConvertResult::Failed(reason);

  MMemFile memory;
  if (!memory.OpenRead(int32_t(bytes.size()), bytes.data())) return unread;
  const vx::import::VendorFamily& family = Family();
  std::unique_ptr<MImageReader> fresh;
  MImageReader* used = nullptr;
  if (family.keepsReader) {
    if (!reader) reader = MakeReader(&memory);
    reader->SetSource(&memory);
    used = reader.get();
  } else {
    fresh = MakeReader(&memory);
    used = fresh.get();
  }
  // A fresh reader reads the header first: a reader whose header chooses a preset of its own
  // (the GE Advantage reader's CT or MR by header length) must not override the mode chosen
  // for the conversion.
  bool converted = true;
  if (family.readsHeader) {
    converted = used->ReadHeader(header, nullptr) && !used->CheckFields();
  }
  used->SetModalityDefaults(int32_t(conversionMode));
  header.SetString(MImageFile::kId, used->GetModality());
  if (family.setsNames) {
    header.SetUShort(MImageFile::kOriginalIndex, originalIndex);
    header.SetString(MImageFile::kImageName, label);
  }
  converted = converted && used->ConvertImage(image, header, nullptr, false);
  const MConvertResult result = converted ? WriteImageFile(targetDirectory, image) : unread;
  // The memory file goes with this call: a kept reader must not point at it.
  used->SetSource(nullptr);
  return result;
}

void MVendorFileEntry::LabelFromHeader() {
  if (std::strcmp(label.c_str(), "File") != 0) return;
  char id[MFieldValue::kTextSize] = {};
  float position = 0.0f;
  header.GetString(MImageFile::kId, id);
  header.GetFloat(MImageFile::kSlicePos, position);
  label.Format("%s (%+04.2f)", id, double(position));
}

MVendorDirectory::MVendorDirectory(MScsiDevice* scsiDevice, vx::import::VendorFamilyId family)
    : MMediumDirectory(scsiDevice), family_(family) {
  byteOrder.SetFileOrder(0);
  vx::import::UseFamilySectorSize(scsiDevice, family);
}

bool MVendorDirectory::GroupIntoImageSets() {
  if (imageSets || HasKind(kProjectGroup)) return true;
  Expand();
  if (children_.empty()) return false;
  imageSets = std::make_unique<MImageSetList>();
  std::vector<std::unique_ptr<MTreeNode>> work = std::move(children_);
  children_.clear();

  const GroupProgress progress = Family().progress;
  if (progress != GroupProgress::kNone) {
    ProgressBeginStep(0, double(work.size()), "%s", label.c_str());
  }
  uint32_t groups = 0;
  for (size_t i = 0; i < work.size(); ++i) {
    if (progress == GroupProgress::kAdvanceEach) ProgressAdvance(1);
    MImageSetKey key;
    auto* entry = dynamic_cast<MMediumEntry*>(work[i].get());
    if (entry == nullptr || !TakeEntry(*work[i], key)) continue;  // dropped from the tree
    uint32_t set = 0, number = 0;
    imageSets->FindOrAdd(key, set, number);
    if (set >= groups) {
      std::unique_ptr<MVendorDirectory> group = MakeGroup();
      group->kindFlags |= kProjectGroup;
      group->isContainer = 1;
      group->setIndex = set;
      imageSets->MakePatientFileName(set, group->outputName);
      imageSets->GetPatientLabel(set, group->label);
      group->fileNameBase = imageSets->GetAt(set)->key.patient;
      AddChild(std::move(group));
      groups = set + 1;
    }
    auto* group = static_cast<MMediumEntry*>(children_[set].get());
    entry->setIndex = set;
    entry->imageNumber = number;
    imageSets->MakeImageFileName(set, number, entry->outputName);
    group->AddChild(std::move(work[i]));
    group->IsAnyChecked();
    if (progress == GroupProgress::kPositionOnTake) ProgressSetPosition(double(i));
  }
  if (progress != GroupProgress::kNone) ProgressEndStep();
  return true;
}
