// Object records: reads 10^3, 10^4 and 10^5 cross-referencing dependent-object records, as a
// project with that many objects opens its object files. Object i depends on objects i - 1 and i /
// 2, so every record names two others by class tag and identity; read in the order they were made
// (sources before dependents), every reference meets a live object, and read in reverse, every
// reference first makes a stand-by that a later record fills. Prints microseconds per record and
// how much the whole read grows from each size to the next (10: linear; 100: quadratic; the goal
// is at most 10 from 10^3 to 10^4, where the growing working set leaving the caches adds a little
// and 10^5 shows the trend), beside a plain scan of the same bytes' chunk headers in the same run.
// The edit brush: stamps per second of a circle 101 pixels across along a stroke of 1000 steps
// on a 512 x 512 edit raster, beside a plain loop that writes the same pixels of each stamp by
// testing the disc's equation, in the same run (the ratio of the two times).
// Times are the process's CPU time, best of a few runs: the work is single-threaded, and wall time
// on a machine shared with other jobs says more about them than about the reading.
//
// The image slice: one 512 × 512 background pass of the slice with two masks (the grey reslice,
// the mask overlay, the depth fill and the clip plane), beside a plain grey-window lookup of the
// same pixels (a table lookup of each display value into the frame) in the same run (the goal is
// within 2× of it); and Ctrl+Up stepping through 300 slices of 512² in a 1024 × 1024 view (the
// next slice and a render of the view), in milliseconds per step (goal: under 16 ms, a frame).
//
//   bench_objects
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "foundation/MChunkDirectory.h"
#include "foundation/MGeometryRecord.h"
#include "foundation/MMemFile.h"
#include "foundation/MObjectRef.h"
#include "foundation/MUID.h"
#include "imaging/MBrushRaster.h"
#include "imaging/MEditBrush.h"
#include "imaging/MImageVolume.h"
#include "imaging/MSegmentation.h"
#include "imaging/objects/IVImageSeg3D.h"
#include "imaging/objects/IVParImageSeg3D.h"
#include "objects/IVDependency.h"
#include "objects/MDependency.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiBitmap.h"
#include "scene/MGreyWindow12.h"
#include "scene/render/MRenderEngine.h"
#include "scene/render/MScene.h"

