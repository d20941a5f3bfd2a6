#include "cad/FitProgress.h"

#include <algorithm>

#include "app/MProgress.h"

FitProgress::FitProgress(int threshold, double floorFactor, double previous)
    : threshold_(threshold), floorFactor_(floorFactor), position_(previous) {
  ProgressBeginStep(0.0, 100.0, nullptr);
}

FitProgress::~FitProgress() { ProgressEndStep(); }

void FitProgress::Update(int iteration, double value, double tolerance) {
  // Each candidate only raises the position; one that is not a number fails the comparison.
  const auto raise = [this](double candidate) {
    if (candidate > position_) position_ = std::min(candidate, 100.0);
  };
  if (iteration < threshold_) {
    reference_ = value;
    raise(10.0);
  } else {
    raise(100.0 * (reference_ - value) / (reference_ - tolerance));
    raise(floorFactor_ * iteration);
  }
  ProgressSetPosition(position_);
}
