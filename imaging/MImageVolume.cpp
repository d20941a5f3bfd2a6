#include "imaging/MImageVolume.h"

#include <cmath>
#include <new>

#include "app/MProgress.h"
#include "foundation/NumericHelpers.h"
#include "scene/MGreyWindow12.h"

namespace {

// The degree conversion of the stored tilts was made with these two constants; the tables
// must come out the same for the masks saved against them.
constexpr double kPi = 3.14159265359;
constexpr double kOneOver180 = 0.005555555555555556;

// Positions come as floats: a span a hair short of a whole number of spacings (0.3 / 0.1 in
// float is 2.9999999) is that number, else the grid would end one slice before the last
// position. The fraction is far below any real gap between grid slices.
constexpr double kGridTolerance = 1e-3;

double Radians(double degrees) { return degrees * kPi * kOneOver180; }

// The row shift of tilt state `state` for slice i: none untilted, the complement for +1, the
// shift for -1.
int32_t StateShift(const MTiltTable& t, int32_t state, uint16_t i) {
  return state == 0 ? 0 : state > 0 ? t.complement[i] : t.shift[i];
}

}  // namespace

bool MImageVolume::Create(uint16_t rowLength, uint16_t rows, uint16_t slices) {
  FreeAll();
  tiltState_ = 0;
  const uint32_t runCount = static_cast<uint32_t>(rows) * slices;
  if (runCount != 0) runs_.reset(new (std::nothrow) MImageRun[runCount]);
  if (slices != 0) positions_.reset(new (std::nothrow) float[slices]());
  if ((runCount != 0 && !runs_) || (slices != 0 && !positions_)) {
    FreeAll();
    rowLength_ = rows_ = slices_ = 0;
    gridSize_[0] = gridSize_[1] = gridSize_[2] = 0;
    return false;
  }
  rowLength_ = rowLength;
  rows_ = rows;
  slices_ = slices;
  gridSize_[0] = rowLength;
  gridSize_[1] = rows;
  gridSize_[2] = slices;
  return true;
}

bool MImageVolume::Create(const uint16_t sizes[3]) {
  return sizes != nullptr && Create(sizes[0], sizes[1], sizes[2]);
}

bool MImageVolume::SetSlicePosition(uint16_t slice, float position) {
  if (!positions_ || slice >= slices_) return false;
  positions_[slice] = position;
  return true;
}

bool MImageVolume::GetSlicePosition(uint16_t gridSlice, float& position) const {
  const MShared<MImageOrder>* body = sliceOrder_.GetPtr();
  if (body == nullptr) return false;
  const MImageOrder& order = body->GetPayload();
  if (gridSlice >= order.gridCount) return false;
  return GetStoredSlicePosition(order.GetIndex(gridSlice), position);
}

bool MImageVolume::GetStoredSlicePosition(uint16_t slice, float& position) const {
  if (!positions_ || slice >= slices_) return false;
  position = positions_[slice];
  return true;
}

int32_t MImageVolume::SetRun(uint16_t row, uint16_t slice, const uint16_t* pixels, uint16_t first,
                             uint16_t last, const MGreyWindow12& window, uint16_t& min,
                             uint16_t& max) {
  if (!runs_ || row >= rows_ || slice >= slices_) return -1;
  if (pixels != nullptr && (last < first || last >= rowLength_)) return -1;
  return runs_[static_cast<uint32_t>(rows_) * slice + row].Fill(pixels, first, last, window, min,
                                                                max);
}

bool MImageVolume::FreeRun(uint16_t row, uint16_t slice) {
  if (!runs_ || row >= rows_ || slice >= slices_) return false;
  runs_[static_cast<uint32_t>(rows_) * slice + row].Free();
  return true;
}

const MImageRun* MImageVolume::GetRun(uint16_t row, uint16_t slice) const {
  if (!runs_ || row >= rows_ || slice >= slices_) return nullptr;
  return &runs_[static_cast<uint32_t>(rows_) * slice + row];
}

const MImageRun* MImageVolume::GetGridRun(uint16_t row, uint16_t gridSlice) const {
  if (!slicePointers_ || row >= gridSize_[1] || gridSlice >= gridSize_[2]) return nullptr;
  return slicePointers_[gridSlice] + row;
}