namespace {

constexpr uint8_t kLittleEndian = 7;
constexpr int kRepeats = 5;

// The CPU time of the process so far, in seconds.
double CpuSeconds() {
  timespec now;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The records of n linked objects, in creation order.
std::vector<std::string> MakeRecords(int n) {
  std::vector<MObjectRef> objects;
  for (int i = 0; i < n; ++i) {
    objects.push_back(
        MUID::FindOrCreate({uint32_t(i + 1), 0xBE5C}, &IVDependency::classIVDependency));
    IVDependency* object = IVDependency::From(objects.back());
    object->SetName(("Point " + std::to_string(i + 1)).c_str());
    if (i > 0) object->AddDependency(objects[size_t(i - 1)]);
    if (i > 1) object->AddDependency(objects[size_t(i / 2)]);
  }
  std::vector<std::string> records;
  for (MObjectRef& object : objects) {
    MMemFile stream;
    stream.OpenWrite(0, nullptr);
    stream.GetByteOrder().SetFileOrder(kLittleEndian);
    object.GetObject()->WriteTo(stream);
    records.emplace_back(reinterpret_cast<const char*>(stream.GetBuffer()),
                         size_t(stream.GetLength()));
  }
  return records;
}

std::string Join(const std::vector<std::string>& records, bool reversed) {
  std::string all;
  for (size_t i = 0; i < records.size(); ++i) all += records[reversed ? records.size() - 1 - i : i];
  return all;
}

// The best of a few runs of reading every record of `bytes` into live objects, which are then
// released (their leaving the live list counts too), in seconds.
double ReadAll(const std::string& bytes, size_t expected) {
  double best = 1e300;
  for (int repeat = 0; repeat < kRepeats; ++repeat) {
    const double start = CpuSeconds();
    {
      MMemFile stream;
      stream.OpenRead(int32_t(bytes.size()), const_cast<char*>(bytes.data()));
      stream.GetByteOrder().SetFileOrder(kLittleEndian);
      std::vector<MObjectRef> read;
      read.reserve(expected);
      while (stream.Tell() < stream.GetLength()) {
        MObjectRef object;
        if (!object.ReadObject(stream)) break;
        read.push_back(std::move(object));
      }
      if (read.size() != expected)
        std::fprintf(stderr, "read %zu of %zu records\n", read.size(), expected);
    }
    best = std::min(best, CpuSeconds() - start);
  }
  return best;
}

// The same bytes' chunk headers, every level, without objects.
double ScanAll(const std::string& bytes) {
  double best = 1e300;
  for (int repeat = 0; repeat < kRepeats; ++repeat) {
    const double start = CpuSeconds();
    MMemFile stream;
    stream.OpenRead(int32_t(bytes.size()), const_cast<char*>(bytes.data()));
    stream.GetByteOrder().SetFileOrder(kLittleEndian);
    MChunkDirectory directory;
    directory.ScanTree(stream, 0, -1);
    best = std::min(best, CpuSeconds() - start);
  }
  return best;
}

// The centres of a stroke of `steps` steps: a loop around the middle of a 512 x 512 raster,
// partly beyond its border (where the stamp moves the brush back inside).
std::vector<std::pair<int32_t, int32_t>> Stroke(int steps) {
  std::vector<std::pair<int32_t, int32_t>> centres;
  for (int k = 0; k < steps; ++k) {
    const double t = 6.283185307179586 * k / steps;
    centres.emplace_back(int32_t(256 + 230 * std::cos(3 * t)), int32_t(256 + 230 * std::sin(2 * t)));
  }
  return centres;
}

// The best of a few strokes, in seconds: the brush's stamps, or the plain loop writing the
// pixels of the same disc (centres limited as the stamp limits them) into the same raster.
double BrushStroke(bool plain, uint32_t& checksum) {
  constexpr int kSize = 512, kWidth = 101, kSteps = 1000;
  const std::vector<std::pair<int32_t, int32_t>> centres = Stroke(kSteps);
  MBrushRaster raster;
  raster.Resize(kSize, kSize, 0);
  MEditBrush brush;
  brush.Rebuild(kWidth, kWidth, kSize, MEditBrush::kCircle);
  const int h = kWidth / 2;
  const float a = (kWidth * 0.5f) * (kWidth * 0.5f);
  double best = 1e300;
  for (int repeat = 0; repeat < kRepeats; ++repeat) {
    raster.Resize(kSize, kSize, 0);
    std::fill_n(raster.GetData(), kSize * kSize, uint8_t(0));
    const double start = CpuSeconds();
    uint8_t value = uint8_t(1 + repeat);
    for (const auto& [x0, y0] : centres) {
      int32_t x = x0, y = y0;
      if (!plain) {
        raster.Stamp(brush, x, y, value);
        continue;
      }
      x = std::clamp(x, h, kSize - h - 1);
      y = std::clamp(y, h, kSize - h - 1);
      uint8_t* data = raster.GetData();
      for (int dy = -h; dy <= h; ++dy) {
        for (int dx = -h; dx <= h; ++dx) {
          if (dy == 0 || dx == 0 || float(dx * dx) * a + float(dy * dy) * a < a * a)
            data[(y + dy) * kSize + x + dx] = value;
        }
      }
    }
    best = std::min(best, CpuSeconds() - start);
  }
  checksum = 0;
  for (int i = 0; i < kSize * kSize; ++i) checksum += raster.GetData()[i] != 0;
  return best;
}

// --- The image slice ------------------------------------------------------------------------------

constexpr uint16_t kSliceSize = 512;
constexpr uint16_t kSlices = 300;
constexpr int32_t kViewSize = 1024;

// A 512 × 512 × 300 volume whose grey value rises along each row, with mask 0 a box over the
// middle and mask 1 a box over the lower right, both through every slice.
bool FillSliceProject(IVImageSeg3D& slice) {
  MImageVolume& volume = *slice.GetVolume();
  if (!volume.Create(kSliceSize, kSliceSize, kSlices)) return false;
  std::vector<uint16_t> row(kSliceSize);
  for (uint16_t x = 0; x < kSliceSize; ++x) row[x] = uint16_t(x * 8);
  const MGreyWindow12 window;
  uint16_t min = 4096, max = 0;
  for (uint16_t z = 0; z < kSlices; ++z) {
    volume.SetSlicePosition(z, float(z));
    for (uint16_t y = 0; y < kSliceSize; ++y)
      volume.SetRun(y, z, row.data(), 0, kSliceSize - 1, window, min, max);
  }
  volume.GetGeometry().Get()->pixelSize = 1.0f;
  if (!volume.BuildSliceGrid()) return false;
  MSegmentation& masks = *slice.GetSegmentation();
  if (!masks.Create(kSliceSize, kSliceSize, kSlices, 0, 0, 0) ||
      !masks.SetSliceOrder(volume.GetSliceOrder()))
    return false;
  masks.UseMask(0);
  masks.UseMask(1);
  for (uint16_t z = 0; z < kSlices; ++z)
    for (uint16_t y = 0; y < kSliceSize; ++y) {
      MMaskRun runs[3];
      uint16_t n = 0;
      const bool middle = y >= 128 && y < 384, lower = y >= 300 && y < 480;
      if (middle && lower) {
        runs[n++].Set(128, 299, 1u), runs[n++].Set(300, 383, 3u), runs[n++].Set(384, 479, 2u);
      } else if (middle) {
        runs[n++].Set(128, 383, 1u);
      } else if (lower) {
        runs[n++].Set(300, 479, 2u);
      }
      if (!masks.GetRow(y, z)->Merge(runs, n)) return false;
    }
  return true;
}

// A 32-bit memory device context of size × size pixels for the view's output.
struct SliceTarget {
  explicit SliceTarget(int32_t size) {
    BITMAPINFO info{};
    info.bmiHeader = {40, size, -size, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    bitmap = vx::platform::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, nullptr);
    dc.CreateCompatibleDC(nullptr);
    previous = dc.SelectObject(bitmap);
  }
  ~SliceTarget() {
    dc.SelectObject(previous);
    vx::platform::DeleteObject(bitmap);
  }
  HBITMAP bitmap = nullptr;
  HBITMAP previous = nullptr;
  CDC dc;
};

void ImageSliceCases() {
  MObjectRef object("IVImageSeg3D");
  IVImageSeg3D& slice = *IVImageSeg3D::From(object);
  if (!FillSliceProject(slice)) {
    std::fprintf(stderr, "the image slice project cannot be built\n");
    return;
  }
  MObjectRef recordHandle("IVParImageSeg3D");
  IVParImageSeg3D& record = *IVParImageSeg3D::From(recordHandle.GetObject());
  record.SetOrientation(IVParImageSeg3D::kAxial, kSlices / 2);
  record.UpdatePalette(*slice.GetSegmentation(), *slice.GetGreyTable());
  MScene scene;
  scene.AddObject(object, recordHandle);
  MRenderEngine engine;
  engine.SetSettings(IVParEngine(IVParEngine::kKeepAspect, IVEngine::kPixelIndexed, 15));
  engine.SetScene(&scene);
  engine.SetSliceState(true);
  engine.SetViewport(0, 0, kSliceSize - 1, kSliceSize - 1, 1.0f);
  SliceTarget target(kSliceSize);
  engine.SetDC(&target.dc);
  if (!slice.ShowInView(record, engine)) {
    std::fprintf(stderr, "the slice cannot be shown\n");
    return;
  }

  // One background pass against a plain lookup of the same pixels.
  IVFrameImage frame = engine.GetFrameImage();
  const size_t pixels = size_t(frame.rowLength) * size_t(frame.rows);
  std::vector<uint8_t> display(pixels);
  const uint8_t* lut = record.greyWindow.GetTable();
  slice.GetVolume()->GetSlice(kSlices / 2, display.data(), uint32_t(pixels), lut);
  double pass = 1e300, lookup = 1e300;
  for (int repeat = 0; repeat < 20; ++repeat) {
    double start = CpuSeconds();
    slice.DrawExtra(frame, engine, &record, scene);
    pass = std::min(pass, CpuSeconds() - start);
    start = CpuSeconds();
    for (size_t i = 0; i < pixels; ++i) frame.pixels[i] = lut[display[i]];
    lookup = std::min(lookup, CpuSeconds() - start);
  }
  std::printf("image slice background pass 512 x 512, two masks: %8.3f ms; grey-window lookup "
              "%7.3f ms (%.1fx, goal 2x)\n",
              pass * 1e3, lookup * 1e3, pass / lookup);

  // Ctrl+Up through the volume: the next slice and a render of the view, whose frame keeps the
  // slice's size and is put on a window of 1024 x 1024.
  SliceTarget window(kViewSize);
  engine.SetDC(&window.dc);
  engine.SetViewport(0, 0, kViewSize - 1, kViewSize - 1, 1.0f);
  slice.SetSliceIndex(record, 0);
  const double start = CpuSeconds();
  int steps = 0;
  while (slice.NextSlice(record)) {
    engine.Invalidate(IVObject::kPassBackground);
    engine.Render();
    ++steps;
  }
  const double stepping = CpuSeconds() - start;
  std::printf("image slice stepping through %d slices of 512 x 512, two masks, in a 1024 x 1024 "
              "view: %8.3f ms per step (goal 16 ms)\n",
              steps + 1, stepping / steps * 1e3);
  engine.SetDC(nullptr);
}

}  // namespace

int main() {
  ImageSliceCases();
  constexpr int kSizes = 3;
  const int sizes[kSizes] = {1000, 10000, 100000};
  double total[kSizes][2] = {};
  for (int s = 0; s < kSizes; ++s) {
    const int n = sizes[s];
    const std::vector<std::string> records = MakeRecords(n);
    for (int order = 0; order < 2; ++order) {
      const std::string bytes = Join(records, order == 1);
      const double read = ReadAll(bytes, size_t(n));
      const double scan = ScanAll(bytes);
      total[s][order] = read;
      std::printf("%6d records, %-8s: %8.3f ms, %6.2f us per record; chunk scan %7.3f ms (%.1fx)\n",
                  n, order == 0 ? "forward" : "reverse", read * 1e3, read / n * 1e6, scan * 1e3,
                  read / scan);
    }
  }
  for (int s = 1; s < kSizes; ++s)
    for (int order = 0; order < 2; ++order)
      std::printf("reading %d over %d records, %s: %.1fx (10x is linear)\n", sizes[s], sizes[s - 1],
                  order == 0 ? "forward" : "reverse", total[s][order] / total[s - 1][order]);
  uint32_t brushPixels = 0, plainPixels = 0;
  const double brush = BrushStroke(false, brushPixels);
  const double plain = BrushStroke(true, plainPixels);
  std::printf("edit brush, 101-pixel circle, 1000 stamps on 512 x 512: %.0f stamps/s (%.3f ms); "
              "plain disc loop %.0f stamps/s (%.3f ms); ratio %.2fx%s\n",
              1000 / brush, brush * 1e3, 1000 / plain, plain * 1e3, brush / plain,
              brushPixels == plainPixels ? "" : " (the two wrote different pixels)");
  return 0;
}
