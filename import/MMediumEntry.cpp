/*
 * Implements the shared behaviour of import tree nodes and the volume, directory and file kinds
 * built on it. A conversion runs down the tree: Convert prepares an output directory,
 * ConvertChildren expands and converts the children, and control returns to Convert, which writes
 * the project of a group and clears the check marks. The kind flags set by the constructors steer
 * these paths, and the label and output name decide the paths on disk. Apart from conversion, a
 * volume can copy sectors of its device into a dump file.
 */
#include "import/MMediumEntry.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "app/MProgress.h"
#include "foundation/MFileName.h"
#include "foundation/MessageBoxes.h"
#include "import/MDumpParams.h"
#include "import/MImageReader.h"
#include "import/MImageSetList.h"
#include "import/MScsiDevice.h"
#include "platform/FileSystem.h"
#include "platform/MessageBoxStyles.h"
#include "platform/SaveFile.h"
#include "project/MProjectData.h"

namespace {

// "out" and "out/" with "A.pat" both give "out/A.pat", and an empty directory gives the bare name.
// An empty name leaves a trailing slash, "out/", which Convert strips before it climbs the levels.
std::string Join(const char* directory, const char* name) {
  std::string path = directory == nullptr ? "" : directory;
  if (!path.empty() && path.back() != '/') path += '/';
  return path + (name == nullptr ? "" : name);
}

// "a/b/c" gives "a/b". Both "a" and "/a" give an empty string, which ends the climb in Convert.
std::string Parent(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos || slash == 0 ? std::string() : path.substr(0, slash);
}

// The local time as the 24 characters of the C library's time text, in English whatever the
// locale: "Thu Dec 17 08:27:19 2026".
std::string TimeText(std::time_t now) {
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::tm local{};
  localtime_r(&now, &local);
  char text[64];
  // The day is padded with blanks to three places and the time parts with zeros to two, so the
  // text keeps its length for four-digit years. tm_year counts from 1900.
  std::snprintf(text, sizeof text, "%.3s %.3s%3d %.2d:%.2d:%.2d %d", kDays[local.tm_wday % 7],
                kMonths[local.tm_mon % 12], local.tm_mday, local.tm_hour, local.tm_min,
                local.tm_sec, 1900 + local.tm_year);
  return text;
}

}  // namespace

// --- MMediumEntry -----------------------------------------------------------------------------

MMediumEntry::MMediumEntry(const char* name) {
  label = "Medium Entry";
  kindFlags |= kMediumEntry;
  sourceName = name == nullptr ? "" : name;
}

MMediumEntry::MMediumEntry(MScsiDevice* scsiDevice) : device(scsiDevice) {
  label = "Medium Entry";
  kindFlags |= kMediumEntry;
}

MMediumEntry::MMediumEntry(const MMediumEntry& other)
    : MTreeNode(other),
      byteOrder(other.byteOrder),
      sourceName(other.sourceName),
      outputName(other.outputName),
      device(other.device),
      firstSector(other.firstSector),
      sectorCount(other.sectorCount),
      setIndex(other.setIndex),
      imageNumber(other.imageNumber),
      fileNameBase(other.fileNameBase) {
  // The mode is missing from the list above because it has to pass through the rules for parent
  // and children instead of being copied as it is.
  PropagateConversionMode(other.conversionMode);
}

MMediumEntry::~MMediumEntry() = default;

std::unique_ptr<MTreeNode> MMediumEntry::Clone() const {
  return std::make_unique<MMediumEntry>(*this);
}

bool MMediumEntry::Identify() { return device != nullptr; }

bool MMediumEntry::Dump(const char*, const MDumpParams&) { return false; }

bool MMediumEntry::InitFromRecord(const void*) { return false; }

bool MMediumEntry::GroupIntoImageSets() { return false; }

void MMediumEntry::SetConversionMode(uint32_t mode) {
  conversionMode = mode;
  for (const auto& child : children_) {
    // A child that is not a medium entry is passed over together with its subtree.
    if (auto* entry = dynamic_cast<MMediumEntry*>(child.get())) entry->SetConversionMode(mode);
  }
}

