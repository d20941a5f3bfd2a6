#include "imaging/MRasterIterator.h"

#include <cstddef>
#include <cstring>

bool MRasterIterator::Init(uint8_t* data, uint32_t dimensionCount, const char* code,
                           const uint32_t* sizes) {
  if (dimensionCount > 3 || (dimensionCount != 0 && sizes == nullptr)) {
    return false;
  }
  uint32_t size[3];
  int64_t elements = dimensionCount != 0 ? 1 : 0;
  for (uint32_t k = 0; k < 3; ++k) {
    size[k] = k < dimensionCount ? sizes[k] : (dimensionCount != 0 ? 1 : 0);
    if (k < dimensionCount) {
      elements *= size[k];
      if (elements > INT32_MAX) {
        return false;
      }
    }
  }
  data_ = data;
  current_ = data;
  dimensionCount_ = dimensionCount;
  // Every stride is a product of leading sizes, so none exceeds the element count.
  int64_t stride = 1;
  for (uint32_t k = 0; k < 3; ++k) {
    size_[k] = size[k];
    extent_[k] = size[k];
    stride_[k] = static_cast<int32_t>(stride);
    stride *= size[k];
  }
  if (code != nullptr) {
    std::memcpy(code_, code, 3);
    code_[3] = '\0';
  } else {
    std::memcpy(code_, "RPB", 4);
  }
  return true;
}

bool MRasterIterator::Init(MNdArray<uint8_t>& array) {
  const uint32_t count = array.GetElementCount();
  const MShared<MBuffer<uint8_t>>* body = array.GetDataHandle().GetPtr();
  if (count != 0 && (body == nullptr || body->GetPayload().GetCount() < count)) {
    return false;
  }
  const uint32_t sizes[3] = {array.GetSize(0), array.GetSize(1), array.GetSize(2)};
  return Init(count != 0 ? array.GetData() : nullptr, array.GetDimensionCount(), array.GetCode(),
              sizes);
}

uint8_t* MRasterIterator::First(uint32_t& i, uint32_t& j) const {
  i = 0;
  j = 0;
  if (current_ == nullptr || extent_[0] == 0 || extent_[1] == 0) {
    return nullptr;
  }
  return current_;
}

uint8_t* MRasterIterator::Next(uint8_t* p, uint32_t& i, uint32_t& j) const {
  if (++i < extent_[0]) {
    return p + stride_[0];
  }
  i = 0;
  if (++j >= extent_[1]) {
    j = 0;
    return nullptr;
  }
  // From the row's last element back to its first, then one row on: the pointer never leaves
  // the raster.
  return p - static_cast<ptrdiff_t>(extent_[0] - 1) * stride_[0] + stride_[1];
}

uint8_t* MRasterIterator::ElementAddress(uint32_t i, uint32_t j) const {
  return current_ + static_cast<ptrdiff_t>(i) * stride_[0] + static_cast<ptrdiff_t>(j) * stride_[1];
}

bool MRasterIterator::ReverseAxis(uint32_t axis) {
  if (axis >= 3) {
    return false;
  }
  if (extent_[axis] != 0 && current_ != nullptr) {
    current_ += static_cast<ptrdiff_t>(extent_[axis] - 1) * stride_[axis];
  }
  stride_[axis] = -stride_[axis];
  return true;
}

bool MRasterIterator::PermuteAxes(const uint32_t* order) {
  if (order == nullptr) {
    return false;
  }
  bool seen[3] = {false, false, false};
  for (uint32_t k = 0; k < dimensionCount_; ++k) {
    if (order[k] >= dimensionCount_ || seen[order[k]]) {
      return false;
    }
    seen[order[k]] = true;
  }
  uint32_t extent[3];
  int32_t stride[3];
  for (uint32_t k = 0; k < dimensionCount_; ++k) {
    extent[k] = extent_[order[k]];
    stride[k] = stride_[order[k]];
  }
  for (uint32_t k = 0; k < dimensionCount_; ++k) {
    extent_[k] = extent[k];
    stride_[k] = stride[k];
  }
  return true;
}
