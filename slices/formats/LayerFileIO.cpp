/*
 * Keeps one block of 65536 bytes between the callers and the file, in each direction. The reader
 * holds a window: buffer_[0] stands at file position bufferStart_, at_ is the next byte and count_
 * the end of what was loaded. Reads call Fill when the window runs out; seeks change just these
 * numbers, and Fill moves the file later. The writer collects bytes and empties its block through
 * Drain, after whose failure nothing more is written.
 */
#include "slices/formats/LayerFileIO.h"

#include <cstdarg>
#include <new>

#include "foundation/MString.h"

LayerFileReader::LayerFileReader(MBinaryFile& file)
    : file_(file), identity_(file.GetByteOrder().IsIdentity()) {
  const int32_t position = file.Tell();
  const int32_t length = file.GetLength();
  if (position < 0 || length < position) return;
  buffer_.reset(new (std::nothrow) uint8_t[kBlockSize]);
  bufferStart_ = position;
  length_ = length;
}

LayerFileReader::~LayerFileReader() {
  // Fill reads ahead, so the file usually stands past the last byte taken; without this seek its
  // next user would start too late.
  if (IsReady()) file_.Seek(int32_t(Position()), 0);
}

bool LayerFileReader::Fill(int32_t need) {
  if (!IsReady() || BytesLeft() < need) return false;
  const int32_t kept = count_ - at_;
  // Joins a value split across two blocks: with 3 of its 4 bytes left, these move to the front and
  // up to 65533 more are read behind them. The ranges can overlap, hence memmove.
  std::memmove(buffer_.get(), buffer_.get() + at_, size_t(kept));
  bufferStart_ += at_;
  at_ = 0;
  count_ = kept;
  const int64_t end = bufferStart_ + count_;
  // The file stands elsewhere after a SeekTo that left the window.
  if (file_.Tell() != end && !file_.Seek(int32_t(end), 0)) return false;
  int64_t wanted = kBlockSize - count_;
  if (wanted > length_ - end) wanted = length_ - end;
  count_ += file_.Read(buffer_.get() + count_, int32_t(wanted), 1);
  return count_ >= need;
}

bool LayerFileReader::ReadBytes(void* bytes, int64_t n) {
  if (!IsReady() || n < 0 || n > BytesLeft()) return false;
  uint8_t* to = static_cast<uint8_t*>(bytes);
  while (n > 0) {
    if (at_ == count_ && !Fill(1)) return false;
    const int64_t piece = n < count_ - at_ ? n : count_ - at_;
    std::memcpy(to, buffer_.get() + at_, size_t(piece));
    at_ += int32_t(piece);
    to += piece;
    n -= piece;
  }
  return true;
}

bool LayerFileReader::Skip(int64_t n) {
  if (!IsReady() || n < 0 || n > BytesLeft()) return false;
  if (n <= count_ - at_) {
    at_ += int32_t(n);
    return true;
  }
  return SeekTo(Position() + n);
}

bool LayerFileReader::SeekTo(int64_t position) {
  if (!IsReady() || position < 0 || position > length_) return false;
  if (position >= bufferStart_ && position <= bufferStart_ + count_) {
    at_ = int32_t(position - bufferStart_);
  } else {
    bufferStart_ = position;
    count_ = at_ = 0;
  }
  return true;
}

LayerFileWriter::LayerFileWriter(MBinaryFile& file)
    : file_(file), identity_(file.GetByteOrder().IsIdentity()) {
  buffer_.reset(new (std::nothrow) uint8_t[kBlockSize]);
  failed_ = buffer_ == nullptr;
}

LayerFileWriter::~LayerFileWriter() { Drain(); }

bool LayerFileWriter::Drain() {
  if (failed_) return false;
  if (count_ > 0 && file_.Write(buffer_.get(), count_, 1) != count_) failed_ = true;
  count_ = 0;
  return !failed_;
}

void LayerFileWriter::Bytes(const void* bytes, int64_t n) {
  const uint8_t* from = static_cast<const uint8_t*>(bytes);
  while (n > 0 && !failed_) {
    if (count_ == kBlockSize && !Drain()) return;
    const int64_t piece = n < kBlockSize - count_ ? n : kBlockSize - count_;
    std::memcpy(buffer_.get() + count_, from, size_t(piece));
    count_ += int32_t(piece);
    from += piece;
    n -= piece;
  }
}

bool LayerFileWriter::Flush() { return Drain(); }

LayerStreamWriter::LayerStreamWriter(FILE* stream) : stream_(stream) {
  // out_ is already built over file_ here, but it first writes to it in Drain, so attaching now is
  // early enough.
  if (stream != nullptr) file_.Attach(stream);
}

bool LayerStreamWriter::Finish() {
  // The block must reach the C stream before fflush can pass it on.
  const bool written = out_.Flush();
  return written && stream_ != nullptr && std::fflush(stream_) == 0 && !std::ferror(stream_);
}

bool StreamFailure(MString* error, const char* format, ...) {
  if (error != nullptr) {
    va_list arguments;
    va_start(arguments, format);
    error->FormatV(format, arguments);
    va_end(arguments);
  }
  return false;
}
