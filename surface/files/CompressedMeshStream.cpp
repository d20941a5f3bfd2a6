/*
 * Stores a triangle mesh as a bounding box, vertex offsets from the box's minimum corner and
 * triangles as index triples, and reads it back. Writer and reader derive the byte widths from the
 * same two numbers, the box's largest extent and the vertex count, so no width is stored and both
 * sides must change together. The writer numbers the vertices as they go out and the triangles
 * then refer to those numbers; the reader keeps the added vertices in an array under the same
 * numbers. Counts from the stream are compared with the bytes left before they size an array or
 * drive a loop.
 */
#include "surface/files/CompressedMeshStream.h"

#include <algorithm>
#include <new>

#include "app/MProgress.h"
#include "foundation/MBinaryFile.h"
#include "surface/mesh/MTriangleMesh.h"

namespace {

constexpr int kBoxBytes = 6 * 4;
constexpr int kCountBytes = 4;

// Writes packed little-endian values through a binary file in blocks.
class PackedWriter {
 public:
  explicit PackedWriter(MBinaryFile& file) : file_(file) {}

  // Takes the low `width` bytes of value, lowest first: 0x012345 at width 3 goes out as 45 23 01.
  // A value that would not fit in the rest of the buffer triggers a flush first; a failed write is
  // only remembered in ok_ and shows in the result of the next Flush.
  void Put(uint32_t value, int width) {
    if (used_ + width > kSize) {
      Flush();
    }
    for (int b = 0; b < width; ++b) {
      buffer_[used_++] = uint8_t(value >> (8 * b));
    }
  }

  // Has to run before anything is written to the file directly, or the buffered bytes would land
  // behind it. The buffer is emptied even when the write falls short, and ok_ then stays false for
  // good.
  bool Flush() {
    if (used_ > 0 && file_.Write8(buffer_, used_) != used_) {
      ok_ = false;
    }
    used_ = 0;
    return ok_;
  }

 private:
  static constexpr int kSize = 65536;
  MBinaryFile& file_;
  uint8_t buffer_[kSize];
  int used_ = 0;
  bool ok_ = true;
};

// Reads packed little-endian values through a binary file in blocks; the caller has checked
// that the bytes it asks for are there, and a short read still fails cleanly.
class PackedReader {
 public:
  explicit PackedReader(MBinaryFile& file) : file_(file) {}

  bool Get(uint32_t& value, int width) {
    if (next_ + width > filled_) {
      if (!Refill()) {
        return false;
      }
      // A refill near the end of the stream may bring some bytes and still too few for this value.
      if (next_ + width > filled_) {
        return false;
      }
    }
    value = 0;
    for (int b = 0; b < width; ++b) {
      value |= uint32_t(buffer_[next_++]) << (8 * b);
    }
    return true;
  }

  // Returns the bytes read ahead but not used to the stream, so the reading ends right after
  // the last value used.
  bool Rewind() { return filled_ == next_ || file_.Seek(next_ - filled_, 1); }

 private:
  // Moves the unread tail to the front and reads on behind it, so that a value straddling two
  // blocks comes out whole: at width 3 a full buffer holds 21845 values and one odd byte that is
  // carried over. Returns false when the file yields nothing more.
  bool Refill() {
    const int kept = filled_ - next_;
    for (int i = 0; i < kept; ++i) {
      buffer_[i] = buffer_[next_ + i];
    }
    filled_ = kept + file_.Read8(buffer_ + kept, kSize - kept);
    next_ = 0;
    return filled_ > kept;
  }

  static constexpr int kSize = 65536;
  MBinaryFile& file_;
  uint8_t buffer_[kSize];
  int filled_ = 0;
  int next_ = 0;
};

// Bytes from the stream's position to its end; −1 when that cannot be told.
int64_t BytesLeft(MBinaryFile& file) {
  const int32_t position = file.Tell();
  const int32_t length = file.GetLength();
  if (position < 0 || length < 0 || length < position) {
    return -1;
  }
  return int64_t(length) - position;
}

}  // namespace

