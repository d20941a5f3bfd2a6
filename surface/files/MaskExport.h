#pragma once
// The export of one mask as a 3DD volume file (M3ddFile) for the surface calculation and the
// rapid-prototyping conversion: one distance image per slice, computed from the series' own
// 12-bit image files with the mask imposed on them, so that the outline of the 3DD object is
// exactly the mask's.
#include <cstdint>
#include <vector>

#include "foundation/MGeometryRecord.h"
#include "foundation/MHandle.h"
#include "foundation/MString.h"
#include "imaging/MImageVolume.h"

class MFileName;
class MLabelSet;
class MSegmentation;

// What the export needs of the series: its geometry (gantry tilt in degrees, pixel size in
// millimetres, orientation code), the patient name and institute for the header, the image
// volume (slice positions and tilt tables) and the image files, one per stored slice in
// stored order, named relative to `directory` (an empty directory: the names are paths).
struct MMaskExportSeries {
  MHandle<MGeometryRecord> geometry;
  MString patientName;
  MString institute;
  MHandle<MImageVolume> volume;
  MString directory;
  std::vector<MString> imageNames;
};

// Writes mask `maskIndex` (a slot or MMaskTable::kCurrentMask) of a segmentation in tilt state
// 0 as the 3DD file `name`:
// - the slices from the mask's lowest to its highest (GetMaskBounds), widened to the slices of
//   the mask's labels when `labels` is given (the first slice whose position is not below a
//   label's lowest, up to the one not below its highest; positions as the image volume holds
//   them, corrected while its tilt correction is applied, or the image files' SLICE_POS when
//   there is no volume holding every slice's position); the box is the mask's bounds with the
//   slices renumbered from 0;
// - header: X_SIZE and Y_SIZE of the mask volume, Z_SIZE the slices exported, PIXEL_SIZE and
//   GANTRY_TILT of the geometry, ORIENTATION the geometry's code with its second letter turned
//   to its opposite when `flip` is not 0, RIGHT_HANDED of that code, PATIENT_NAME, INSTITUTE,
//   and for a non-zero tilt GT_Z_BASE (the first untilted position when the image volume's
//   tilt state is negative, else the last) and GT_Y_SIZE (the tilted rows); the mask's labels;
// - levels: the mask's pair 0, a high of 4095 or more meaning no upper level; a low of 0 raises
//   every pixel and both levels by one;
// - per slice s its position is SLICE_POS of image s; the image's rows are reversed when
//   `flip` is not 0 (the image files' rows run opposite to the volume's), columns beyond the
//   image's width are 0, the mask is imposed (MaskToGrey16), the outer one-pixel border set to
//   0, and the slice written. With positionsOnly only the first image is read and the slices
//   carry their positions alone.
// Progress "Exporting 3DD", one step over the slice range.
// → true when the file is complete. False, with no file written and a previous one left as it
// was, for an empty or unknown mask, a geometry or orientation code that is missing or not
// usable, a non-zero tilt without tilt tables, an image file that is missing, cannot be read
// or does not fit the mask volume, a mask volume in a tilt-corrected layout, or a 3DD file that
// cannot be written (the 3DD file reports its own failures).
bool ExportTo3dd(MSegmentation& segmentation, uint16_t maskIndex, const MFileName& name,
                 MMaskExportSeries& series, uint8_t flip, const MLabelSet* labels,
                 uint8_t positionsOnly);
