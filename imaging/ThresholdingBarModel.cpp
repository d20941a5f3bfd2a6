#include "imaging/ThresholdingBarModel.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "imaging/MMask.h"
#include "imaging/MUpdateMouseThreshold.h"
#include "objects/MUpdateInfo.h"
#include "objects/MUpdateMouse.h"

namespace {

// A preview starts at a third of a grey window that ends below this.
constexpr int32_t kLowWindowEnd = 2000;

}  // namespace

int32_t ThresholdingBarModel::ParseValue(const char* text) {
  if (text == nullptr) return 0;
  errno = 0;
  char* end = nullptr;
  const long long value = std::strtoll(text, &end, 10);
  if (end == text) return 0;
  return int32_t(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

ThresholdingBarModel::Reaction ThresholdingBarModel::OnHint(MUpdateBase& hint) {
  if (hint.IsSentBy(bar_)) return Reaction::kNone;
  if (auto* mode = static_cast<MUpdateMouse*>(hint.Cast(&MUpdateMouse::classMUpdateMouse))) {
    if (mode->temporaryFlag != 0) return Reaction::kNone;
    document_ = hint.GetDocument();
    if (hint.GetDynClass() != &MUpdateMouseThreshold::classMUpdateMouseThreshold) {
      const bool ask = pending_;
      pending_ = false;
      return ask ? Reaction::kAsk : Reaction::kNone;
    }
    const MMask* mask = static_cast<MUpdateMouseThreshold&>(*mode).mask;
    if (mask == nullptr) return Reaction::kNone;
    low_ = mask->GetLow(0);
    high_ = mask->GetHigh(0);
    colour_ = mask->GetColor();
    if (mask->GetFlag() == 0) {
      savedThresholded_ = 0;
      if (maximum_ < kLowWindowEnd) {
        low_ = maximum_ / 3;
        high_ = kLargestValue;
        Send(0, low_, high_, false);
      }
    } else {
      savedThresholded_ = 1;
    }
    savedLow_ = uint16_t(low_);
    savedHigh_ = uint16_t(high_);
    pending_ = false;
    return Reaction::kRefresh;
  }
  auto* info = static_cast<MUpdateInfo*>(hint.Cast(&MUpdateInfo::classMUpdateInfo));
  if (info == nullptr) return Reaction::kNone;
  switch (info->GetCode()) {
    case MUpdateInfo::kGreyWindow:
      document_ = hint.GetDocument();
      maximum_ = uint16_t(std::clamp<int32_t>(info->GetInt(1), 0, kLargestValue));
      return Reaction::kRefresh;
    case MUpdateInfo::kDocumentClosing:
      if (document_ == nullptr || hint.GetDocument() != document_) return Reaction::kNone;
      document_ = nullptr;
      pending_ = false;
      savedLow_ = savedHigh_ = 0;
      savedThresholded_ = 0;
      return Reaction::kNone;
    default:
      return Reaction::kNone;
  }
}

void ThresholdingBarModel::Answer(bool apply) {
  if (apply) {
    Apply(low_, high_);
  } else {
    Cancel();
  }
}

void ThresholdingBarModel::ApplyValues(int32_t low, int32_t high) {
  if (document_ == nullptr) return;
  low = std::clamp(low, 0, kLargestValue);
  high = std::clamp(high, 0, kLargestValue);
  if (low > high) low = high;
  low_ = low;
  high_ = high;
  Send(0, low_, high_, false);
  pending_ = true;
}

void ThresholdingBarModel::SpinLow(int32_t position, int32_t delta) {
  const int32_t low = std::max<int32_t>(0, int32_t(int16_t(position + delta)));
  ApplyValues(low, std::max(high_, low));
}

void ThresholdingBarModel::SpinHigh(int32_t position, int32_t delta) {
  const int32_t high = std::max<int32_t>(0, int32_t(int16_t(position + delta)));
  ApplyValues(std::min(low_, high), high);
}

void ThresholdingBarModel::TakeTexts(const char* lowText, const char* highText) {
  ApplyValues(ParseValue(lowText), ParseValue(highText));
}

void ThresholdingBarModel::Apply(int32_t low, int32_t high) {
  pending_ = false;
  if (document_ == nullptr) return;
  low_ = std::clamp(low, 0, kLargestValue);
  high_ = std::clamp(high, 0, kLargestValue);
  Send(1, low_, high_, false);
}

void ThresholdingBarModel::Cancel() {
  pending_ = false;
  if (document_ == nullptr) return;
  low_ = savedLow_;
  high_ = savedHigh_;
  Send(2, savedLow_, savedHigh_, true);
}

void ThresholdingBarModel::Send(int32_t subCode, int32_t low, int32_t high, bool withFlag) {
  MUpdateInfo hint(bar_, document_);
  hint.SetCode(MUpdateInfo::kThreshold);
  hint.SetSubCode(subCode);
  hint.SetInt(0, low);
  hint.SetInt(1, high);
  if (withFlag) hint.SetInt(2, savedThresholded_);
  hint.Send();
}
