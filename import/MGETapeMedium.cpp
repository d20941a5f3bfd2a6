/*
 * Lists the images of a GE tape from the tape's own index and converts them in one forward pass.
 * The volume finds out how the tape is laid out, reads three index files (exams, series, images)
 * and turns their link words into chains of array positions. Expanding it gives one directory per
 * series, and expanding a directory gives one entry per image, sorted by number; all of them share
 * the one index. Reads take whatever lies under the tape head, so the tape has to be positioned
 * first, and conversion counts filemarks to know which image comes next.
 */
#include "import/MGETapeMedium.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "app/MProgress.h"
#include "foundation/MFileName.h"
#include "foundation/MMemFile.h"
#include "import/MImageSetList.h"
#include "import/MReaderGE.h"
#include "import/MScsiDevice.h"
#include "platform/FileSystem.h"
#include "project/MProjectData.h"

using vx::import::VendorFamilyId;

namespace {

// The most one read asks for; ReadGETapeFile grows its buffer by this much before each read and
// trims it to what arrived.
constexpr uint32_t kTapeBlock = 8192;
constexpr size_t kFirstBuffer = 327680;
constexpr uint8_t kSpaceFilemarks = 1;

// Copied out with memcpy because record offsets need not be aligned. The result is signed, so a
// link word with its top bit set comes out negative and Link turns it into -1.
int16_t Word(const uint8_t* raw, size_t offset, const MByteOrder& order) {
  int16_t value;
  std::memcpy(&value, raw + offset, 2);
  order.Swap16(&value, 1);
  return value;
}

uint32_t Long(const uint8_t* raw, size_t offset, const MByteOrder& order) {
  uint32_t value;
  std::memcpy(&value, raw + offset, 4);
  order.Swap32(&value, 1);
  return value;
}

// `width` characters of `raw` into `out` (width + 1 bytes), ending at a NUL.
void CopyText(char* out, const uint8_t* raw, size_t width) {
  std::memcpy(out, raw, width);
  out[width] = '\0';
}

const MByteOrder& BigEndian() {
  static const MByteOrder order(MByteOrder::kBigEndian);
  return order;
}

// The array index a link word names: -1 for none, for a negative word and at or past `count`.
int32_t Link(int16_t word, size_t count) { return word >= 0 && size_t(word) < count ? word : -1; }

// The link to an unused record, which it then marks used; -1 otherwise.
int32_t Claim(int16_t word, std::vector<bool>& used) {
  // Each record can be claimed once, so a chain that loops back or runs into another chain ends
  // there. With three records, word 1 gives 1 the first time and -1 the second, and word 3 gives
  // -1.
  const int32_t index = Link(word, used.size());
  if (index < 0 || used[size_t(index)]) return -1;
  used[size_t(index)] = true;
  return index;
}

// Stops at the first record `take` refuses instead of skipping it, so a record's position in
// `out`, empty at the start, equals its position in the file, which is what the link words count.
// A partial record at the end is ignored: two and a half records give two.
template <typename Record>
void AddRecords(const std::vector<uint8_t>& file, std::vector<Record>& out,
                bool (*take)(const Record&)) {
  for (size_t at = 0; at + Record::kBytes <= file.size(); at += Record::kBytes) {
    Record record;
    record.Decode(file.data() + at, BigEndian());
    if (!take(record)) return;
    out.push_back(record);
  }
}

// A null or empty directory gives the bare name, and a slash is added only where one is missing:
// "a" and "a/" with "b" both give "a/b".
std::string Join(const char* directory, const char* name) {
  std::string path = directory == nullptr ? "" : directory;
  if (!path.empty() && path.back() != '/') path += '/';
  return path + name;
}

}  // namespace

// --- Index records --------------------------------------------------------------------------

void MGeTapeIndexC::Decode(const uint8_t* raw, const MByteOrder& order) {
  // `raw` must hold a whole record; AddRecords sees to that before it calls Decode. The related
  // and first-series words stay raw until ResolveLinks runs.
  kind = Word(raw, 0, order);
  relatedWord[0] = Word(raw, 6, order);
  relatedWord[1] = Word(raw, 8, order);
  firstSeriesWord = Word(raw, 10, order);
  CopyText(examText, raw + 30, kTextLength);
  CopyText(modality, raw + 99, 3);
}

