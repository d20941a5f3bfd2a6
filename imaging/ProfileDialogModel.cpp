/*
 * Holds the data of a grey value profile and turns it into pixel positions for drawing. OnHint
 * gathers samples, thresholds and colour from separate hints, so they may arrive in any order and
 * each keeps its last value. Layout is a pure calculation on that state: it picks the value range,
 * derives the two scales, and then places ticks, labels, curve and threshold rows. Rows count
 * downwards, so the range's low end lies on the plot's bottom edge.
 */
#include "imaging/ProfileDialogModel.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "imaging/MSegmentation.h"
#include "imaging/objects/IVImageProfile.h"
#include "objects/MUpdateInfo.h"

namespace {

constexpr int32_t kAxisMargin = 50;
constexpr int32_t kMargin = 10;
constexpr uint32_t kTickEvery = 50;
// Must stay ascending, since LabelStep takes the first step that fits as the finest one.
constexpr uint32_t kSteps[] = {5, 10, 20, 25, 50, 100, 150, 200, 250, 300, 400, 500, 1000};
// Larger than the largest grey value, 4095, so the label loop ends after at most one pass.
constexpr uint32_t kNoStep = 4096;

int32_t Pixels(double value) { return int32_t(std::trunc(value)); }

}  // namespace

// Cases that change something break out to the common limit at the end; those that return false
// leave the state untouched.
bool ProfileDialogModel::OnHint(MUpdateBase& hint) {
  if (hint.IsSentBy(dialog_)) return false;
  auto* info = static_cast<MUpdateInfo*>(hint.Cast(&MUpdateInfo::classMUpdateInfo));
  if (info == nullptr) return false;
  switch (info->GetCode()) {
    case MUpdateInfo::kImageProfile: {
      document_ = hint.GetDocument();
      const IVImageProfile* profile =
          info->GetSubCode() == 0 ? IVImageProfile::From(info->GetObject(0)) : nullptr;
      if (profile == nullptr) {
        DropProfile();
        break;
      }
      const MArray<uint16_t>& samples = profile->GetSamples();
      std::vector<uint16_t> values;
      // The samples are copied, so the model holds no pointer to the profile object after the
      // hint.
      for (uint32_t i = 0; i < samples.GetCount(); ++i) values.push_back(*samples.GetAt(i));
      SetProfile(std::move(values), profile->GetMinimum(), profile->GetMaximum());
      break;
    }
    case MUpdateInfo::kMask: {
      const auto* table = static_cast<const MSegmentation*>(info->GetPointer(0));
      const MMask* mask = table != nullptr ? table->GetMask(table->GetCurrent()) : nullptr;
      if (mask == nullptr) return false;
      thresholdLow_ = mask->GetLow(0);
      thresholdHigh_ = mask->GetHigh(0);
      thresholdColour_ = mask->GetColor();
      break;
    }
    case MUpdateInfo::kThreshold:
      // Clamped while still signed: −1 narrowed first would become 65535 and end as 4095 instead
      // of 0.
      thresholdLow_ = uint16_t(std::clamp<int32_t>(info->GetInt(0), 0, kLargestValue));
      thresholdHigh_ = uint16_t(std::clamp<int32_t>(info->GetInt(1), 0, kLargestValue));
      break;
    case MUpdateInfo::kDocumentClosing:
      if (document_ == nullptr || hint.GetDocument() != document_) return false;
      document_ = nullptr;
      DropProfile();
      break;
    default:
      return false;
  }
  thresholdLow_ = std::min(thresholdLow_, kLargestValue);
  thresholdHigh_ = std::min(thresholdHigh_, kLargestValue);
  return true;
}

void ProfileDialogModel::SetProfile(std::vector<uint16_t> samples, uint16_t smallest,
                                    uint16_t largest) {
  samples_ = std::move(samples);
  rangeLow_ = smallest;
  rangeHigh_ = largest;
  hasData_ = true;
}

// The old range stays behind but is not used, because Layout stops when HasData is false. The
// thresholds stay too, ready for the next profile.
void ProfileDialogModel::DropProfile() {
  samples_.clear();
  hasData_ = false;
}

void ProfileDialogModel::Close() {
  MUpdateInfo hint(dialog_, document_);
  hint.SetCode(MUpdateInfo::kImageProfile);
  hint.SetSubCode(2);
  hint.Send();
}

// For n = 4096 and fit = 20, step 150 gives 27 and is too fine, while 200 gives 20 and is taken. A
// negative fit is tested before the cast, which would turn it into a huge number and accept step
// 5.
uint32_t ProfileDialogModel::LabelStep(uint32_t n, int32_t fit) {
  for (uint32_t step : kSteps)
    if (fit >= 0 && n / step <= uint32_t(fit)) return step;
  return kNoStep;
}

ProfileDialogModel::Plot ProfileDialogModel::Layout(int32_t left, int32_t top, int32_t right,
                                                    int32_t bottom, int32_t textHeight) const {
  Plot plot;
  if (!HasData()) return plot;
  plot.noData = false;
  plot.left = left + kAxisMargin;
  plot.top = top + kMargin;
  plot.right = right - kMargin;
  plot.bottom = bottom - kMargin;
  const int32_t width = plot.right - plot.left;
  const int32_t height = plot.bottom - plot.top;
  if (width < 1 || height < 1) return plot;
  plot.drawn = true;

  // A range with its low end above its high end would make n wrong, so it falls back to the full
  // range. This keeps n at least 1, and HasData keeps count at least 1, so both divisions below
  // are defined.
  const bool scaled = autoScale_ && rangeLow_ <= rangeHigh_;
  plot.lo = scaled ? rangeLow_ : 0;
  plot.hi = scaled ? rangeHigh_ : kLargestValue;
  const uint32_t n = plot.hi - plot.lo + 1;
  const uint32_t count = uint32_t(samples_.size());
  // Dividing by n rather than n − 1 keeps the top value inside: with height 400 and the full
  // range, 4095 lands 399 pixels above the bottom.
  const double yScale = double(height) / n;
  const double xScale = double(width) / count;

  for (uint32_t k = 0; k + 1 <= count; k += kTickEvery)
    plot.sampleTicks.push_back(plot.left + Pixels(k * xScale));

  // A text height of 0 would otherwise divide by zero in the next line.
  const int32_t th = std::max(1, textHeight);
  plot.step = LabelStep(n, height / th);
  // The subtraction is done in double, so a threshold below lo gives a row under the plot's bottom
  // instead of wrapping round. Nothing is clipped here.
  const auto rowOf = [&](double value) { return plot.bottom - Pixels((value - plot.lo) * yScale); };
  // With Auto Scale the first label is the next multiple above lo: lo = 103 and step 20 start at
  // 120.
  for (uint32_t v = autoScale_ ? (plot.lo / plot.step + 1) * plot.step : plot.lo; v <= plot.hi;
       v += plot.step) {
    const int32_t y = rowOf(v);
    // Multiples nearer than one text height to either edge are left out; the two ends of the range
    // get their own labels afterwards.
    if (y - th >= plot.top && y + th <= plot.bottom) plot.labels.push_back({v, y});
  }
  plot.labels.push_back({plot.lo, plot.bottom});
  plot.labels.push_back({plot.hi, rowOf(plot.hi)});

  for (uint32_t i = 0; i < count; ++i)
    plot.profile.push_back({plot.left + Pixels(i * xScale), rowOf(samples_[i])});
  plot.thresholdLowY = rowOf(thresholdLow_);
  plot.thresholdHighY = rowOf(thresholdHigh_);
  return plot;
}
