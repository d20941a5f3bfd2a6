#pragma once
// Block-buffered reading and writing of the binary records of layer files over a binary file
// (MBinaryFile): values pass through the file's byte order one field at a time, while the file
// itself is read and written in blocks.
//
// LayerFileReader is bounded by the file's length: every read says whether its bytes are there,
// so a reader can check a count against BytesLeft() before it allocates, and a record cut short
// is a failed read, never a value made up. LayerFileWriter collects what a layer writes and
// hands it to the file in blocks; a write that falls short makes it fail for good.
//
// Both work from the file's current position and leave the file positioned where they stopped
// when they are destroyed. Neither allocates after construction.
//
// LayerStreamWriter is a LayerFileWriter over a C stream opened by the caller (the stream
// functions of the formats): the stream stays open, and Finish hands everything to the system,
// so a full disk shows in its result.
#include <cstdint>
#include <cstring>
#include <memory>

#include "foundation/MBinaryFile.h"

class MString;

class LayerFileReader {
 public:
  static constexpr int32_t kBlockSize = 65536;

  // Reads from the file's current position up to the file's end.
  explicit LayerFileReader(MBinaryFile& file);
  // Leaves the file at Position().
  ~LayerFileReader();
  LayerFileReader(const LayerFileReader&) = delete;
  LayerFileReader& operator=(const LayerFileReader&) = delete;

  // False when the file's position or length could not be told or the buffer not allocated:
  // every read then fails.
  bool IsReady() const { return buffer_ != nullptr; }
  // The file position of the next byte.
  int64_t Position() const { return bufferStart_ + at_; }
  int64_t Length() const { return length_; }
  int64_t BytesLeft() const { return length_ - Position(); }

  // Each reads one value → false, nothing read and the position unchanged, when fewer bytes
  // than the value needs are left (or the file gives fewer than its length promised).
  bool ReadU8(uint8_t& value) {
    if (at_ == count_ && !Fill(1)) return false;
    value = buffer_[at_++];
    return true;
  }
  bool ReadU16(uint16_t& value) { return ReadValue(value, 2); }
  bool ReadI16(int16_t& value) { return ReadValue(value, 2); }
  bool ReadI32(int32_t& value) { return ReadValue(value, 4); }
  bool ReadF32(float& value) { return ReadValue(value, 4); }
  // The bytes the buffer holds from the position on, at least `want` of them (all that are left
  // when fewer are) → their number, `data` pointing at them (valid until the next read); 0 at
  // the end of the file. For readers that take a text apart in place.
  int32_t Window(int32_t want, const uint8_t*& data) {
    if (count_ - at_ < want && count_ - at_ < BytesLeft()) {
      const int64_t left = BytesLeft();
      Fill(int32_t(left < want ? left : want));
    }
    data = buffer_.get() + at_;
    return count_ - at_;
  }
  // Passes over n bytes of the window (0 <= n <= what Window gave).
  void Consume(int32_t n) { at_ += n; }
  // Reads n bytes as they stand → false, nothing read, when fewer are left or n < 0.
  bool ReadBytes(void* bytes, int64_t n);
  // Passes over n bytes → false, the position unchanged, when fewer are left or n < 0.
  bool Skip(int64_t n);
  // Moves to a file position in 0..Length() → false otherwise.
  bool SeekTo(int64_t position);

 private:
  template <class T>
  bool ReadValue(T& value, int32_t size) {
    if (count_ - at_ < size && !Fill(size)) return false;
    std::memcpy(&value, buffer_.get() + at_, size_t(size));
    at_ += size;
    if (identity_) return true;
    if (size == 2) {
      file_.GetByteOrder().Swap16(&value, 1);
    } else {
      file_.GetByteOrder().Swap32(&value, 1);
    }
    return true;
  }
  // Makes at least `need` bytes available from the position → false when they are not there.
  bool Fill(int32_t need);

  MBinaryFile& file_;
  const bool identity_;  // the file's byte order converts nothing
  std::unique_ptr<uint8_t[]> buffer_;
  int64_t bufferStart_ = 0;  // file position of buffer_[0]
  int32_t count_ = 0;        // bytes in the buffer
  int32_t at_ = 0;           // the position inside the buffer
  int64_t length_ = 0;
};

class LayerFileWriter {
 public:
  static constexpr int32_t kBlockSize = 65536;

  // Writes at the file's current position.
  explicit LayerFileWriter(MBinaryFile& file);
  // Hands what is left to the file; call Flush to learn whether that worked.
  ~LayerFileWriter();
  LayerFileWriter(const LayerFileWriter&) = delete;
  LayerFileWriter& operator=(const LayerFileWriter&) = delete;

  void U8(uint8_t value) { Bytes(&value, 1); }
  void U16(uint16_t value) { WriteValue(value, 2); }
  void I16(int16_t value) { WriteValue(value, 2); }
  void I32(int32_t value) { WriteValue(value, 4); }
  void F32(float value) { WriteValue(value, 4); }
  // n bytes as they stand.
  void Bytes(const void* bytes, int64_t n);
  // The characters of a text, without its terminator.
  void Text(const char* text) { Bytes(text, int64_t(std::strlen(text))); }

  // Hands the buffered bytes to the file → false when this or any earlier write fell short
  // (or the buffer could not be allocated).
  bool Flush();
  bool Failed() const { return failed_; }

 private:
  template <class T>
  void WriteValue(T value, int32_t size) {
    if (failed_ || (kBlockSize - count_ < size && !Drain())) return;
    if (!identity_) {
      if (size == 2) {
        file_.GetByteOrder().Swap16(&value, 1);
      } else {
        file_.GetByteOrder().Swap32(&value, 1);
      }
    }
    std::memcpy(buffer_.get() + count_, &value, size_t(size));
    count_ += size;
  }
  // Writes the buffer to the file and empties it → false once a write fell short.
  bool Drain();

  MBinaryFile& file_;
  const bool identity_;  // the file's byte order converts nothing
  std::unique_ptr<uint8_t[]> buffer_;
  int32_t count_ = 0;
  bool failed_ = false;
};

class LayerStreamWriter {
 public:
  // Writes at the stream's position; a null stream makes every write fail.
  explicit LayerStreamWriter(FILE* stream);
  LayerStreamWriter(const LayerStreamWriter&) = delete;
  LayerStreamWriter& operator=(const LayerStreamWriter&) = delete;

  LayerFileWriter& Out() { return out_; }
  bool Failed() const { return stream_ == nullptr || out_.Failed(); }
  // Hands everything written to the system → true when every byte got there.
  bool Finish();

 private:
  FILE* stream_;
  MBinaryFile file_;
  LayerFileWriter out_{file_};
};

// What the stream functions of the formats do when they fail: formats the reason into *error
// when it is given → false, for `return StreamFailure(...)`.
bool StreamFailure(MString* error, const char* format, ...) __attribute__((format(printf, 2, 3)));