void MGeTapeIndexB::Decode(const uint8_t* raw, const MByteOrder& order) {
  kind = Word(raw, 0, order);
  relatedWord = Word(raw, 6, order);
  nextWord = Word(raw, 8, order);
  firstImageWord = Word(raw, 10, order);
  // Taken as unsigned, so a stored word that reads as -1 becomes series number 65535.
  seriesNumber = uint16_t(Word(raw, 16, order));
  value18 = Long(raw, 18, order);
  value22 = uint16_t(Word(raw, 22, order));
}

void MGeTapeIndexA::Decode(const uint8_t* raw, const MByteOrder& order) {
  imageNumber = Word(raw, 2, order);
  relatedWord = Word(raw, 4, order);
  nextWord = Word(raw, 6, order);
  value12 = Word(raw, 12, order);
}

void MGeTapeIndex::AddExams(const std::vector<uint8_t>& file) {
  AddRecords<MGeTapeIndexC>(file, exams, [](const MGeTapeIndexC& r) { return r.kind == 1; });
}

void MGeTapeIndex::AddSeries(const std::vector<uint8_t>& file) {
  AddRecords<MGeTapeIndexB>(file, series, [](const MGeTapeIndexB& r) { return r.kind == 2; });
}

void MGeTapeIndex::AddImages(const std::vector<uint8_t>& file) {
  // No kind word is tested for image records; a negative image number or a negative value12 marks
  // the end of the list. Images that are kept therefore have numbers from 0 to 32767.
  AddRecords<MGeTapeIndexA>(
      file, images, [](const MGeTapeIndexA& r) { return r.imageNumber >= 0 && r.value12 >= 0; });
}

// Needs all three lists filled, since the claim tables take their sizes here. It walks exam,
// series and image chains, replacing words with array positions or -1. The modality is stored only
// in the exam record and is handed on link by link: exam to first series, series to next series
// and first image, image to next image.
void MGeTapeIndex::ResolveLinks() {
  std::vector<bool> seriesUsed(series.size()), imagesUsed(images.size());
  for (MGeTapeIndexC& exam : exams) {
    // Link rather than Claim: related records are not followed as a chain here, so several exams
    // may name the same one.
    for (int i = 0; i < 2; ++i) exam.related[i] = Link(exam.relatedWord[i], exams.size());
    exam.firstSeries = Claim(exam.firstSeriesWord, seriesUsed);
    if (exam.firstSeries >= 0)
      std::memcpy(series[size_t(exam.firstSeries)].modality, exam.modality, 4);
    // The step reads `next` after the body has set it, so the body must resolve the link before
    // the loop moves on. The claim table is shared by all exams, so a series taken by an earlier
    // exam is not listed again under a later one.
    for (int32_t s = exam.firstSeries; s >= 0; s = series[size_t(s)].next) {
      MGeTapeIndexB& b = series[size_t(s)];
      b.related = Link(b.relatedWord, series.size());
      b.next = Claim(b.nextWord, seriesUsed);
      if (b.next >= 0) std::memcpy(series[size_t(b.next)].modality, b.modality, 4);
      b.firstImage = Claim(b.firstImageWord, imagesUsed);
      if (b.firstImage >= 0) std::memcpy(images[size_t(b.firstImage)].modality, b.modality, 4);
      for (int32_t i = b.firstImage; i >= 0; i = images[size_t(i)].next) {
        MGeTapeIndexA& a = images[size_t(i)];
        a.related = Link(a.relatedWord, images.size());
        a.next = Claim(a.nextWord, imagesUsed);
        if (a.next >= 0) std::memcpy(images[size_t(a.next)].modality, a.modality, 4);
      }
    }
  }
}

// Appends blocks until a filemark, the end of data or an empty read. Blocks of 8192, 8192 and 100
// bytes give 16484 bytes. A file with no data succeeds with `bytes` empty, so a true result does
// not promise content.
bool ReadGETapeFile(MScsiDevice& device, std::vector<uint8_t>& bytes) {
  bytes.clear();
  bytes.reserve(kFirstBuffer);
  for (;;) {
    if (bytes.size() > MScsiDevice::kMaxFileBytes) return false;
    const size_t used = bytes.size();
    bytes.resize(used + kTapeBlock);
    bool endOfData = false, filemark = false;
    const int32_t count = device.ReadChecked(bytes.data() + used, kTapeBlock, endOfData, filemark);
    // The unread block is cut off again, but what came before it stays in `bytes`; callers must go
    // by the result, not by the size.
    if (count < 0) {
      bytes.resize(used);
      return false;
    }
    bytes.resize(used + size_t(count));
    // The size is tested again because the last block may have carried it past the limit after the
    // test at the top of the loop.
    if (filemark || endOfData || count == 0) return bytes.size() <= MScsiDevice::kMaxFileBytes;
  }
}