int CompressedWidth(uint64_t extent) {
  if (extent < 256) {
    return 1;
  }
  if (extent < 65536) {
    return 2;
  }
  if (extent <= 16777215) {
    return 3;
  }
  return 4;
}

// Past the allocation of the writer a failed write only clears ok; the loops still run to their
// end, so the progress steps are closed and UnnumberVertices is reached in every case.
bool MTriangleMesh::WriteCompressed(FILE* stream) {
  if (stream == nullptr) {
    return false;
  }
  // The sort fixes the order in which vertices are written and numbered. The box has to be current
  // because offsets are taken from its minimum; a stale one could give negative offsets or offsets
  // too wide for their bytes.
  SortVertexSet();
  ResetBoundingBox();
  MBinaryFile file;
  file.Attach(stream);

  int32_t box[6] = {box_.minX, box_.minY, box_.minZ, box_.maxX, box_.maxY, box_.maxZ};
  uint32_t vertexCount = uint32_t(vertexSet_.Count());
  bool ok = file.Write32(box, 6) == 6 && file.Write32(&vertexCount, 1) == 1;

  // Taken in 64 bits: a box from -2000000000 to 2000000000 has an extent of 4000000000, too large
  // for int32 but still an offset of 4 bytes.
  const int64_t extent =
      std::max<int64_t>({int64_t(box_.maxX) - box_.minX, int64_t(box_.maxY) - box_.minY,
                         int64_t(box_.maxZ) - box_.minZ});
  const int coordinateWidth = CompressedWidth(uint64_t(extent));
  // Large buffers: kept off the stack.
  PackedWriter* writer = new (std::nothrow) PackedWriter(file);
  if (writer == nullptr) {
    return false;
  }

  ProgressBeginStep(0.0, double(vertexCount), "Compressing");
  uint32_t index = 0;
  for (HashSetNode* node = vertexSet_.Head(); node != nullptr; node = node->next) {
    MVertex& v = node->vertex;
    writer->Put(uint32_t(int64_t(v.x) - box_.minX), coordinateWidth);
    writer->Put(uint32_t(int64_t(v.y) - box_.minY), coordinateWidth);
    writer->Put(uint32_t(int64_t(v.z) - box_.minZ), coordinateWidth);
    // The triangles are written by these numbers, so this loop has to finish before theirs starts.
    v.number = index++;
    ProgressSetPosition(double(index));
  }
  ProgressEndStep();
  // The triangle count bypasses the writer, so the buffered vertices must go out first. Flush
  // stands before ok in the condition so that it runs even after an earlier failure.
  ok = writer->Flush() && ok;

  uint32_t triangleCount = uint32_t(live_.Count());
  ok = file.Write32(&triangleCount, 1) == 1 && ok;
  // The width follows the count and not the highest index: 256 vertices take 2 bytes per index
  // although index 255 would fit in one. The reader makes the same choice.
  const int indexWidth = CompressedWidth(vertexCount);
  ProgressBeginStep(0.0, double(triangleCount), "Writing");
  for (const MTriangle* t = live_.Head(); t != nullptr; t = t->next) {
    for (const MVertex* v : t->vertex) {
      writer->Put(v->number, indexWidth);
    }
    ProgressAdvance(1.0);
  }
  ProgressEndStep();
  ok = writer->Flush() && ok;
  delete writer;
  UnnumberVertices();
  return ok;
}

