/*
 * Turns the rows chosen on the mask or file page into the conversion request and looks after the
 * temporary volumes behind the mask rows. Adding a mask exports it at once, which gives the
 * parameter checks a file to open. Next checks the output names and hands the lists to TakeInputs,
 * which fills request and conversion alike and loads the parameters. Finish exports the masks
 * again to the same paths and saves the settings. Until Finish succeeds, the destructor deletes
 * the temporaries; afterwards it leaves them as the job's inputs.
 */
#include "rapid/MBatchWizard.h"

#include <filesystem>

#include "foundation/MessageBoxes.h"
#include "imaging/MMaskTable.h"
#include "rapid/PlainFileName.h"
#include "rapid/RowSelection.h"

namespace {

struct KindText {
  const char* entry;
  const char* extension;
};

// Indexed by the job kind, so the order of the rows is fixed: 0 is CLI, 6 is STL, 7 is VRML. The
// extension carries its dot because MaskNext appends it directly to the output name.
constexpr KindText kKindTexts[MBatchWizard::kKinds] = {
    {"Common Layer Interface Files (*.CLI)", ".cli"},
    {"3D Systems Layer Interface Files (*.SLI)", ".sli"},
    {"3D Systems Layer Contour Files (*.SLC)", ".slc"},
    {"StrataSys Layer Interface Files (*.SSL)", ".ssl"},
    {"Fockele & Schwartze Files (*.F&S)", ".f&s"},
    {"IGES Files (*.IGS)", ".igs"},
    {"STL Files (*.STL)", ".stl"},
    {"VRML 2.0 (*.WRL)", ".wrl"},
};

// An upper threshold at or above this value counts as none.
constexpr uint16_t kNoUpperLevel = 4095;

// The file pages opened since the program started.
uint32_t filePagesOpened = 0;

}  // namespace

const char* MBatchWizard::KindEntry(uint32_t kind) {
  return kind < kKinds ? kKindTexts[kind].entry : nullptr;
}

// Null for a kind out of range, so a caller that appends the result to a string has to check the
// kind first, as MaskNext does.
const char* MBatchWizard::KindExtension(uint32_t kind) {
  return kind < kKinds ? kKindTexts[kind].extension : nullptr;
}

MBatchWizard::Page MBatchWizard::PageAfterInput(uint32_t kind) {
  return kind >= 6 ? Page::kMesh : Page::kFormat;
}

MBatchWizard::MBatchWizard(MBatchRequest& request, MConversionRequest& conversion,
                           IBatchMaskSource* source)
    : request_(request), conversion_(conversion), source_(source) {}

// After a successful Finish the files must outlive the wizard, because the job reads them;
// otherwise the rows still listed are abandoned and their files go too.
MBatchWizard::~MBatchWizard() {
  if (!finished_) RemoveTemporaries();
}

// The request's kind is copied in first because ReadOutputType leaves outputKind alone when the
// settings hold no usable number. With 0 in the request and "3" stored, both end at 3; with
// nothing stored, both stay at 0.
void MBatchWizard::Start() {
  conversion_.outputKind = int32_t(request_.outputKind);
  conversion_.ReadOutputType();
  request_.outputKind = uint32_t(conversion_.outputKind);
}

void MBatchWizard::OpenMaskPage() {
  if (request_.title.GetLength() == 0) request_.title = "Mask Batch";
}

std::vector<MBatchWizard::MaskChoice> MBatchWizard::MaskChoices() const {
  std::vector<MaskChoice> choices;
  const MMaskTable* table = source_ != nullptr ? source_->BatchMaskTable() : nullptr;
  if (table == nullptr) return choices;
  for (uint16_t slot = 0; slot < MMaskTable::kMaskCount; ++slot) {
    const MMask* mask = table->GetMask(slot);
    if (mask == nullptr || !mask->IsUsed()) continue;
    MaskChoice choice;
    choice.mask = slot;
    choice.name = mask->GetName().c_str();
    choice.colour = mask->GetColor();
    // Limits of 226 and 3071 give the texts "226" and "3071"; 226 and 4095 give "226" and an empty
    // high text.
    if (mask->GetFlag() != 0) {
      choice.low = std::to_string(mask->GetLow(0));
      if (mask->GetHigh(0) < kNoUpperLevel) choice.high = std::to_string(mask->GetHigh(0));
    }
    choice.preselected = mask->GetCheckFlag() != 0;
    choices.push_back(std::move(choice));
  }
  return choices;
}

