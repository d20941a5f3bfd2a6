/*
 * Tests the ASPI layer by sending it request blocks and reading the status it writes back into
 * them. Most tests run against the simulator of the fixture, whose log shows which commands
 * reached a device; the last two replace the transport or choose it through the environment. The
 * layer's functions are static, but they serve requests only while a MAspiLayer object lives, so
 * each test creates one before sending. Device entries are static too and outlive that object.
 */
#include "import/MAspiLayer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "import/AspiRequests.h"
#include "import/tests/ScsiTestSupport.h"
#include "platform/SgIoTransport.h"

namespace {

using vx::platform::ScsiAddress;
using vx::platform::ScsiSimulator;

class MAspiLayerTest : public SimulatedScsiTest {};

TEST_F(MAspiLayerTest, WithoutDevicesEveryRequestHasAnInvalidAdapter) {
  MAspiLayer layer;
  EXPECT_TRUE(MAspiLayer::IsAvailable());
  EXPECT_EQ(MAspiLayer::GetAdapterCount(), 0);
  aspi::SRB_HAInquiry inquiry;
  aspi::SRB_GDEVBlock type;
  aspi::SRB_ExecSCSICmd exec;
  // A valid length, so the missing adapter is the only ground for refusing the request.
  exec.SRB_CDBLen = 6;
  void* requests[] = {&inquiry, &type, &exec};
  for (void* request : requests) {
    EXPECT_EQ(MAspiLayer::SendASPI32Command(request), 0u);
    // Byte 1 is the status in every kind of request block, which lets one loop check all three.
    EXPECT_EQ(static_cast<uint8_t*>(request)[1], aspi::SS_INVALID_HA);
  }
  EXPECT_TRUE(simulator_.GetLog().empty());
}

TEST_F(MAspiLayerTest, AnswersAdapterInquiryDeviceTypeAndCommands) {
  ASSERT_TRUE(simulator_.AddSparseDisk({0, 3, 0}, ScsiSimulator::Kind::kWorm, 1024, 100));
  MAspiLayer layer;
  ASSERT_EQ(MAspiLayer::GetAdapterCount(), 1);
  aspi::SRB_HAInquiry inquiry;
  MAspiLayer::SendASPI32Command(&inquiry);
  EXPECT_EQ(inquiry.SRB_Status, aspi::SS_COMP);
  EXPECT_EQ(inquiry.HA_Count, 1);
  EXPECT_EQ(inquiry.HA_Unique[3], 8);
  EXPECT_EQ(std::string(inquiry.HA_ManagerId, 10), "VEXORA SIM");

  aspi::SRB_GDEVBlock type;
  type.SRB_Target = 3;
  MAspiLayer::SendASPI32Command(&type);
  EXPECT_EQ(type.SRB_Status, aspi::SS_COMP);
  // SCSI's device type for write-once media, matching the kind added above.
  EXPECT_EQ(type.SRB_DeviceType, 4);
  // The same block is used again; its status is overwritten by the next call.
  type.SRB_Target = 4;
  MAspiLayer::SendASPI32Command(&type);
  EXPECT_EQ(type.SRB_Status, aspi::SS_NO_DEVICE);

  aspi::SRB_ExecSCSICmd missing;
  missing.SRB_Target = 5;
  missing.SRB_CDBLen = 6;
  MAspiLayer::SendASPI32Command(&missing);
  EXPECT_EQ(missing.SRB_Status, aspi::SS_NO_DEVICE);

  // The buffer has just four bytes, so an unknown command code must be refused without touching
  // anything behind them.
  uint8_t unknown[4] = {0x07, 0, 0, 0};
  MAspiLayer::SendASPI32Command(unknown);
  EXPECT_EQ(unknown[1], aspi::SS_INVALID_CMD);
}

TEST_F(MAspiLayerTest, CopiesOnlyTheSenseBytesAsked) {
  ASSERT_TRUE(simulator_.AddSparseDisk({0, 1, 0}, ScsiSimulator::Kind::kOptical, 512, 10));
  MAspiLayer layer;
  aspi::SRB_ExecSCSICmd request;
  request.SRB_Target = 1;
  request.SRB_Flags = aspi::SRB_DIR_IN;
  request.SRB_CDBLen = 6;
  request.CDBByte[0] = 0x3B;  // not a command of the target: 18 sense bytes come back
  // The filler makes bytes that the layer did not write recognisable.
  std::memset(request.SenseArea, 0xEE, sizeof request.SenseArea);
  MAspiLayer::SendASPI32Command(&request);
  EXPECT_EQ(request.SRB_Status, aspi::SS_ERR);
  // Target status 2 is CHECK CONDITION. The sense data is in fixed format (0x70), and 0x20 in byte
  // 12 stands for an invalid operation code.
  EXPECT_EQ(request.SRB_TargStat, 2);
  EXPECT_EQ(request.SenseArea[0], 0x70);
  EXPECT_EQ(request.SenseArea[12], 0x20);
  EXPECT_EQ(request.SenseArea[13], 0x00);
  EXPECT_EQ(request.SenseArea[14], 0xEE);  // 14 asked: bytes 14 and 15 untouched
  EXPECT_EQ(request.SenseArea[15], 0xEE);
}

TEST_F(MAspiLayerTest, TimeoutsAndTransportOutcomes) {
  const ScsiAddress tape{0, 2, 0};
  ASSERT_TRUE(simulator_.AddTape(tape, 1, false));
  MAspiLayer layer;
  // In SCSI's tape commands 0x01 rewinds and 0x11 spaces over blocks or marks, both of which can
  // move the whole tape; 0x00 is TEST UNIT READY and 0x05 READ BLOCK LIMITS.
  const uint8_t commands[][6] = {
      {0x01, 0, 0, 0, 0, 0}, {0x11, 0, 0, 0, 0, 0}, {0x00, 0, 0, 0, 0, 0}, {0x05, 0, 0, 0, 0, 0}};
  for (const auto& cdb : commands) {
    aspi::SRB_ExecSCSICmd request;
    request.SRB_Target = 2;
    request.SRB_CDBLen = 6;
    std::memcpy(request.CDBByte, cdb, 6);
    MAspiLayer::SendASPI32Command(&request);
  }
  // The log has one entry per command in the order sent, so the indexes below match the table
  // above. An assertion, because a shorter log would be read past its end.
  ASSERT_EQ(simulator_.GetLog().size(), 4u);
  EXPECT_EQ(simulator_.GetLog()[0].timeoutSeconds, 3600u);
  EXPECT_EQ(simulator_.GetLog()[1].timeoutSeconds, 3600u);
  EXPECT_EQ(simulator_.GetLog()[2].timeoutSeconds, 300u);
  EXPECT_EQ(MAspiLayer::TimeoutFor(0x2B), 3600u);

  // The fault is tied to operation code 0x00. The request below sets no command bytes and relies
  // on their starting at zero.
  simulator_.InjectFault(tape, 0x00, ScsiSimulator::Fault::kHostTimeout);
  aspi::SRB_ExecSCSICmd timed;
  timed.SRB_Target = 2;
  timed.SRB_CDBLen = 6;
  MAspiLayer::SendASPI32Command(&timed);
  EXPECT_EQ(timed.SRB_Status, aspi::SS_ABORTED);

  aspi::SRB_ExecSCSICmd badLength;
  badLength.SRB_Target = 2;
  // No SCSI command has three bytes, so the request block itself is refused, with another status
  // than a failed command gets.
  badLength.SRB_CDBLen = 3;
  MAspiLayer::SendASPI32Command(&badLength);
  EXPECT_EQ(badLength.SRB_Status, aspi::SS_INVALID_SRB);
}

TEST_F(MAspiLayerTest, DeviceNamesAndAccess) {
  ASSERT_TRUE(simulator_.AddSparseDisk({0, 1, 0}, ScsiSimulator::Kind::kOptical, 512, 10));
  ASSERT_TRUE(simulator_.AddTape({0, 2, 0}, 1, false));
  // True scans anew; the call with false further down returns the entries as they are, with the
  // access set on them. Neither call needs a MAspiLayer object.
  ASSERT_EQ(MAspiLayer::ScanDosDevices(true), 2u);
  auto& entries = MAspiLayer::GetDeviceEntries();
  EXPECT_STREQ(entries[0].name, "sim0.1");
  EXPECT_STREQ(entries[1].name, "sim0.2");
  entries[1].SetEnable(0);
  EXPECT_EQ(entries[1].access, 0);
  EXPECT_EQ(MAspiLayer::ScanDosDevices(false), 2u);  // kept: access stays 0
  ScsiAddress address;
  EXPECT_FALSE(MAspiLayer::OpenDosDevice(entries[1], address, false));
  ASSERT_TRUE(MAspiLayer::OpenDosDevice(entries[0], address, false));
  EXPECT_EQ(address.target, 1);
  {
    MAspiLayer layer;
    aspi::SRB_ExecSCSICmd request;
    request.SRB_Target = 2;
    request.SRB_CDBLen = 6;
    MAspiLayer::SendASPI32Command(&request);
    EXPECT_EQ(request.SRB_Status, aspi::SS_NO_DEVICE);
    // The log is still empty, so scanning and opening sent no command either.
    EXPECT_TRUE(simulator_.GetLog().empty());  // a name without access is never reached
  }
  // With the layer object gone no adapter is reported, although the simulator still has both
  // devices.
  EXPECT_FALSE(MAspiLayer::IsAvailable());
  EXPECT_EQ(MAspiLayer::GetAdapterCount(), 0);
}

}  // namespace

