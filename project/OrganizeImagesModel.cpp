/*
 * Lets the user rearrange which image files belong to a project, on a working copy of it.
 * SetProject loads the project's own images, whose first file gives the key for compatibility;
 * ScanDirectory then adds the candidates of a directory. Add and Remove only mark records, and
 * Apply carries the marks into the project copy. Each record keeps both its present and its
 * original membership, so opposite changes cancel out. The remaining code samples thumbnails, maps
 * mouse positions to records and tracks which cells need drawing.
 */
#include "project/OrganizeImagesModel.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "foundation/MFieldValue.h"
#include "foundation/MessageBoxes.h"
#include "imaging/MCompressedImage.h"
#include "imaging/MImage.h"
#include "imaging/MImageFile.h"

namespace {

// Columns and rows are read with the same grid index: 0 gives 2 by 1 cells, 3 gives 8 by 4, which
// is 32 cells.
constexpr int kGridColumns[] = {2, 4, 6, 8};
constexpr int kGridRows[] = {1, 2, 3, 4};
// The header texts the key keeps.
constexpr size_t kOrientationLength = 3;
constexpr size_t kPatientLength = 79;
// The directory part of the status line.
constexpr int kShownDirectory = 45;
constexpr uint16_t kGreyMaximum = 4095;
constexpr uint16_t kMrMaximum = 500;

MString HeaderText(MImageFile& file, uint16_t field, size_t length) {
  char text[MFieldValue::kTextSize] = {};
  MString out;
  if (file.GetString(field, text)) {
    // The cut is limited to the last place in the buffer, so the terminator cannot land outside
    // it. A field that is absent gives an empty text, and two empty texts compare as equal.
    text[std::min(length, sizeof text - 1)] = '\0';
    out = text;
  }
  return out;
}

}  // namespace

// The slice position is left out on purpose of the comparison, as it differs between the images of
// one set. Sizes, tilt and texts must match exactly, with no tolerance for the floating-point
// values.
bool ImageSetKey::IsCompatible(const ImageSetKey& other) const {
  return xSize == other.xSize && ySize == other.ySize && pixelSize == other.pixelSize &&
         orientation == other.orientation && patientName == other.patientName &&
         gantryTilt == other.gantryTilt;
}

bool ImageRecord::Read(const MFileName& path) {
  file = path;
  std::error_code error;
  // A device or a FIFO is never opened: reading one could block or never end.
  if (!std::filesystem::is_regular_file(path.GetPath(), error)) return false;
  MImageFile image;
  if (!image.Open(path, MBinaryFile::ModeRead) || image.ReadImageHeader() <= 0) return false;
  ImageSetKey read;
  // Only the image size is required; without it, or with a zero side, the read fails. The other
  // fields keep their defaults when absent. The key is assigned at the very end, so a failed read
  // leaves the old one.
  if (!image.GetUShort(MImageFile::kXSize, read.xSize) ||
      !image.GetUShort(MImageFile::kYSize, read.ySize) || read.xSize == 0 || read.ySize == 0)
    return false;
  image.GetFloat(MImageFile::kPixelSize, read.pixelSize);
  image.GetFloat(MImageFile::kGantryTilt, read.gantryTilt);
  image.GetFloat(MImageFile::kSlicePos, read.slicePosition);
  read.orientation = HeaderText(image, MImageFile::kPatientOrientation, kOrientationLength);
  read.patientName = HeaderText(image, MImageFile::kPatientName, kPatientLength);
  key = read;
  return true;
}

bool ImageThumbnail::Render(const MFileName& file, const MGreyWindow12& window) {
  // Emptied first, and filled only after the last check that can fail, so a false return leaves no
  // picture from an earlier file.
  width = height = 0;
  bits.clear();
  std::error_code error;
  if (!std::filesystem::is_regular_file(file.GetPath(), error)) return false;
  MImageFile image;
  MCompressedImage read;
  if (!image.Open(file, MBinaryFile::ModeRead) || image.ReadImageHeader() <= 0 ||
      !image.ReadImage(read) || read.GetRows() == 0 || read.GetColumns() == 0)
    return false;
  const bool packed = (read.GetState() & MImage::kPackedPresent) != 0;
  const MImage16* plain = packed ? nullptr : read.GetPlain();
  // Plain data is addressed below as row times columns, so its dimensions must agree with those of
  // the image, or the reads would run outside it.
  if (!packed && (plain == nullptr || plain->GetData() == nullptr ||
                  plain->GetRows() != read.GetRows() || plain->GetColumns() != read.GetColumns()))
    return false;
  const uint32_t rows = read.GetRows(), columns = read.GetColumns();
  width = uint16_t(std::min<uint32_t>(columns, kMaxSide));
  height = uint16_t(std::min<uint32_t>(rows, kMaxSide));
  bits.assign(size_t(Stride()) * height, 0);
  std::vector<uint32_t> sampled(width);
  // Nearest-column sampling, worked out once for all rows. When the image is four times as wide as
  // the thumbnail, x = 3 takes column 12. The 64-bit product cannot overflow.
  for (uint32_t x = 0; x < width; ++x) sampled[x] = uint32_t(uint64_t(x) * columns / width);
  const uint8_t* table = window.GetTable();
  // Image rows in order (packed rows are found by walking on from the last one); bottom-up,
  // bitmap row y shows row height - 1 - y (sampled when larger).
  for (uint32_t shown = 0; shown < height; ++shown) {
    const uint32_t y = height - 1u - shown;
    const uint32_t row = uint32_t(uint64_t(shown) * rows / height);
    const uint16_t* values = nullptr;
    // This starts as an empty range, so no column passes the test below until real bounds are set.
    uint16_t first = 1, last = 0;
    if (packed) {
      values = read.GetRowValues(uint16_t(row), first, last);
    } else {
      values = static_cast<const uint16_t*>(plain->GetData()) + size_t(row) * columns;
      first = 0;
      last = uint16_t(columns - 1);
    }
    if (values == nullptr) continue;  // an empty row
    uint8_t* out = bits.data() + size_t(y) * Stride();
    for (uint32_t x = 0; x < width; ++x) {
      const uint32_t column = sampled[x];
      // Values are indexed by image column, not by distance from first. Columns outside the stored
      // range stay 0, and the clamp keeps the index within 0 to 4095 for the grey table.
      if (column >= first && column <= last) out[x] = table[std::min(values[column], kGreyMaximum)];
    }
  }
  return true;
}

