#include "import/MDiskFileEntry.h"

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/MFieldValue.h"
#include "foundation/MFileName.h"
#include "imaging/MCompressedImage.h"
#include "import/ImageArchive.h"
#include "import/MImageReader.h"
#include "import/MRawReaders.h"
#include "import/MReader2400Elite.h"
#include "import/MReader9800.h"
#include "import/MReaderGE.h"
#include "import/MReaderGEStudy.h"
#include "import/MReaderGeneric.h"
#include "import/MReaderImg.h"
#include "import/MReaderKeyword.h"
#include "import/MReaderPhilips.h"
#include "import/MReaderSiemens.h"
#include "import/MReaderTextHeader.h"
#include "platform/FileSystem.h"

namespace {

float FloatField(MImageReader& reader, int32_t index) {
  float value = 0.0f;
  const MFieldValue* field = reader.GetFields().GetField(index);
  if (field == nullptr || !field->GetFloat(value)) return 0.0f;
  return value;
}

}  // namespace

MDiskFileEntry::MDiskFileEntry(const char* path) : MMediumFileEntry(path) {}

std::unique_ptr<MTreeNode> MDiskFileEntry::Clone() const {
  return std::make_unique<MDiskFileEntry>(*this);
}

bool MDiskFileEntry::Identify() { return device == nullptr; }

bool MDiskFileEntry::OpenSource(MBinaryFile& file) const {
  return vx::platform::IsRegularFile(sourceName) && file.OpenRead(MFileName(sourceName));
}

void MDiskFileEntry::BecomeDirectory() {
  kindFlags = uint8_t((kindFlags & ~kFile) | kDirectory);
  isContainer = 1;
}

void MDiskFileEntry::UpdateLabel() {
  char id[MFieldValue::kTextSize] = {};
  header.GetString(MImageFile::kId, id);
  float position = 0.0f;
  header.GetFloat(MImageFile::kSlicePos, position);
  label.Format("%s (%+04.2f)", id, double(position));
}

int32_t MDiskFileEntry::DetectImageFileType() {
  reader.reset();
  MBinaryFile file;
  if (!OpenSource(file)) return kUnknown;
  int32_t code = kUnknown;
  const auto tryReader = [&](std::unique_ptr<MImageReader> candidate, int32_t result) {
    reader = std::move(candidate);
    if (reader->ReadHeader(header, nullptr)) {
      code = result;
      return true;
    }
    reader.reset();
    file.Rewind();
    return false;
  };
  bool found = tryReader(std::make_unique<MReaderPhilips>(&file, 1), kPhilips);
  if (!found) {
    auto study = std::make_unique<MReaderGEStudy>(&file);
    MReaderGEStudy* studyReader = study.get();
    reader = std::move(study);
    if (reader->ReadHeader(header, nullptr)) {
      code = kGEStudy;
    } else {
      // The same reader again, its header 256 bytes into the file.
      studyReader->SetStudyHeaderOffset(256);
      if (reader->ReadHeader(header, nullptr)) code = kGEStudyPrefixed;
    }
    found = code != kUnknown;
    if (!found) {
      reader.reset();
      file.Rewind();
    }
  }
  found = found || tryReader(std::make_unique<MReaderGEAdvantage>(&file), kGEAdvantage) ||
          tryReader(std::make_unique<MReaderGEDat>(&file), kGEDat) ||
          tryReader(std::make_unique<MReader2400Elite>(&file), kElite2400) ||
          tryReader(std::make_unique<MReader9800>(&file), k9800) ||
          tryReader(std::make_unique<MReaderSiemens>(&file), kSiemens) ||
          tryReader(std::make_unique<MReaderTextHeader>(&file), kTextHeader);
  if (!found) {
    auto img = std::make_unique<MReaderImg>(&file, sourceName);
    MReaderImg* imgReader = img.get();
    reader = std::move(img);
    if (reader->ReadHeader(header, nullptr) && SplitImgSlices(file, *imgReader)) {
      BecomeDirectory();
      code = kImgSlices;
      found = true;
    } else {
      reader.reset();
      file.Rewind();
    }
  }
  found = found || tryReader(std::make_unique<MReaderGeneric>(&file), kGeneric);
  if (!found && vx::import::IsImageArchive(file) && SplitArchive(file)) {
    BecomeDirectory();
    code = kImageArchive;
  }
  // The readers keep no file until the conversion gives them one.
  if (reader) reader->SetSource(nullptr);
  file.Close();
  return code;
}

MDiskFileEntry* MDiskFileEntry::AddSplit(std::unique_ptr<MImageReader> split) {
  auto child = std::make_unique<MDiskFileEntry>(sourceName);
  child->reader = std::move(split);
  if (!child->reader->ReadHeader(child->header, nullptr)) return nullptr;
  child->reader->SetSource(nullptr);
  child->checked = 1;
  MDiskFileEntry* added = child.get();
  AddChild(std::move(child));
  return added;
}

