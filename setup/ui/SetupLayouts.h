#pragma once
// The resources of a setup program: its own dialog layouts and the pictures of its wizard
// buttons (bitmap 193: fourteen pictures of 16 x 16 pixels on the mask colour RGB(0,128,128)),
// compiled in; everything else (icons) from a fallback module, when there is one.
#include <cstdint>

#include "platform/GdiColor.h"

#include "platform/ResourceModule.h"

namespace vx::setup::ui {

class SetupLayouts : public vx::platform::ResourceModule {
 public:
  static constexpr uint32_t kButtonPictures = 193;
  static constexpr int kButtonPictureWidth = 16;
  static constexpr COLORREF kButtonMask = RGB(0, 128, 128);
  enum class Program { kInstall, kUninstall };
  // `fallback` (not owned; may be null) answers what the layouts do not hold.
  explicit SetupLayouts(Program program, HMODULE fallback = nullptr)
      : program_(program), fallback_(fallback) {}
  bool Find(uint32_t type, uint32_t id, const uint8_t*& data, uint32_t& size) const override;

 private:
  Program program_;
  HMODULE fallback_;
};

}  // namespace vx::setup::ui
