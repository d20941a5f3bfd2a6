// The numbers typed into the segmentation bars: the input as two texts (split at its first zero
// byte), taken as the Thresholding bar's Min and Max edits on losing the focus, as the Drawing
// bar's width and height edits, and as a cell edit of its threshold list. Whatever the texts, the
// threshold range sent is 0 <= low <= high <= 4095; a brush size is refused with the bar's
// message or lies in 1 .. 1024; a list edit is kept only for a low and a high of 0 .. 4095 with
// the low not above the high, and then is exactly the mask's new pair.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "imaging/DrawingBarModel.h"
#include "imaging/MSegmentation.h"
#include "imaging/MUpdateMouseEdit.h"
#include "imaging/MUpdateMouseThreshold.h"
#include "imaging/ThresholdingBarModel.h"
#include "objects/HintRouting.h"
#include "objects/MUpdateInfo.h"

VX_FUZZ_SEEDS(seeds) {
  using namespace std::string_view_literals;
  seeds.Add("range", "1250\0" "4095"sv);
  seeds.Add("wrapped", "40000\0" "65600"sv);
  seeds.Add("crossed", "3000\0" "-7"sv);
  seeds.Add("huge", "99999999999999999999\0" " 12 "sv);
  seeds.Add("words", "abc\0" "9x"sv);
  seeds.Add("one", "5"sv);
}

namespace {

// The threshold hints the Thresholding bar sends.
class Document : public MHintDocument {
 public:
  void SendUpdate(MUpdateBase& hint) override {
    auto* info = static_cast<MUpdateInfo*>(hint.Cast(&MUpdateInfo::classMUpdateInfo));
    if (info == nullptr || info->GetCode() != MUpdateInfo::kThreshold) return;
    ++previews;
    low = info->GetInt(0);
    high = info->GetInt(1);
  }
  int previews = 0;
  int32_t low = -1;
  int32_t high = -1;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 256) return 0;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\0');
  const std::string first = input.substr(0, split);
  const std::string second = split == std::string::npos ? std::string() : input.substr(split + 1);
  static const int bar = 0;
  Document document;
  MSegmentation table;
  MMask* mask = table.UseMask(0);
  if (mask == nullptr) std::abort();
  table.SetCurrent(0);

  ThresholdingBarModel thresholds(&bar);
  MUpdateMouseThreshold tool(nullptr, &document);
  tool.modeId = 2;
  tool.mask = mask;
  thresholds.OnHint(tool);
  const int before = document.previews;
  thresholds.TakeTexts(first.c_str(), second.c_str());
  if (document.previews != before + 1) std::abort();
  if (document.low < 0 || document.low > document.high || document.high > 4095) std::abort();
  if (document.low != thresholds.GetLow() || document.high != thresholds.GetHigh()) std::abort();

  DrawingBarModel drawing(&bar);
  MUpdateMouseEdit edit(nullptr, &document);
  edit.modeId = 5;
  edit.mask = mask;
  drawing.OnHint(edit, true);
  MUpdateInfo changed(nullptr, &document);
  changed.SetCode(MUpdateInfo::kMask);
  changed.SetPointer(0, &table);
  drawing.OnHint(changed, true);
  bool corrected = false;
  MString error;
  if (drawing.SendGeometry(first.c_str(), second.c_str(), corrected, &error)) {
    for (uint32_t side : {drawing.GetWidth(), drawing.GetHeight()})
      if (side < 1 || side > DrawingBarModel::kMaxSize) std::abort();
  } else if (error != DrawingBarModel::kBadNumber) {
    std::abort();
  }
  const uint16_t low1 = mask->GetLow(1), high1 = mask->GetHigh(1);
  const bool accepted = drawing.AcceptsEdit(0, first.c_str(), second.c_str());
  if (drawing.TakeEdit(0, first.c_str(), second.c_str()) != accepted) std::abort();
  if (!accepted) {
    if (mask->GetLow(1) != low1 || mask->GetHigh(1) != high1) std::abort();
    return 0;
  }
  uint32_t low = 0, high = 0;
  if (!DrawingBarModel::ParseUnsigned(first.c_str(), low) ||
      !DrawingBarModel::ParseUnsigned(second.c_str(), high) || low > high || high > 4095)
    std::abort();
  if (mask->GetLow(1) != low || mask->GetHigh(1) != high) std::abort();
  return 0;
}
