#include "imaging/DrawingBarModel.h"

#include <algorithm>
#include <cctype>

#include "imaging/MSegmentation.h"
#include "imaging/MUpdateMouseEdit.h"
#include "objects/MUpdateInfo.h"
#include "objects/MUpdateMouse.h"

namespace {

constexpr uint32_t kLargestThreshold = 4095;
// The rows' pairs in list order: pair 1, the default pair 0, pair 2.
constexpr uint32_t kRowPairs[DrawingBarModel::kRows] = {1, 0, 2};
constexpr int32_t kLastOperation = 2;

uint32_t ClampSize(uint32_t size) { return std::clamp<uint32_t>(size, 1, DrawingBarModel::kMaxSize); }

}  // namespace

bool DrawingBarModel::ParseUnsigned(const char* text, uint32_t& value) {
  if (text == nullptr) return false;
  while (*text == ' ' || *text == '\t') ++text;
  if (!std::isdigit(static_cast<unsigned char>(*text))) return false;
  uint64_t number = 0;
  for (; std::isdigit(static_cast<unsigned char>(*text)); ++text) {
    number = std::min<uint64_t>(number * 10 + uint64_t(*text - '0'), UINT32_MAX);
  }
  while (*text == ' ' || *text == '\t') ++text;
  if (*text != 0) return false;
  value = uint32_t(number);
  return true;
}

void DrawingBarModel::FillRows(const MMask* mask) {
  hasRows_ = mask != nullptr;
  for (int row = 0; row < kRows; ++row) {
    const uint16_t pair = uint16_t(kRowPairs[row]);
    rows_[row].pair = pair;
    if (mask == nullptr) {
      rows_[row].low = MString();
      rows_[row].high = MString();
    } else if (pair == 0) {
      rows_[row].low = MString("%u - Default", unsigned(mask->GetLow(0)));
      rows_[row].high = MString("%u - Default", unsigned(mask->GetHigh(0)));
    } else {
      rows_[row].low = MString("%u", unsigned(mask->GetLow(pair)));
      rows_[row].high = MString("%u", unsigned(mask->GetHigh(pair)));
    }
  }
}

DrawingBarModel::Reaction DrawingBarModel::OnHint(MUpdateBase& hint, bool visible) {
  Reaction reaction;
  if (hint.IsSentBy(bar_)) return reaction;
  if (hint.IsKindOf(&MUpdateMouseEdit::classMUpdateMouseEdit)) {
    auto& tool = *static_cast<MUpdateMouseEdit*>(hint.Cast(&MUpdateMouseEdit::classMUpdateMouseEdit));
    FillRows(tool.mask);
    if (tool.operation <= uint32_t(kLastOperation)) operation_ = int32_t(tool.operation);
    document_ = hint.GetDocument();
    reaction.fillList = reaction.start = true;
    return reaction;
  }
  auto* info = static_cast<MUpdateInfo*>(hint.Cast(&MUpdateInfo::classMUpdateInfo));
  if (info == nullptr) return reaction;
  switch (info->GetCode()) {
    case MUpdateInfo::kEditSettings: {
      const int32_t sub = info->GetSubCode();
      if (sub & 1) {
        const int32_t shape = info->GetInt(0);
        if (shape == 0 || shape == 1) shapeIndex_ = shape;
        sameSize_ = info->GetInt(3) != 0 ? 1 : 0;
        width_ = ClampSize(uint32_t(std::max(info->GetInt(1), 0)));
        height_ = ClampSize(uint32_t(std::max(info->GetInt(sameSize_ ? 1 : 2), 0)));
      }
      if (sub & 2) {
        const int32_t operation = info->GetInt(4);
        if (operation >= 0 && operation <= kLastOperation) operation_ = operation;
      }
      reaction.refresh = true;
      break;
    }
    case MUpdateInfo::kMask: {
      segmentation_ = static_cast<MSegmentation*>(info->GetPointer(0));
      const MMask* current = nullptr;
      if (segmentation_ != nullptr) {
        const MMask* mask = segmentation_->GetMask(segmentation_->GetCurrent());
        if (mask != nullptr && mask->IsUsed()) current = mask;
      }
      FillRows(current);
      reaction.fillList = true;
      break;
    }
    case MUpdateInfo::kToolToggle:
      reaction.toggle = visible;
      break;
    case MUpdateInfo::kDocumentClosing:
      if (document_ == nullptr || hint.GetDocument() != document_) break;
      document_ = nullptr;
      segmentation_ = nullptr;
      FillRows(nullptr);
      reaction.fillList = reaction.refresh = true;
      break;
    default:
      break;
  }
  return reaction;
}

