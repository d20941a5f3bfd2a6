#include "scene/render/MRenderEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "objects/IVObject.h"
#include "platform/gdi/CDC.h"
#include "scene/render/MScene.h"

int32_t MRenderEngine::letterbox_[2] = {0, 0};

namespace {

// The fragment value of a colour: its four bytes as a COLORREF with the kind's palette bits
// (24 to 26) cleared, the transparency level (bits 27 to 31) kept.
uint32_t FragmentValue(const MColor& c) {
  return (uint32_t(c.red) | uint32_t(c.green) << 8 | uint32_t(c.blue) << 16 |
          uint32_t(c.kind) << 24) &
         0xF8FFFFFFu;
}

// Conversion toward zero, held in the int32 range; NaN gives 0.
int32_t TruncSaturated(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return int32_t(v);
}

// A pixel aspect the placement can use: 1 for one that is not finite, not positive or extreme.
double UsableAspect(float q) {
  if (!std::isfinite(q) || q <= 0.0f || q > 1e6f || q < 1e-6f) return 1.0;
  return q;
}

}  // namespace

MRenderEngine::MRenderEngine() {
  // Engines and their state parts are members of their owners, never counted.
  point_.SetRefCount(kPermanentCount);
  line_.SetRefCount(kPermanentCount);
  triangle_.SetRefCount(kPermanentCount);
  clip_.SetRefCount(kPermanentCount);
  depth_.SetRefCount(kPermanentCount);
  settings_.SetRefCount(kPermanentCount);
}

MRenderEngine::~MRenderEngine() {
  FreeFrames();
  DropDepths();
  layers_.FreeCells();
}

// --- Settings and frames -------------------------------------------------------------------------

bool MRenderEngine::SetSettings(const IVParEngine& settings) {
  const bool rebuild =
      settings.pixelFormat != settings_.pixelFormat ||
      ((settings.renderFlags ^ settings_.renderFlags) & IVParEngine::kDeviceBitmap) != 0 ||
      ((settings.drawPasses ^ settings_.drawPasses) & 7) != 0;
  if (rebuild) FreeFrames();
  pending_ = 0xFF;
  settings_.renderFlags = settings.renderFlags;
  settings_.pixelFormat = settings.pixelFormat;
  settings_.drawPasses = settings.drawPasses;
  settings_.overrideFlag = settings.overrideFlag;
  bool ok = SetDrawParameters(point_, 1);
  ok = SetDrawParameters(line_, 1) && ok;
  ok = SetDrawParameters(triangle_, 1) && ok;
  if (rebuild && !(frameRect_[2] == -1 && frameRect_[3] == -1)) {
    int32_t width = frameRect_[2] - frameRect_[0] + 1;
    int32_t height = frameRect_[3] - frameRect_[1] + 1;
    ok = Resize(width, height) && ok;
  }
  return ok;
}

uint16_t MRenderEngine::StorageKind() const {
  if (settings_.renderFlags & IVParEngine::kDeviceBitmap) return MDibFrame::kMemoryBitmap;
  if (settings_.drawPasses & IVObject::kPassOverlay) return MDibFrame::kDibSection;
  return MDibFrame::kMemory;
}

void MRenderEngine::FreeFrames() {
  buffer_.SetTarget(nullptr, nullptr, 0, 0);
  image_.Free();
  frame_.Free();
}

void MRenderEngine::DropDepths() {
  depths_.ClearSizes();
  buffer_.SetTarget(nullptr, nullptr, 0, 0);
}

bool MRenderEngine::Resize(int32_t& width, int32_t& height) {
  pending_ = 0xFF;
  bool ok = false;
  // The render buffer indexes pixels with 32 bits: the rounded rows must stay below 2^31.
  const int64_t rounded = (int64_t(width) + 3) / 4 * 4;
  if (width <= 0 || height <= 0 || rounded * height >= (int64_t(1) << 31)) {
    FreeFrames();
    DropDepths();
    layers_.FreeCells();
  } else if (settings_.pixelFormat == kPixelIndexed) {
    ok = AllocateIndexed(width, height);
  } else if (settings_.pixelFormat == kPixelTrueColour || settings_.pixelFormat == kPixelLayered) {
    ok = AllocateTrueColour(width, height);
  } else {
    FreeFrames();
    DropDepths();
    layers_.FreeCells();
  }
  frameWidth_ = width;
  frameHeight_ = height;
  if (scene_ != nullptr) SceneStep();
  return ok;
}

