// The image slice and its records on planes from any bytes: the reslice tool makes oblique
// records from mouse points, and every view's record carries a plane, display flags and
// choices that the geometry and the drawing take as they are. The input is one record (type,
// display flags, shade and mask display choices, pixel format, a number of steps, the twelve
// plane floats) and a profile line (six floats), all raw; the target runs the geometry, draws
// the slice with its section lines through the render engine in an 8-bit or true-colour frame
// and samples the profile, on a small project of 16 × 12 × 8 voxels with two masks.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/MGeometryRecord.h"
#include "foundation/MObjectRef.h"
#include "fuzz/FuzzSupport.h"
#include "imaging/MImageVolume.h"
#include "imaging/MRasterIterator.h"
#include "imaging/MSegmentation.h"
#include "imaging/objects/IVImageProfile.h"
#include "imaging/objects/IVImageSeg3D.h"
#include "imaging/objects/IVParImageSeg3D.h"
#include "objects/IVViewPoint.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiBitmap.h"
#include "scene/MGreyWindow12.h"
#include "scene/render/MRenderEngine.h"
#include "scene/render/MScene.h"

namespace {

constexpr size_t kHead = 6;
constexpr size_t kInput = kHead + 18 * sizeof(float);

std::string Encode(uint8_t type, const float plane[12], const float line[6]) {
  std::string bytes{char(type), char(7), char(0), char(0), char(1), char(3)};
  bytes.append(reinterpret_cast<const char*>(plane), 12 * sizeof(float));
  bytes.append(reinterpret_cast<const char*>(line), 6 * sizeof(float));
  return bytes;
}

struct Project {
  Project() {
    slice = IVImageSeg3D::From(object);
    MImageVolume& volume = *slice->GetVolume();
    volume.Create(16, 12, 8);
    std::vector<uint16_t> row(16);
    for (uint16_t x = 0; x < 16; ++x) row[x] = uint16_t(200 * x);
    const MGreyWindow12 window;
    uint16_t min = 4096, max = 0;
    for (uint16_t z = 0; z < 8; ++z) {
      volume.SetSlicePosition(z, 2.0f * z);
      for (uint16_t y = 0; y < 12; ++y) volume.SetRun(y, z, row.data(), 0, 15, window, min, max);
    }
    volume.GetGeometry().Get()->pixelSize = 0.5f;
    volume.BuildSliceGrid();
    MSegmentation& masks = *slice->GetSegmentation();
    masks.Create(16, 12, 8, 0, 0, 0);
    masks.SetSliceOrder(volume.GetSliceOrder());
    masks.UseMask(0);
    masks.UseMask(1);
    for (uint16_t z = 1; z < 7; ++z)
      for (uint16_t y = 2; y < 10; ++y) {
        MMaskRun runs[2];
        runs[0].Set(2, 6, 1u);
        runs[1].Set(8, 12, 2u);
        masks.GetRow(y, z)->Merge(runs, 2);
      }
    const float middle[4] = {0, 4, 8, 6};
    for (uint32_t type = 1; type <= 3; ++type) {
      records[type] = MObjectRef("IVParImageSeg3D");
      IVParImageSeg3D::From(records[type].GetObject())->SetOrientation(type, middle[type]);
    }
    BITMAPINFO info{};
    info.bmiHeader = {40, 64, -64, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    bitmap = vx::platform::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, nullptr);
    dc.CreateCompatibleDC(nullptr);
    dc.SelectObject(bitmap);
  }
  MObjectRef object{"IVImageSeg3D"};
  IVImageSeg3D* slice = nullptr;
  MObjectRef records[4];
  HBITMAP bitmap = nullptr;
  CDC dc;
};

}  // namespace