namespace {

// A system without any sg node: no adapters, and every request names an invalid one.
TEST(MAspiLayerDefaultTest, NoGenericScsiNodes) {
  vx::platform::SgIoTransport none("/nonexistent-sys", "/nonexistent-dev");
  // The transport lives on this test's stack, so the previous one must be put back before the test
  // ends. The inner block makes sure that the layer is gone by then.
  vx::platform::ScsiTransport* previous = vx::platform::SetScsiTransport(&none);
  {
    MAspiLayer layer;
    EXPECT_EQ(MAspiLayer::GetAdapterCount(), 0);
    EXPECT_EQ(MAspiLayer::ScanDosDevices(true), 0u);
    aspi::SRB_HAInquiry inquiry;
    MAspiLayer::SendASPI32Command(&inquiry);
    EXPECT_EQ(inquiry.SRB_Status, aspi::SS_INVALID_HA);
  }
  vx::platform::SetScsiTransport(previous);
}

// VEXORA_SCSI_SIM points the layer at a directory of simulated devices.
TEST(MAspiLayerDefaultTest, SimulatedDevicesFromTheEnvironment) {
  // mkdtemp writes the final name over the X characters, so this must be a writable array.
  char pattern[] = "/tmp/vx_scsi_env_XXXXXX";
  const std::string directory = ::mkdtemp(pattern);
  std::FILE* image = std::fopen((directory + "/mo.dmp").c_str(), "wb");
  std::fputs(std::string(4096, 'm').c_str(), image);
  std::fclose(image);
  std::FILE* description = std::fopen((directory + "/targets.ini").c_str(), "w");
  // The section name gives adapter and target, 1 and 3, as the request below addresses them.
  std::fputs("[1:3]\nkind=optical\nimage=mo.dmp\nblock=1024\nvendor=DUMP\n", description);
  std::fclose(description);
  // The test needs the default choice of transport, so none may be left installed by an earlier
  // test.
  ASSERT_EQ(vx::platform::InstalledScsiTransport(), nullptr);
  ::setenv("VEXORA_SCSI_SIM", directory.c_str(), 1);
  {
    MAspiLayer layer;
    // Adapters are counted from 0, so a device on adapter 1 makes two of them.
    EXPECT_EQ(MAspiLayer::GetAdapterCount(), 2);
    aspi::SRB_GDEVBlock type;
    type.SRB_HaId = 1;
    type.SRB_Target = 3;
    MAspiLayer::SendASPI32Command(&type);
    EXPECT_EQ(type.SRB_Status, aspi::SS_COMP);
    // SCSI's device type for optical memory, from the kind in the description.
    EXPECT_EQ(type.SRB_DeviceType, 7);
  }
  ::unsetenv("VEXORA_SCSI_SIM");
  // The entries outlive the layer; cleared, they do not carry these devices into a later test.
  MAspiLayer::GetDeviceEntries().clear();
  std::remove((directory + "/mo.dmp").c_str());
  std::remove((directory + "/targets.ini").c_str());
  ::rmdir(directory.c_str());
}

}  // namespace
