/*
 * Checks the sg transport at two levels without SCSI hardware. MapSgIoReply gets hand-built
 * replies and is judged by outcome, status, residual and sense, while SgIoTransport runs on a
 * temporary directory laid out like sysfs with a dev directory beside it. The tests that use such
 * a tree fill it before constructing the transport, and the tree's destructor deletes it. Regular
 * files stand in for device nodes where a command is sent, so a refusal before opening (kNoDevice)
 * can be told from a failing ioctl (kFailed).
 */
#include "platform/SgIoTransport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

namespace vx::platform {
namespace {

// The fields after reply are the expected result. For outcomes other than kCompleted they are all
// zero, even when the reply carried a status or sense.
struct MappingCase {
  const char* name;
  SgIoReply reply;
  ScsiOutcome outcome;
  uint8_t status;
  uint32_t residual;
  uint8_t senseLength;
};

// The integer arguments convert into one another silently, so a swapped host and driver status
// would still compile; keep the order when adding cases.
SgIoReply Reply(int result, int error, uint8_t status, uint16_t host, uint16_t driver,
                uint8_t sense, int32_t residual) {
  SgIoReply reply;
  reply.ioctlResult = result;
  reply.error = error;
  reply.status = status;
  reply.hostStatus = host;
  reply.driverStatus = driver;
  reply.senseWritten = sense;
  reply.residual = residual;
  return reply;
}

// An ioctl, host or driver failure outweighs the SCSI status. Status 2 with driver 0x08 and 18
// sense bytes completes, but the same status and sense with driver 0x27 gives kFailed with both
// dropped.
TEST(SgIoTransportTest, MapsRepliesHostAndDriverBeforeStatus) {
  const MappingCase cases[] = {
      {"good", Reply(0, 0, 0, 0, 0, 0, 0), ScsiOutcome::kCompleted, 0, 0, 0},
      {"good with residual", Reply(0, 0, 0, 0, 0, 0, 1536), ScsiOutcome::kCompleted, 0, 1536, 0},
      {"check with sense", Reply(0, 0, 2, 0, 0x08, 18, 0), ScsiOutcome::kCompleted, 2, 0, 18},
      {"sense capped at 32", Reply(0, 0, 2, 0, 0x08, 60, 0), ScsiOutcome::kCompleted, 2, 0, 32},
      {"busy", Reply(0, 0, 8, 0, 0, 0, 0), ScsiOutcome::kCompleted, 8, 0, 0},
      {"negative residual", Reply(0, 0, 0, 0, 0, 0, -5), ScsiOutcome::kCompleted, 0, 0, 0},
      {"residual above size", Reply(0, 0, 0, 0, 0, 0, 9000), ScsiOutcome::kCompleted, 0, 4096, 0},
      // Status 0 with a host error: the command never ran.
      {"host no connect", Reply(0, 0, 0, 0x01, 0, 0, 0), ScsiOutcome::kNoDevice, 0, 0, 0},
      {"host bus busy", Reply(0, 0, 0, 0x02, 0, 0, 0), ScsiOutcome::kFailed, 0, 0, 0},
      {"host timeout", Reply(0, 0, 0, 0x03, 0, 0, 0), ScsiOutcome::kTimedOut, 0, 0, 0},
      {"host bad target", Reply(0, 0, 0, 0x04, 0, 0, 0), ScsiOutcome::kNoDevice, 0, 0, 0},
      {"host reset", Reply(0, 0, 0, 0x08, 0, 0, 0), ScsiOutcome::kFailed, 0, 0, 0},
      {"host error", Reply(0, 0, 0, 0x07, 0, 0, 0), ScsiOutcome::kFailed, 0, 0, 0},
      {"driver timeout", Reply(0, 0, 0, 0, 0x06, 0, 0), ScsiOutcome::kTimedOut, 0, 0, 0},
      {"driver error", Reply(0, 0, 0, 0, 0x04, 0, 0), ScsiOutcome::kFailed, 0, 0, 0},
      {"driver hard with sense", Reply(0, 0, 2, 0, 0x27, 18, 0), ScsiOutcome::kFailed, 0, 0, 0},
      {"ioctl EIO", Reply(-1, EIO, 0, 0, 0, 0, 0), ScsiOutcome::kFailed, 0, 0, 0},
      {"ioctl ENXIO", Reply(-1, ENXIO, 0, 0, 0, 0, 0), ScsiOutcome::kNoDevice, 0, 0, 0},
      {"ioctl ENODEV", Reply(-1, ENODEV, 0, 0, 0, 0, 0), ScsiOutcome::kNoDevice, 0, 0, 0},
  };
  // Larger than the longest sense length in the table (60), so no case claims bytes beyond the
  // buffer.
  uint8_t sense[64];
  // Byte i holds i + 1, so the last byte of any copied prefix equals its length: with 60 capped to
  // 32, sense[31] must be 32.
  for (int i = 0; i < 64; ++i) sense[i] = uint8_t(i + 1);
  for (const MappingCase& c : cases) {
    SCOPED_TRACE(c.name);
    // 4096 is the transfer size that bounds the residual: 1536 passes unchanged, 9000 becomes 4096
    // and -5 becomes 0.
    const ScsiResult result = MapSgIoReply(c.reply, sense, 4096);
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.residual, c.residual);
    EXPECT_EQ(result.senseLength, c.senseLength);
    // Without sense the index below would be -1.
    if (c.senseLength > 0) {
      EXPECT_EQ(result.sense[c.senseLength - 1], c.senseLength);
    }
    // Host and driver failures arrive with error 0 in the reply, so the mapping has to supply a
    // nonzero error itself.
    if (c.outcome != ScsiOutcome::kCompleted) {
      EXPECT_NE(result.error, 0);
    }
  }
}

// A fake sysfs tree: class/scsi_generic/sgN/device → ../../../devices/H:C:T:L with a type file.
class FakeSysfs {
 public:
  FakeSysfs() {
    // mkdtemp replaces the X characters in place, so this must be a writable array, not a pointer
    // to a literal.
    char pattern[] = "/tmp/vx_sgio_XXXXXX";
    root_ = ::mkdtemp(pattern);
    std::filesystem::create_directories(root_ + "/sys/class/scsi_generic");
    std::filesystem::create_directories(root_ + "/dev");
  }
  ~FakeSysfs() { std::filesystem::remove_all(root_); }
  // A null type leaves out the type file. The address is used unchecked as a directory name, which
  // lets a test plant a malformed one.
  void Add(int number, const char* address, const char* type) {
    const std::string device = root_ + "/sys/devices/" + address;
    std::filesystem::create_directories(device);
    if (type != nullptr) {
      std::FILE* file = std::fopen((device + "/type").c_str(), "w");
      std::fputs(type, file);
      std::fclose(file);
    }
    const std::string node = root_ + "/sys/class/scsi_generic/sg" + std::to_string(number);
    std::filesystem::create_directories(node);
    // The relative target resolves from the sgN directory: three steps up lead to sys, then down
    // into devices.
    std::filesystem::create_symlink(std::string("../../../devices/") + address, node + "/device");
  }
  std::string Sys() const { return root_ + "/sys"; }
  std::string Dev() const { return root_ + "/dev"; }

