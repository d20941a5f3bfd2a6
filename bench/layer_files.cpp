// Layer files: per format (CLI, SLI, SLC, SSL, F&S) writes the same 2000-layer stack of
// 200-point contours with hatches through the format's layer-file class, finishes it (the
// reversed copy into a replacing file, synced; SLC's close writes its header the same way) and
// scans it, printing MB/s for each step beside a plain sequential copy and a plain read of the
// same bytes in the same run (beside the finish: a synced copy renamed over a file of the same
// size, which is what the finish does to the work file); then the memory the scan records of
// 10 000 heights take.
//
//   bench_layer_files [directory]   (default: $TMPDIR or /tmp)
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "foundation/MFileName.h"
#include "slices/formats/MSliceFile.h"
#include "slices/MSliceLayer.h"
#include "slices/formats/MSortedList.h"

namespace {

constexpr int kLayers = 2000;
constexpr int kContours = 10;
constexpr int kPoints = 200;
constexpr int kHatches = 6000;

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double MegaBytes(double bytes) { return bytes / (1024.0 * 1024.0); }

// A format, and the hatch kind its files keep lines parallel to y as.
struct Format {
  const char* name;
  uint16_t type;
  const char* suffix;
  int16_t hatchKind;
};

constexpr Format kFormats[] = {
    {"CLI", MSliceFile::kCli, ".cli", kHatchKindHatchLines},
    {"SLI", MSliceFile::kSli, ".sli", 1},
    {"SLC", MSliceFile::kSlc, ".slc", kHatchKindHatchLines},
    {"SSL", MSliceFile::kSsl, ".ssl", kHatchKindHatchLines},
    {"F&S", MSliceFile::kFs, ".fs", 36},
};

// Ten circles of 200 points and 6000 hatch segments of `hatchKind` over them, in internal
// units.
void BuildLayer(MSliceLayer& layer, int16_t hatchKind) {
  for (int c = 0; c < kContours; ++c) {
    std::vector<int32_t> xy;
    const double cx = 200000.0 + 400000.0 * (c % 5);
    const double cy = 200000.0 + 400000.0 * (c / 5);
    for (int i = 0; i < kPoints; ++i) {
      const double a = 2.0 * M_PI * i / kPoints;
      xy.push_back(int32_t(cx + 150000.0 * std::cos(a)));
      xy.push_back(int32_t(cy + 150000.0 * std::sin(a)));
    }
    MPolyline* p = new MPolyline;
    p->SetPoints(xy.data(), kPoints);
    p->kind = kPolylineClosed;
    p->outer = kPolylineOuter;
    layer.polylines.AddHead(p);
  }
  std::vector<int32_t> hatch;
  for (int h = 0; h < kHatches; ++h) {
    const int32_t x = 50000 + h * 300;
    hatch.insert(hatch.end(), {x, 60000, x, 740000});
  }
  layer.hatches.Add(hatch.data(), int32_t(hatch.size()), int8_t(hatchKind));
}

// Copies `from` into `to` in 64 KB blocks, synced like a replacing file → seconds.
double PlainCopy(const std::string& from, const std::string& to, bool sync) {
  const auto start = std::chrono::steady_clock::now();
  std::FILE* in = std::fopen(from.c_str(), "rb");
  std::FILE* out = std::fopen(to.c_str(), "wb");
  if (in == nullptr || out == nullptr) return -1.0;
  std::vector<char> block(65536);
  size_t n;
  while ((n = std::fread(block.data(), 1, block.size(), in)) > 0)
    std::fwrite(block.data(), 1, n, out);
  std::fflush(out);
  if (sync) ::fsync(::fileno(out));
  std::fclose(out);
  std::fclose(in);
  return Seconds(start);
}

// Reads the whole file in 64 KB blocks → seconds.
double PlainRead(const std::string& path) {
  const auto start = std::chrono::steady_clock::now();
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) return -1.0;
  std::vector<char> block(65536);
  volatile char sink = 0;
  size_t n;
  while ((n = std::fread(block.data(), 1, block.size(), in)) > 0) sink = char(sink + block[n - 1]);
  std::fclose(in);
  return Seconds(start);
}

void Report(const char* step, double bytes, double seconds, double peerSeconds, const char* peer) {
  std::printf("%-26s %8.1f MB in %7.3f s = %8.1f MB/s   %-18s %8.1f MB/s   ratio %.2f\n", step,
              MegaBytes(bytes), seconds, MegaBytes(bytes) / seconds, peer,
              MegaBytes(bytes) / peerSeconds, seconds / peerSeconds);
}

void ScanRecordMemory() {
  const size_t before = mallinfo2().uordblks;
  auto list = std::make_unique<MSortedList>();
  for (int32_t i = 0; i < 10000; ++i) {
    MSliceScanInfo* record = list->FindOrInsert(2500 * ((i * 7919) % 10000));
    MSliceScanSlot* slot = record->EditSlot(0);
    slot->offset = i;
  }
  const size_t heap = mallinfo2().uordblks - before;
  // What 256 slots of marks, offsets and boxes, two unused arrays and 512 empty sorted lists
  // with 200-entry indexes would take per height, laid out as stored.
  const double literal = 10000.0 * (256.0 * (2 + 2 + 4 + 16 + 2 + 4) + 512.0 * 200 * 16);
  std::printf(
      "scan records of 10000 heights, one file: %zu bytes counted, %zu bytes of heap "
      "(%.1f bytes a height); 256 fixed slots and 512 indexed lists a height would "
      "take %.1f GB\n",
      list->MemoryBytes(), heap, double(heap) / 10000.0, literal / 1e9);
}

