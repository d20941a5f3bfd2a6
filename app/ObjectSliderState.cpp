/*
 * Translates between slice-position hints and the settings of a slider, in both directions. OnHint
 * turns a hint into a Slider and stores the hint's document; MakeMoveHint addresses its own hint
 * to that stored document, so it fails until OnHint has taken one from another sender.
 */
#include "app/ObjectSliderState.h"

#include <algorithm>

#include "objects/MUpdateInfo.h"

namespace {

constexpr int32_t kRangeFlag = 1;
constexpr int32_t kDragFlag = 2;
constexpr int32_t kEndFlag = 4;

// Keeps the low 16 bits, so -1 reads as 65535 and no result is negative.
int32_t Unsigned16(int32_t v) { return int32_t(uint16_t(v)); }

}  // namespace

ObjectSliderState::Slider ObjectSliderState::OnHint(MUpdateBase& hint) {
  Slider slider;
  if (hint.IsSentBy(bar_)) return slider;
  MHintDocument* document = hint.GetDocument();
  document_ = document;
  auto* info = static_cast<MUpdateInfo*>(hint.Cast(&MUpdateInfo::classMUpdateInfo));
  if (info == nullptr) return slider;
  if (info->GetCode() == MUpdateInfo::kSlicePosition) {
    const int32_t flags = info->GetSubCode();
    const bool range = (flags & kRangeFlag) != 0;
    const int32_t low = range ? Unsigned16(info->GetInt(0)) : 0;
    const int32_t end = range ? Unsigned16(info->GetInt(1)) : 0;
    const int32_t value = (flags & (kDragFlag | kEndFlag)) ? Unsigned16(info->GetInt(2)) : 0;
    if (end <= low) {
      slider.disable = true;
      return slider;
    }
    slider.enable = true;
    slider.low = low;
    slider.high = end - 1;
    slider.page = (end - low - 1) / 10;
    // With low 10, end 60 and value 10 the position is 49 in 10..59; value 60 gives -1, which is
    // raised to 10.
    slider.position = std::clamp(end - value - 1, slider.low, slider.high);
  } else if (info->GetCode() == MUpdateInfo::kDocumentClosing && document != nullptr &&
             document == document_) {
    document_ = nullptr;
    slider.disable = true;
  }
  return slider;
}

bool ObjectSliderState::MakeMoveHint(int32_t low, int32_t high, int32_t position, bool endTrack,
                                     MUpdateInfo& hint) const {
  if (document_ == nullptr) return false;
  hint.SetSource(bar_, document_);
  hint.SetCode(MUpdateInfo::kSlicePosition);
  // 5 is kRangeFlag with kEndFlag, 3 is kRangeFlag with kDragFlag.
  hint.SetSubCode(endTrack ? 5 : 3);
  hint.SetInt(0, low);
  hint.SetInt(1, high);
  // Undoes the reversal made in OnHint: high 59 and position 49 give value 10 again.
  hint.SetInt(2, high - position);
  return true;
}
