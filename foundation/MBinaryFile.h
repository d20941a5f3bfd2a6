#pragma once
// The system's file object: a binary file over a C stdio stream with typed reads and writes
// that convert between the file's byte order and the machine's.
//
// Every file format is read and written through this class or a class derived from it
// (memory file, medium file, typed-header files, chunk container file); derived files
// override the ten virtual operations, which are declared in this order: Read, Write, Open,
// Seek, Tell, Flush, Close, Reopen, GetLength, IsOpen.
//
// Failure is a result: element counts that fall short, false, -1. Nothing shows a message; a
// failed open leaves the text for the caller's message in GetOpenError, naming the path tried.
// Positions and lengths are 32-bit; a file position beyond 2^31 - 1 reads as -1.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>

#include "foundation/MByteOrder.h"

class MFileName;

// One record of an array read or written with MBinaryFile::ReadRecords / WriteRecords. The
// file calls GetAt on the first record of the array to reach the others.
class MBinaryRecord {
 public:
  // The record at `index` of the array this record starts.
  virtual MBinaryRecord* GetAt(int32_t index) = 0;
  // Bytes of one record in the file (at least 1).
  virtual int32_t RecordSize() const = 0;
  // Fills the record from its RecordSize() file bytes.
  virtual void Decode(const uint8_t* bytes) = 0;
  // Writes the record's RecordSize() file bytes.
  virtual void Encode(uint8_t* bytes) const = 0;

 protected:
  ~MBinaryRecord() = default;
};

// VAX F-floating values, decoded into IEEE single precision. Use a plain array of these
// objects; they are only read (Encode leaves the bytes zero).
class MVaxFloatRecords final : public MBinaryRecord {
 public:
  MBinaryRecord* GetAt(int32_t index) override { return this + index; }
  int32_t RecordSize() const override { return 4; }
  void Decode(const uint8_t* bytes) override { value_ = DecodeVaxFloat(bytes); }
  void Encode(uint8_t*) const override {}

  float GetValue() const { return value_; }

  // The IEEE value of the 4 VAX F-floating bytes b0 b1 b2 b3 as stored. An exponent of 0
  // gives 0.0 (VAX reserved operands included).
  static float DecodeVaxFloat(const uint8_t* bytes);

 private:
  float value_ = 0.0f;
};

class MBinaryFile {
 public:
  // Open modes: 0 closed or attached, 1 read "rb", 2 write "wb", 3 read and write "rb+"
  // (created when missing), 4 append "ab".
  enum Mode : uint16_t {
    ModeClosed = 0,
    ModeRead = 1,
    ModeWrite = 2,
    ModeReadWrite = 3,
    ModeAppend = 4,
  };

  static constexpr int32_t kCopyBlockSize = 65536;

  // Closed file, byte order 7/7.
  MBinaryFile() = default;
  // Closes the file (a stream that was attached stays open).
  virtual ~MBinaryFile();
  MBinaryFile(const MBinaryFile&) = delete;
  MBinaryFile& operator=(const MBinaryFile&) = delete;

  // --- The ten virtual operations -------------------------------------------------------

  // Reads up to count elements of `size` bytes → number of whole elements read. Like fread,
  // the bytes of an element that the end of the file cuts are copied and consumed. 0 for a
  // closed file or a count or size of 0 or less.
  virtual int32_t Read(void* buffer, int32_t count, int32_t size);
  // Writes count elements of `size` bytes → number of whole elements written; a write that
  // falls short (disk full, stream error) shows in the count.
  virtual int32_t Write(const void* buffer, int32_t count, int32_t size);
  // Closes whatever is open, then opens the file named `name` in `mode` (1 to 4). The native
  // path is stored as the file's name even when opening fails. A name whose path is empty
  // fails at once; another mode opens nothing. Mode 3 creates a missing file without ever
  // truncating one. → true when open.
  virtual bool Open(const MFileName& name, uint16_t mode);
  // Moves to offset from the start (origin 0), the current position (1) or the end (2)
  // → true on success.
  virtual bool Seek(int32_t offset, int32_t origin);
  // The current position, or -1 (closed, stream error, beyond 2^31 - 1).
  virtual int32_t Tell();
  // Flushes written data to the system → false when that fails. True without a stream.
  virtual bool Flush();
  // Closes an opened stream (an attached one is only forgotten), frees the name, mode 0
  // → false when buffered data could not be written or the close failed.
  virtual bool Close();
  // When `mode` differs from the current one, closes the file and opens its stored name again
  // in `mode` (the position starts anew) → true when open afterwards. A file without stored
  // name cannot be reopened.
  virtual bool Reopen(uint16_t mode);
  // Length of the file, measured through Tell and Seek; the position stays where it was.
  // -1 when it cannot be found.
  virtual int32_t GetLength();
  // True when the object has a stream.
  virtual bool IsOpen() const;

