// The correlation text of the Polyline Selector: the input as the edit's text (up to its first
// zero byte), then a spin step from the position it gives. Whatever the text, the value held is
// a finite percent in 0 .. 100, the spin position its tenths rounded, the database's growth
// distance (100 − value)², a replaced text is the value's own and reads back unchanged, and a
// step lands on the next position.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "foundation/MObjectRef.h"
#include "fuzz/FuzzSupport.h"
#include "surface/polylines/MLayerdBaseGlobal.h"
#include "surface/polylines/PolylineSelectorModel.h"

VX_FUZZ_SEEDS(seeds) {
  using namespace std::string_view_literals;
  seeds.Add("reset", "97.000000"sv);
  seeds.Add("above", "150"sv);
  seeds.Add("below", "-5"sv);
  seeds.Add("words", " 16.2 x"sv);
  seeds.Add("specials", "nan"sv);
  seeds.Add("exponent", "1e-40"sv);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 256) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  static const int bar = 0;
  MObjectRef database("MLayerdBaseGlobal");
  MLayerdBaseGlobal* base = MLayerdBaseGlobal::From(database.GetObject());
  if (base == nullptr) std::abort();
  PolylineSelectorModel model(&bar);
  model.OpenProject(nullptr, database);

  const PolylineSelectorModel::Typed typed = model.TypeCorrelation(text.c_str());
  if (!std::isfinite(typed.value) || typed.value < 0 || typed.value > 100) std::abort();
  if (typed.spinPosition != int32_t(std::lround(double(typed.value) * 10.0))) std::abort();
  const float distance = (100.0f - typed.value) * (100.0f - typed.value);
  if (base->GetGrowthDistance() != distance) std::abort();
  if (typed.replace) {
    const PolylineSelectorModel::Typed again = model.TypeCorrelation(typed.text.c_str());
    if (again.replace || again.spinPosition != typed.spinPosition) std::abort();
  }
  MString shown;
  const int32_t delta = typed.spinPosition == PolylineSelectorModel::kSpinMaximum ? -1 : 1;
  if (!model.StepSpin(typed.spinPosition, delta, shown)) std::abort();
  if (model.TypeCorrelation(shown.c_str()).spinPosition != typed.spinPosition + delta) std::abort();
  return 0;
}
