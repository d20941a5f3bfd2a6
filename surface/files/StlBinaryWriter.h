#pragma once
// StlBinaryWriter: writes a binary STL file triangle by triangle while a surface is being
// generated, without holding the surface. The facet count is patched into the header when the
// writer is closed; the file then takes the place of any previous file at the path in one step
// (see ReplacingFile), so the path never shows a file with an unpatched count or a cut tail.
//
// A writer is open from Open to Close; Close may be followed by another Open on the same or
// another path.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/MString.h"
#include "platform/ReplacingFile.h"
#include "surface/files/StlFacet.h"

// The facet StlBinaryWriter writes for a triangle, for given offsets and flip: const, so that
// threads can encode facets side by side and hand them to the writer in order (WriteEncoded).
class StlFacetEncoder {
 public:
  StlFacetEncoder(const float offset[3], bool flip)
      : offset_{offset[0], offset[1], offset[2]}, flip_(flip) {}
  // Encodes the facet of p1, p2, p3 as WriteTriangle describes it into the 50 bytes at `out`
  // → false, with nothing written, when its normal has zero length.
  bool Encode(const float p1[3], const float p2[3], const float p3[3], uint8_t* out) const;

 private:
  float offset_[3];
  bool flip_;
};

class StlBinaryWriter {
 public:
  // Closed writer, offsets (0, 0, 0).
  StlBinaryWriter() = default;
  // Offsets (0, 0, 0), then Open(path, flip); test IsOpen for the outcome.
  StlBinaryWriter(const char* path, bool flip);
  // Closes the writer as Close does when it is still open.
  ~StlBinaryWriter();
  StlBinaryWriter(const StlBinaryWriter&) = delete;
  StlBinaryWriter& operator=(const StlBinaryWriter&) = delete;

  // Closes what is open, stores flip, creates the new file and writes 80 spaces and a count of
  // 0 → true. When the file cannot be created the writer stays closed, the line
  // "Could not open output-file" goes to the standard output, ErrorText names the file and the
  // cause, and the result is false.
  bool Open(const char* path, bool flip);
  // Offsets added to every coordinate written.
  void SetTransform(float dx, float dy, float dz);
  // Writes one facet of the triangle p1, p2, p3 (x, y, z each, mm) after adding the offsets:
  // normal n = (p3 − p2) × (p1 − p2) normalised, vertices p1, p2, p3; with flip the normal
  // negated and the vertices p3, p2, p1 (either way the normal follows the vertex order by the
  // right-hand rule). → true when the facet was taken. A triangle whose normal has zero length
  // is counted as collapsed and not written (false); a closed writer ignores the call (false).
  // When the file cannot be written the writer takes no more facets (false) and Close reports
  // the failure; no box is shown, so that the caller's one message says what failed and why.
  bool WriteTriangle(const float p1[3], const float p2[3], const float p3[3]);
  // The encoder of WriteTriangle's facets with the present offsets and flip.
  StlFacetEncoder Encoder() const { return StlFacetEncoder(offset_, flip_ != 0); }
  // Takes `count` facets encoded by Encoder() (50 bytes each, at `facets`) as if each had been
  // written with WriteTriangle, and counts `collapsed` triangles the encoder refused. → false,
  // as WriteTriangle, when the writer is closed or the file cannot be written.
  bool WriteEncoded(const uint8_t* facets, uint32_t count, uint32_t collapsed);
  // Facets taken since Open (0 once closed).
  uint32_t GetTriangleCount() const { return count_; }
  // Triangles refused since Open because their normal had zero length.
  uint32_t GetCollapsedCount() const { return collapsed_; }
  bool IsOpen() const { return open_ != 0; }

  // When open: writes the count into the header, closes the file and puts it in place, and
  // when triangles collapsed shows the warning "%u occurrences of collapsed triangles"; then
  // open, count and collapsed are 0. → true when the file is complete in its place; false when
  // a write or the replacement failed: a previous file at the path is then unchanged and
  // ErrorText says why. A closed writer gives true.
  bool Close();
  // Why the last Open or Close failed, naming the file; empty after success.
  const char* ErrorText() const { return error_.c_str(); }
  // The reason alone of ErrorText (the system's text); empty as ErrorText.
  const char* Reason() const { return reason_.c_str(); }

 private:
  // Writes the facets gathered in the block → false (failed set) when the write falls short.
  bool FlushBlock();
  void ReportWriteFailure();

  static constexpr int32_t kFacetsPerBlock = 1024;

  uint32_t open_ = 0;
  vx::platform::ReplacingFile file_;
  uint32_t count_ = 0;
  int32_t countPosition_ = 0;
  uint32_t collapsed_ = 0;
  uint8_t flip_ = 0;
  float offset_[3] = {0.0f, 0.0f, 0.0f};

  bool failed_ = false;
  int32_t inBlock_ = 0;
  std::vector<uint8_t> block_;
  MString error_;
  std::string reason_;
};
