#pragma once
// What the layer-file tests share: bytes built field by field, layers built in code, whole
// files read back, scratch streams and crossing tables, files written and read through the
// layer-file classes, and the message boxes of a test recorded instead of shown.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "foundation/MFileName.h"
#include "platform/MessageBoxService.h"
#include "slices/MHatchList.h"
#include "slices/MPolylineList.h"
#include "slices/formats/MSliceFile.h"
#include "slices/MSliceLayer.h"
#include "slices/hatching/MSortedIntList.h"
#include "slices/formats/MSortedList.h"

namespace layer_files_test {

// Little-endian bytes appended one field at a time.
class Bytes {
 public:
  Bytes& U16(uint16_t v) {
    Put(&v, 2);
    return *this;
  }
  Bytes& I32(int32_t v) {
    Put(&v, 4);
    return *this;
  }
  Bytes& U32(uint32_t v) {
    Put(&v, 4);
    return *this;
  }
  Bytes& F32(float v) {
    Put(&v, 4);
    return *this;
  }
  Bytes& Text(const std::string& text) {
    bytes_ += text;
    return *this;
  }
  const std::string& str() const { return bytes_; }
  size_t size() const { return bytes_.size(); }

 private:
  void Put(const void* v, size_t n) {
    uint8_t b[4];
    std::memcpy(b, v, n);  // the machine is little-endian, as the formats are
    bytes_.append(reinterpret_cast<const char*>(b), n);
  }
  std::string bytes_;
};

inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteWholeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A closed contour of the points (x, y pairs) with the outer flag.
inline MPolyline* Contour(const std::vector<int32_t>& xy, uint8_t outer) {
  MPolyline* p = new MPolyline;
  p->SetPoints(xy.data(), int32_t(xy.size() / 2));
  p->kind = kPolylineClosed;
  p->outer = outer;
  return p;
}

inline MPolyline* OpenPolyline(const std::vector<int32_t>& xy) {
  MPolyline* p = new MPolyline;
  p->SetPoints(xy.data(), int32_t(xy.size() / 2));
  p->kind = kPolylineOpen;
  return p;
}

inline std::vector<int32_t> PointsOf(const MPolyline& p) {
  return std::vector<int32_t>(p.points, p.points + 2 * p.count);
}

inline std::vector<int32_t> ValuesOf(const MHatch& h) {
  return std::vector<int32_t>(h.values, h.values + h.count);
}

// The square (x0, y0)-(x1, y1), counter-clockwise with y up.
inline std::vector<int32_t> Square(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  return {x0, y0, x1, y0, x1, y1, x0, y1};
}

inline std::vector<int32_t> Reversed(const std::vector<int32_t>& xy) {
  std::vector<int32_t> r;
  for (size_t i = xy.size(); i >= 2; i -= 2) {
    r.push_back(xy[i - 2]);
    r.push_back(xy[i - 1]);
  }
  return r;
}

// Records every message box while alive.
class RecordedBoxes {
 public:
  RecordedBoxes() : scope_(sink_) {}
  const std::vector<vx::platform::ScriptMessageBoxSink::Box>& Boxes() const {
    return sink_.Boxes();
  }
  bool Showed(const std::string& text) const {
    for (const auto& box : sink_.Boxes())
      if (box.text == text) return true;
    return false;
  }

 private:
  vx::platform::ScriptMessageBoxSink sink_;
  vx::platform::ScopedMessageBoxSink scope_;
};

// A scratch stream; Bytes() gives what was written to it.
class Stream {
 public:
  Stream() : file_(std::tmpfile()) {}
  ~Stream() {
    if (file_ != nullptr) std::fclose(file_);
  }
  FILE* get() const { return file_; }
  std::string Bytes() const {
    const long at = std::ftell(file_);
    std::fflush(file_);
    std::fseek(file_, 0, SEEK_END);
    std::string bytes(size_t(std::ftell(file_)), '\0');
    std::rewind(file_);
    if (!bytes.empty()) {
      EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), file_), bytes.size());
    }
    std::fseek(file_, at, SEEK_SET);
    return bytes;
  }
  void Put(const std::string& bytes) {
    std::fwrite(bytes.data(), 1, bytes.size(), file_);
    std::rewind(file_);
  }

 private:
  FILE* file_;
};

inline uint16_t U16At(const std::string& bytes, size_t at) {
  uint16_t v = 0;
  std::memcpy(&v, bytes.data() + at, 2);
  return v;
}

// A table of lines at the keys, each holding the crossings given.
inline void FillTable(MSortedIntList& table,
                      const std::vector<std::pair<int32_t, std::vector<int32_t>>>& lines) {
  for (const auto& [key, crossings] : lines) {
    MSortedIntLine* line = MSortedIntList::Insert(&table, key);
    ASSERT_NE(line, nullptr);
    for (int32_t c : crossings) ASSERT_TRUE(MIntList::InsertSorted(&line->crossings, c));
  }
}

// Writes `layers` in the order given (support generation's: from the top down) through a new
// object of the format `type`, then finishes, ends and closes it → the error of the first step
// that failed, empty when all succeeded.
inline std::string WriteClassFile(uint16_t type, const std::string& path,
                                  const MSliceParams& params,
                                  const std::vector<const MSliceLayer*>& layers) {
  std::unique_ptr<MSliceFile> file = MSliceFile::Create(type);
  if (file == nullptr) return "no such format";
  file->SetParameters(params);
  bool ok = file->OpenWrite(MFileName(path.c_str())) && file->WriteHeader();
  for (const MSliceLayer* layer : layers) ok = ok && file->WriteLayer(*layer, true, true);
  ok = ok && file->Finish() && file->WriteEnd();
  const std::string error = file->GetError();
  if (!file->Close() && ok) return file->GetError();
  return ok ? "" : error;
}

// A file scanned and its layers read through a layer-file class, in ascending height.
struct ReadBack {
  bool scanned = false;
  std::string error;
  ZeroQuad box;
  MSliceParams params;
  std::vector<int32_t> offsets;
  std::vector<std::unique_ptr<MSliceLayer>> layers;
};

inline ReadBack ReadClassFile(uint16_t type, const std::string& path, bool loadHatches = true,
                              uint16_t slot = 3) {
  ReadBack result;
  std::unique_ptr<MSliceFile> file = MSliceFile::Create(type);
  MSortedList list;
  result.scanned = file->OpenRead(MFileName(path.c_str())) && file->Scan(result.box, list, slot);
  result.error = file->GetError();
  file->GetParameters(result.params);
  if (!result.scanned) return result;
  for (const MSliceScanInfo* r = list.First(); r != nullptr; r = MSortedList::Next(r)) {
    result.offsets.push_back(r->Slot(slot).offset);
    auto layer = std::make_unique<MSliceLayer>();
    EXPECT_TRUE(file->File().Seek(r->Slot(slot).offset, 0));
    EXPECT_TRUE(file->ReadLayer(*layer, loadHatches)) << file->GetError();
    EXPECT_EQ(layer->z, r->z);
    result.layers.push_back(std::move(layer));
  }
  file->Close();
  return result;
}

}  // namespace layer_files_test