// Replaces the mesh by the one in the stream. The mesh is left empty on every failure, also when
// vertices or triangles had already been added.
bool MTriangleMesh::ReadCompressed(FILE* stream) {
  Clear();
  if (stream == nullptr) {
    return false;
  }
  if (vertexSet_.Comparator() == nullptr &&
      vertexSet_.Init(CompareVertexKey, HashSet::kDefaultCapacity, HashSet::kDefaultSegmentLimit) <
          0) {
    return false;
  }
  MBinaryFile file;
  file.Attach(stream);
  int64_t left = BytesLeft(file);
  int32_t box[6];
  uint32_t vertexCount = 0;
  if (left < kBoxBytes + kCountBytes || file.Read32(box, 6) != 6 ||
      file.Read32(&vertexCount, 1) != 1) {
    return false;
  }
  left -= kBoxBytes + kCountBytes;
  const int64_t extents[3] = {int64_t(box[3]) - box[0], int64_t(box[4]) - box[1],
                              int64_t(box[5]) - box[2]};
  // A maximum below its minimum leaves no valid offset, and would turn into a huge extent in the
  // unsigned conversion below.
  if (extents[0] < 0 || extents[1] < 0 || extents[2] < 0) {
    return false;
  }
  const int coordinateWidth =
      CompressedWidth(uint64_t(std::max<int64_t>({extents[0], extents[1], extents[2]})));
  // Checked before the vertex array is allocated, so a false count cannot ask for more memory than
  // the stream's size justifies. 1000 vertices at width 2 need 6000 bytes, and 4 more for the
  // triangle count.
  const int64_t vertexBytes = int64_t(vertexCount) * 3 * coordinateWidth;
  if (vertexBytes + kCountBytes > left) {
    return false;
  }

  MVertex** vertices = new (std::nothrow) MVertex*[vertexCount > 0 ? vertexCount : 1];
  PackedReader* reader = new (std::nothrow) PackedReader(file);
  bool ok = vertices != nullptr && reader != nullptr;

  if (ok) {
    ProgressBeginStep(0.0, double(vertexCount), "Reading");
    for (uint32_t i = 0; i < vertexCount && ok; ++i) {
      uint32_t offset[3];
      ok = reader->Get(offset[0], coordinateWidth) && reader->Get(offset[1], coordinateWidth) &&
           reader->Get(offset[2], coordinateWidth);
      // The width often has room for more than the extent: with an extent of 200 the byte values
      // 201 to 255 are refused. Within the extent the sum stays at or below the box maximum, so
      // the conversion back to int32 is exact.
      if (!ok || offset[0] > extents[0] || offset[1] > extents[1] || offset[2] > extents[2]) {
        ok = false;
        break;
      }
      vertices[i] =
          AddVertex(int32_t(box[0] + int64_t(offset[0])), int32_t(box[1] + int64_t(offset[1])),
                    int32_t(box[2] + int64_t(offset[2])));
      ok = vertices[i] != nullptr;
      ProgressSetPosition(double(i + 1));
    }
    ProgressEndStep();
  }
  left -= vertexBytes;

  uint32_t triangleCount = 0;
  if (ok) {
    // The reader may already hold these bytes in its buffer, so the count has to come through it
    // and not from the file directly. The bytes 10 02 00 00 (hex) give 528.
    uint32_t bytes[4];
    ok = reader->Get(bytes[0], 1) && reader->Get(bytes[1], 1) && reader->Get(bytes[2], 1) &&
         reader->Get(bytes[3], 1);
    triangleCount = ok ? bytes[0] | bytes[1] << 8 | bytes[2] << 16 | bytes[3] << 24 : 0;
    left -= kCountBytes;
  }
  const int indexWidth = CompressedWidth(vertexCount);
  ok = ok && int64_t(triangleCount) * 3 * indexWidth <= left;

  if (ok) {
    ProgressBeginStep(0.0, double(triangleCount), "Uncompressing");
    for (uint32_t i = 0; i < triangleCount && ok; ++i) {
      uint32_t corner[3];
      // The index checks stand before AddTriangle in the chain, so the array is not read outside
      // its range. A triangle the mesh does not take fails the whole read.
      ok = reader->Get(corner[0], indexWidth) && reader->Get(corner[1], indexWidth) &&
           reader->Get(corner[2], indexWidth) && corner[0] < vertexCount &&
           corner[1] < vertexCount && corner[2] < vertexCount &&
           AddTriangle(vertices[corner[0]], vertices[corner[1]], vertices[corner[2]]) != nullptr;
      ProgressAdvance(1.0);
    }
    ProgressEndStep();
  }
  ok = ok && reader->Rewind();

  delete reader;
  delete[] vertices;
  if (!ok) {
    Clear();
    return false;
  }
  ResetBoundingBox();
  vertexSetOrdered_ = 1;
  unchangedSinceRead_ = 1;
  return true;
}