void MMediumEntry::PropagateConversionMode(uint32_t mode) {
  auto* parent = dynamic_cast<MMediumEntry*>(parent_);
  if (parent != nullptr && !HasKind(kVolume)) {
    // Modes are only raised here, never lowered. With a parent at kModeCT and `mode` kModeMR, the
    // parent's subtree goes to kModeMR; with a parent at kModeMinimal, the entry takes
    // kModeMinimal instead. The climb stops at the direct parent, and a volume does not climb at
    // all.
    if (parent->conversionMode < mode) parent->SetConversionMode(mode);
    conversionMode = parent->conversionMode;
  } else {
    conversionMode = mode;
  }
  for (const auto& child : children_) {
    if (auto* entry = dynamic_cast<MMediumEntry*>(child.get())) {
      // Children get the mode asked for, but this entry's mode is at least that high by now, so a
      // child that is not a volume ends up with this entry's mode.
      entry->PropagateConversionMode(mode);
    }
  }
}

bool MMediumEntry::Rename(const char* name) {
  if (!HasKind(kProjectGroup) || name == nullptr) return false;
  // The name is compared with the sibling groups before anything is changed, so a refusal leaves
  // label and output names as they were. The comparison is exact, including case.
  if (parent_ != nullptr) {
    for (size_t i = 0; i < parent_->GetChildCount(); ++i) {
      const MTreeNode* sibling = parent_->GetChild(i);
      if (sibling != this && sibling->HasKind(kProjectGroup) &&
          std::string(sibling->label.c_str()) == name) {
        return false;
      }
    }
  }
  fileNameBase = name;
  // A group without a set index keeps its output name, as does a child without an image number
  // below. Only direct children are renamed.
  if (setIndex != kNoNumber) outputName = MImageSetList::PatientFileNameOf(name, setIndex);
  for (const auto& child : children_) {
    auto* entry = dynamic_cast<MMediumEntry*>(child.get());
    if (entry != nullptr && entry->imageNumber != kNoNumber) {
      entry->outputName = MImageSetList::ImageFileNameOf(name, entry->imageNumber);
    }
  }
  // Convert takes the project's file name from the label, so it has to change along with the
  // output names.
  label = name;
  return true;
}

bool MMediumEntry::OutputNameStaysBelow() const {
  const std::string name = outputName.c_str();
  // The whole name is tested, so "a..b" passes while ".." does not. An empty name passes too and
  // makes the entry write straight into its target directory.
  if (name != "." && name != ".." && name.find('/') == std::string::npos) return true;
  MessageBoxF(MB_OK | MB_ICONSTOP,
              "The name of %s leads out of the import folder. It is not converted.", label.c_str());
  return false;
}

// The order matters: the checks and the replace question come before any directory is made, and
// the project is written only after its images have converted. Each entry has its own project
// object, but only a project group saves it.
bool MMediumEntry::Convert(const char* targetDirectory) {
  MProjectData project;
  if (!IsAnyChecked()) return false;
  if (!OutputNameStaysBelow()) return false;
  const bool group = HasKind(kProjectGroup);
  const std::string directory = Join(targetDirectory, outputName);
  const MString projectName = MImageSetList::PatientFileBase(label);
  const std::string projectPath = Join(directory.c_str(), projectName) + ".vpj";
  if (group && vx::platform::PathExists(projectPath.c_str()) &&
      MessageBoxF(MB_YESNO | MB_ICONQUESTION, "A project %s exists already. Replace it?",
                  projectPath.c_str()) != IDYES) {
    return false;
  }
  // The levels of the directory this call makes, deepest first.
  std::vector<std::string> made;
  // Trailing slashes go first, otherwise "out/" and its parent "out" would count as two levels. A
  // lone "/" is kept.
  std::string level = directory;
  while (level.size() > 1 && level.back() == '/') level.pop_back();
  for (; !level.empty() && !vx::platform::PathExists(level.c_str()); level = Parent(level)) {
    made.push_back(level);
  }
  const MFileName projectFile(projectPath.c_str());
  if (!projectFile.CreateDirectories()) return false;
  project.GetPath() = projectFile;

  if (!ConvertChildren(directory.c_str(), project)) {
    // Nothing converted: an earlier project stays as it was; only the levels made here go
    // again, when they are empty.
    for (const std::string& level : made) {
      // Going from the deepest level up, the first one that cannot be removed ends the loop,
      // because the levels above it still contain it.
      if (!vx::platform::RemoveDirectory(level.c_str())) break;
    }
    return false;
  }
  if (group) {
    if (!project.Write()) return false;
    const std::string information = Join(directory.c_str(), "lyrdat.inf");
    const std::string created = TimeText(std::time(nullptr));
    const MString& name = label;
    std::string error;
    // The result is true only if all three writes succeed; SaveFile uses it to decide the outcome.
    const auto write = [&](std::FILE* file) {
      return std::fprintf(file, "%s\n\n", name.c_str()) >= 0 &&
             std::fputs("Converted by the Vexora scanner image import.\n", file) >= 0 &&
             std::fprintf(file, "File created on %s\n\n", created.c_str()) >= 0;
    };
    if (vx::platform::SaveFile(information.c_str(), false, write, error) !=
        vx::platform::SaveResult::kSaved) {
      return false;
    }
  }
  // Comes last, so a group whose project or information file could not be saved does not lose its
  // own check mark here.
  SetChecked(false);
  return true;
}