// Stops at the first failed export; rows added before it, in this call too, stay in the list with
// their files.
bool MBatchWizard::AddMasks(const std::vector<uint16_t>& masks) {
  if (masks.empty()) {
    WarningBox("%s", "Please select a mask from the mask list first.");
    return false;
  }
  const MMaskTable* table = source_ != nullptr ? source_->BatchMaskTable() : nullptr;
  for (uint16_t slot : masks) {
    // Without a source the table is null and so is the mask: each slot is skipped, and the export
    // below is reached only with a source in place.
    const MMask* mask = table != nullptr ? table->GetMask(slot) : nullptr;
    if (mask == nullptr || slot >= MMaskTable::kMaskCount) continue;
    const char* name = mask->GetName().c_str();
    bool present = false;
    for (const MaskRow& row : maskRows_) present = present || row.entry.mask == int16_t(slot);
    if (present) {
      InfoBox("The '%s' mask is already present in the conversion list.", name);
      continue;
    }
    MaskRow row;
    row.entry.mask = int16_t(slot);
    row.name = name;
    row.colour = mask->GetColor();
    const std::string prefix = PlainFileName(name, "mask");
    row.entry.file.MakeTempName(nullptr, prefix.c_str(), ".3dd", MFileName::kSharedCounter);
    // The file has to exist already, so a failed creation is caught before the export is tried.
    // The flag also tells the failure branch whether there is a file to remove.
    const bool made = !row.entry.file.IsEmpty() && row.entry.file.Exists();
    if (!made || !source_->ExportBatchMask(slot, row.entry.file, true)) {
      MessageBoxF(MB_OK | MB_ICONSTOP, "Could not export mask '%s' to temporary 3DD file '%s'.",
                  name, row.entry.file.IsEmpty() ? prefix.c_str() : row.entry.file.GetPath());
      if (made) row.entry.file.Remove();
      return false;
    }
    row.output = row.entry.file.GetName();
    maskRows_.push_back(std::move(row));
  }
  return true;
}

bool MBatchWizard::RemoveMaskRows(std::vector<int> selected) {
  if (selected.empty()) {
    WarningBox("%s", "Please select a mask from the conversion list to delete.");
    return false;
  }
  // The files go before the rows are erased, while the indices still match the list. An index out
  // of range is passed over.
  for (int at : selected) {
    if (at >= 0 && size_t(at) < maskRows_.size()) maskRows_[size_t(at)].entry.file.Remove();
  }
  EraseSelectedRows(maskRows_, std::move(selected));
  return true;
}

void MBatchWizard::BypassMasks() {
  RemoveTemporaries();
  bypassed_ = true;
}

// Each name is compared with those before it, so the warning comes at the second of two equal
// names. The directory is checked last, once the names have passed.
bool MBatchWizard::CheckOutputNames(const std::vector<std::string>& names) const {
  for (size_t i = 0; i < names.size(); ++i) {
    if (!IsPlainFileName(names[i])) {
      WarningBox("'%s' is no usable output file name.", names[i].c_str());
      return false;
    }
    for (size_t j = 0; j < i; ++j) {
      if (names[j] == names[i]) {
        WarningBox("The output file name '%s' is given twice.", names[i].c_str());
        return false;
      }
    }
  }
  return outputDirectory_.CheckUsable();
}

// Replaces the earlier lists, so Next can be used again after going back. The conversion must be
// filled before LoadParameters, which copies its outputs into the parameter set and opens its
// inputs. On failure the request already holds the new lists, but the rows are unchanged.
bool MBatchWizard::TakeInputs(uint32_t kind, std::vector<int32_t> masks,
                              std::vector<std::string> inputs, std::vector<std::string> outputs) {
  request_.outputKind = kind;
  request_.sourceMasks = std::move(masks);
  request_.inputs.clear();
  request_.outputs.clear();
  for (const std::string& input : inputs) request_.inputs.emplace_back(input.c_str());
  for (const std::string& output : outputs) request_.outputs.emplace_back(output.c_str());
  conversion_.outputKind = int32_t(kind);
  conversion_.inputs = request_.inputs;
  conversion_.outputs = request_.outputs;
  return conversion_.LoadParameters();
}