bool MImageVolume::GetSlice(uint16_t slice, uint8_t* buffer, uint32_t bufferSize,
                            const uint8_t* lut) const {
  const uint32_t size = static_cast<uint32_t>(rows_) * rowLength_;
  if (slice >= slices_ || buffer == nullptr || lut == nullptr || bufferSize < size) return false;
  const uint8_t background = lut[0];
  for (uint32_t r = 0; r < rows_; ++r) {
    uint8_t* row = buffer + r * rowLength_;
    const MImageRun* run = runs_ ? &runs_[static_cast<uint32_t>(rows_) * slice + r] : nullptr;
    uint32_t x = 0;
    if (run != nullptr && run->HasValues()) {
      for (; x < run->GetFirst(); ++x) row[x] = background;
      const uint8_t* values = run->GetValues();
      for (; x <= run->GetLast(); ++x) row[x] = lut[values[x - run->GetFirst()]];
    }
    for (; x < rowLength_; ++x) row[x] = background;
  }
  return true;
}

float MImageVolume::GetX(float column) const {
  const MGeometryRecord* geometry = FindGeometry();
  return geometry != nullptr ? column * geometry->pixelSize : 0.0f;
}

float MImageVolume::GetY(float row) const {
  const MGeometryRecord* geometry = FindGeometry();
  return geometry != nullptr ? row * geometry->pixelSize : 0.0f;
}

bool MImageVolume::BuildSliceGrid() {
  if (slices_ == 0 || !positions_) return false;
  const float* z = positions_.get();
  const uint16_t last = slices_ - 1;

  float spacing = 1.0f;
  uint32_t gridCount = 1;
  if (slices_ > 1) {
    // The walk below moves its stored-slice cursor by at most one per grid slice, which only
    // finds the nearest slice when every gap is at least the spacing and positive.
    for (uint16_t i = 1; i < slices_; ++i) {
      if (!(z[i] > z[i - 1]) || !std::isfinite(z[i] - z[i - 1])) return false;
    }
    spacing = z[1] - z[0];
    for (uint16_t i = 2; i < slices_; ++i) {
      const float gap = z[i] - z[i - 1];
      if (gap < spacing) spacing = gap;
    }
    const double count =
        std::fabs(static_cast<double>(z[last] - z[0])) / spacing + 1.0 + kGridTolerance;
    if (!(count < 65536.0)) return false;
    gridCount = static_cast<uint32_t>(count);
    // The truncated count can stop one grid slice short of the last position.
    const double zEnd = z[0] + static_cast<double>(gridCount - 1) * spacing;
    if (std::fabs(z[last] - zEnd) > std::fabs(zEnd - z[last - 1])) ++gridCount;
    if (gridCount > 65535) return false;
  }

  MGeometryRecord* geometry = geometry_.Get();
  MImageOrder* order = sliceOrder_.Get();
  if (geometry == nullptr || order == nullptr) return false;
  std::unique_ptr<const MImageRun*[]> pointers;
  if (runs_) {
    pointers.reset(new (std::nothrow) const MImageRun*[gridCount]);
    if (!pointers) return false;
  }
  if (!order->Allocate(slices_, static_cast<uint16_t>(gridCount))) return false;

  auto gridZ = [&](uint32_t g) { return z[0] + static_cast<double>(g) * spacing; };
  uint16_t k = 0;
  for (uint32_t g = 0; g + 1 < gridCount; ++g) {
    const double zg = gridZ(g);
    if (k < last && std::fabs(zg - z[k]) > std::fabs(z[k + 1] - zg)) ++k;
    order->gridToSlice[g] = k;
  }
  order->gridToSlice[gridCount - 1] = last;

  uint32_t g = 0;
  for (uint16_t s = 0; s < slices_ && g < gridCount; ++s) {
    order->sliceToGrid[s] = static_cast<uint16_t>(g);
    double best = INFINITY;
    for (; g < gridCount && order->gridToSlice[g] == s; ++g) {
      const double distance = std::fabs(gridZ(g) - z[s]);
      if (distance < best) {
        best = distance;
        order->sliceToGrid[s] = static_cast<uint16_t>(g);
      }
    }
  }

  slicePointers_ = std::move(pointers);
  gridSize_[0] = rowLength_;
  gridSize_[1] = rows_;
  gridSize_[2] = static_cast<uint16_t>(gridCount);
  SeatGridSlices();
  geometry->sliceSpacing = spacing;
  geometry->tiltedSliceDistance =
      static_cast<float>(std::cos(Radians(geometry->gantryTilt)) * spacing);
  return true;
}

