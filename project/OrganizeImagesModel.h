#pragma once
// OrganizeImagesModel: the rules of the Organize Images dialog without its window. It holds its
// own copy of the project record and a list of image records: the project's images and the
// image files of a directory the user browses to, each with its header key and what the user
// marked (to be added, to be removed). Apply changes the copy's image list; the caller then
// writes it as the project (dropping segmentations and objects, which the user agreed to
// before the first change).
//
// Only regular files are looked at (a device or a FIFO of the directory is never opened), and
// a file is listed only when its header reads and names a non-zero width and height.
#include <cstdint>
#include <vector>

#include "foundation/MFileName.h"
#include "foundation/MString.h"
#include "project/MProjectData.h"
#include "scene/MGreyWindow12.h"

// The header values that tell whether two images belong to one series.
struct ImageSetKey {
  uint16_t xSize = 0;
  uint16_t ySize = 0;
  float pixelSize = 0.0f;
  MString orientation;  // at most 3 characters
  MString patientName;  // at most 79 characters
  float gantryTilt = 0.0f;
  float slicePosition = 0.0f;

  // Sizes, pixel size, orientation, patient name and tilt equal (not the position).
  bool IsCompatible(const ImageSetKey& other) const;
};

struct ImageRecord {
  enum Change : uint32_t { kNone = 0, kAdd = 1, kRemove = 2 };
  uint8_t redraw = 1;
  uint8_t inProject = 0;
  uint8_t wasInProject = 0;
  uint32_t change = kNone;
  MFileName file;
  ImageSetKey key;

  // Reads the key from the header of the image file at `path` → false when it is not a regular
  // file, its header cannot be read or its width or height is missing or 0.
  bool Read(const MFileName& path);
};

// A thumbnail of one image file: an 8-bit DIB body (bottom-up rows, each padded to 4 bytes) of
// the image's size, grey values mapped through a window. An image larger than kMaxSide on a
// side is sampled down to kMaxSide there (nearest pixel): no cell of the preview is larger, and
// a header that claims a huge image costs no more than its file holds.
struct ImageThumbnail {
  static constexpr uint16_t kMaxSide = 512;

  uint16_t width = 0;
  uint16_t height = 0;
  std::vector<uint8_t> bits;

  uint32_t Stride() const { return (uint32_t(width) + 3u) & ~3u; }
  // Reads the image file (header, then every row) → false, the thumbnail empty, when it is not
  // a regular file or its header or rows do not read. Bitmap row y holds image row
  // height - 1 - y; values are clamped to 4095 and mapped through `window`, pixels outside a
  // row's stored columns (and rows that store none) are 0.
  bool Render(const MFileName& file, const MGreyWindow12& window);
};

class OrganizeImagesModel {
 public:
  // The contrasts of the thumbnails: CT shows 0 .. 4095, MR 0 .. 500.
  enum Contrast { kCt = 0, kMr = 1 };
  // The thumbnail grids: 2 x 1, 4 x 2, 6 x 3 and 8 x 4.
  struct Layout {
    int columns = 1;
    int rows = 1;
    int cellWidth = 0;
    int cellHeight = 0;
    int cells = 1;
  };
  static Layout LayoutFor(int grid, int width, int height);
  // The list row under (x, y) of a preview area laid out so, whose first cell shows row
  // `first` of `rowCount` → -1 outside the cells or past the last row.
  static int RowAt(const Layout& layout, int x, int y, int first, int rowCount);

  // Copies the project with its images and lists them (in project, as they were).
  void SetProject(MProjectData& project);
  // Drops the previous directory's unmarked files, then lists the image files of `directory`
  // that are not listed yet (compatible with the project's first image alone when
  // `onlyCompatible`).
  void ScanDirectory(const char* directory, bool onlyCompatible);

  // Marks record `index` to be added (the project's images at its slice position to be
  // removed) or removed → whether it changed. The first change asks whether the segmentations
  // and objects may go; an incompatible image is refused with a box.
  bool Add(uint32_t index);
  bool Remove(uint32_t index);
  // Asks the question of the first change once → whether changes are agreed to.
  bool ConfirmChange();
  bool IsConfirmed() const { return confirmed_; }

  // Applies the marks to the copy of the project → false, nothing changed, after a box when it
  // would leave the project without an image, or when an image cannot be added.
  bool Apply();

  // The status line: the project's count and the directory's (shortened to 45 characters,
  // lower case).
  MString StatusText(const char* directory, bool onlyCompatible) const;
  // Whether record `index` gets a row of the list (a project image only when they are shown).
  bool IsShown(uint32_t index, bool showProjectImages) const;

  void SetContrast(Contrast contrast);
  Contrast GetContrast() const { return contrast_; }
  const MGreyWindow12& GetWindow() const { return window_; }
  // Marks every record for drawing again.
  void RedrawAll();
  // Clears the drawing mark of record `index` → whether it was set.
  bool TakeRedraw(uint32_t index);

  const std::vector<ImageRecord>& GetRecords() const { return records_; }
  const ImageSetKey& GetProjectKey() const { return projectKey_; }
  MProjectData& GetProject() { return project_; }

 private:
  void LoadProjectImages();
  bool IsListed(const MFileName& file) const;

  bool confirmed_ = false;
  MProjectData project_;
  std::vector<ImageRecord> records_;
  ImageSetKey projectKey_;
  Contrast contrast_ = kCt;
  MGreyWindow12 window_;
};
