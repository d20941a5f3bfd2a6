#pragma once
// A simulated SCSI target installed as the SCSI layer's transport for one test.
#include <gtest/gtest.h>

#include "import/MAspiLayer.h"
#include "import/MScsiTapeDevice.h"
#include "platform/ScsiSimulator.h"

class SimulatedScsiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = vx::platform::SetScsiTransport(&simulator_);
    MScsiTapeDevice::SetPollDelay(0);
  }
  void TearDown() override {
    vx::platform::SetScsiTransport(previous_);
    MAspiLayer::GetDeviceEntries().clear();
  }

  vx::platform::ScsiSimulator simulator_;
  vx::platform::ScsiTransport* previous_ = nullptr;
};