// --- MGETapeVolume --------------------------------------------------------------------------

MGETapeVolume::MGETapeVolume(MScsiDevice* scsiDevice) : MMediumVolume(scsiDevice) {
  byteOrder.SetFileOrder(0);
  vx::import::UseFamilySectorSize(scsiDevice, VendorFamilyId::kGETape);
}

std::unique_ptr<MTreeNode> MGETapeVolume::Clone() const {
  return std::make_unique<MGETapeVolume>(*this);
}

// A labelled tape is reached by counting filemarks from the start: one to the index, seven to the
// images. An unlabelled one is addressed directly through Locate. This form takes the device and
// labelled state as arguments so that a series directory can use it without its volume.
bool MGETapeVolume::Position(MScsiDevice& tape, bool labelledTape, Place place) {
  if (labelledTape) {
    if (!tape.Rewind()) return false;
    return tape.Space(place == Place::kIndex ? 1 : 7, kSpaceFilemarks);
  }
  return tape.Locate(0, place == Place::kIndex ? 1 : 0, true, true);
}

bool MGETapeVolume::Position(Place place) {
  return device != nullptr && Position(*device, labelled != 0, place);
}

bool MGETapeVolume::Identify() {
  if (!MMediumVolume::Identify()) return false;
  uint8_t block[kIdentifyBytes] = {};
  // A read that fails (a block of another length, a filemark) counts as unlabelled.
  labelled = device->Read(block, kIdentifyBytes, false) == int32_t(kIdentifyBytes) &&
                     std::memcmp(block, "MTAPEC", 6) == 0
                 ? 1
                 : 0;
  // `labelled` must be settled before this call, since it decides which way Position moves the
  // tape.
  if (!Position(Place::kIndex)) return false;
  std::memset(block, 0, sizeof block);
  if (device->Read(block, kIdentifyBytes, false) != int32_t(kIdentifyBytes)) return false;
  // The block may have no NUL, so the length is bounded by kIdentifyBytes. The whole text has to
  // match: "Advantage" followed by a space is not recognised.
  const std::string text(reinterpret_cast<const char*>(block),
                         strnlen(reinterpret_cast<const char*>(block), kIdentifyBytes));
  if (text == "Advantage") {
    label.Format("%s: GE Advantage", device->vendor);
    outputName = "GE_ADVA";
    return true;
  }
  if (text == "GENESIS") {
    label.Format("%s: GE HiLight Advantage", device->vendor);
    outputName = "GE_GENE";
    return true;
  }
  return false;
}

// Counting files from 0 on a labelled tape, the index place is file 1; skipping two filemarks
// leads to file 3, and files 3, 4 and 5 are then read as exams, series and images. Each read has
// to run up to its filemark for the next one to start at the right file.
bool MGETapeVolume::ReadIndex() {
  if (device == nullptr || !Position(Place::kIndex) || !device->Space(2, kSpaceFilemarks)) {
    return false;
  }
  // Filled as a local object and stored in `index` only after all three files are read and linked,
  // so a failed read leaves the previous index in place.
  auto read = std::make_shared<MGeTapeIndex>();
  read->labelled = labelled != 0;
  std::vector<uint8_t> file;
  if (!ReadGETapeFile(*device, file)) return false;
  read->AddExams(file);
  if (!ReadGETapeFile(*device, file)) return false;
  read->AddSeries(file);
  if (!ReadGETapeFile(*device, file)) return false;
  read->AddImages(file);
  read->ResolveLinks();
  index = std::move(read);
  return Position(Place::kImages);
}

// Existing children are kept and the tape is not read again. An exam whose first series is -1 adds
// no directory.
bool MGETapeVolume::Expand() {
  if (GetChildCount() > 0) return true;
  if (!ReadIndex()) return false;
  for (const MGeTapeIndexC& exam : index->exams) {
    for (int32_t s = exam.firstSeries; s >= 0; s = index->series[size_t(s)].next) {
      const MGeTapeIndexB& series = index->series[size_t(s)];
      auto directory = std::make_unique<MGETapeSeriesDirectory>(device, index, series.firstImage);
      directory->label.Format("%s %s series %d", exam.examText, series.modality,
                              int(series.seriesNumber));
      AddChild(std::move(directory));
    }
  }
  return GetChildCount() > 0;
}

