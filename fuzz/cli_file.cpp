// CLI layer files as the input layer store opens them: the class scans the file and reads every
// layer the scan recorded, with and without hatches; the stream functions read the units and
// then the layers one after another.
#include <cstdio>
#include <string>

#include "foundation/MFileName.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/LayerFileSeeds.h"
#include "fuzz/LayerWalk.h"
#include "slices/formats/CliStream.h"
#include "slices/formats/MCliFile.h"
#include "slices/MSliceLayer.h"
#include "slices/formats/MSortedList.h"

namespace {

// A layer with an outer and an inner contour, an open polyline and hatches of both kinds;
// `offset` moves it, below zero to make the long forms.
void FillLayer(MSliceLayer& layer, int32_t z, int32_t offset) {
  vx::fuzz::FillSeedLayer(layer, z, offset, {kHatchKindHatchLines, kHatchKindPolylinePieces});
}

std::string ClassFile(uint16_t resolution, int32_t offset, int layers) {
  const std::string path = vx::fuzz::ScratchPath("seed.cli");
  MCliFile file;
  MSliceParams params('s');
  params.resolution = resolution;
  file.SetParameters(params);
  if (file.OpenWrite(MFileName(path.c_str())) && file.WriteHeader()) {
    for (int i = layers - 1; i >= 0; --i) {
      MSliceLayer layer;
      FillLayer(layer, 2500 * i, offset + 1000 * i);
      file.WriteLayer(layer, true, true);
    }
    MSliceLayer empty;
    empty.z = 2500 * layers;
    file.WriteLayer(empty, true, true);
    file.Finish();
    file.WriteEnd();
    file.Close();
  }
  return vx::fuzz::TakeFileBytes(path);
}

std::string StreamFile(uint16_t resolution, bool longForms) {
  const std::string path = vx::fuzz::ScratchPath("seed-stream.cli");
  MSliceParams params;
  params.resolution = resolution;
  if (std::FILE* out = std::fopen(path.c_str(), "wb")) {
    WriteCliHeader(out, params, 3, 0, 0, 0, 90000, 90000, 5000);
    for (int i = 0; i < 3; ++i) {
      MSliceLayer layer;
      FillLayer(layer, 2500 * i, 5000 + 100 * i);
      if (longForms) {
        WriteCliLayerLong(layer, out, params);
      } else {
        WriteCliLayer(layer, out, params);
      }
    }
    std::fclose(out);
  }
  return vx::fuzz::TakeFileBytes(path);
}

}  // namespace

VX_FUZZ_SEEDS(seeds) {
  seeds.Add("class-200.cli", ClassFile(200, 5000, 4));
  seeds.Add("class-300-negative.cli", ClassFile(300, -20000, 3));
  seeds.Add("class-150-empty.cli", ClassFile(150, 0, 0));
  seeds.Add("stream-short.cli", StreamFile(200, false));
  seeds.Add("stream-long.cli", StreamFile(400, true));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int64_t sum = 0;
  {
    vx::fuzz::InputFile input(data, size, ".cli");
    if (!input.IsReady()) return 0;
    MCliFile file;
    MSortedList list;
    ZeroQuad box;
    if (file.OpenRead(MFileName(input.Path().c_str())) && file.Scan(box, list, 7)) {
      for (const MSliceScanInfo* r = list.First(); r != nullptr; r = MSortedList::Next(r)) {
        const MSliceScanSlot& slot = r->Slot(7);
        for (bool hatches : {true, false}) {
          if (!file.File().Seek(slot.offset, 0)) continue;
          MSliceLayer layer;
          if (file.ReadLayer(layer, hatches)) sum += vx::fuzz::WalkLayer(layer);
          sum += layer.box.maxX;
        }
      }
      sum += int64_t(box.value[0]) + list.Count();
    }
    file.Close();
  }
  if (std::FILE* stream = vx::fuzz::StreamOf(data, size)) {
    MSliceParams params;
    if (ReadCliUnits(params, stream)) {
      for (int layers = 0; layers < 100000; ++layers) {
        MSliceLayer layer;
        const long before = std::ftell(stream);
        const bool read = ReadCliLayer(layer, stream, params);
        sum += vx::fuzz::WalkLayer(layer);
        if (!read || std::ftell(stream) == before) break;
      }
    }
    std::fclose(stream);
  }
  volatile int64_t keep = sum;
  (void)keep;
  return 0;
}