OrganizeImagesModel::Layout OrganizeImagesModel::LayoutFor(int grid, int width, int height) {
  Layout layout;
  // A grid number out of range takes the nearest valid one. Cell sizes are rounded down: 1001
  // pixels in 4 columns give 250 each, and the pixel left over belongs to no cell.
  const int g = grid < 0 ? 0 : grid > 3 ? 3 : grid;
  layout.columns = kGridColumns[g];
  layout.rows = kGridRows[g];
  layout.cellWidth = std::max(width, 0) / layout.columns;
  layout.cellHeight = std::max(height, 0) / layout.rows;
  layout.cells = layout.columns * layout.rows;
  return layout;
}

int OrganizeImagesModel::RowAt(const Layout& layout, int x, int y, int first, int rowCount) {
  // Negative positions must go before the division, since -5 / 100 is 0 and would hit the first
  // column. The size test prevents a division by zero in a window too small for its cells.
  if (layout.cellWidth <= 0 || layout.cellHeight <= 0 || x < 0 || y < 0) return -1;
  const int column = x / layout.cellWidth, row = y / layout.cellHeight;
  if (column >= layout.columns || row >= layout.rows) return -1;
  // With first = 8, 4 columns and cells of 100 by 100, the point (250, 120) lies in column 2 of
  // row 1 and gives 8 + 4 + 2 = 14.
  const int index = first + row * layout.columns + column;
  return index < rowCount ? index : -1;
}

void OrganizeImagesModel::SetProject(MProjectData& project) {
  project_.CopyFrom(project, true);
  records_.clear();
  LoadProjectImages();
}

void OrganizeImagesModel::LoadProjectImages() {
  // Records marked for removal go too, through wasInProject, since the list is read again from the
  // project; otherwise they would appear twice.
  std::erase_if(records_, [](const ImageRecord& r) { return r.inProject || r.wasInProject; });
  projectKey_ = ImageSetKey();
  for (size_t k = 0; k < project_.ImageFiles().size(); ++k) {
    ImageRecord record;
    const bool read = record.Read(project_.PathOf(project_.ImageFiles()[k].c_str()));
    if (k == 0) projectKey_ = record.key;
    if (!read) continue;
    record.inProject = record.wasInProject = 1;
    records_.push_back(record);
  }
}

bool OrganizeImagesModel::IsListed(const MFileName& file) const {
  return std::any_of(records_.begin(), records_.end(),
                     [&](const ImageRecord& r) { return r.file.IsSame(file); });
}

void OrganizeImagesModel::ScanDirectory(const char* directory, bool onlyCompatible) {
  // Candidates of the previous directory are dropped, while project images and files with a
  // pending change stay. A file that was added and removed again has no change left and is dropped
  // as well.
  std::erase_if(records_, [](const ImageRecord& r) {
    return !r.inProject && !r.wasInProject && r.change == ImageRecord::kNone;
  });
  std::error_code error;
  std::vector<std::string> paths;
  // The error code forms keep an unreadable directory from throwing; the loop ends and the paths
  // found so far are used.
  for (std::filesystem::directory_iterator it(directory, error), end; !error && it != end;
       it.increment(error))
    paths.push_back(it->path().string());
  // The order of directory iteration is unspecified, so sorting gives the same list on each scan.
  std::sort(paths.begin(), paths.end());
  for (const std::string& path : paths) {
    ImageRecord record;
    const MFileName name(path.c_str());
    // Files already listed are skipped before they are opened, which keeps a project image in the
    // scanned directory from getting a second record.
    if (IsListed(name) || !record.Read(name)) continue;
    if (onlyCompatible && !record.key.IsCompatible(projectKey_)) continue;
    records_.push_back(record);
  }
}