  // --- Opening -----------------------------------------------------------------------------

  // Works on a stream opened elsewhere: closes what is open, then mode 0, no name, byte
  // order 7/7. Closing the object leaves the stream open for its owner.
  void Attach(FILE* stream);

  bool OpenRead(const MFileName& name) { return Open(name, ModeRead); }
  bool OpenWrite(const MFileName& name) { return Open(name, ModeWrite); }
  bool OpenReadWrite(const MFileName& name) { return Open(name, ModeReadWrite); }
  bool OpenAppend(const MFileName& name) { return Open(name, ModeAppend); }

  // Open and mode 1 or 3; open and mode 2 or 3; open and mode 3.
  bool IsReadable() const;
  bool IsWritable() const;
  bool IsReadWrite() const;

  bool Rewind() { return Seek(0, 0); }

  uint16_t GetMode() const { return mode_; }
  // The native path last opened by name, or nullptr.
  const char* GetName() const { return name_; }
  // Why the last open failed, naming the native path it tried: "\"<path>\" cannot be opened
  // for reading: <reason>" (for writing, reading and writing, appending); empty when the last
  // open succeeded or none was tried.
  const char* GetOpenError() const { return openError_.c_str(); }
  // The reason alone of GetOpenError (the system's text, or what kept the path from being
  // tried); empty as GetOpenError.
  const char* GetOpenReason() const { return openReason_.c_str(); }
  // The stream, for code that writes text with the C library directly; nullptr when closed.
  FILE* GetFile() const { return stream_; }

  MByteOrder& GetByteOrder() { return byteOrder_; }
  const MByteOrder& GetByteOrder() const { return byteOrder_; }

  // --- Typed access ------------------------------------------------------------------------
  // Reads → whole items read, converted from file to machine order. Items from the returned
  // count on are not converted; a read of one item leaves it unchanged when it falls short.
  int32_t Read8(int8_t* items, int32_t count) { return Read(items, count, 1); }
  int32_t Read8(uint8_t* items, int32_t count) { return Read(items, count, 1); }
  int32_t Read8(char* items, int32_t count) { return Read(items, count, 1); }
  int32_t Read16(int16_t* items, int32_t count) { return ReadSwapped(items, count, 2); }
  int32_t Read16(uint16_t* items, int32_t count) { return ReadSwapped(items, count, 2); }
  int32_t Read32(int32_t* items, int32_t count) { return ReadSwapped(items, count, 4); }
  int32_t Read32(uint32_t* items, int32_t count) { return ReadSwapped(items, count, 4); }
  int32_t Read32(float* items, int32_t count) { return ReadSwapped(items, count, 4); }
  int32_t Read64(double* items, int32_t count) { return ReadSwapped(items, count, 8); }
  int32_t Read64(int64_t* items, int32_t count) { return ReadSwapped(items, count, 8); }
  int32_t Read64(uint64_t* items, int32_t count) { return ReadSwapped(items, count, 8); }

  // Writes → whole items written. The items are converted to file order in place for the
  // write and back afterwards, so the buffer holds the caller's values again on return.
  int32_t Write8(const int8_t* items, int32_t count) { return Write(items, count, 1); }
  int32_t Write8(const uint8_t* items, int32_t count) { return Write(items, count, 1); }
  int32_t Write8(const char* items, int32_t count) { return Write(items, count, 1); }
  int32_t Write16(int16_t* items, int32_t count) { return WriteSwapped(items, count, 2); }
  int32_t Write16(uint16_t* items, int32_t count) { return WriteSwapped(items, count, 2); }
  int32_t Write32(int32_t* items, int32_t count) { return WriteSwapped(items, count, 4); }
  int32_t Write32(uint32_t* items, int32_t count) { return WriteSwapped(items, count, 4); }
  int32_t Write32(float* items, int32_t count) { return WriteSwapped(items, count, 4); }
  int32_t Write64(double* items, int32_t count) { return WriteSwapped(items, count, 8); }
  int32_t Write64(int64_t* items, int32_t count) { return WriteSwapped(items, count, 8); }
  int32_t Write64(uint64_t* items, int32_t count) { return WriteSwapped(items, count, 8); }

