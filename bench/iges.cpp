// The IGES writers on the contours of a layer build: 2000 layers of 50 closed contours of 200
// points (20 million points), written by the contour writer as the conversion engine drives it,
// and one million line entities (consecutive points of the same contours) written by the CAD
// module's writer. The files go to /dev/null, so the disk takes part only through the writers'
// temporary files (in the temporary directory). When OpenCASCADE is there, its IGESControl_Writer
// writes the same polylines as the same entities (106 form 12, and 110) in the same run. Prints
// megabytes per second of IGES text for each and the ratio of the times on the same input.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <ostream>
#include <streambuf>

#include "bench/BenchmarkMain.h"
#include "cad/ContourIgesWriter.h"
#include "cad/IgesWriter.h"
#include "slices/MSliceLayer.h"

#ifdef VX_HAVE_OPENCASCADE
#include <IGESControl_Controller.hxx>
#include <IGESControl_Writer.hxx>
#include <IGESGeom_CopiousData.hxx>
#include <IGESGeom_Line.hxx>
#include <TColStd_HArray1OfReal.hxx>
#endif

namespace {

constexpr int32_t kLayers = 2000;
constexpr int32_t kContours = 50;
constexpr int32_t kPoints = 200;
constexpr int32_t kLines = 1000000;

using Clock = std::chrono::steady_clock;

// Layer l at height l x 0.005 mm; contour c a circle of 200 corners around (5 mm, 5 mm), 1.5 to
// 4.9 mm in radius, outer and inner in turn. Every coordinate then takes 8 characters: with
// coordinates of 100 mm the parameter records of 20 million points would pass the 9 999 999
// records that seven-digit sequence numbers can count, and the writer would refuse the file.
const MSliceLayer* Layers() {
  static std::unique_ptr<MSliceLayer[]> layers;
  if (layers) return layers.get();
  layers.reset(new MSliceLayer[kLayers]);
  for (int32_t l = 0; l < kLayers; ++l) {
    MSliceLayer& layer = layers[size_t(l)];
    layer.z = l * 50;
    for (int32_t c = kContours - 1; c >= 0; --c) {
      MPolyline* contour = new MPolyline;
      contour->AllocatePoints(kPoints);
      const double radius = 15000.0 + 680.0 * c + 2.0 * (l % 100);
      for (int32_t i = 0; i < kPoints; ++i) {
        const double angle = 2.0 * M_PI * i / kPoints;
        contour->points[2 * i] = int32_t(std::lround(50000.0 + radius * std::cos(angle)));
        contour->points[2 * i + 1] = int32_t(std::lround(50000.0 + radius * std::sin(angle)));
      }
      contour->outer = c % 2 == 0 ? kPolylineOuter : kPolylineInner;
      contour->kind = kPolylineClosed;
      layer.polylines.AddHead(contour);
    }
  }
  return layers.get();
}

inline float Millimetres(int32_t value) { return float(value) * 0.0001f; }

// Line k of the CAD module's run: from point i to point i + 1 of one contour.
void LineEnds(int32_t k, float ends[6]) {
  const int32_t perLayer = kContours * (kPoints - 1);
  const MSliceLayer& layer = Layers()[k / perLayer];
  const MPolyline* contour = layer.polylines.head;
  for (int32_t c = (k % perLayer) / (kPoints - 1); c > 0; --c) contour = contour->next;
  const int32_t i = k % (kPoints - 1);
  const float z = Millimetres(layer.z);
  const float line[6] = {Millimetres(contour->X(i)),     Millimetres(contour->Y(i)),     z,
                         Millimetres(contour->X(i + 1)), Millimetres(contour->Y(i + 1)), z};
  std::copy(line, line + 6, ends);
}

struct Rate {
  double seconds = 0.0;
  double megabytes = 0.0;
};
Rate g_contours;
Rate g_lines;
Rate g_occtContours;
Rate g_occtLines;

void Report(benchmark::State& state, Clock::time_point start, double bytes, Rate& rate) {
  rate.seconds =
      std::chrono::duration<double>(Clock::now() - start).count() / double(state.iterations());
  rate.megabytes = bytes / 1e6;
  state.counters["MB/s"] = rate.megabytes / rate.seconds;
  state.counters["MB"] = rate.megabytes;
}

void BM_ContourIgesWriter(benchmark::State& state) {
  const MSliceLayer* layers = Layers();
  double bytes = 0.0;
  const Clock::time_point start = Clock::now();
  for (auto _ : state) {
    ContourIgesWriter writer;
    FILE* parameters = std::fopen("/dev/null", "wb");
    FILE* output = std::fopen("/dev/null", "wb");
    bool written = writer.Open();
    for (int32_t l = 0; l < kLayers && written; ++l) {
      written = writer.WriteCopiousData(parameters, layers[l]);
    }
    written = written && writer.WriteGlobalSection(output, "/dev/null") &&
              writer.AppendDirectoryEntries(output);
    const int32_t records = 1 + writer.GetGlobalCount() + writer.GetDirectorySequence() - 1 +
                            writer.GetParameterSequence() - 1 + 1;
    written = written && writer.WriteTerminate(output);
    std::fclose(parameters);
    std::fclose(output);
    if (!written) state.SkipWithError(writer.ErrorText());
    bytes = double(records) * 81.0;
  }
  Report(state, start, bytes, g_contours);
}
BENCHMARK(BM_ContourIgesWriter)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_IgesWriterLines(benchmark::State& state) {
  Layers();
  double bytes = 0.0;
  const Clock::time_point start = Clock::now();
  for (auto _ : state) {
    IgesWriter writer;
    bool written = writer.Open("/dev/null") && writer.ReserveEntities(kLines);
    for (int32_t k = 0; k < kLines && written; ++k) {
      float ends[6];
      LineEnds(k, ends);
      IgesEntity* line = writer.AddEntity(110);
      written = line != nullptr && line->parameters.BeginParameters() &&
                line->parameters.WriteFloats(ends, 6, IgesSectionFile::kRecordDelimiter) &&
                line->parameters.EndParameters();
      if (written) line->directory.SetLabel("LINE");
    }
    int64_t parameterRecords = 0;
    for (int32_t k = 0; k < writer.GetEntityCount(); ++k) {
      parameterRecords += writer.GetEntity(k)->parameters.recordCount;
    }
    written = written && writer.Assemble();
    if (!written) state.SkipWithError(writer.ErrorText());
    bytes = double(1 + 3 + 2 * int64_t(kLines) + parameterRecords + 1) * 81.0;
  }
  Report(state, start, bytes, g_lines);
}
BENCHMARK(BM_IgesWriterLines)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

#ifdef VX_HAVE_OPENCASCADE
// A stream buffer that counts what is written and keeps nothing.
class CountingBuffer : public std::streambuf {
 public:
  double Count() const { return count_; }

