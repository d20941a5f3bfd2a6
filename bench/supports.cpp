// Support generation on a part of 1000 layers, and the support table operations on tables of
// 10^6 interval boundaries.
//
//   job         a support job (MPyloJob::Run) on a CLI part of 1000 layers: a round stem under
//               a wider cap with two holes that sways to and fro by 0.6 mm a layer, so that
//               every layer of the cap overhangs the one below. Layers per second for CLI and
//               SSL output, input reading and output writing included.
//   tables      UniteTables and SubtractTables of two tables of 1000 lines with 1000 random
//               boundaries each (500 intervals a line, 10^6 boundaries a table), and, when the
//               Boost headers are installed, the same unions and differences line by line with
//               Boost.ICL's interval_set in the same run, with our rate over ICL's. Boundaries
//               per second of the two operands; the copies the operations work on are made
//               before the clock starts.
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#ifdef VX_HAVE_BOOST_ICL
#include <boost/icl/interval_set.hpp>
#endif

#include "foundation/MFileName.h"
#include "platform/MessageBoxService.h"
#include "rapid/MPyloJob.h"
#include "rapid/SupportTables.h"
#include "slices/formats/MSliceFile.h"
#include "slices/MSliceLayer.h"

namespace {

constexpr int kLayers = 1000;
constexpr int32_t kThickness = 2500;
constexpr int kLines = 1000;
constexpr int kBoundaries = 1000;  // per line
constexpr int kRounds = 3;

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

MPolyline* Circle(double cx, double cy, double r, int n, bool clockwise) {
  std::vector<int32_t> xy;
  for (int i = 0; i < n; ++i) {
    const double a = (clockwise ? -1.0 : 1.0) * 6.283185307179586 * i / n;
    xy.push_back(int32_t(std::lround(cx + r * std::cos(a))));
    xy.push_back(int32_t(std::lround(cy + r * std::sin(a))));
  }
  MPolyline* p = new MPolyline;
  p->SetPoints(xy.data(), n);
  p->kind = kPolylineClosed;
  return p;
}

bool WritePart(const std::string& path) {
  std::unique_ptr<MSliceFile> file = MSliceFile::Create(MSliceFile::kCli);
  MSliceParams params(MSliceParams::kPartKind);
  file->SetParameters(params);
  if (!file->OpenWrite(MFileName(path.c_str())) || !file->WriteHeader()) return false;
  for (int i = kLayers - 1; i >= 0; --i) {
    MSliceLayer layer;
    layer.z = 10000 + i * kThickness;
    if (i < kLayers / 5) {
      layer.polylines.AddHead(Circle(500000, 500000, 120000, 128, true));
    } else {
      // The cap sways by 0.6 mm a layer, more than a wall of 30° leans over 0.25 mm.
      const int phase = i % 40;
      const double cx = 440000 + 6000.0 * (phase < 20 ? phase : 40 - phase);
      layer.polylines.AddHead(Circle(cx, 500000, 250000, 256, true));
      layer.polylines.AddHead(Circle(cx - 120000, 500000, 50000, 64, false));
      layer.polylines.AddHead(Circle(cx + 120000, 500000, 50000, 64, false));
    }
    layer.UpdateBox();
    if (!file->WriteLayer(layer, true, true)) return false;
  }
  return file->Finish() && file->WriteEnd() && file->Close();
}

void BenchJob(const std::string& part, const std::string& dir) {
  const struct {
    uint8_t type;
    const char* name;
  } outputs[] = {{MSliceFile::kCli, "CLI"}, {MSliceFile::kSsl, "SSL"}};
  for (const auto& output : outputs) {
    double best = 1e30;
    int64_t bytes = 0;
    for (int round = 0; round < kRounds; ++round) {
      MPyloJob job;
      job.params.outputType = output.type;
      job.inputs.emplace_back(part.c_str());
      const std::string out = dir + "/bench_supports_out";
      job.outputs.emplace_back(out.c_str());
      const auto start = std::chrono::steady_clock::now();
      const bool ok = job.Run();
      const double s = Seconds(start);
      struct stat written {};
      if (::stat(job.outputs[0].GetPath(), &written) == 0) bytes = int64_t(written.st_size);
      std::remove(job.outputs[0].GetPath());
      if (!ok) {
        std::printf("support job to %s failed\n", output.name);
        return;
      }
      best = std::min(best, s);
    }
    std::printf("job %s: %d part layers in %.3f s = %.1f layers/s (best of %d; %.1f MB written)\n",
                output.name, kLayers, best, kLayers / best, kRounds, bytes / 1048576.0);
  }
}

using Lines = std::vector<std::vector<int32_t>>;

Lines RandomLines(std::mt19937& random) {
  std::uniform_int_distribution<int32_t> value(0, 100000000);
  Lines lines(kLines);
  for (std::vector<int32_t>& line : lines) {
    for (int i = 0; i < kBoundaries; ++i) line.push_back(value(random));
    std::sort(line.begin(), line.end());
    line.erase(std::unique(line.begin(), line.end()), line.end());
    if (line.size() % 2 != 0) line.pop_back();
  }
  return lines;
}

void FillTable(MSortedIntList* table, const Lines& lines) {
  for (int k = kLines - 1; k >= 0; --k) {
    MSortedIntLine* line = MSortedIntList::Insert(table, 20000 + k * 40000);
    for (auto it = lines[k].rbegin(); it != lines[k].rend(); ++it)
      MIntList::PushFront(&line->crossings, *it);
  }
}

#ifdef VX_HAVE_BOOST_ICL
using IclLines = std::vector<boost::icl::interval_set<int32_t>>;

IclLines IclOf(const Lines& lines) {
  IclLines sets(lines.size());
  for (size_t k = 0; k < lines.size(); ++k) {
    for (size_t i = 0; i + 1 < lines[k].size(); i += 2)
      sets[k].add(boost::icl::interval<int32_t>::closed(lines[k][i], lines[k][i + 1]));
  }
  return sets;
}
#endif

void BenchTables() {
  std::mt19937 random(20);
  const Lines a = RandomLines(random);
  const Lines b = RandomLines(random);
  int64_t boundaries = 0;
  for (const Lines* lines : {&a, &b})
    for (const std::vector<int32_t>& line : *lines) boundaries += int64_t(line.size());
  MSortedIntList ta, tb;
  FillTable(&ta, a);
  FillTable(&tb, b);

  struct Operation {
    const char* name;
    bool (*ours)(MSortedIntList*, const MSortedIntList&);
  } operations[] = {{"unite", UniteTables}, {"subtract", SubtractTables}};
  for (const Operation& op : operations) {
    double best = 1e30;
    int64_t result = 0;
    for (int round = 0; round < kRounds; ++round) {
      MSortedIntList work;
      CopyTable(&work, ta);
      const auto start = std::chrono::steady_clock::now();
      op.ours(&work, tb);
      best = std::min(best, Seconds(start));
      result = work.CrossingCount();
    }
    std::printf("tables %-8s %lld boundaries in %.3f s = %.1f M/s (result %lld boundaries)",
                op.name, static_cast<long long>(boundaries), best, boundaries / best * 1e-6,
                static_cast<long long>(result));
#ifdef VX_HAVE_BOOST_ICL
    const IclLines ia = IclOf(a);
    const IclLines ib = IclOf(b);
    double bestIcl = 1e30;
    int64_t intervals = 0;
    for (int round = 0; round < kRounds; ++round) {
      IclLines work = ia;
      const auto start = std::chrono::steady_clock::now();
      for (size_t k = 0; k < work.size(); ++k) {
        if (op.ours == UniteTables) {
          work[k] += ib[k];
        } else {
          work[k] -= ib[k];
        }
      }
      bestIcl = std::min(bestIcl, Seconds(start));
      intervals = 0;
      for (const auto& set : work) intervals += int64_t(boost::icl::interval_count(set));
    }
    std::printf("   ICL interval_set %.3f s = %.1f M/s (result %lld boundaries)   ratio %.2f\n",
                bestIcl, boundaries / bestIcl * 1e-6, static_cast<long long>(2 * intervals),
                bestIcl / best);
#else
    std::printf("   (Boost.ICL not installed)\n");
#endif
  }
}

}  // namespace

int main(int argc, char** argv) {
  vx::platform::ScriptMessageBoxSink boxes;
  vx::platform::ScopedMessageBoxSink scope(boxes);
  const char* temporary = std::getenv("TMPDIR");
  const std::string dir = argc > 1 ? argv[1] : (temporary && *temporary ? temporary : "/tmp");
  const std::string part = dir + "/bench_supports_part.cli";
  if (!WritePart(part)) {
    std::printf("the part cannot be written to %s\n", part.c_str());
    return 1;
  }
  BenchJob(part, dir);
  std::remove(part.c_str());
  BenchTables();
  for (const auto& box : boxes.Boxes()) std::printf("message: %s\n", box.text.c_str());
  return 0;
}