 private:
  std::string root_;
};

// Nodes are added out of order so that the sorting shows.
TEST(SgIoTransportTest, EnumeratesAdaptersAndNamesInOrder) {
  FakeSysfs tree;
  tree.Add(10, "2:0:3:0", "1\n");
  tree.Add(2, "0:1:5:0", "5\n");
  tree.Add(1, "0:0:4:0", "0\n");
  tree.Add(0, "0:0:1:0", "7\n");
  tree.Add(3, "bad-address", "0\n");  // left out
  tree.Add(4, "0:0:6:0", nullptr);    // no type: left out
  SgIoTransport transport(tree.Sys(), tree.Dev());

  // An adapter is a distinct host and channel pair: 0:0, 0:1 and 2:0 remain once sg3 and sg4 are
  // left out.
  ASSERT_EQ(transport.GetAdapterCount(), 3);
  ScsiAdapterInfo info;
  ASSERT_TRUE(transport.GetAdapterInfo(0, info));
  EXPECT_STREQ(info.adapterId, "host0 ch0");
  // The count is the highest target plus one, not the number of devices: targets 1 and 4 give 5.
  // Counting the typeless target 6 would give 7.
  EXPECT_EQ(info.targetCount, 5);
  ASSERT_TRUE(transport.GetAdapterInfo(1, info));
  EXPECT_STREQ(info.adapterId, "host0 ch1");
  ASSERT_TRUE(transport.GetAdapterInfo(2, info));
  EXPECT_STREQ(info.adapterId, "host2 ch0");
  EXPECT_FALSE(transport.GetAdapterInfo(3, info));

  ASSERT_EQ(transport.GetDeviceNameCount(), 4u);
  EXPECT_EQ(transport.GetDeviceName(0), "sg0");
  EXPECT_EQ(transport.GetDeviceName(1), "sg1");
  EXPECT_EQ(transport.GetDeviceName(2), "sg2");
  // Ordered by number; a plain string sort would put sg10 before sg2.
  EXPECT_EQ(transport.GetDeviceName(3), "sg10");
  ScsiAddress address;
  ASSERT_TRUE(transport.GetDeviceAddress("sg10", address));
  EXPECT_EQ(address.adapter, 2);
  EXPECT_EQ(address.target, 3);
  EXPECT_FALSE(transport.GetDeviceAddress("sg3", address));
  EXPECT_EQ(transport.GetDeviceType({0, 1, 0}), 7);
  EXPECT_EQ(transport.GetDeviceType({0, 4, 0}), 0);
  // The first member is the adapter's index, not its host number: index 1 is host 0, channel 1.
  EXPECT_EQ(transport.GetDeviceType({1, 5, 0}), 5);
  EXPECT_EQ(transport.GetDeviceType({2, 3, 0}), 1);
  EXPECT_EQ(transport.GetDeviceType({0, 2, 0}), -1);
  for (const auto& device : transport.GetDevices()) EXPECT_EQ(device.fd, -1);  // nothing opened
}

TEST(SgIoTransportTest, DeviceWithoutAccessIsNeverOpened) {
  FakeSysfs tree;
  tree.Add(0, "0:0:1:0", "1\n");
  // A regular file where the node would be: opening it would succeed, so a refusal shows that
  // nothing was opened.
  std::FILE* node = std::fopen((tree.Dev() + "/sg0").c_str(), "w");
  std::fclose(node);
  SgIoTransport transport(tree.Sys(), tree.Dev());
  // Access is withdrawn before the first lookup or command; the type then reads -1 although the
  // tree says 1.
  transport.SetDeviceAccess("sg0", false);
  EXPECT_EQ(transport.GetDeviceType({0, 1, 0}), -1);
  const uint8_t cdb[6] = {0x00, 0, 0, 0, 0, 0};
  const ScsiResult result = transport.Execute(0, 1, cdb, 6, ScsiDirection::kNone, nullptr, 0, 300);
  EXPECT_EQ(result.outcome, ScsiOutcome::kNoDevice);
  EXPECT_EQ(transport.GetDevices()[0].fd, -1);
}

// Missing directories count as an empty system, and a command still returns a result instead of
// failing on the absent adapter.
TEST(SgIoTransportTest, NoTreeGivesNoAdapters) {
  SgIoTransport transport("/nonexistent-sys", "/nonexistent-dev");
  EXPECT_EQ(transport.GetAdapterCount(), 0);
  EXPECT_EQ(transport.GetDeviceNameCount(), 0u);
  const uint8_t cdb[6] = {};
  EXPECT_EQ(transport.Execute(0, 0, cdb, 6, ScsiDirection::kNone, nullptr, 0, 300).outcome,
            ScsiOutcome::kNoDevice);
}

// Unlike the test without access, the node here is opened, so the failure comes from the ioctl and
// is kFailed, not kNoDevice.
TEST(SgIoTransportTest, NodeThatIsNoSgDeviceFailsTheCommand) {
  FakeSysfs tree;
  tree.Add(0, "0:0:0:0", "0\n");
  std::FILE* node = std::fopen((tree.Dev() + "/sg0").c_str(), "w");
  std::fclose(node);
  SgIoTransport transport(tree.Sys(), tree.Dev());
  const uint8_t cdb[6] = {};
  const ScsiResult result = transport.Execute(0, 0, cdb, 6, ScsiDirection::kNone, nullptr, 0, 1);
  EXPECT_EQ(result.outcome, ScsiOutcome::kFailed);  // the ioctl refuses a plain file
  EXPECT_NE(result.error, 0);
}

}  // namespace
}  // namespace vx::platform