bool MRenderEngine::AttachRenderBuffer(void* pixels, int32_t width, int32_t height) {
  if ((settings_.drawPasses & IVObject::kPass3D) == 0) {
    DropDepths();
    return true;
  }
  const bool sized = depths_.GetDimensionCount() == 2 && depths_.GetSize(0) == uint32_t(width) &&
                     depths_.GetSize(1) == uint32_t(height) && depths_.HoldsAllElements();
  if (!sized && !depths_.SetSize(uint32_t(width), uint32_t(height), 0)) {
    DropDepths();
    return false;
  }
  buffer_.SetTarget(pixels, depths_.GetData(), width, height);
  return true;
}

bool MRenderEngine::AllocateIndexed(int32_t& width, int32_t& height) {
  frame_.Free();
  layers_.FreeCells();
  buffer_.SetTarget(nullptr, nullptr, 0, 0);
  if (palette_.GetPtr() == nullptr) return false;
  if (image_.CreateWithColorTable(width, height, palette_, StorageKind(), 0, nullptr)) {
    const int32_t w = int32_t(image_.GetWidth()), h = int32_t(image_.GetHeight());
    if (AttachRenderBuffer(image_.GetPixelArray().GetData(), w, h)) {
      frameRect_[0] = 0, frameRect_[1] = 0, frameRect_[2] = w - 1, frameRect_[3] = h - 1;
      width = w;
      height = h;
      return true;
    }
  }
  image_.Free();
  DropDepths();
  return false;
}

bool MRenderEngine::AllocateTrueColour(int32_t& width, int32_t& height) {
  image_.Free();
  buffer_.SetTarget(nullptr, nullptr, 0, 0);
  bool ok = frame_.Create(width, height, 32, StorageKind(), 0);
  const int32_t w = int32_t(frame_.GetWidth()), h = int32_t(frame_.GetHeight());
  if (ok && settings_.pixelFormat == kPixelTrueColour) {
    layers_.FreeCells();
    ok = AttachRenderBuffer(frame_.GetPixelArray().GetData(), w, h);
  } else if (ok) {
    // The layers take the place of the render buffer and its depths.
    DropDepths();
    if (settings_.drawPasses & IVObject::kPass3D) {
      ok = layers_.Reallocate(w, h, 3);
    } else {
      layers_.FreeCells();
    }
  }
  if (!ok) {
    frame_.Free();
    DropDepths();
    layers_.FreeCells();
    return false;
  }
  frameRect_[0] = 0, frameRect_[1] = 0, frameRect_[2] = w - 1, frameRect_[3] = h - 1;
  width = w;
  height = h;
  return true;
}

// --- Placement in the window ---------------------------------------------------------------------

const int32_t* MRenderEngine::SetViewport(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                          float aspect) {
  letterbox_[0] = letterbox_[1] = 0;
  requestedRect_[0] = left, requestedRect_[1] = top, requestedRect_[2] = right;
  requestedRect_[3] = bottom;
  destRect_[0] = left, destRect_[1] = top, destRect_[2] = right, destRect_[3] = bottom;
  const int64_t fw = int64_t(frameRect_[2]) - frameRect_[0] + 1;
  const int64_t fh = int64_t(frameRect_[3]) - frameRect_[1] + 1;
  if ((settings_.renderFlags & IVParEngine::kKeepAspect) && IsDestSet() && fw > 0 && fh > 0) {
    const double q = UsableAspect(aspect);
    const double dw = double(int64_t(right) - left + 1), dh = double(int64_t(bottom) - top + 1);
    const double sx = dw / double(fw), sy = dh / double(fh), k = sy / q;
    if (sx <= k) {
      destRect_[3] = TruncSaturated(double(top) + std::trunc(sx * q * double(fh)));
      const double scale = sx * q;
      letterbox_[1] = scale == 0.0 ? std::numeric_limits<int32_t>::max()
                                   : TruncSaturated((double(bottom) - destRect_[3]) / scale);
    } else {
      destRect_[2] = TruncSaturated(double(left) + std::trunc(k * double(fw)));
      letterbox_[0] = sy == 0.0 ? std::numeric_limits<int32_t>::max()
                                : TruncSaturated((double(right) - destRect_[2]) * q / sy);
    }
  }
  pending_ |= IVObject::kPassDirect;
  return letterbox_;
}

