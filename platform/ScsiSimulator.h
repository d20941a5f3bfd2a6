#pragma once
// ScsiSimulator: a SCSI target over image files behind the transport seam, answering the
// commands the program's device classes send, byte for byte as they send them.
//
// Disks (fixed, removable, write-once, optical) are raw images of their blocks or sparse block
// maps held in memory (blocks never written read as zeros). Tapes are partitions of records and
// filemarks ending in end of data; a partition loads from a SIMH-style ".tap" file (per record a
// 32-bit little-endian length, the data padded to an even length, the length again; length 0 a
// filemark, 0xFFFFFFFF the end of the medium; class 8 in bits 28 to 31 a record that reads as a
// medium error) and is saved the same way.
//
// Commands: INQUIRY, TEST UNIT READY, START STOP UNIT; for disks READ CAPACITY, READ(6) and
// READ(10); for tapes READ BLOCK LIMITS, REWIND, SPACE (blocks, filemarks, end of data),
// LOCATE(10), READ(6) in fixed and variable mode (filemarks, incorrect length and end of data
// reported in fixed-format sense), and on writable tapes WRITE(6) and WRITE FILEMARKS. Anything
// else is ILLEGAL REQUEST, INVALID COMMAND OPERATION CODE (key 5, ASC 20h). Every CDB is logged;
// faults can be injected per command.
//
// A directory (VEXORA_SCSI_SIM) describes its devices in "targets.ini": one section "[A:T]" per
// device (adapter A, target T, LUN 0) with the keys kind (fixed, removable, worm, optical, tape),
// image (a raw image, disks), block (bytes per block, disks; default 512), partitions (blank-
// separated ".tap" files, tapes), writable (0/1), blockmin/blockmax (tapes; default 1 and
// 16777215), vendor, product, revision. Files are plain names inside the directory.
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ScsiTransport.h"

namespace vx::platform {

// The inquiry texts of a simulated device.
struct SimulatedIdentity {
  std::string vendor = "VEXSIM";
  std::string product = "SIMULATED";
  std::string revision = "1.0";
};

class ScsiSimulator final : public ScsiTransport {
 public:
  enum class Kind : uint8_t { kFixedDisk, kRemovableDisk, kWorm, kOptical, kTape };

  enum class Fault : uint8_t {
    kUnitAttentionMedium,  // CHECK, key 6 ASC 28h (medium may have changed); tape at its start
    kUnitAttentionReset,   // CHECK, key 6 ASC 29h (reset); tape at its start
    kBusy,                 // status BUSY (8)
    kHostTimeout,          // the command times out; the device resets (tape at its start)
    kResidual,             // the command runs, then reports GOOD with `value` bytes not moved
    kNotReady,             // CHECK, key 2 ASC 04h ASCQ 01h (becoming ready)
    kMediumError,          // CHECK, key 3 ASC 11h (unrecovered read error)
  };

  using Identity = SimulatedIdentity;

  struct LoggedCommand {
    ScsiAddress address;
    std::vector<uint8_t> cdb;
    ScsiDirection direction = ScsiDirection::kNone;
    uint32_t size = 0;
    uint32_t timeoutSeconds = 0;
  };

  // One object of a tape partition.
  struct TapeObject {
    bool filemark = false;
    bool bad = false;           // reads as a medium error
    std::vector<uint8_t> data;  // the record's bytes
  };

  ScsiSimulator();
  ~ScsiSimulator() override;
  ScsiSimulator(const ScsiSimulator&) = delete;
  ScsiSimulator& operator=(const ScsiSimulator&) = delete;

  // A disk over the raw image at `path` (block count = its length / blockLength, the rest is
  // ignored) → false when it cannot be opened, the address is taken or the kind is a tape.
  bool AddImageDisk(const ScsiAddress& address, Kind kind, const std::string& path,
                    uint32_t blockLength, const Identity& identity = Identity());
  // A disk of `blockCount` zero blocks held as a sparse map; any block length, 0 and lengths
  // above 65536 included, so that a test can offer a drive that reports them.
  bool AddSparseDisk(const ScsiAddress& address, Kind kind, uint32_t blockLength,
                     uint64_t blockCount, const Identity& identity = Identity());
  // Writes `count` bytes from block `block` on into a sparse disk → false outside it.
  bool WriteBlocks(const ScsiAddress& address, uint64_t block, const void* bytes, size_t count);
  // READ CAPACITY answers this last block address instead of the real one.
  void SetReportedLastBlock(const ScsiAddress& address, uint32_t lastBlock);