// --- MGETapeSeriesDirectory -----------------------------------------------------------------

MGETapeSeriesDirectory::MGETapeSeriesDirectory(MScsiDevice* scsiDevice,
                                               std::shared_ptr<const MGeTapeIndex> tapeIndex,
                                               int32_t first)
    : MVendorDirectory(scsiDevice, VendorFamilyId::kGETape),
      index(std::move(tapeIndex)),
      firstImage(first) {
  isContainer = 0;
}

std::unique_ptr<MTreeNode> MGETapeSeriesDirectory::Clone() const {
  return std::make_unique<MGETapeSeriesDirectory>(*this);
}

// Works from the shared index alone and does not move the tape.
bool MGETapeSeriesDirectory::Expand() {
  if (GetChildCount() > 0) return true;
  if (!index) return false;
  for (int32_t i = firstImage; i >= 0; i = index->images[size_t(i)].next) {
    const MGeTapeIndexA& image = index->images[size_t(i)];
    auto file = std::make_unique<MGETapeFile>(device, index, i);
    file->label.Format("%s (%d)", image.modality, int(image.imageNumber));
    file->originalIndex = uint16_t(image.imageNumber);
    AddChild(std::move(file));
  }
  if (GetChildCount() == 0) return false;
  // Conversion only moves forward along the tape, while the chain may list images in another
  // order.
  SortByImageNumber();
  return true;
}

// Nodes that are not tape files sort to the end. The sort is stable, so entries with equal numbers
// keep their chain order, and ConvertChildren takes the first of them.
void MGETapeSeriesDirectory::SortByImageNumber() {
  const auto number = [](const std::unique_ptr<MTreeNode>& node) {
    const auto* file = dynamic_cast<const MGETapeFile*>(node.get());
    return file != nullptr ? int32_t(file->ImageNumber()) : INT32_MAX;
  };
  std::stable_sort(children_.begin(), children_.end(),
                   [&](const auto& a, const auto& b) { return number(a) < number(b); });
}

bool MGETapeSeriesDirectory::TakeEntry(MTreeNode& entry, MImageSetKey& key) {
  if (dynamic_cast<MGETapeFile*>(&entry) == nullptr) return false;
  // Only the patient part is set, to this directory's label, so the files of one series all get
  // the same key.
  key = MImageSetKey();
  key.patient = label;
  return true;
}

std::unique_ptr<MVendorDirectory> MGETapeSeriesDirectory::MakeGroup() const {
  // The new group gets the index as well, because ConvertChildren reads from it whether the tape
  // is labelled and refuses to run without it.
  return std::make_unique<MGETapeSeriesDirectory>(device, index, firstImage);
}