void MRenderEngine::SetViewportAspect(float aspect) {
  SetViewport(requestedRect_[0], requestedRect_[1], requestedRect_[2], requestedRect_[3], aspect);
}

bool MRenderEngine::IsDestSet() const {
  return destRect_[0] != -1 && destRect_[2] >= destRect_[0] && destRect_[3] >= destRect_[1];
}

void MRenderEngine::GetFrameRect(int32_t& left, int32_t& top, int32_t& right,
                                 int32_t& bottom) const {
  left = frameRect_[0], top = frameRect_[1], right = frameRect_[2], bottom = frameRect_[3];
}

void MRenderEngine::SetFrameRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  frameRect_[0] = left, frameRect_[1] = top, frameRect_[2] = right, frameRect_[3] = bottom;
}

bool MRenderEngine::GetDestRect(int32_t& left, int32_t& top, int32_t& right,
                                int32_t& bottom) const {
  if (!IsDestSet()) {
    GetFrameRect(left, top, right, bottom);
    return false;
  }
  left = destRect_[0], top = destRect_[1], right = destRect_[2], bottom = destRect_[3];
  return true;
}

bool MRenderEngine::ContainsPoint(int32_t x, int32_t y) const {
  return destRect_[0] <= x && x <= destRect_[2] && destRect_[1] <= y && y <= destRect_[3];
}

void MRenderEngine::SetPalette(MHandle<MPalette>& palette) {
  if (!palette_.IsSame(palette)) palette_ = palette;
  if (settings_.pixelFormat == kPixelIndexed && palette_.GetPtr() != nullptr) {
    image_.SetPalette(palette_);
  }
}

// --- Depth ---------------------------------------------------------------------------------------

float MRenderEngine::GetDepthAt(int32_t x, int32_t y) {
  if (settings_.pixelFormat == kPixelLayered) return layers_.GetDepth(uint32_t(x), uint32_t(y));
  return buffer_.GetDepth(uint32_t(x), uint32_t(y));
}

void MRenderEngine::ClearDepth(float depth) {
  if (settings_.pixelFormat == kPixelLayered) {
    layers_.ClearToDepth(depth);
  } else {
    buffer_.Clear(depth);
  }
}

void MRenderEngine::PutPlane(const IVParClip& plane) {
  if (settings_.pixelFormat == kPixelLayered) return;
  float c, a, b;
  ClipPlaneToScreen(c, a, b, chain_[kObjectToDevice], plane.normal, plane.point);
  buffer_.FillDepthPlane(c, a, b);
}

// --- The frame on the device context -------------------------------------------------------------

CDC* MRenderEngine::BeginFrameDraw(uint8_t forceBackground) {
  if (settings_.pixelFormat == kPixelIndexed) return image_.BeginDraw(target_, forceBackground);
  if (settings_.pixelFormat == kPixelTrueColour || settings_.pixelFormat == kPixelLayered) {
    return frame_.BeginDraw(target_);
  }
  return nullptr;
}

void MRenderEngine::EndFrameDraw() {
  if (settings_.pixelFormat == kPixelIndexed) {
    image_.EndDraw(target_);
  } else if (settings_.pixelFormat == kPixelTrueColour || settings_.pixelFormat == kPixelLayered) {
    frame_.EndDraw(target_);
  }
}

