/*
 * Encodes triangles as 50-byte facets, gathers them in a block and streams them to a replacement
 * file whose facet count is known only at the end. Open writes the header with a zero count,
 * WriteTriangle and WriteEncoded append facets, and Close flushes the block, patches the count and
 * commits. A failed write sets failed_, which turns away further facets and makes Close abandon
 * the new file.
 */
#include "surface/files/StlBinaryWriter.h"

#include <cerrno>
#include <cmath>
#include <cstring>

#include "foundation/MByteOrder.h"
#include "foundation/MessageBoxes.h"

StlBinaryWriter::StlBinaryWriter(const char* path, bool flip) { Open(path, flip); }

StlBinaryWriter::~StlBinaryWriter() { Close(); }

bool StlBinaryWriter::Open(const char* path, bool flip) {
  Close();
  error_.Empty();
  reason_.clear();
  flip_ = flip ? 1 : 0;
  const char* name = path ? path : "";
  if (!file_.Open(name, true)) {
    std::printf("Could not open output-file\n");
    std::fflush(stdout);
    reason_ = file_.SystemError();
    error_ = MString("\"%s\" cannot be created: %s", name, reason_.c_str());
    return false;
  }
  open_ = 1;
  count_ = 0;
  collapsed_ = 0;
  failed_ = false;
  inBlock_ = 0;
  block_.resize(static_cast<size_t>(kFacetsPerBlock) * kStlFacetBytes);

  FILE* stream = file_.Stream();
  uint8_t header[kStlHeaderBytes];
  std::memset(header, ' ', sizeof header);
  const uint32_t zero = 0;
  if (std::fwrite(header, 1, sizeof header, stream) != sizeof header) {
    ReportWriteFailure();
    // The writer stays open after a failed header write; failed_ makes it refuse facets and Close
    // return false.
    return true;
  }
  countPosition_ = static_cast<int32_t>(std::ftell(stream));
  if (std::fwrite(&zero, sizeof zero, 1, stream) != 1) ReportWriteFailure();
  return true;
}

void StlBinaryWriter::SetTransform(float dx, float dy, float dz) {
  offset_[0] = dx;
  offset_[1] = dy;
  offset_[2] = dz;
}

bool StlFacetEncoder::Encode(const float p1[3], const float p2[3], const float p3[3],
                             uint8_t* out) const {
  float a[3], b[3], c[3];
  for (int k = 0; k < 3; ++k) {
    a[k] = p1[k] + offset_[k];
    b[k] = p2[k] + offset_[k];
    c[k] = p3[k] + offset_[k];
  }
  // With p1 = (1,0,0), p2 = (0,0,0), p3 = (0,1,0) and no offset, u = (0,1,0), v = (1,0,0) and n =
  // (0,0,−1); flip gives (0,0,1) with p1 and p3 swapped.
  const double u[3] = {double(c[0]) - b[0], double(c[1]) - b[1], double(c[2]) - b[2]};
  const double v[3] = {double(a[0]) - b[0], double(a[1]) - b[1], double(a[2]) - b[2]};
  const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                       u[0] * v[1] - u[1] * v[0]};
  const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  // Zero length covers collinear corners as well as repeated ones, including corners that became
  // equal when the offset sum was rounded to float. Leaving here also avoids dividing by zero.
  if (length == 0.0) return false;
  const double scale = flip_ ? -1.0 / length : 1.0 / length;
  StlFacet facet;
  for (int k = 0; k < 3; ++k) {
    facet.normal[k] = static_cast<float>(n[k] * scale);
    facet.vertex[0][k] = flip_ ? c[k] : a[k];
    facet.vertex[1][k] = b[k];
    facet.vertex[2][k] = flip_ ? a[k] : c[k];
  }
  facet.attribute = 0;
  facet.Encode(out, MByteOrder());
  return true;
}

bool StlBinaryWriter::WriteTriangle(const float p1[3], const float p2[3], const float p3[3]) {
  if (!open_ || failed_) return false;
  uint8_t* out = block_.data() + static_cast<size_t>(inBlock_) * kStlFacetBytes;
  if (!Encoder().Encode(p1, p2, p3, out)) {
    ++collapsed_;
    return false;
  }
  ++count_;
  if (++inBlock_ == kFacetsPerBlock) FlushBlock();
  return true;
}

bool StlBinaryWriter::WriteEncoded(const uint8_t* facets, uint32_t count, uint32_t collapsed) {
  if (!open_ || failed_) return false;
  collapsed_ += collapsed;
  if (count == 0) return true;
  // Facets still in the block came earlier, so they must reach the file before this batch, which
  // bypasses the block.
  if (!FlushBlock()) return false;
  if (std::fwrite(facets, kStlFacetBytes, count, file_.Stream()) != count) {
    ReportWriteFailure();
    return false;
  }
  count_ += count;
  return true;
}

bool StlBinaryWriter::FlushBlock() {
  const size_t n = static_cast<size_t>(inBlock_);
  // Reset before any exit, so the next slot index stays inside the block even after a failed
  // write.
  inBlock_ = 0;
  if (failed_ || n == 0) return !failed_;
  if (std::fwrite(block_.data(), kStlFacetBytes, n, file_.Stream()) != n) {
    ReportWriteFailure();
    return false;
  }
  return true;
}

void StlBinaryWriter::ReportWriteFailure() {
  if (failed_) return;
  failed_ = true;
  reason_ = std::strerror(errno ? errno : EIO);
  error_ = MString("\"%s\" could not be written: %s", file_.Path(), reason_.c_str());
}

bool StlBinaryWriter::Close() {
  if (!open_) return true;
  FlushBlock();
  FILE* stream = file_.Stream();
  if (!failed_) {
    uint32_t count = count_;
    MByteOrder().Swap32(&count, 1);
    // A stale errno could otherwise be reported as the cause; the fflush below brings out errors
    // of buffered writes before Commit.
    errno = 0;
    if (std::fseek(stream, countPosition_, SEEK_SET) != 0 ||
        std::fwrite(&count, sizeof count, 1, stream) != 1 || std::fflush(stream) != 0)
      ReportWriteFailure();
  }
  bool ok = false;
  if (failed_) {
    file_.Abandon();
  } else {
    ok = file_.Commit();
    if (!ok) {
      reason_ = file_.SystemError();
      error_ = MString("\"%s\" could not be written: %s", file_.Path(), reason_.c_str());
    }
  }
  if (collapsed_ > 0) WarningBox("%u occurrences of collapsed triangles", collapsed_);
  // error_ and reason_ are left standing, so the caller can still read them after Close.
  open_ = 0;
  count_ = 0;
  collapsed_ = 0;
  failed_ = false;
  return ok;
}
