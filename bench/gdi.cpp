// The raster's hot paths as the views use them: a 512 x 512 8-bit palette image put through its
// colour table into a 32-bit frame, 1:1 and stretched to 1024 x 768 with COLORONCOLOR (the
// memory-only path through StretchDIBits, and the DIB-section path of the scene's images
// through StretchBlt from their memory device context), and a 1024 x 768 frame filled. When
// pixman is there, the same three jobs with pixman (an indexed c8 image composited with SRC,
// nearest filtering for the stretch). Prints megapixels per second and our ratio to pixman. A
// 1024 x 768 view redrawn 60 times a second needs 47 Mpixel/s.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/BenchmarkMain.h"
#include "objects/MPalette.h"
#include "platform/gdi/CDC.h"
#include "scene/image/MDibImage.h"

#ifdef VX_HAVE_PIXMAN
#include <pixman.h>
#endif

namespace {

constexpr int32_t kImage = 512;
constexpr int32_t kFrameWidth = 1024;
constexpr int32_t kFrameHeight = 768;

using Clock = std::chrono::steady_clock;

std::map<std::string, double>& Rates() {
  static std::map<std::string, double> rates;
  return rates;
}

void SetRate(benchmark::State& state, const char* job, Clock::time_point start, double pixels) {
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const double rate = seconds > 0.0 ? pixels * double(state.iterations()) / seconds / 1e6 : 0.0;
  Rates()[job] = rate;
  state.counters["Mpixel/s"] = rate;
}

// The image: a CT-like slice of indices, and a colour table of a grey ramp.
struct Picture {
  BITMAPINFO info{};
  std::vector<uint8_t> pixels;
  Picture() {
    info.bmiHeader = {40, kImage, kImage, 1, 8, BI_RGB, 0, 0, 0, 0, 0};
    for (int k = 0; k < 256; ++k) info.bmiColors[k] = {uint8_t(k), uint8_t(k), uint8_t(k), 0};
    pixels.resize(size_t(kImage) * kImage);
    for (int y = 0; y < kImage; ++y) {
      for (int x = 0; x < kImage; ++x) pixels[size_t(y) * kImage + size_t(x)] = uint8_t(x ^ y);
    }
  }
};

// The 32-bit frame in a memory device context.
struct Frame {
  CDC dc;
  HBITMAP bitmap = nullptr;
  HBITMAP previous = nullptr;
  uint32_t* bits = nullptr;
  Frame() {
    BITMAPINFO info{};
    info.bmiHeader = {40, kFrameWidth, -kFrameHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* memory = nullptr;
    bitmap = vx::platform::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &memory);
    bits = static_cast<uint32_t*>(memory);
    dc.CreateCompatibleDC(nullptr);
    previous = dc.SelectObject(bitmap);
    dc.SetStretchBltMode(COLORONCOLOR);
  }
  ~Frame() {
    dc.SelectObject(previous);
    vx::platform::DeleteObject(bitmap);
  }
};

void BM_BlitIndexed(benchmark::State& state) {
  const Picture picture;
  Frame frame;
  const Clock::time_point start = Clock::now();
  for (auto _ : state) {
    vx::platform::StretchDIBits(frame.dc.m_hDC, 0, 0, kImage, kImage, 0, 0, kImage, kImage,
                                picture.pixels.data(), &picture.info, DIB_RGB_COLORS, SRCCOPY);
    benchmark::DoNotOptimize(frame.bits[1000]);
  }
  SetRate(state, "blit", start, double(kImage) * kImage);
}
BENCHMARK(BM_BlitIndexed)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_StretchIndexed(benchmark::State& state) {
  const Picture picture;
  Frame frame;
  const Clock::time_point start = Clock::now();
  for (auto _ : state) {
    vx::platform::StretchDIBits(frame.dc.m_hDC, 0, 0, kFrameWidth, kFrameHeight, 0, 0, kImage,
                                kImage, picture.pixels.data(), &picture.info, DIB_RGB_COLORS,
                                SRCCOPY);
    benchmark::DoNotOptimize(frame.bits[1000]);
  }
  SetRate(state, "stretch", start, double(kFrameWidth) * kFrameHeight);
}
BENCHMARK(BM_StretchIndexed)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_StretchDibSectionImage(benchmark::State& state) {
  const Picture picture;
  MHandle<MPalette> palette;
  palette.Get()->SetEntries(0, 256, MColor::Black, MColor::White);
  MDibImage image;
  if (!image.CreateWithColorTable(kImage, kImage, palette, MDibImage::kDibSection, 0, nullptr)) {
    state.SkipWithError("no image");
    return;
  }
  std::copy(picture.pixels.begin(), picture.pixels.end(), image.GetPixelArray().GetData());
  Frame frame;
  const Clock::time_point start = Clock::now();
  for (auto _ : state) {
    image.BeginDraw(&frame.dc, 0);
    image.Draw(&frame.dc, 0, 0, kFrameWidth, kFrameHeight, 0, 0, kImage, kImage, SRCCOPY);
    image.EndDraw(&frame.dc);
    benchmark::DoNotOptimize(frame.bits[1000]);
  }
  SetRate(state, "image", start, double(kFrameWidth) * kFrameHeight);
}
BENCHMARK(BM_StretchDibSectionImage)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_FillFrame(benchmark::State& state) {
  Frame frame;
  uint8_t shade = 0;
  const Clock::time_point start = Clock::now();
  for (auto _ : state) {
    frame.dc.FillSolidRect(0, 0, kFrameWidth, kFrameHeight, RGB(shade, 40, 80));
    ++shade;
    benchmark::DoNotOptimize(frame.bits[1000]);
  }
  SetRate(state, "fill", start, double(kFrameWidth) * kFrameHeight);
}
BENCHMARK(BM_FillFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

#ifdef VX_HAVE_PIXMAN

// The picture as a pixman c8 image with the grey table, and a 32-bit frame.
struct PixmanJob {
  Picture picture;
  pixman_indexed_t indexed{};
  pixman_image_t* source = nullptr;
  std::vector<uint32_t> frameBits;
  pixman_image_t* frame = nullptr;
  PixmanJob() {
    for (int k = 0; k < 256; ++k) indexed.rgba[k] = 0xFF000000u | uint32_t(k) * 0x010101u;
    source = pixman_image_create_bits(PIXMAN_c8, kImage, kImage,
                                      reinterpret_cast<uint32_t*>(picture.pixels.data()), kImage);
    pixman_image_set_indexed(source, &indexed);
    frameBits.assign(size_t(kFrameWidth) * kFrameHeight, 0);
    frame = pixman_image_create_bits(PIXMAN_x8r8g8b8, kFrameWidth, kFrameHeight, frameBits.data(),
                                     kFrameWidth * 4);
  }
  ~PixmanJob() {
    pixman_image_unref(source);
    pixman_image_unref(frame);
  }
};

void BM_PixmanBlitIndexed(benchmark::State& state) {
  PixmanJob job;
  const Clock::time_point start = Clock::now();
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_SRC, job.source, nullptr, job.frame, 0, 0, 0, 0, 0, 0,
                             kImage, kImage);
    benchmark::DoNotOptimize(job.frameBits[1000]);
  }
  SetRate(state, "pixman blit", start, double(kImage) * kImage);
}
BENCHMARK(BM_PixmanBlitIndexed)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_PixmanStretchIndexed(benchmark::State& state) {
  PixmanJob job;
  pixman_transform_t scale;
  pixman_transform_init_scale(&scale, pixman_double_to_fixed(double(kImage) / kFrameWidth),
                              pixman_double_to_fixed(double(kImage) / kFrameHeight));
  pixman_image_set_transform(job.source, &scale);
  pixman_image_set_filter(job.source, PIXMAN_FILTER_NEAREST, nullptr, 0);
  const Clock::time_point start = Clock::now();
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_SRC, job.source, nullptr, job.frame, 0, 0, 0, 0, 0, 0,
                             kFrameWidth, kFrameHeight);
    benchmark::DoNotOptimize(job.frameBits[1000]);
  }
  SetRate(state, "pixman stretch", start, double(kFrameWidth) * kFrameHeight);
}
BENCHMARK(BM_PixmanStretchIndexed)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_PixmanFill(benchmark::State& state) {
  PixmanJob job;
  uint32_t shade = 0;
  const Clock::time_point start = Clock::now();
  for (auto _ : state) {
    pixman_fill(job.frameBits.data(), kFrameWidth, 32, 0, 0, kFrameWidth, kFrameHeight,
                0x00002850u | (shade++ & 0xFF) << 16);
    benchmark::DoNotOptimize(job.frameBits[1000]);
  }
  SetRate(state, "pixman fill", start, double(kFrameWidth) * kFrameHeight);
}
BENCHMARK(BM_PixmanFill)->Unit(benchmark::kMicrosecond)->UseRealTime();

#endif

}  // namespace

int main(int argc, char** argv) {
  if (!vx::bench::RunBenchmarks(argc, argv)) return 1;
  const char* jobs[][3] = {{"blit", "pixman blit", "8-bit 512 x 512 blit into 32 bits"},
                           {"stretch", "pixman stretch", "8-bit 512 x 512 to 1024 x 768"},
                           {"image", "pixman stretch", "the same through a DIB-section image"},
                           {"fill", "pixman fill", "1024 x 768 fill"}};
  for (const auto& job : jobs) {
    const double ours = Rates()[job[0]];
    const double peer = Rates()[job[1]];
    if (ours <= 0.0) continue;
    std::printf("%-40s %9.1f Mpixel/s", job[2], ours);
    if (peer > 0.0)
      std::printf("   pixman %9.1f Mpixel/s   ours / pixman = %.2f", peer, ours / peer);
    std::printf("\n");
  }
  return 0;
}