bool OrganizeImagesModel::ConfirmChange() {
  // A yes is remembered and not asked for again; after a no the next change asks once more. The
  // second button is the default, so pressing Enter declines.
  if (confirmed_) return true;
  confirmed_ = MessageBoxF(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, "%s",
                           "This change will remove all the existing segmentations and objects "
                           "from the project.\nAre you sure you want to continue ?") == IDYES;
  return confirmed_;
}

bool OrganizeImagesModel::Add(uint32_t index) {
  if (index >= records_.size() || records_[index].inProject) return false;
  ImageRecord& record = records_[index];
  if (!record.key.IsCompatible(projectKey_)) {
    InfoBox(
        "The image file %s cannot be added to the project.\nIt is not compatible with the "
        "images already in the project.",
        record.file.GetNameWithExtension());
    return false;
  }
  if (!ConfirmChange()) return false;
  // The new image replaces those at exactly the same slice position. Remove shows no second box,
  // as the change is confirmed by now, and it does not resize records_, so the reference record
  // stays valid.
  for (uint32_t k = 0; k < records_.size(); ++k)
    if (k != index && records_[k].inProject &&
        records_[k].key.slicePosition == record.key.slicePosition)
      Remove(k);
  record.inProject = 1;
  record.redraw = 1;
  // Adding back a project image marked for removal cancels the mark, leaving nothing to apply.
  // Remove does the same for an image that was only marked as added.
  record.change = record.change == ImageRecord::kRemove ? ImageRecord::kNone : ImageRecord::kAdd;
  return true;
}

bool OrganizeImagesModel::Remove(uint32_t index) {
  // The question comes last, so the box does not appear for an index that has nothing to remove.
  if (index >= records_.size() || !records_[index].inProject || !ConfirmChange()) return false;
  ImageRecord& record = records_[index];
  record.inProject = 0;
  record.redraw = 1;
  record.change = record.change == ImageRecord::kAdd ? ImageRecord::kNone : ImageRecord::kRemove;
  return true;
}

bool OrganizeImagesModel::Apply() {
  if (std::none_of(records_.begin(), records_.end(),
                   [](const ImageRecord& r) { return r.inProject != 0; })) {
    WarningBox("%s", "The project must keep at least one image file.");
    return false;
  }
  // The marks are carried out on a second copy, so a file that cannot be added leaves project_ as
  // it was, even after earlier records succeeded.
  MProjectData changed;
  changed.CopyFrom(project_, true);
  for (const ImageRecord& record : records_) {
    if (record.change == ImageRecord::kAdd && !changed.AddImageFile(record.file, nullptr, true)) {
      WarningBox("The image file %s cannot be added to the project.",
                 record.file.GetNameWithExtension());
      return false;
    }
    if (record.change == ImageRecord::kRemove) changed.RemoveImageFile(record.file);
  }
  project_.CopyFrom(changed, true);
  return true;
}

MString OrganizeImagesModel::StatusText(const char* directory, bool onlyCompatible) const {
  // An image marked for removal still counts as a project image through wasInProject, so both
  // numbers add up to the size of the list: 13 records with 10 of the project leave 3 others.
  const auto inProject = uint32_t(std::count_if(records_.begin(), records_.end(), [](auto& r) {
    return r.inProject != 0 || r.wasInProject != 0;
  }));
  const auto others = uint32_t(records_.size()) - inProject;
  MString shown;
  shown.SetShortPath(directory, kShownDirectory, true);
  shown.MakeLower();
  MString project, files;
  if (inProject == 0)
    project = "No image files in project !";
  else
    project.Format("%lu image files in project.", (unsigned long)inProject);
  const char* kind = onlyCompatible ? "compatible " : "";
  if (others == 0)
    files.Format("No %simage files in %s !", kind, shown.c_str());
  else
    files.Format("%lu %simage files in %s.", (unsigned long)others, kind, shown.c_str());
  MString text;
  text.Format("%s %s", project.c_str(), files.c_str());
  return text;
}

bool OrganizeImagesModel::IsShown(uint32_t index, bool showProjectImages) const {
  // With project images hidden, one marked for removal is shown again, because only its present
  // membership is tested.
  return index < records_.size() && (showProjectImages || records_[index].inProject == 0);
}

void OrganizeImagesModel::SetContrast(Contrast contrast) {
  contrast_ = contrast;
  window_.SetRange(0, contrast == kMr ? kMrMaximum : kGreyMaximum);
  // The thumbnails were drawn through the old grey table, so a new range makes all of them out of
  // date.
  RedrawAll();
}

void OrganizeImagesModel::RedrawAll() {
  for (ImageRecord& record : records_) record.redraw = 1;
}

bool OrganizeImagesModel::TakeRedraw(uint32_t index) {
  if (index >= records_.size() || records_[index].redraw == 0) return false;
  // Reading the flag clears it, so one request leads to one redraw and a repeated call returns
  // false.
  records_[index].redraw = 0;
  return true;
}
