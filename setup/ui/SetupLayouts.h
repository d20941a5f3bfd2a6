#pragma once
// The resources of a setup program: its own dialog layouts, compiled in, and everything else
// (bitmaps, icons) from a fallback module, when there is one.
#include <cstdint>

#include "platform/ResourceModule.h"

namespace vx::setup::ui {

class SetupLayouts : public vx::platform::ResourceModule {
 public:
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
