#pragma once
// What the fuzz targets of the layer formats share: layers to seed them with, written through
// the formats' classes as support generation writes them, and the walk of a file through a
// class as the input layer store reads it.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "foundation/MFileName.h"
#include "foundation/MIntList.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/LayerWalk.h"
#include "slices/formats/MSliceFile.h"
#include "slices/MSliceLayer.h"
#include "slices/hatching/MSortedIntList.h"
#include "slices/formats/MSortedList.h"

namespace vx::fuzz {

// The bytes of the file at `path`, which is removed.
inline std::string TakeFileBytes(const std::string& path) {
  std::string bytes;
  if (std::FILE* stream = std::fopen(path.c_str(), "rb")) {
    char block[4096];
    size_t n;
    while ((n = std::fread(block, 1, sizeof block, stream)) > 0) bytes.append(block, n);
    std::fclose(stream);
  }
  std::remove(path.c_str());
  return bytes;
}

inline MPolyline* SeedSquare(int32_t x0, int32_t y0, int32_t size, uint8_t outer) {
  const int32_t xy[8] = {x0, y0, x0 + size, y0, x0 + size, y0 + size, x0, y0 + size};
  MPolyline* p = new MPolyline;
  p->SetPoints(xy, 4);
  p->kind = kPolylineClosed;
  p->outer = outer;
  return p;
}

// Crossing tables of `count` columns and rows as the engine's hatch writers take them, each
// line crossed twice.
inline void FillSeedCrossings(MSortedIntList* x, MSortedIntList* y, int32_t count) {
  for (int32_t k = 0; k < count; ++k) {
    MSortedIntLine* column = MSortedIntList::Insert(x, 6000 + 3000 * k);
    MSortedIntLine* row = MSortedIntList::Insert(y, 7000 + 3000 * k);
    if (column == nullptr || row == nullptr) return;
    MIntList::InsertSorted(&column->crossings, 6000);
    MIntList::InsertSorted(&column->crossings, 30000);
    MIntList::InsertSorted(&row->crossings, 8000);
    MIntList::InsertSorted(&row->crossings, 20000);
  }
}

// A layer with an outer and an inner contour, an open polyline and hatch nodes of `kinds`.
inline void FillSeedLayer(MSliceLayer& layer, int32_t z, int32_t offset,
                          std::initializer_list<int16_t> kinds) {
  layer.z = z;
  layer.polylines.AddHead(SeedSquare(offset, offset, 40000, kPolylineOuter));
  layer.polylines.AddHead(SeedSquare(offset + 10000, offset + 10000, 5000, kPolylineInner));
  const int32_t open[6] = {offset, offset + 50000, offset + 900, offset + 50000, offset, 60000};
  MPolyline* line = new MPolyline;
  line->SetPoints(open, 3);
  line->kind = kPolylineOpen;
  layer.polylines.AddHead(line);
  const int32_t h[8] = {offset + 100, offset, offset + 100, offset + 39000,
                        offset + 200, offset, offset + 200, offset + 39000};
  for (int16_t kind : kinds) layer.hatches.Add(h, 8, int8_t(kind));
  layer.UpdateBox();
}

// A file of `layers` seed layers written from the top down through the class of `type`, with
// an empty layer on top.
inline std::string ClassSeed(uint16_t type, const char* name, uint16_t resolution, int layers,
                             std::initializer_list<int16_t> kinds) {
  const std::string path = ScratchPath(name);
  std::unique_ptr<MSliceFile> file = MSliceFile::Create(type);
  MSliceParams params('s');
  params.resolution = resolution;
  file->SetParameters(params);
  if (file->OpenWrite(MFileName(path.c_str())) && file->WriteHeader()) {
    MSliceLayer empty;
    empty.z = 2500 * layers;
    file->WriteLayer(empty, true, true);
    for (int i = layers - 1; i >= 0; --i) {
      MSliceLayer layer;
      FillSeedLayer(layer, 2500 * i, 5000 + 1000 * i, kinds);
      file->WriteLayer(layer, true, true);
    }
    file->Finish();
    file->WriteEnd();
    file->Close();
  }
  return TakeFileBytes(path);
}

// Scans the input with the class of `type` and reads every layer it recorded, with and without
// hatches → a sum of what was read, for the caller to keep.
inline int64_t WalkClassFile(uint16_t type, const uint8_t* data, size_t size, const char* suffix) {
  int64_t sum = 0;
  InputFile input(data, size, suffix);
  if (!input.IsReady()) return 0;
  std::unique_ptr<MSliceFile> file = MSliceFile::Create(type);
  MSortedList list;
  ZeroQuad box;
  if (file->OpenRead(MFileName(input.Path().c_str())) && file->Scan(box, list, 5)) {
    for (const MSliceScanInfo* r = list.First(); r != nullptr; r = MSortedList::Next(r)) {
      for (bool hatches : {true, false}) {
        if (!file->File().Seek(r->Slot(5).offset, 0)) continue;
        MSliceLayer layer;
        if (file->ReadLayer(layer, hatches)) sum += WalkLayer(layer);
        sum += layer.box.maxX;
      }
    }
    sum += int64_t(box.value[0]) + list.Count();
    file->ReadEnd();
  }
  file->Close();
  return sum;
}

}  // namespace vx::fuzz