  // Writes the characters of a C string without terminator → true when all were written
  // (an empty or null text writes nothing and succeeds).
  bool WriteString(const char* text);

  // Reads `count` records of records->RecordSize() bytes in one read and lets each record
  // that was read whole decode itself → records read; 0 when the block cannot be allocated.
  int32_t ReadRecords(MBinaryRecord* records, int32_t count);
  // Lets each record encode itself into one block and writes it in one write → records
  // written.
  int32_t WriteRecords(MBinaryRecord* records, int32_t count);

  // --- Copying and text --------------------------------------------------------------------

  // Copies everything from the source's current position to its end, in 64 KB blocks
  // → false when a write falls short (or the block cannot be allocated), true otherwise.
  bool CopyFrom(MBinaryFile& source);
  // Copies n bytes from the source's current position in blocks of at most 64 KB → bytes
  // copied (fewer when the source ends first; 0 for n <= 0), -1 when a write falls short.
  int32_t CopyBytes(MBinaryFile& source, int32_t n);

  // Formatted text through the stream (vfprintf) → true when more than 0 characters were
  // written. False without a stream.
  bool Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  bool VPrintf(const char* format, va_list arguments) __attribute__((format(printf, 2, 0)));

  // Reads forward byte by byte until `text` has been read; the file is then positioned just
  // after it → true. Every occurrence counts, also one that starts inside a partial match.
  // With maximum = -1 there is no limit; otherwise the text must end within the first
  // maximum - length(text) bytes read (false when that is less than 1). Case-insensitive
  // comparison goes through tolower. False at the end of the file or for an empty text.
  bool FindText(const char* text, int32_t maximum, bool caseSensitive);

  // Reads characters into `buffer` (room for maximum + 1) up to one of `delimiters` or a zero
  // byte, which is consumed and not stored; the buffer is terminated → characters stored.
  // When maximum characters are stored, the next byte is consumed and dropped → maximum.
  // When the file ends first, the buffer is emptied, the position goes back to where the call
  // started → -1.
  int32_t ReadUntil(char* buffer, const char* delimiters, int32_t maximum);

 protected:
  // Opens the native `path` in `mode`, storing it as the file's name; what Open and Reopen
  // share.
  bool OpenPath(const char* path, uint16_t mode);
  // For files whose "open" is not a stream (memory files): records the mode.
  void SetMode(uint16_t mode) { mode_ = mode; }
  // Records for GetOpenError that opening `path` in `mode` failed because of `reason`; a null
  // reason takes the system's text for errno.
  void SetOpenError(const char* path, uint16_t mode, const char* reason);
  void ClearOpenError() {
    openError_.clear();
    openReason_.clear();
  }
  void CopyOpenError(const MBinaryFile& other) {
    openError_ = other.openError_;
    openReason_ = other.openReason_;
  }
  // Works on `stream`, which another object owns and closes, as the file `path` open in `mode`
  // (GetName and GetMode tell them); Close only forgets the stream. What was open before is
  // closed as this class closes it; the byte order is kept. → false, nothing attached, when the
  // name cannot be stored.
  bool AttachNamed(FILE* stream, const char* path, uint16_t mode);

 private:
  int32_t ReadSwapped(void* items, int32_t count, int32_t size);
  int32_t WriteSwapped(void* items, int32_t count, int32_t size);
  void Swap(void* items, int32_t count, int32_t size) const;
  bool ReadByte(uint8_t& byte);

  MByteOrder byteOrder_;
  char* name_ = nullptr;
  FILE* stream_ = nullptr;
  uint16_t mode_ = ModeClosed;
  // False for a stream attached from elsewhere, which Close leaves open.
  bool ownsStream_ = false;
  std::string openError_;
  std::string openReason_;
};