VX_FUZZ_SEEDS(seeds) {
  const float line[6] = {0, 5, 0, 15, 5, 0};
  const float axial[12] = {0, 0, 4, 0, 0, 1, 1, 0, 0, 0, 1, 0};
  const float sagittal[12] = {8, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  const float coronal[12] = {0, 6, 0, 0, -1, 0, 1, 0, 0, 0, 0, 1};
  const float obliqueZ[12] = {2, 1, 0, 0.6f, -0.8f, 0, 8, 6, 0, 0, 0, 8};
  const float obliqueX[12] = {0, 1, 0, 0, 0.6f, -0.8f, 0, 4, 3, 16, 0, 0};
  seeds.Add("axial", Encode(1, axial, line));
  seeds.Add("sagittal", Encode(2, sagittal, line));
  seeds.Add("coronal", Encode(3, coronal, line));
  seeds.Add("oblique_z", Encode(4, obliqueZ, line));
  seeds.Add("oblique_x", Encode(4, obliqueX, line));
  seeds.Add("none", Encode(5, axial, line));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size != kInput) return 0;
  static Project project;
  IVImageSeg3D& slice = *project.slice;

  MObjectRef handle("IVParImageSeg3D");
  IVParImageSeg3D& record = *IVParImageSeg3D::From(handle.GetObject());
  record.orientationType = data[0];
  record.displayFlags = data[1];
  record.shadeChoice = data[2];
  record.maskDisplayChoice = data[3];
  const uint32_t format = data[4] & 1 ? IVEngine::kPixelIndexed : IVEngine::kPixelTrueColour;
  std::memcpy(record.plane, data + kHead, sizeof record.plane);
  float line[6];
  std::memcpy(line, data + kHead + sizeof record.plane, sizeof line);

  int32_t width = -1, height = -1;
  if (slice.GetSliceSize(record, width, height) &&
      (width < 0 || width > 65535 || height < 0 || height > 65535))
    std::abort();
  const float aspect = slice.GetAspectRatio(record);
  if (!(aspect > 0.0f) || !std::isfinite(aspect)) std::abort();
  for (int i = 0; i < (data[5] & 15); ++i) slice.NextSlice(record);
  slice.PreviousSlice(record);
  float corners[4][3];
  slice.GetCorners(record, corners);
  for (uint32_t type = 1; type <= 3; ++type) {
    IVParImageSeg3D& other = *IVParImageSeg3D::From(project.records[type].GetObject());
    float points[2][3];
    const int32_t a = slice.GetSectionLine(other, record, points);
    const int32_t b = slice.GetSectionLine(record, other, points);
    if ((a != 0 && a != 2) || (b != 0 && b != 2)) std::abort();
  }
  record.UpdatePalette(*slice.GetSegmentation(), *slice.GetGreyTable());
  slice.PrepareEditRaster(record);

  // The record shown in a view beside the three axis-aligned ones.
  MScene scene;
  for (uint32_t type = 1; type <= 3; ++type) scene.AddObject(project.object, project.records[type]);
  scene.AddObject(project.object, handle);
  MRenderEngine engine;
  engine.SetSettings(IVParEngine(IVParEngine::kKeepAspect, format, 15));
  engine.SetScene(&scene);
  engine.SetSliceState(true);
  engine.SetViewport(0, 0, 63, 63, 1.0f);
  engine.SetDC(&project.dc);
  slice.ShowInView(record, engine);
  // And one axis-aligned record shown, with the fuzzed record's section line over it.
  slice.ShowInView(*IVParImageSeg3D::From(project.records[1].GetObject()), engine);

  // The profile along the line over a slice-sized byte image.
  std::vector<uint8_t> image(16 * 12, 7);
  const uint32_t sizes[2] = {16, 12};
  MRasterIterator raster;
  raster.Init(image.data(), 2, nullptr, sizes);
  MObjectRef profileHandle("IVImageProfile");
  IVImageProfile& profile = *IVImageProfile::From(profileHandle);
  const int16_t window[2] = {0, 0};
  profile.Set(line, line + 3, window, window);
  if (!profile.ComputeProfile(raster, slice.GetGreyTableHandle()) ||
      profile.GetSamples().GetCount() != IVImageProfile::kSampleCount)
    std::abort();
  return 0;
}