bool MMediumEntry::ConvertChildren(const char* directory, MProjectData& project) {
  const bool group = HasKind(kProjectGroup);
  if (group) ProgressBeginStep(0, double(children_.size()), "%s", label.c_str());
  bool added = false;
  for (const auto& child : children_) {
    // Expanding comes before Convert, which looks for checked nodes and walks children that may
    // not have been read yet.
    child->Expand();
    auto* entry = dynamic_cast<MMediumEntry*>(child.get());
    if (entry == nullptr || !entry->Convert(directory)) continue;
    if (entry->HasKind(kFile)) {
      // The path is built the same way for the project as for the conversion, from this directory
      // and the child's output name. A file counts only if the project accepts it.
      const MFileName image(Join(directory, entry->outputName).c_str());
      if (project.AddImageFile(image)) added = true;
      if (group) ProgressAdvance(1);
    } else {
      // A container child has filled a project object of its own, so only its success matters
      // here.
      added = true;
    }
  }
  if (group) ProgressEndStep();
  return added;
}

// --- MMediumVolume ----------------------------------------------------------------------------

MMediumVolume::MMediumVolume(const char* name) : MMediumEntry(name) {
  label = "Volume";
  // Flags add up, so a volume is also a medium entry. This flag is what keeps
  // PropagateConversionMode from reaching above the volume.
  kindFlags |= kVolume;
}

MMediumVolume::MMediumVolume(MScsiDevice* scsiDevice) : MMediumEntry(scsiDevice) {
  label = "Volume";
  kindFlags |= kVolume;
}

MMediumVolume::MMediumVolume(const MMediumVolume& other)
    : MMediumEntry(other), vendorData(other.vendorData), hasMedium(other.hasMedium) {}

std::unique_ptr<MTreeNode> MMediumVolume::Clone() const {
  return std::make_unique<MMediumVolume>(*this);
}

bool MMediumVolume::Identify() {
  if (device == nullptr) return false;
  if (device->TestUnitReady()) {
    label.Format("%s : Unknown medium", device->vendor);
    hasMedium = 1;
    return true;
  }
  label.Format("%s : No medium", device->vendor);
  hasMedium = 0;
  return false;
}

bool MMediumVolume::GroupIntoImageSets() {
  Expand();
  for (const auto& child : children_) {
    // Files are skipped by their cleared container mark. A container child that keeps the base
    // GroupIntoImageSets returns false and so ends the loop.
    if (child->isContainer == 0) continue;
    auto* entry = dynamic_cast<MMediumEntry*>(child.get());
    if (entry != nullptr && !entry->GroupIntoImageSets()) return false;
  }
  return true;
}

MString MMediumVolume::DumpPath(const char* targetDirectory) const {
  // The label can hold blanks and a colon, as in "<vendor> : Unknown medium", so it is shortened
  // to a usable file name before the path is taken.
  MFileName file(nullptr, targetDirectory, label.c_str(), ".dmp");
  file.MakeShortName(0);
  MString path;
  path = file.GetPath();
  return path;
}