bool DrawingBarModel::SendStart(int32_t topPair) {
  if (topPair < 0) return false;
  MUpdateInfo hint(bar_, document_);
  hint.SetCode(MUpdateInfo::kEditSettings);
  hint.SetSubCode(3);
  hint.SetInt(0, shapeIndex_ == 1 ? 1 : 0);
  hint.SetInt(1, int32_t(width_));
  hint.SetInt(2, int32_t(height_));
  hint.SetInt(3, sameSize_);
  hint.SetInt(4, operation_);
  hint.SetInt(5, topPair);
  hint.Send();
  return true;
}

bool DrawingBarModel::ReadSizes(const char* widthText, const char* heightText, bool& corrected,
                                MString* error) {
  uint32_t width = 0, height = 0;
  if (!ParseUnsigned(widthText, width) || !ParseUnsigned(heightText, height)) {
    if (error != nullptr) *error = kBadNumber;
    return false;
  }
  corrected = ClampSize(width) != width || ClampSize(height) != height;
  width_ = ClampSize(width);
  height_ = ClampSize(height);
  return true;
}

bool DrawingBarModel::SendGeometry(const char* widthText, const char* heightText, bool& corrected,
                                   MString* error) {
  corrected = false;
  if (!ReadSizes(widthText, heightText, corrected, error)) return false;
  SendGeometryHint();
  return true;
}

void DrawingBarModel::SendGeometryHint() {
  if (width_ == sentWidth_ && height_ == sentHeight_ && shapeIndex_ == sentShape_) return;
  sentWidth_ = width_;
  sentHeight_ = height_;
  sentShape_ = shapeIndex_;
  MUpdateInfo hint(bar_, document_);
  hint.SetCode(MUpdateInfo::kEditSettings);
  hint.SetSubCode(1);
  hint.SetInt(0, shapeIndex_ == 1 ? 1 : 0);
  hint.SetInt(1, int32_t(width_));
  hint.SetInt(2, int32_t(height_));
  hint.SetInt(3, sameSize_);
  hint.Send();
}

void DrawingBarModel::SetShape(int32_t shape) {
  if (shape == 0 || shape == 1) shapeIndex_ = shape;
  SendGeometryHint();
}

bool DrawingBarModel::SetSameSize(bool checked, const char* widthText, const char* heightText,
                                  bool& corrected, MString* error) {
  corrected = false;
  if (!ReadSizes(widthText, heightText, corrected, error)) return false;
  sameSize_ = checked ? 1 : 0;
  if (checked && height_ != width_) {
    height_ = width_;
    corrected = true;
  }
  SendGeometryHint();
  return true;
}

void DrawingBarModel::SendOperation(int32_t operation, int32_t pair) {
  MUpdateInfo hint(bar_, document_);
  hint.SetCode(MUpdateInfo::kEditSettings);
  hint.SetSubCode(2);
  hint.SetInt(4, operation);
  hint.SetInt(5, pair);
  hint.Send();
}

void DrawingBarModel::SetOperation(int32_t operation, int32_t topPair) {
  if (operation < 0 || operation > kLastOperation) return;
  operation_ = operation;
  if (topPair >= 0) SendOperation(operation_, topPair);
}

bool DrawingBarModel::Toggle(int32_t topPair) {
  if (operation_ == 2) return false;
  SetOperation(operation_ == 0 ? 1 : 0, topPair);
  return true;
}

bool DrawingBarModel::AcceptsEdit(int row, const char* lowText, const char* highText) const {
  if (row < 0 || row >= kRows || rows_[row].pair == 0) return false;
  uint32_t low = 0, high = 0;
  if (!ParseUnsigned(lowText, low) || !ParseUnsigned(highText, high)) return false;
  return high <= kLargestThreshold && low <= high;
}

bool DrawingBarModel::TakeEdit(int row, const char* lowText, const char* highText) {
  if (!AcceptsEdit(row, lowText, highText) || segmentation_ == nullptr) return false;
  const uint16_t index = segmentation_->GetCurrent();
  MMask* mask = segmentation_->GetMask(index);
  if (mask == nullptr || !mask->IsUsed()) return false;
  uint32_t low = 0, high = 0;
  ParseUnsigned(lowText, low);
  ParseUnsigned(highText, high);
  const uint16_t pair = uint16_t(rows_[row].pair);
  mask->SetThreshold(uint16_t(low), uint16_t(high), pair, mask->GetFlag());
  rows_[row].low = MString("%u", unsigned(low));
  rows_[row].high = MString("%u", unsigned(high));
  MUpdateInfo hint(bar_, document_);
  hint.SetCode(MUpdateInfo::kMask);
  hint.SetSubCode(MUpdateInfo::kMaskContents);
  hint.SetPointer(0, segmentation_);
  hint.SetInt(1, index);
  hint.SetInt(2, -1);
  hint.Send();
  return true;
}

void DrawingBarModel::ListLostFocus(int32_t topPair) {
  if (topPair >= 0) SendOperation(2, topPair);
}

void DrawingBarModel::Close() {
  MUpdateMouse hint(bar_, document_);
  hint.modeId = 0;
  hint.Send();
}