bool MDiskFileEntry::SplitImgSlices(MBinaryFile& file, MReaderImg& accepted) {
  uint16_t slices = 0;
  const MFieldValue* count = accepted.GetFields().GetField(MReaderImg::kSlices);
  if (count == nullptr || !count->GetUShort(slices) || slices == 0) return false;
  // Only the slices the data file holds.
  const uint32_t held = std::min<uint32_t>(slices, accepted.HeldSliceCount());
  if (held == 0) return false;
  float position = FloatField(accepted, MReaderImg::kTablePosition);
  const float distance = FloatField(accepted, MReaderImg::kSliceDistance);
  for (uint32_t i = 0; i < held; ++i) {
    auto slice = std::make_unique<MReaderImg>(&file, sourceName);
    slice->SetDataLayout(accepted.GetLayoutValue(uint16_t(i)),
                         accepted.GetImageOffset(uint16_t(i)));
    file.Rewind();
    MDiskFileEntry* child = AddSplit(std::move(slice));
    if (child == nullptr) continue;
    child->header.SetFloat(MImageFile::kSlicePos, position);
    child->UpdateLabel();
    position += distance;
  }
  return GetChildCount() > 0;
}

bool MDiskFileEntry::SplitMultiImage(MBinaryFile& file, MReaderMultiImage& first) {
  int32_t headerSize = 0, interSize = 0;
  uint16_t images = 0;
  MFieldList& fields = first.GetFields();
  const MFieldValue* imageCount = fields.GetField(MReaderMultiImage::kImages);
  if (imageCount == nullptr || !imageCount->GetUShort(images)) images = 0;
  fields.GetField(MReaderMultiImage::kHeaderSize)->GetLong(headerSize);
  fields.GetField(MReaderMultiImage::kInterHeaderSize)->GetLong(interSize);
  if (headerSize < 0 || interSize < 0) return false;
  const uint64_t imageBytes = first.GetImageBytes();
  if (images < 2) {
    first.SetDataLayout(0, uint32_t(headerSize));
    first.ReadHeader(header, nullptr);
    return false;
  }
  // An image size of 0 is refused; only the images the file holds are split.
  if (imageBytes == 0) return false;
  const uint32_t held = std::min<uint32_t>(images, uint32_t(std::max(0, first.GetImageCount())));
  float position = FloatField(first, MReaderMultiImage::kTablePosition);
  const float distance = FloatField(first, MReaderMultiImage::kSliceDistance);
  uint64_t offset = uint64_t(headerSize);
  for (uint32_t i = 0; i < held && offset <= UINT32_MAX; ++i) {
    auto image = std::make_unique<MReaderMultiImage>(&file);
    image->CopyFields(first);
    image->SetDataLayout(0, uint32_t(offset));
    MDiskFileEntry* child = AddSplit(std::move(image));
    if (child != nullptr) {
      child->header.SetFloat(MImageFile::kSlicePos, position);
      child->UpdateLabel();
    }
    offset += imageBytes + uint64_t(interSize);
    position += distance;
  }
  return GetChildCount() > 0;
}

bool MDiskFileEntry::SplitArchive(MBinaryFile& file) {
  std::vector<vx::import::ArchiveMember> members;
  if (!vx::import::ListArchiveMembers(file, members)) return false;
  for (const vx::import::ArchiveMember& member : members) {
    if (member.blockPosition > UINT32_MAX) break;
    auto keyword = std::make_unique<MReaderKeyword>(&file, member.wholeFile ? 1 : 0);
    const uint32_t at = uint32_t(member.blockPosition);
    keyword->SetDataLayout(at, at);
    MDiskFileEntry* child = AddSplit(std::move(keyword));
    if (child != nullptr) child->UpdateLabel();
  }
  return GetChildCount() > 0;
}

bool MDiskFileEntry::OpenWithReader(std::unique_ptr<MImageReader> attached) {
  MBinaryFile file;
  if (!attached || !OpenSource(file)) {
    reader.reset();
    return false;
  }
  reader = std::move(attached);
  reader->SetSource(&file);
  if (auto* multi = dynamic_cast<MReaderMultiImage*>(reader.get())) {
    if (SplitMultiImage(file, *multi)) BecomeDirectory();
  } else {
    reader->ReadHeader(header, nullptr);
  }
  reader->SetSource(nullptr);
  file.Close();
  return true;
}

MConvertResult MDiskFileEntry::Convert(const char* targetDirectory) {
  if (!IsAnyChecked()) return NothingChecked();
  MString reason;
  if (!reader) {
    reason.Format("The file %s has no reader for its image type.", sourceName.c_str());
    return MConvertResult::Failed(reason);
  }
  if (!OutputNameStaysBelow(&reason)) return MConvertResult::Failed(reason);
  MBinaryFile file;
  if (!OpenSource(file)) {
    if (file.GetOpenReason()[0] != '\0') {
      reason.Format("The file %s could not be opened: %s", sourceName.c_str(),
                    file.GetOpenReason());
    } else {
      reason.Format("The file %s is missing or not a regular file.", sourceName.c_str());
    }
    return MConvertResult::Failed(reason);
  }
  reader->SetSource(&file);
  reader->SetModalityDefaults(int32_t(conversionMode));
  header.SetUShort(MImageFile::kOriginalIndex, originalIndex);
  header.SetString(MImageFile::kImageName, label);
  MCompressedImage image;
  const bool read = reader->ConvertImage(image, header, nullptr, false);
  if (!read) reason.Format("The image of %s could not be read.", sourceName.c_str());
  const MConvertResult result =
      read ? WriteImageFile(targetDirectory, image) : MConvertResult::Failed(reason);
  reader->SetSource(nullptr);
  file.Close();
  return result;
}
