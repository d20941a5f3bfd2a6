#pragma once
// A disk of the media tests served by a tgtd of its own over iSCSI: the test writes its disk
// image to ImagePath(), Serve() starts the daemon on it, logs in and installs the iSCSI
// transport, and Device() is the disk at adapter 0, target 0, inquired and past the unit
// attention of the login. The destructor puts the previous transport back, forgets the layer's
// device entries, logs out, stops the daemon and removes the image.
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

#include "import/MAspiLayer.h"
#include "import/MScsiDiskDevice.h"
#include "import/tests/IscsiTransport.h"
#include "platform/tests/TgtTarget.h"

namespace import_test {

class TgtDiskSession {
 public:
  TgtDiskSession() {
    char pattern[] = "/tmp/vx_tgt_disk_XXXXXX";
    if (const char* made = ::mkdtemp(pattern)) directory_ = made;
  }
  ~TgtDiskSession() {
    device_.reset();
    layer_.reset();
    if (transport_) {
      vx::platform::SetScsiTransport(previous_);
      MAspiLayer::GetDeviceEntries().clear();
    }
    transport_.reset();
    if (iscsi_ != nullptr) {
      iscsi_logout_sync(iscsi_);
      iscsi_destroy_context(iscsi_);
    }
    daemon_.reset();
    if (!directory_.empty()) std::filesystem::remove_all(directory_);
  }
  TgtDiskSession(const TgtDiskSession&) = delete;
  TgtDiskSession& operator=(const TgtDiskSession&) = delete;

  // Where the disk image (512-byte blocks) goes; empty when no scratch directory could be made.
  std::string ImagePath() const { return directory_.empty() ? "" : directory_ + "/disk.img"; }

  // False when tgtd cannot start here (the test skips) or the login fails (recorded as a
  // failure); the device's type in the inquiry data is deviceType.
  bool Serve(int deviceType) {
    daemon_.emplace();
    if (directory_.empty() || !daemon_->Start(ImagePath())) return false;
    iscsi_ = vx::platform::tgt::LogIn(*daemon_);
    if (iscsi_ == nullptr) return false;
    transport_.emplace(iscsi_, 1, deviceType);
    previous_ = vx::platform::SetScsiTransport(&*transport_);
    layer_.emplace();
    device_.emplace(MScsiDevice(0, 0, 0));
    device_->Inquiry();
    // The first command after the login meets a unit attention.
    device_->TestUnitReady();
    return true;
  }
  bool LoggedIn() const { return iscsi_ != nullptr; }
  MScsiDiskDevice& Device() { return *device_; }

 private:
  std::string directory_;
  std::optional<vx::platform::tgt::TargetDaemon> daemon_;
  iscsi_context* iscsi_ = nullptr;
  std::optional<IscsiTransport> transport_;
  vx::platform::ScsiTransport* previous_ = nullptr;
  std::optional<MAspiLayer> layer_;
  std::optional<MScsiDiskDevice> device_;
};

}  // namespace import_test