 protected:
  int_type overflow(int_type c) override {
    if (c != traits_type::eof()) count_ += 1.0;
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char*, std::streamsize n) override {
    count_ += double(n);
    return n;
  }

 private:
  double count_ = 0.0;
};

// OpenCASCADE's writer on a stream that counts the bytes → the bytes written.
double WriteWithOpenCascade(IGESControl_Writer& writer) {
  CountingBuffer counter;
  std::ostream output(&counter);
  writer.ComputeModel();
  writer.Write(output);
  return counter.Count();
}

void BM_OpenCascadeContours(benchmark::State& state) {
  const MSliceLayer* layers = Layers();
  IGESControl_Controller::Init();
  double bytes = 0.0;
  const Clock::time_point start = Clock::now();
  for (auto _ : state) {
    IGESControl_Writer writer("MM", 0);
    for (int32_t l = 0; l < kLayers; ++l) {
      const double z = Millimetres(layers[l].z);
      for (const MPolyline* contour = layers[l].polylines.head; contour != nullptr;
           contour = contour->next) {
        const int32_t n = contour->count;
        Handle(TColStd_HArray1OfReal) data = new TColStd_HArray1OfReal(1, 3 * (n + 1));
        const bool outer = contour->outer == kPolylineOuter;
        for (int32_t k = 0; k <= n; ++k) {
          const int32_t i = k == n ? (outer ? n - 1 : 0) : (outer ? n - 1 - k : k);
          data->SetValue(3 * k + 1, Millimetres(contour->X(i)));
          data->SetValue(3 * k + 2, Millimetres(contour->Y(i)));
          data->SetValue(3 * k + 3, z);
        }
        Handle(IGESGeom_CopiousData) polyline = new IGESGeom_CopiousData;
        polyline->Init(2, 0.0, data);
        polyline->SetPolyline(Standard_True);
        writer.AddEntity(polyline);
      }
    }
    bytes = WriteWithOpenCascade(writer);
  }
  Report(state, start, bytes, g_occtContours);
}
BENCHMARK(BM_OpenCascadeContours)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_OpenCascadeLines(benchmark::State& state) {
  Layers();
  IGESControl_Controller::Init();
  double bytes = 0.0;
  const Clock::time_point start = Clock::now();
  for (auto _ : state) {
    IGESControl_Writer writer("MM", 0);
    for (int32_t k = 0; k < kLines; ++k) {
      float ends[6];
      LineEnds(k, ends);
      Handle(IGESGeom_Line) line = new IGESGeom_Line;
      line->Init(gp_XYZ(ends[0], ends[1], ends[2]), gp_XYZ(ends[3], ends[4], ends[5]));
      writer.AddEntity(line);
    }
    bytes = WriteWithOpenCascade(writer);
  }
  Report(state, start, bytes, g_occtLines);
}
BENCHMARK(BM_OpenCascadeLines)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
#endif

void PrintRate(const char* what, const Rate& rate, const Rate* ours) {
  if (rate.seconds <= 0.0) return;
  std::printf("%-44s %8.1f MB in %7.2f s: %7.1f MB/s", what, rate.megabytes, rate.seconds,
              rate.megabytes / rate.seconds);
  if (ours != nullptr && ours->seconds > 0.0) {
    std::printf(", its time / ours = %.2f", rate.seconds / ours->seconds);
  }
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (!vx::bench::RunBenchmarks(argc, argv)) return 1;
  PrintRate("contour writer, 100 000 contours:", g_contours, nullptr);
  PrintRate("CAD module's writer, 1 000 000 lines:", g_lines, nullptr);
  PrintRate("OpenCASCADE IGESControl_Writer, contours:", g_occtContours, &g_contours);
  PrintRate("OpenCASCADE IGESControl_Writer, lines:", g_occtLines, &g_lines);
  return 0;
}