bool MMediumVolume::Dump(const char* targetDirectory, const MDumpParams& parameters) {
  if (device == nullptr) {
    MessageBoxF(MB_OK | MB_ICONSTOP, "%s has no device to dump.", label.c_str());
    return false;
  }
  MString invalid;
  if (!parameters.IsValid(&invalid)) {
    MessageBoxF(MB_OK | MB_ICONSTOP, "%s", invalid.c_str());
    return false;
  }
  const MString path = DumpPath(targetDirectory);
  if (vx::platform::PathExists(path.c_str()) &&
      MessageBoxF(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2,
                  "The file %s exists already. Replace it?", path.c_str()) != IDYES) {
    return false;
  }
  // Only an optical memory drive is read; the file of any other stays empty.
  constexpr uint8_t kOpticalMemory = 7;
  const bool optical = device->peripheralType == kOpticalMemory;
  std::vector<uint8_t> buffer(device->sectorSize);
  uint32_t failedSectors = 0;
  uint32_t requested = 0;
  const auto write = [&](std::FILE* file) {
    if (!optical) return true;
    ProgressBeginStep(parameters.startingSector, parameters.endingSector,
                      "Dumping '%s' to file %s", label.c_str(), path.c_str());
    bool written = true;
    // The range 10 to 15 reads sectors 10, 12 and 14, which makes three requests. The 64-bit
    // counter can step past a 32-bit end without wrapping.
    for (int64_t sector = parameters.startingSector; sector <= parameters.endingSector;
         sector += 2) {
      // Without clearing, a failed read would write the previous sector's data again.
      std::fill(buffer.begin(), buffer.end(), uint8_t(0));
      ++requested;
      if (device->ReadSectors(buffer.data(), uint32_t(sector), 1) != int32_t(buffer.size()))
        ++failedSectors;
      // A failed sector is still written so that the ones after it keep their place: with a start
      // of 10, sector 14 is the third block of the file. A failed write leaves the loop by break,
      // so the progress step is still ended.
      if (std::fwrite(buffer.data(), 1, buffer.size(), file) != buffer.size()) {
        written = false;
        break;
      }
      ProgressAdvance(1);
    }
    ProgressEndStep();
    return written;
  };
  std::string error;
  if (vx::platform::SaveFile(path.c_str(), true, write, error) !=
      vx::platform::SaveResult::kSaved) {
    MessageBoxF(MB_OK | MB_ICONSTOP, "%s", error.c_str());
    return false;
  }
  if (!optical) {
    MessageBoxF(MB_OK | MB_ICONSTOP,
                "%s is not an optical memory drive: no sector was dumped, %s is empty.",
                label.c_str(), path.c_str());
    return false;
  }
  // Read failures do not stop the dump. The file is already saved here, and false tells the caller
  // that it has gaps.
  if (failedSectors != 0) {
    MessageBoxF(MB_OK | MB_ICONSTOP,
                "%" PRIu32 " of the %" PRIu32 " sectors of %s could not be read; they are blank in %s.",
                failedSectors, requested, label.c_str(), path.c_str());
    return false;
  }
  return true;
}

// --- MMediumDirectory -------------------------------------------------------------------------

MMediumDirectory::MMediumDirectory(const char* name) : MMediumEntry(name) {
  label = "Directory";
  kindFlags |= kDirectory;
}

MMediumDirectory::MMediumDirectory(MScsiDevice* scsiDevice) : MMediumEntry(scsiDevice) {
  label = "Directory";
  kindFlags |= kDirectory;
}

// The image sets are not copied, so the copy starts without any.
MMediumDirectory::MMediumDirectory(const MMediumDirectory& other)
    : MMediumEntry(other), reserved(other.reserved) {}

// Defined here because the header only declares MImageSetList, and deleting it through unique_ptr
// needs the full type.
MMediumDirectory::~MMediumDirectory() = default;

std::unique_ptr<MTreeNode> MMediumDirectory::Clone() const {
  return std::make_unique<MMediumDirectory>(*this);
}

void MMediumDirectory::DeleteChildren() {
  MMediumEntry::DeleteChildren();
  // The sets were made by grouping the children, so they must not outlast them.
  imageSets.reset();
}

// --- MMediumFileEntry -------------------------------------------------------------------------

MMediumFileEntry::MMediumFileEntry(const char* name) : MMediumEntry(name) {
  label = "File";
  kindFlags |= kFile;
  // Clears the container mark, so that a volume's grouping passes files over.
  isContainer = 0;
}

MMediumFileEntry::MMediumFileEntry(MScsiDevice* scsiDevice) : MMediumEntry(scsiDevice) {
  label = "File";
  kindFlags |= kFile;
  isContainer = 0;
}

MMediumFileEntry::MMediumFileEntry(const MMediumFileEntry& other)
    : MMediumEntry(other),
      originalIndex(other.originalIndex),
      dataSize(other.dataSize),
      vendorWord(other.vendorWord) {}

MMediumFileEntry::~MMediumFileEntry() = default;

std::unique_ptr<MTreeNode> MMediumFileEntry::Clone() const {
  return std::make_unique<MMediumFileEntry>(*this);
}
