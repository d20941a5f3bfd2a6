#pragma once
// Projects of the older generation: a parameter file ("<base>.vxr"), numbered image files
// ("<base>.000", "<base>.001", ...), an older segmentation file ("<base>.seg") and the
// information file "lyrdat.inf" in one directory. ImportOldProject turns such a set into the
// current project held by an MProjectData: header values, image list, one segment file
// "<base>.sgd" with the converted masks, and the image volume. The caller then saves it as
// "<base>.vpj".
//
// The parameter file is outside input: its 13 leading values are read with the typed field
// list (numbers in the C locale), and the mask section that follows is read word by word, each
// number checked against its 16- or 32-bit range.
#include <cstdint>
#include <cstdio>

class MFileName;
class MProjectData;

// The index of the lowest set bit among bits 0 to 15; 0xFFFE when none of them is set.
uint16_t LowestMaskBit(uint32_t bits);

// Builds the project of the parameter file `parameters` into `project` (its path becomes the
// parameter file's with the extension ".vpj"). → false with a message when "lyrdat.inf" or
// the parameter file cannot be opened, the parameter file is damaged (a value that does not
// parse, a last image number below the first), a project of that name exists and the user
// keeps it, the ".seg" file is missing and the user does not open without it, it cannot be read
// or does not fit the images, no image can be read, or the masks cannot be written.
bool ImportOldProject(MProjectData& project, const MFileName& parameters);

// Reads the mask section of the parameter file `stream` (positioned after the 13 values) into
// the project's segmentation, reading the images first, and thresholds each mask again except
// on the slices flagged to keep their contents. → false when the section lists more masks than
// exist (MMaskTable::kMaskCount; refused with a message before anything is read or
// thresholded), the images cannot be read or the segmentation does not fit them; a section that
// ends early or holds a value out of range ends the conversion there (the masks converted so far
// stay), with true.
bool ConvertOldMasks(MProjectData& project, std::FILE* stream, uint16_t sliceCount);