void MRenderEngine::OutputFrame() {
  if (target_ == nullptr) return;
  const int32_t saved = target_->SaveDC();
  target_->SetMapMode(MM_TEXT);
  target_->SetViewportOrg(0, 0);
  target_->SetWindowOrg(0, 0);
  const int32_t* d = destRect_;
  const int32_t* f = frameRect_;
  const int32_t fw = f[2] - f[0] + 1, fh = f[3] - f[1] + 1;
  // Source rectangles are in picture rows, row 0 at the top: the frame rectangle's rows counted
  // from the bottom of the stored frame.
  if (settings_.pixelFormat == kPixelIndexed) {
    if (!IsDestSet()) {
      image_.DrawScaled(target_, 1.0f, 1.0f, SRCCOPY);
    } else {
      image_.Draw(target_, d[0], d[1], d[2] - d[0] + 1, d[3] - d[1] + 1, f[0],
                  int32_t(image_.GetHeight()) - 1 - f[3], fw, fh, SRCCOPY);
    }
  } else if (settings_.pixelFormat == kPixelTrueColour || settings_.pixelFormat == kPixelLayered) {
    if (!IsDestSet()) {
      frame_.DrawScaled(target_, 1.0f, 1.0f, SRCCOPY);
    } else {
      frame_.Draw(target_, d[0], d[1], d[2] - d[0] + 1, d[3] - d[1] + 1, f[0],
                  int32_t(frame_.GetHeight()) - 1 - f[3], fw, fh, SRCCOPY);
    }
  }
  target_->RestoreDC(saved);
}

void MRenderEngine::FillMargins() {
  if (target_ == nullptr || !IsDestSet()) return;
  RECT clip{};
  target_->GetClipBox(&clip);
  const COLORREF colour = background_.GetColorRef();
  const int32_t* d = destRect_;
  const auto fill = [&](int32_t l, int32_t t, int32_t r, int32_t b) {
    const RECT band{l, t, r, b};
    target_->FillSolidRect(&band, colour);
  };
  if (d[1] > 0) fill(clip.left, clip.top, clip.right, d[1]);
  if (d[0] > 0) fill(clip.left, d[1], d[0], d[3] + 1);
  if (d[2] < clip.right) fill(d[2] + 1, d[1], clip.right, d[3] + 1);
  if (d[3] < clip.bottom) fill(clip.left, d[3] + 1, clip.right, clip.bottom);
}

void MRenderEngine::ClearFrame() {
  if (settings_.pixelFormat == kPixelIndexed) {
    if (background_.kind != MColor::kPaletteIndex) ToPaletteIndex(background_);
    buffer_.ClearIndexed(background_.red);
  } else if (settings_.pixelFormat == kPixelTrueColour) {
    ToRGB(background_);
    buffer_.ClearRGB(background_.ToRGBQuad());
  } else if (settings_.pixelFormat == kPixelLayered) {
    ToRGB(background_);
    layers_.Clear(FragmentValue(background_));
  }
}

void MRenderEngine::DepthPostPass() {
  const bool shade = (settings_.renderFlags & IVParEngine::kDepthShading) != 0;
  if (settings_.pixelFormat == kPixelLayered) {
    uint8_t* pixels = frame_.GetPixelArray().GetData();
    if (pixels == nullptr || layers_.Width() != int32_t(frame_.GetWidth()) ||
        layers_.Height() != int32_t(frame_.GetHeight())) {
      return;
    }
    uint32_t* words = reinterpret_cast<uint32_t*>(pixels);
    if (shade) {
      layers_.ResolveDepthCued(words, minIntensity_);
    } else {
      layers_.Resolve(words);
    }
    return;
  }
  if (!shade) return;
  if (settings_.pixelFormat == kPixelIndexed) {
    const uint16_t count = uint16_t(std::min<size_t>(rampStarts_.size(), 0xFFFF));
    buffer_.DepthToColorIndex(rampStarts_.data(), count, minIntensity_);
  } else if (settings_.pixelFormat == kPixelTrueColour) {
    buffer_.DepthToRGB(minIntensity_);
  }
}

IVFrameImage MRenderEngine::GetFrameImage() {
  IVFrameImage out;
  out.pixelFormat = settings_.pixelFormat;
  if (settings_.pixelFormat == kPixelIndexed) {
    out.pixels = image_.GetPixelArray().GetData();
    out.rowLength = int32_t(image_.GetWidth());
    out.rows = int32_t(image_.GetHeight());
    out.bytesPerPixel = 1;
  } else if (settings_.pixelFormat == kPixelTrueColour || settings_.pixelFormat == kPixelLayered) {
    out.pixels = frame_.GetPixelArray().GetData();
    out.rowLength = int32_t(frame_.GetWidth());
    out.rows = int32_t(frame_.GetHeight());
    out.bytesPerPixel = 4;
  }
  if (out.pixels == nullptr) out.rowLength = out.rows = 0;
  return out;
}