struct Times {
  double bytes = 0.0;
  double write = 1e30, finish = 1e30, scan = 1e30, readLayers = 1e30;
  double copy = 1e30, syncedCopy = 1e30, read = 1e30;
  int64_t nodes = 0;
  int32_t heights = 0;
};

void Keep(double& best, double seconds) {
  if (seconds >= 0.0 && seconds < best) best = seconds;
}

// One run: write the work file, sync it (so that no write-back of it runs under what follows),
// copy it plainly, finish it (and close it: SLC writes its header then), then read the finished
// file plainly, scan it and read its layers.
bool RunOnce(const Format& format, const std::string& path, const std::string& copy,
             const MSliceLayer& model, bool readLayers, Times& times) {
  MSliceLayer layer;
  layer.polylines.Copy(model.polylines);
  layer.hatches.AppendCopies(model.hatches);
  std::unique_ptr<MSliceFile> writer = MSliceFile::Create(format.type);
  // 100 units a millimetre: SLI keeps heights in 16 bits, and the stack is 500 mm high.
  MSliceParams params('s');
  params.resolution = 100;
  writer->SetParameters(params);
  if (!writer->OpenWrite(MFileName(path.c_str())) || !writer->WriteHeader()) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return false;
  }
  auto start = std::chrono::steady_clock::now();
  for (int i = kLayers - 1; i >= 0; --i) {
    layer.z = 2500 * i;
    if (!writer->WriteLayer(layer, true, true)) {
      std::fprintf(stderr, "%s: %s\n", format.name, writer->GetError());
      return false;
    }
  }
  writer->File().Flush();
  Keep(times.write, Seconds(start));
  times.bytes = double(writer->File().GetLength());
  ::fsync(::fileno(writer->File().GetFile()));

  Keep(times.copy, PlainCopy(path, copy, false));
  std::remove(copy.c_str());
  // The finish replaces the work file, whose blocks are freed when it goes; the peer replaces
  // a file of the same size the same way: a synced copy renamed over it.
  const std::string twin = copy + ".twin";
  PlainCopy(path, twin, true);
  ::sync();
  start = std::chrono::steady_clock::now();
  if (PlainCopy(path, copy, true) >= 0.0 && std::rename(copy.c_str(), twin.c_str()) == 0)
    Keep(times.syncedCopy, Seconds(start));
  std::remove(twin.c_str());
  ::sync();

  start = std::chrono::steady_clock::now();
  if (!writer->Finish() || !writer->WriteEnd() || !writer->Close()) {
    std::fprintf(stderr, "%s: %s\n", format.name, writer->GetError());
    return false;
  }
  Keep(times.finish, Seconds(start));
  Keep(times.read, PlainRead(path));

  std::unique_ptr<MSliceFile> reader = MSliceFile::Create(format.type);
  MSortedList list;
  ZeroQuad box;
  start = std::chrono::steady_clock::now();
  if (!reader->OpenRead(MFileName(path.c_str())) || !reader->Scan(box, list, 0)) {
    std::fprintf(stderr, "%s: %s\n", format.name, reader->GetError());
    return false;
  }
  Keep(times.scan, Seconds(start));
  times.heights = list.Count();
  if (readLayers) {
    start = std::chrono::steady_clock::now();
    times.nodes = 0;
    for (const MSliceScanInfo* r = list.First(); r != nullptr; r = MSortedList::Next(r)) {
      reader->File().Seek(r->Slot(0).offset, 0);
      MSliceLayer read;
      reader->ReadLayer(read, true);
      times.nodes += read.polylines.count + read.hatches.count;
    }
    Keep(times.readLayers, Seconds(start));
  }
  reader->Close();
  std::remove(path.c_str());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const char* temporary = std::getenv("TMPDIR");
  const std::string dir = argc > 1 ? argv[1] : (temporary && *temporary ? temporary : "/tmp");

  for (const Format& format : kFormats) {
    const std::string path = dir + "/bench_layer_files" + format.suffix;
    const std::string copy = dir + "/bench_layer_files_copy" + format.suffix;
    MSliceLayer model;
    BuildLayer(model, format.hatchKind);
    Times times;
    for (int run = 0; run < 3; ++run)
      if (!RunOnce(format, path, copy, model, run == 0, times)) return 1;

    std::printf(
        "%s file of %d layers, %d contours of %d points and %d hatches each: %.1f MB; "
        "best of 3 runs\n",
        format.name, kLayers, kContours, kPoints, kHatches, MegaBytes(times.bytes));
    Report("write (WriteLayer)", times.bytes, times.write, times.copy, "plain copy");
    Report("finish (synced)", times.bytes, times.finish, times.syncedCopy, "synced copy+rename");
    Report("scan", times.bytes, times.scan, times.read, "plain read");
    Report("read every layer", times.bytes, times.readLayers, times.read, "plain read");
    std::printf("(%lld nodes read, %d heights scanned)\n\n", (long long)times.nodes, times.heights);
  }
  ScanRecordMemory();
  return 0;
}