  // A tape of `partitions` empty partitions.
  bool AddTape(const ScsiAddress& address, uint32_t partitions, bool writable,
               uint32_t minimumBlock = 1, uint32_t maximumBlock = 0xFFFFFF,
               const Identity& identity = Identity());
  // A tape whose partitions load from the ".tap" files → false, nothing added, when one cannot
  // be read or is malformed (the reason in `error`).
  bool AddTapeFiles(const ScsiAddress& address, const std::vector<std::string>& paths,
                    bool writable, uint32_t minimumBlock, uint32_t maximumBlock,
                    const Identity& identity, std::string& error);
  // Saves partition `partition` as a ".tap" file → false when it cannot be written whole.
  bool SaveTape(const ScsiAddress& address, uint32_t partition, const std::string& path);
  // The objects of a partition (null for no such tape or partition).
  const std::vector<TapeObject>* GetTapePartition(const ScsiAddress& address, uint32_t partition);
  // Appends objects to a partition directly (fixtures).
  bool AppendTapeObject(const ScsiAddress& address, uint32_t partition, TapeObject object);
  // The tape's position: partition and object index.
  bool GetTapePosition(const ScsiAddress& address, uint32_t& partition, uint64_t& object);

  // Loads or unloads the medium of a removable device (disks: TEST UNIT READY then answers NOT
  // READY, MEDIUM NOT PRESENT).
  void SetMediumLoaded(const ScsiAddress& address, bool loaded);

  // The next commands with `opcode` for the device: `skip` of them run normally, then `count`
  // get the fault. `value`: the residual of kResidual.
  void InjectFault(const ScsiAddress& address, uint8_t opcode, Fault fault, uint32_t skip = 0,
                   uint32_t count = 1, uint32_t value = 0);

  const std::vector<LoggedCommand>& GetLog() const { return log_; }
  void ClearLog() { log_.clear(); }
  // The log as text: one line per command, "A:T  <cdb bytes in hex>  <in|out|->  <size>".
  std::string FormatLog() const;

  // Adds the devices that `directory`/targets.ini describes → false with the reason in
  // `error` (the devices of earlier sections stay).
  bool LoadDirectory(const std::string& directory, std::string& error);

  // ScsiTransport
  uint8_t GetAdapterCount() override;
  bool GetAdapterInfo(uint8_t adapter, ScsiAdapterInfo& info) override;
  int GetDeviceType(const ScsiAddress& address) override;
  uint32_t GetDeviceNameCount() override;
  std::string GetDeviceName(uint32_t index) override;
  bool GetDeviceAddress(const char* name, ScsiAddress& address) override;
  void SetDeviceAccess(const char* name, bool access) override;
  ScsiResult Execute(uint8_t adapter, uint8_t target, const uint8_t* cdb, uint8_t cdbLength,
                     ScsiDirection direction, void* data, uint32_t size,
                     uint32_t timeoutSeconds) override;

 private:
  struct Device;
  struct Reply;
  Device* Find(const ScsiAddress& address);
  Device* Add(const ScsiAddress& address, Kind kind, const Identity& identity);
  void RunCommand(Device& device, const uint8_t* cdb, uint8_t cdbLength, uint8_t* data,
                  uint32_t size, Reply& reply);
  void RunDisk(Device& device, const uint8_t* cdb, uint8_t* data, uint32_t size, Reply& reply);
  void RunTape(Device& device, const uint8_t* cdb, uint8_t* data, uint32_t size, Reply& reply);
  void TapeRead(Device& device, const uint8_t* cdb, uint8_t* data, uint32_t size, Reply& reply);
  void TapeWrite(Device& device, const uint8_t* cdb, const uint8_t* data, uint32_t size,
                 Reply& reply);
  void TapeSpace(Device& device, const uint8_t* cdb, Reply& reply);

  std::vector<std::unique_ptr<Device>> devices_;
  std::vector<LoggedCommand> log_;
};

}  // namespace vx::platform