bool MBatchWizard::MaskNext(uint32_t kind) {
  if (maskRows_.empty()) {
    WarningBox("%s", "Please select a mask first and add it to the conversion list.");
    return false;
  }
  std::vector<std::string> names;
  for (const MaskRow& row : maskRows_) names.push_back(row.output);
  // The kind is tested before KindExtension is used below. An unknown kind returns false without a
  // box.
  if (kind >= kKinds || !CheckOutputNames(names)) return false;
  std::vector<int32_t> masks;
  std::vector<std::string> inputs, outputs;
  for (const MaskRow& row : maskRows_) {
    masks.push_back(row.entry.mask);
    inputs.push_back(row.entry.file.GetPath());
    // A row named "femur" with kind 6 becomes "femur.stl" in the output directory.
    outputs.push_back(outputDirectory_.File(row.output + KindExtension(kind)));
  }
  return TakeInputs(kind, std::move(masks), std::move(inputs), std::move(outputs));
}

void MBatchWizard::OpenFilePage() {
  // Counts even when a title is already set, so the numbers in the titles can have gaps.
  ++filePagesOpened;
  if (request_.title.GetLength() == 0) request_.title.Format("File Batch %u", filePagesOpened);
}

bool MBatchWizard::AddFiles(const std::vector<std::string>& paths) {
  if (paths.empty()) {
    WarningBox("%s", "Please select a 3DD file first.");
    return false;
  }
  for (const std::string& path : paths) {
    // stem() drops the directory and the last extension: "/scans/skull.v2.3dd" gives "skull.v2". A
    // file added twice gets two equal output names, which FileNext refuses until one is edited.
    fileRows_.push_back({path, std::filesystem::path(path).stem().string()});
  }
  return true;
}

bool MBatchWizard::RemoveFileRows(std::vector<int> selected) {
  if (selected.empty()) {
    WarningBox("%s", "Please select a file from the conversion list to delete.");
    return false;
  }
  EraseSelectedRows(fileRows_, std::move(selected));
  return true;
}

bool MBatchWizard::FileNext(uint32_t kind) {
  if (fileRows_.empty()) {
    WarningBox("%s", "Please select a 3DD file first and add it to the conversion list.");
    return false;
  }
  std::vector<std::string> names;
  for (const FileRow& row : fileRows_) names.push_back(row.output);
  if (kind >= kKinds || !CheckOutputNames(names)) return false;
  std::vector<int32_t> masks;
  std::vector<std::string> inputs, outputs;
  for (const FileRow& row : fileRows_) {
    // Keeps Finish from exporting over the user's own file: 65534 fails the below-17 test of
    // IsMaskExport.
    masks.push_back(MBatchRequest::kFileOnDisk);
    inputs.push_back(row.input);
    outputs.push_back(outputDirectory_.File(row.output));
  }
  return TakeInputs(kind, std::move(masks), std::move(inputs), std::move(outputs));
}

bool MBatchWizard::Finish() {
  for (size_t i = 0; i < request_.inputs.size(); ++i) {
    if (!request_.IsMaskExport(i)) continue;
    const auto mask = uint16_t(request_.sourceMasks[i]);
    if (source_ == nullptr || !source_->ExportBatchMask(mask, request_.inputs[i], false)) {
      WarningBox("The mask could not be exported to '%s': nothing was queued.",
                 request_.inputs[i].GetPath());
      // The temporaries of all rows go, also those already exported again, since the job needs
      // each of its inputs.
      RemoveTemporaries();
      return false;
    }
  }
  if (!conversion_.SaveParameters()) {
    WarningBox("The conversion settings could not be written to %s: nothing was queued.",
               conversion_.SettingsFile().c_str());
    RemoveTemporaries();
    return false;
  }
  // Set last, so that an earlier return leaves the destructor in charge of the files.
  finished_ = true;
  return true;
}

// Works after a successful Finish too, as the mask rows are still listed then. Clearing the flag
// puts rows added later back under the destructor's care.
void MBatchWizard::Discard() {
  RemoveTemporaries();
  finished_ = false;
}

void MBatchWizard::RemoveTemporaries() {
  for (MaskRow& row : maskRows_) {
    if (!row.entry.file.IsEmpty()) row.entry.file.Remove();
  }
  // Without rows a second call does nothing, as when the destructor follows Discard.
  maskRows_.clear();
}