void MImageVolume::SeatGridSlices() {
  if (!slicePointers_) return;
  const MImageOrder* order = sliceOrder_.Get();
  for (uint32_t g = 0; g < gridSize_[2]; ++g) {
    uint16_t slice = order != nullptr ? order->GetIndex(static_cast<uint16_t>(g)) : 0;
    // The order is shared; whatever a sharer did to it, a pointer stays inside the runs.
    if (slice >= slices_) slice = 0;
    slicePointers_[g] = &runs_[static_cast<uint32_t>(rows_) * slice];
  }
}

bool MImageVolume::CorrectGantryTilt() {
  if (slices_ == 0 || !positions_ || tiltState_ != 0) return false;
  const MGeometryRecord* geometry = geometry_.Get();
  if (geometry == nullptr) return false;
  const float tilt = geometry->gantryTilt;
  const float* z = positions_.get();
  const uint16_t n = slices_;

  tiltTables_.Release();
  MTiltTable* t = tiltTables_.Get();
  if (t == nullptr || !t->Allocate(n)) return false;

  if (tilt == 0.0f) {
    t->untiltedRows = t->tiltedRows = rows_;
    for (uint16_t i = 0; i < n; ++i) t->untiltedPositions[i] = t->correctedPositions[i] = z[i];
    return true;
  }

  const float pixelSize = geometry->pixelSize;
  if (!(pixelSize > 0.0f) || !std::isfinite(pixelSize)) {
    t->Allocate(0);
    return false;
  }
  const double angle = Radians(std::fabs(tilt));
  const float c = static_cast<float>(std::cos(angle));
  const float s = static_cast<float>(std::sin(angle));
  const float perPixel = 1.0f / pixelSize;
  const int32_t largest = TruncateToInt((z[n - 1] - z[0]) * perPixel * s);
  if (largest < 0 || largest > 65535 - rows_) {
    t->Allocate(0);
    return false;
  }
  for (uint16_t i = 0; i < n; ++i) {
    const float d = z[i] - z[0];
    const int32_t shift = TruncateToInt(d * perPixel * s);
    if (shift < 0 || shift > largest) {
      t->Allocate(0);
      return false;
    }
    t->shift[i] = shift;
    t->complement[i] = largest - shift;
    t->untiltedPositions[i] = z[i];
    t->correctedPositions[i] = d * c + z[0];
  }
  t->untiltedRows = rows_;
  t->tiltedRows = static_cast<uint16_t>(rows_ + largest);
  return true;
}

bool MImageVolume::ApplyTiltCorrection(int32_t direction) {
  if (direction < -1 || direction > 1) return false;
  if (direction == tiltState_) return true;
  const MShared<MTiltTable>* body = tiltTables_.GetPtr();
  if (body == nullptr || !runs_ || !positions_) return false;
  const MTiltTable& t = body->GetPayload();
  if (t.sliceCount != slices_ || t.shift == nullptr) return false;
  if (rows_ != (tiltState_ == 0 ? t.untiltedRows : t.tiltedRows)) return false;

  const uint16_t newRows = direction == 0 ? t.untiltedRows : t.tiltedRows;
  std::unique_ptr<MImageRun[]> moved(new (std::nothrow)
                                         MImageRun[static_cast<uint32_t>(newRows) * slices_]);
  if (!moved) return false;
  for (uint16_t i = 0; i < slices_; ++i) {
    const int32_t offset = StateShift(t, direction, i) - StateShift(t, tiltState_, i);
    MImageRun* from = &runs_[static_cast<uint32_t>(rows_) * i];
    MImageRun* to = &moved[static_cast<uint32_t>(newRows) * i];
    for (int32_t r = 0; r < rows_; ++r) {
      const int32_t target = r + offset;
      if (target >= 0 && target < newRows) to[target].MoveFrom(from[r]);
    }
  }
  runs_ = std::move(moved);
  const float* positions = direction == 0 ? t.untiltedPositions : t.correctedPositions;
  for (uint16_t i = 0; i < slices_; ++i) positions_[i] = positions[i];
  rows_ = newRows;
  gridSize_[1] = newRows;
  SeatGridSlices();
  tiltState_ = direction;
  return true;
}

void MImageVolume::Unload() {
  ProgressBeginStep(0.0, 2.0, "Unloading Images");
  runs_.reset();
  ProgressSetPosition(1.0);
  slicePointers_.reset();
  ProgressEndStep();
}

void MImageVolume::FreeAll() {
  runs_.reset();
  slicePointers_.reset();
  positions_.reset();
}