// Converts the span from the first to the last checked file in one forward pass, relying on the
// children being sorted by image number. An image's number is also its count of filemarks from the
// images' start: for images 4, 6 and 7 it skips four filemarks, converts 4, skips one more, then
// converts 6 and 7.
MConvertResult MGETapeSeriesDirectory::ConvertChildren(const char* directory,
                                                       MProjectData& project) {
  std::vector<MGETapeFile*> files;
  for (const auto& child : children_) {
    if (auto* file = dynamic_cast<MGETapeFile*>(child.get())) files.push_back(file);
  }
  if (files.empty()) return MVendorDirectory::ConvertChildren(directory, project);
  // `first` at files.size() stands for "nothing checked yet". If that is still so after the loop,
  // `first` becomes 0 and `last` is still the final file, so the span covers the whole series.
  size_t first = files.size(), last = files.size() - 1;
  for (size_t k = 0; k < files.size(); ++k) {
    if (!files[k]->IsAnyChecked()) continue;
    if (first == files.size()) first = k;
    last = k;
  }
  if (first == files.size()) first = 0;
  MString reason;
  reason.Format("The tape could not be moved to the images of %s.", label.c_str());
  if (device == nullptr || !index ||
      !MGETapeVolume::Position(*device, index->labelled, MGETapeVolume::Place::kImages)) {
    return MConvertResult::Failed(reason);
  }
  const int32_t start = files[first]->ImageNumber();
  // ImageNumber gives -1 for an entry without a valid record, and there is no place on the tape
  // for that. For image 0 the tape already stands right, so no move is made.
  if (start < 0 || (start > 0 && !device->Space(start, kSpaceFilemarks))) {
    return MConvertResult::Failed(reason);
  }

  ProgressBeginStep(double(first), double(last), "%s", label.c_str());
  // Holds each converted path, including those the project did not list, so that all of them can
  // be deleted if the tape loses its place.
  std::vector<std::string> written;
  ChildResults results(*this);
  bool inStep = true;
  int32_t previous = start - 1;  // the file before the one the tape stands at
  for (size_t k = first; k <= last && inStep; ++k) {
    MGETapeFile& file = *files[k];
    const int32_t number = file.ImageNumber();
    // A number equal to the previous one lies behind the tape head and is passed over, though
    // progress still advances.
    if (number > previous) {
      // After a file the tape stands at the next one.
      const int32_t gap = number - previous - 1;
      // The gap counts the tape files lying between two entries: after image 4, image 7 needs 7 -
      // 4 - 1 = 2 filemarks skipped.
      if (gap > 0 && !device->Space(gap, kSpaceFilemarks)) {
        inStep = false;
        break;
      }
      // Files inside the span that are not checked also go through Convert, but a failure is
      // recorded only for a checked one.
      const bool wanted = file.IsAnyChecked();
      const MConvertResult result = file.Convert(directory);
      if (result) {
        written.push_back(Join(directory, file.outputName.c_str()));
        if (project.AddImageFile(MFileName(written.back().c_str()))) {
          results.Converted();
        } else {
          results.NotListed(written.back().c_str());
        }
      } else if (wanted) {
        results.NotConverted(result);
      }
      inStep = file.TapeInStep();
      previous = number;
    }
    ProgressAdvance(1);
  }
  ProgressEndStep();
  if (!inStep) {
    // The tape is no longer at a file boundary: the series is not converted.
    for (const std::string& path : written) vx::platform::RemoveFile(path.c_str());
    reason.Format("The tape lost its place between the images of %s; they are not converted.",
                  label.c_str());
    return MConvertResult::Failed(reason);
  }
  return results.Result();
}

// --- MGETapeFile ----------------------------------------------------------------------------

MGETapeFile::MGETapeFile(MScsiDevice* scsiDevice, std::shared_ptr<const MGeTapeIndex> tapeIndex,
                         int32_t imageRecord)
    : MVendorFileEntry(scsiDevice, VendorFamilyId::kGETape),
      index(std::move(tapeIndex)),
      record(imageRecord) {}

std::unique_ptr<MTreeNode> MGETapeFile::Clone() const {
  return std::make_unique<MGETapeFile>(*this);
}

// Returns -1 when there is no index or the record lies outside it; ConvertChildren fails if the
// first file of its span has that number.
int16_t MGETapeFile::ImageNumber() const {
  if (!index || record < 0 || size_t(record) >= index->images.size()) return -1;
  return index->images[size_t(record)].imageNumber;
}

bool MGETapeFile::ReadImageBytes(std::vector<uint8_t>& bytes) {
  // Reads the file at which the tape now stands; nothing here moves to this image first. The
  // outcome is also kept in `inStep_`, because after a failed read the tape may have stopped
  // inside a file.
  inStep_ = device != nullptr && ReadGETapeFile(*device, bytes);
  return inStep_;
}

std::unique_ptr<MImageReader> MGETapeFile::MakeReader(MBinaryFile* source) const {
  return std::make_unique<MReaderGEDat>(source);
}

// Uses up one tape file, so the tape must stand at this image beforehand and is past it
// afterwards. The header is read from memory, and the label changes only if that succeeds.
bool MGETapeFile::Identify() {
  std::vector<uint8_t> bytes;
  if (!ReadImageBytes(bytes)) return false;
  MMemFile memory;
  if (!memory.OpenRead(int32_t(bytes.size()), bytes.data())) return false;
  MReaderGEDat reader(&memory);
  const bool read = reader.ReadHeader(header, nullptr);
  if (read) LabelFromHeader();
  // `memory` and `bytes` are local to this call, so the reader is detached from them before they
  // go away.
  reader.SetSource(nullptr);
  return read;
}
