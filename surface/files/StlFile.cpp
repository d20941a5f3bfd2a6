#include "surface/files/StlFile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/MProgress.h"
#include "foundation/MBinaryFile.h"
#include "foundation/MByteOrder.h"
#include "foundation/Point3.h"
#include "platform/FileSystem.h"
#include "platform/SaveFile.h"
#include "surface/mesh/MTriangleMesh.h"
#include "surface/mesh/MTrianglePool.h"
#include "surface/files/StlFacet.h"

namespace {

// Facets moved per read or write call.
constexpr int32_t kFacetsPerBlock = 1024;
// Bytes IsAsciiStl looks at, and the last offset at which "facet normal" may start.
constexpr int32_t kAsciiProbeBytes = 300;
constexpr int32_t kAsciiProbeLastOffset = 288;

// --- Reports ---------------------------------------------------------------------------------

// A copy of outside text that is safe to quote in a message: at most 40 characters, control
// characters shown as '?'.
MString Quoted(const char* text) {
  MString quoted;
  for (int i = 0; text[i] != '\0' && i < 40; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    quoted += (c < 0x20 || c == 0x7F) ? '?' : static_cast<char>(c);
  }
  return quoted;
}

// Empties the mesh, keeps the counts read so far and the message → false.
bool Fail(MTriangleMesh& mesh, StlReadReport& report, const MString& message) {
  mesh.Clear();
  report.error = message;
  return false;
}

// --- Building the mesh -----------------------------------------------------------------------

// Corner k of the facet in mesh units → false when a coordinate has none.
bool CornerUnits(const StlFacet& facet, int k, int32_t p[3]) {
  for (int axis = 0; axis < 3; ++axis)
    if (!StlToMeshUnits(facet.vertex[k][axis], p[axis])) return false;
  return true;
}

// Whether every vertex coordinate of the facet has a mesh unit value.
bool FitsMeshUnits(const StlFacet& facet) {
  int32_t p[3];
  for (int k = 0; k < 3; ++k)
    if (!CornerUnits(facet, k, p)) return false;
  return true;
}

// Mesh-unit coordinates as words whose unsigned order is the coordinates' signed order.
uint32_t OrderWord(int32_t v) { return static_cast<uint32_t>(v) ^ 0x80000000u; }
int32_t FromOrderWord(uint32_t w) { return static_cast<int32_t>(w ^ 0x80000000u); }

// The corners of a file's facets, made into the mesh's vertices in one go. Reading notes every
// corner; Build then makes one vertex per distinct position and links them all into the vertex
// set in key order in one pass: the set is never searched, and never split in the middle. From
// then on every corner is known by the number of its vertex in key order.
//
// Files list every vertex in about six facets, mostly close together, so noting keeps the
// positions met lately in a small table addressed by their coordinates and gives a repeated
// corner the note it had before; Build merges the repeats that the table missed.
class VertexTable {
 public:
  VertexTable() = default;
  // Deletes the vertices that Build made but could not link into the mesh.
  ~VertexTable() {
    if (!linked_)
      for (HashSetNode* node : nodes_) delete node;
  }
  VertexTable(const VertexTable&) = delete;
  VertexTable& operator=(const VertexTable&) = delete;

  // Makes room for the corners of `facets` facets and for as many positions → false when
  // memory runs out. Noting beyond that still works.
  bool Reserve(size_t facets) {
    try {
      corners_.reserve(3 * facets);
      noted_.reserve(facets);
      return true;
    } catch (const std::bad_alloc&) {
      return false;
    }
  }

  // Notes the next corner → false when memory runs out.
  bool Note(const int32_t p[3]) {
    try {
      if (recent_.empty()) recent_.assign(kRecentSlots, Noted{0, 0, kNoNote});
      const uint64_t zx = (uint64_t(OrderWord(p[2])) << 32) | OrderWord(p[0]);
      const uint32_t y = OrderWord(p[1]);
      Noted& recent = recent_[Slot(p)];
      if (recent.index != kNoNote && recent.zx == zx && recent.y == y) {
        corners_.push_back(recent.index);
        return true;
      }
      if (noted_.size() >= kMaxNotes) return false;
      recent = {zx, y, static_cast<uint32_t>(noted_.size())};
      noted_.push_back(recent);
      corners_.push_back(recent.index);
      return true;
    } catch (const std::bad_alloc&) {
      return false;
    }
  }

  // Makes the vertices of the noted corners in the mesh's empty vertex set, which is marked
  // ordered, and sets the mesh's box around them. With `countUses`, also counts how many
  // facets with three distinct vertices use each vertex. False when memory runs out; the mesh
  // then has no vertex.
  bool Build(MTriangleMesh& mesh, bool countUses) {
    HashSet& set = mesh.VertexSet();
    if (!set.Comparator() &&
        set.Init(CompareVertexKey, HashSet::kDefaultCapacity, HashSet::kDefaultSegmentLimit) < 0)
      return false;
    mesh.SortVertexSet();  // the set is empty: this only marks it ordered
    try {
      std::vector<Noted>().swap(recent_);
      std::sort(noted_.begin(), noted_.end(), [](const Noted& a, const Noted& b) {
        return a.zx != b.zx ? a.zx < b.zx : a.y < b.y;
      });
      // Each note gets the key-order number of its position; noted_ keeps one entry per
      // position.
      std::vector<uint32_t> number(noted_.size());
      size_t distinct = 0;
      for (size_t i = 0; i < noted_.size(); ++distinct) {
        const Noted first = noted_[i];
        for (; i < noted_.size() && noted_[i].zx == first.zx && noted_[i].y == first.y; ++i)
          number[noted_[i].index] = static_cast<uint32_t>(distinct);
        noted_[distinct] = first;
      }
      noted_.resize(distinct);

      // The vertices, allocated in key order so that walking the vertex set walks memory
      // forward.
      nodes_.reserve(distinct);
      for (const Noted& position : noted_) {
        HashSetNode* node = new (std::nothrow) HashSetNode(
            FromOrderWord(static_cast<uint32_t>(position.zx)), FromOrderWord(position.y),
            FromOrderWord(static_cast<uint32_t>(position.zx >> 32)));
        if (!node) return false;
        nodes_.push_back(node);
      }
      std::vector<Noted>().swap(noted_);
      for (uint32_t& corner : corners_) corner = number[corner];
      std::vector<uint32_t>().swap(number);
      if (!set.AppendSortedNodes(nodes_.data(), static_cast<int32_t>(distinct))) return false;
      linked_ = true;
      if (countUses) CountUses();
    } catch (const std::bad_alloc&) {
      return false;
    }
    if (!nodes_.empty()) mesh.ResetBoundingBox();
    return true;
  }

  // After Build: the number of the vertex at a corner (corners counted in the order noted),
  // and the vertex of a number.
  uint32_t Number(size_t corner) const { return corners_[corner]; }
  MVertex* Vertex(uint32_t number) const { return &nodes_[number]->vertex; }
  // After Build with countUses: facets with three distinct vertices that use the vertex, at
  // most 65535.
  uint16_t Uses(uint32_t number) const { return uses_[number]; }

 private:
  static constexpr size_t kRecentSlots = size_t(1) << 16;
  // Notes are numbered in uint32 and the vertex set counts in int32.
  static constexpr size_t kMaxNotes = INT32_MAX;
  static constexpr uint32_t kNoNote = UINT32_MAX;

  // A noted position (z and x, and y, as order words) and the index of the note.
  struct Noted {
    uint64_t zx;
    uint32_t y;
    uint32_t index;
  };

  static size_t Slot(const int32_t p[3]) {
    const uint32_t hash = (static_cast<uint32_t>(p[0]) * 73856093u) ^
                          (static_cast<uint32_t>(p[1]) * 19349663u) ^
                          (static_cast<uint32_t>(p[2]) * 83492791u);
    return (hash ^ (hash >> 16)) & (kRecentSlots - 1);
  }

  void CountUses() {
    uses_.assign(nodes_.size(), 0);
    for (size_t c = 0; c + 2 < corners_.size(); c += 3) {
      const uint32_t a = corners_[c], b = corners_[c + 1], d = corners_[c + 2];
      if (a == b || b == d || a == d) continue;
      for (const uint32_t v : {a, b, d})
        if (uses_[v] < MVertex::kMaxIncident) ++uses_[v];
    }
  }

  std::vector<Noted> noted_;
  // Per corner: the index of its note until Build, then the number of its vertex.
  std::vector<uint32_t> corners_;
  // Notes met lately, by the slot of their position; index kNoNote in an unused slot.
  std::vector<Noted> recent_;
  // The vertices by number; owned here until they are linked into the mesh.
  std::vector<HashSetNode*> nodes_;
  bool linked_ = false;
  std::vector<uint16_t> uses_;
};

// The triangle records of the facets read, in file order, each holding its facet's normal,
// chained through their `next` links. Records still here at the end go back to the pool.
class FacetRecords {
 public:
  FacetRecords() = default;
  ~FacetRecords() {
    while (MTriangle* t = TakeFirst()) MTrianglePool::Give(t);
  }
  FacetRecords(const FacetRecords&) = delete;
  FacetRecords& operator=(const FacetRecords&) = delete;

  // A record from the pool with the normal, at the end of the chain → false when none can be
  // had.
  bool Add(const float normal[3]) {
    MTriangle* t = MTrianglePool::Take();
    if (!t) return false;
    for (int k = 0; k < 3; ++k) t->normal[k] = normal[k];
    if (tail_)
      tail_->next = t;
    else
      head_ = t;
    tail_ = t;
    return true;
  }

  // The first record, unlinked; null when none is left.
  MTriangle* TakeFirst() {
    MTriangle* t = head_;
    if (t) {
      head_ = t->next;
      if (!head_) tail_ = nullptr;
      t->next = nullptr;
    }
    return t;
  }

 private:
  MTriangle* head_ = nullptr;
  MTriangle* tail_ = nullptr;
};

enum class FacetOutcome { kKept, kDropped, kNoRoom };

// Whether a triangle of the mesh already has t's three vertices, in any order. Any of the three
// incident lists holds such a triangle, so the shortest one is searched: the centre of a fan of
// thousands of facets would otherwise be searched once for each of them.
bool RepeatsATriangle(const MTriangle& t) {
  const MVertex* fewest = t.vertex[0];
  for (int k = 1; k < 3; ++k)
    if (t.vertex[k]->count < fewest->count) fewest = t.vertex[k];
  for (uint16_t i = 0; i < fewest->count; ++i) {
    const MTriangle* other = fewest->incident[i];
    if (other->IndexOfVertex(t.vertex[0]) >= 0 && other->IndexOfVertex(t.vertex[1]) >= 0 &&
        other->IndexOfVertex(t.vertex[2]) >= 0)
      return true;
  }
  return false;
}

// Makes facet `facet` (counted from 0, its record t) a triangle of the mesh unless it is
// degenerate or repeats a triangle of the mesh; the record goes back to the pool then. With
// `reserve`, a vertex's incident array is allocated at its first triangle for all the facets
// that use it.
FacetOutcome LinkFacet(MTriangleMesh& mesh, const VertexTable& table, size_t facet, MTriangle* t,
                       bool reserve) {
  uint32_t number[3];
  for (int k = 0; k < 3; ++k) number[k] = table.Number(3 * facet + static_cast<size_t>(k));
  // Equal positions are one vertex, so two equal numbers make a degenerate facet.
  if (number[0] == number[1] || number[1] == number[2] || number[0] == number[2]) {
    MTrianglePool::Give(t);
    return FacetOutcome::kDropped;
  }
  for (int k = 0; k < 3; ++k) t->vertex[k] = table.Vertex(number[k]);
  if (RepeatsATriangle(*t)) {
    MTrianglePool::Give(t);
    return FacetOutcome::kDropped;
  }
  if (reserve)
    for (int k = 0; k < 3; ++k)
      if (t->vertex[k]->capacity == 0)
        t->vertex[k]->ReserveTriangles(
            table.Uses(number[k]));  // failing, it leaves LinkTriangle to grow it
  if (!mesh.LinkTriangle(t)) {
    MTrianglePool::Give(t);
    return FacetOutcome::kNoRoom;
  }
  return FacetOutcome::kKept;
}

bool NoMemory(MTriangleMesh& mesh, StlReadReport& report, const char* name) {
  return Fail(mesh, report, MString("\"%s\" cannot be read: memory ran out", name));
}

// What every reader does to a mesh it filled.
void FinishMesh(MTriangleMesh& mesh, bool trim) {
  mesh.SetCornerPoints();
  if (trim) mesh.TrimIncidentLists();
  mesh.SetUnchangedSinceRead(true);
  mesh.Flags().SetBit0(true);
}

// Keeps a progress step open for the lifetime of the object when asked to.
class ProgressStep {
 public:
  ProgressStep(bool shown, double maximum) : shown_(shown) {
    if (shown_) ProgressBeginStep(0.0, maximum, nullptr);
  }
  ~ProgressStep() {
    if (shown_) ProgressEndStep();
  }
  ProgressStep(const ProgressStep&) = delete;
  ProgressStep& operator=(const ProgressStep&) = delete;

  void Advance(double delta) const {
    if (shown_) ProgressAdvance(delta);
  }
  void SetPosition(double value) const {
    if (shown_) ProgressSetPosition(value);
  }

 private:
  bool shown_;
};

// Makes the recorded facets triangles of the mesh in file order and counts them in the report,
// moving the progress (when given) half a facet for each → true; false with the message when
// the mesh cannot take one.
bool LinkFacets(MTriangleMesh& mesh, const VertexTable& table, FacetRecords& records, bool reserve,
                const char* name, StlReadReport& report, const ProgressStep* progress) {
  size_t facet = 0;
  while (MTriangle* t = records.TakeFirst()) {
    ++report.facetsRead;
    switch (LinkFacet(mesh, table, facet++, t, reserve)) {
      case FacetOutcome::kKept:
        break;
      case FacetOutcome::kDropped:
        ++report.facetsDropped;
        break;
      case FacetOutcome::kNoRoom:
        return Fail(
            mesh, report,
            MString("\"%s\" cannot be read: memory ran out, or a vertex is shared by more than "
                    "65535 facets (facet %d)",
                    name, report.facetsRead));
    }
    if (progress && facet % kFacetsPerBlock == 0) progress->Advance(0.5 * kFacetsPerBlock);
  }
  if (progress) progress->Advance(0.5 * static_cast<double>(facet % kFacetsPerBlock));
  return true;
}

// --- Binary reading --------------------------------------------------------------------------

bool ReadBinaryFacets(MTriangleMesh& mesh, MBinaryFile& file, const char* name,
                      StlReadReport& report, bool withProgress, bool trim) {
  report = StlReadReport();
  mesh.Clear();
  const int32_t length = file.GetLength();
  if (length < 0)
    return Fail(mesh, report, MString("\"%s\" cannot be read: its length cannot be found", name));
  if (length == 0) return Fail(mesh, report, MString("\"%s\" is empty", name));
  if (length < kStlFirstFacetOffset)
    return Fail(mesh, report,
                MString("\"%s\" is no STL file: its %d bytes are too few for the header of 84",
                        name, length));
  uint32_t count = 0;
  if (!file.Seek(kStlCountOffset, 0) || file.Read32(&count, 1) != 1)
    return Fail(mesh, report,
                MString("\"%s\" cannot be read: its facet count cannot be read", name));
  const int32_t capacity = (length - kStlFirstFacetOffset) / kStlFacetBytes;
  if (count > static_cast<uint32_t>(capacity))
    return Fail(mesh, report,
                MString("\"%s\" is damaged: its header announces %u facets, its %d bytes hold %d",
                        name, count, length, capacity));
  const int32_t expected = count == 0 ? capacity : static_cast<int32_t>(count);

  std::vector<uint8_t> block;
  try {
    block.resize(static_cast<size_t>(std::min(expected, kFacetsPerBlock)) * kStlFacetBytes);
  } catch (const std::bad_alloc&) {
    return NoMemory(mesh, report, name);
  }
  const MByteOrder& order = file.GetByteOrder();
  // Reading the facets moves the progress half-way, making their triangles the other half.
  const ProgressStep progress(withProgress, expected);
  VertexTable table;
  FacetRecords records;
  if (!table.Reserve(static_cast<size_t>(expected))) return NoMemory(mesh, report, name);
  if (!file.Seek(kStlFirstFacetOffset, 0))
    return Fail(mesh, report,
                MString("\"%s\" cannot be read: its first facet cannot be reached", name));
  for (int32_t done = 0; done < expected;) {
    const int32_t n = std::min(kFacetsPerBlock, expected - done);
    const int32_t got = file.Read(block.data(), n, kStlFacetBytes);
    if (got != n)
      return Fail(mesh, report,
                  MString("\"%s\" cannot be read: it ends or fails after facet %d of %d", name,
                          done + got, expected));
    for (int32_t i = 0; i < n; ++i) {
      StlFacet facet;
      facet.Decode(block.data() + static_cast<size_t>(i) * kStlFacetBytes, order);
      int32_t p[3];
      for (int k = 0; k < 3; ++k) {
        if (!CornerUnits(facet, k, p))
          return Fail(
              mesh, report,
              MString("\"%s\" cannot be read: facet %d has a coordinate that is no number or "
                      "lies beyond 214748 mm",
                      name, done + i + 1));
        if (!table.Note(p)) return NoMemory(mesh, report, name);
      }
      if (!records.Add(facet.normal)) return NoMemory(mesh, report, name);
    }
    done += n;
    progress.Advance(0.5 * n);
  }
  if (!table.Build(mesh, trim)) return NoMemory(mesh, report, name);
  if (!LinkFacets(mesh, table, records, trim, name, report, &progress)) return false;
  FinishMesh(mesh, trim);
  return true;
}

// --- ASCII reading ---------------------------------------------------------------------------

// The white-space separated words of a text stream, read in blocks.
class TextTokens {
 public:
  // Longest word kept; the rest of a longer word is read and dropped.
  static constexpr size_t kMaxToken = 255;

  explicit TextTokens(FILE* stream) : stream_(stream) {}

  // Reads the next word → false at the end of the text or when reading fails.
  bool Next() {
    length_ = 0;
    int c = Get();
    while (c != EOF && IsSpace(c)) c = Get();
    if (c == EOF) return false;
    while (c != EOF && !IsSpace(c)) {
      if (length_ < kMaxToken) token_[length_++] = static_cast<char>(c);
      c = Get();
    }
    token_[length_] = '\0';
    return true;
  }

  const char* Token() const { return token_; }
  size_t Length() const { return length_; }
  // Bytes taken from the stream so far.
  long long Position() const { return consumed_; }
  bool ReadFailed() const { return failed_; }

  // Whether the word is `lower` or its upper-case form `upper`.
  bool Is(const char* lower, const char* upper) const {
    return std::strcmp(token_, lower) == 0 || std::strcmp(token_, upper) == 0;
  }

 private:
  static bool IsSpace(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

  int Get() {
    if (next_ == end_) {
      if (failed_ || std::feof(stream_)) return EOF;
      end_ = std::fread(buffer_, 1, sizeof buffer_, stream_);
      next_ = 0;
      if (end_ == 0) {
        failed_ = std::ferror(stream_) != 0;
        return EOF;
      }
    }
    ++consumed_;
    return static_cast<unsigned char>(buffer_[next_++]);
  }

  FILE* stream_;
  char buffer_[65536];
  size_t next_ = 0;
  size_t end_ = 0;
  long long consumed_ = 0;
  bool failed_ = false;
  char token_[kMaxToken + 1] = {};
  size_t length_ = 0;
};

// The parse of an ASCII STL text, facet by facet.
class AsciiStlParser {
 public:
  AsciiStlParser(TextTokens& tokens, const char* name) : tokens_(tokens), name_(name) {}

  // Reads the whole text, handing each facet to onFacet (which returns false to stop) → true at
  // a well-formed end; false with `error` set for malformed or cut text, or when onFacet
  // stopped (error then left as it is).
  template <class OnFacet>
  bool Parse(MString& error, OnFacet onFacet) {
    error_ = &error;
    if (!SkipTo("solid", "SOLID"))
      return Fault(MString("\"%s\" is no ASCII STL file: it has no \"solid\"", name_));
    bool ended = false;
    int32_t facets = 0;
    while (tokens_.Next()) {
      if (tokens_.Is("facet", "FACET")) {
        StlFacet facet;
        if (!ReadFacet(facets + 1, facet)) return false;
        ++facets;
        if (!onFacet(facet)) return false;
        ended = false;
      } else if (tokens_.Is("endsolid", "ENDSOLID")) {
        ended = true;
      } else if (tokens_.Is("solid", "SOLID")) {
        ended = false;
      }
      AfterToken();
    }
    if (tokens_.ReadFailed())
      return Fault(MString("\"%s\" cannot be read after facet %d", name_, facets));
    if (!ended)
      return Fault(MString("\"%s\" is cut short: it ends after facet %d without \"endsolid\"",
                           name_, facets));
    return true;
  }

  // Called after every word between facets; the reader follows the position with it.
  void SetProgress(const ProgressStep* progress) { progress_ = progress; }

 private:
  bool Fault(const MString& message) {
    *error_ = message;
    return false;
  }

  void AfterToken() {
    if (progress_ && (++sinceProgress_ & 0xFFF) == 0)
      progress_->SetPosition(static_cast<double>(tokens_.Position()));
  }

  bool SkipTo(const char* lower, const char* upper) {
    while (tokens_.Next())
      if (tokens_.Is(lower, upper)) return true;
    return false;
  }

  // The next word must be the keyword.
  bool Expect(int32_t facet, const char* lower, const char* upper) {
    if (!tokens_.Next()) return CutShort(facet);
    if (tokens_.Is(lower, upper)) return true;
    return Fault(MString("\"%s\" is damaged: facet %d has \"%s\" where \"%s\" belongs", name_,
                         facet, Quoted(tokens_.Token()).c_str(), lower));
  }

  // The next three words must be numbers (the "%f" forms, with an optional sign), finite.
  bool ReadNumbers(int32_t facet, float* values) {
    for (int i = 0; i < 3; ++i) {
      if (!tokens_.Next()) return CutShort(facet);
      const char* first = tokens_.Token();
      const char* last = first + tokens_.Length();
      if (*first == '+' && first + 1 < last && first[1] != '-') ++first;
      float value = 0.0f;
      const auto [end, result] = std::from_chars(first, last, value);
      if (result != std::errc() || end != last || !std::isfinite(value))
        return Fault(MString("\"%s\" is damaged: facet %d has \"%s\" where a number belongs", name_,
                             facet, Quoted(tokens_.Token()).c_str()));
      values[i] = value;
    }
    return true;
  }

  bool CutShort(int32_t facet) {
    if (tokens_.ReadFailed())
      return Fault(MString("\"%s\" cannot be read in facet %d", name_, facet));
    return Fault(MString("\"%s\" is cut short in facet %d", name_, facet));
  }

  bool ReadFacet(int32_t index, StlFacet& facet) {
    if (!Expect(index, "normal", "NORMAL") || !ReadNumbers(index, facet.normal) ||
        !Expect(index, "outer", "OUTER") || !Expect(index, "loop", "LOOP"))
      return false;
    for (auto& vertex : facet.vertex)
      if (!Expect(index, "vertex", "VERTEX") || !ReadNumbers(index, vertex)) return false;
    if (!Expect(index, "endloop", "ENDLOOP") || !Expect(index, "endfacet", "ENDFACET"))
      return false;
    if (!FitsMeshUnits(facet))
      return Fault(
          MString("\"%s\" cannot be read: facet %d has a coordinate that lies beyond "
                  "214748 mm",
                  name_, index));
    return true;
  }

  TextTokens& tokens_;
  const char* name_;
  MString* error_ = nullptr;
  const ProgressStep* progress_ = nullptr;
  uint32_t sinceProgress_ = 0;
};

// The length of the stream's file, 0 when it cannot be measured (used for progress only).
double StreamLength(FILE* stream) {
  const long long start = ftello(stream);
  if (start < 0 || fseeko(stream, 0, SEEK_END) != 0) return 0.0;
  const long long length = ftello(stream);
  fseeko(stream, start, SEEK_SET);
  return length > 0 ? static_cast<double>(length) : 0.0;
}

bool ReadAsciiFacets(MTriangleMesh& mesh, FILE* stream, const char* name, StlReadReport& report) {
  report = StlReadReport();
  mesh.Clear();
  if (std::fseek(stream, 0, SEEK_SET) != 0)
    return Fail(mesh, report, MString("\"%s\" cannot be read from its start", name));

  // The whole text is checked, and the corners and normals noted, before anything is built.
  VertexTable table;
  FacetRecords records;
  {
    auto tokens = std::make_unique<TextTokens>(stream);
    AsciiStlParser parser(*tokens, name);
    const ProgressStep progress(true, StreamLength(stream));
    parser.SetProgress(&progress);
    int32_t facets = 0;
    bool noRoom = false;
    MString error;
    const bool parsed = parser.Parse(error, [&](const StlFacet& facet) {
      int32_t p[3];
      for (int k = 0; k < 3; ++k) {
        CornerUnits(facet, k, p);
        if (!table.Note(p)) {
          noRoom = true;
          return false;
        }
      }
      if (!records.Add(facet.normal)) {
        noRoom = true;
        return false;
      }
      return ++facets < INT32_MAX;
    });
    if (noRoom) return NoMemory(mesh, report, name);
    if (!parsed)
      return Fail(mesh, report,
                  error.GetLength() ? error : MString("\"%s\" holds too many facets", name));
  }
  if (!table.Build(mesh, true)) return NoMemory(mesh, report, name);
  if (!LinkFacets(mesh, table, records, true, name, report, nullptr)) return false;
  FinishMesh(mesh, true);
  return true;
}

// --- Recognising ASCII -----------------------------------------------------------------------

bool HasFacetNormal(const uint8_t* bytes, int32_t n) {
  for (int32_t offset = 0; offset <= kAsciiProbeLastOffset && offset + 12 <= n; ++offset) {
    const char* at = reinterpret_cast<const char*>(bytes + offset);
    if (std::memcmp(at, "facet normal", 12) == 0 || std::memcmp(at, "FACET NORMAL", 12) == 0)
      return true;
  }
  return false;
}

// Whether the bytes hold only text: no control characters but the white-space ones.
bool IsText(const uint8_t* bytes, int32_t n) {
  for (int32_t k = 0; k < n; ++k) {
    const uint8_t c = bytes[k];
    if ((c < 0x20 && !(c >= '\t' && c <= '\r')) || c == 0x7F) return false;
  }
  return true;
}

bool StartsWithSolid(const uint8_t* bytes, int32_t n) {
  int32_t i = 0;
  while (i < n && (bytes[i] == ' ' || (bytes[i] >= '\t' && bytes[i] <= '\r'))) ++i;
  return n - i >= 5 &&
         (std::memcmp(bytes + i, "solid", 5) == 0 || std::memcmp(bytes + i, "SOLID", 5) == 0);
}

// --- Writing ---------------------------------------------------------------------------------

int32_t WriteFacets(const MTriangleMesh& mesh, FILE* stream, int header, bool withProgress) {
  if (!stream) return -1;
  uint32_t facets = 0;
  for (const MTriangle* t = mesh.LiveTriangles().Head(); t; t = t->next)
    if (!t->IsDegenerate()) ++facets;

  const MByteOrder order;
  if (header != 0 && !WriteBinaryStlHeader(stream, facets)) return -1;

  const ProgressStep progress(withProgress, mesh.TriangleCount());
  std::vector<uint8_t> block(static_cast<size_t>(kFacetsPerBlock) * kStlFacetBytes);
  int32_t inBlock = 0;
  int32_t passed = 0;
  const auto flush = [&]() {
    const bool ok = std::fwrite(block.data(), kStlFacetBytes, static_cast<size_t>(inBlock),
                                stream) == static_cast<size_t>(inBlock);
    inBlock = 0;
    return ok;
  };
  for (const MTriangle* t = mesh.LiveTriangles().Head(); t; t = t->next) {
    if (++passed == kFacetsPerBlock) {
      progress.Advance(passed);
      passed = 0;
    }
    if (t->IsDegenerate()) continue;
    StlFacet facet;
    for (int k = 0; k < 3; ++k) {
      facet.normal[k] = t->normal[k];
      facet.vertex[k][0] = MeshUnitsToStl(t->vertex[k]->x);
      facet.vertex[k][1] = MeshUnitsToStl(t->vertex[k]->y);
      facet.vertex[k][2] = MeshUnitsToStl(t->vertex[k]->z);
    }
    facet.Encode(block.data() + static_cast<size_t>(inBlock) * kStlFacetBytes, order);
    if (++inBlock == kFacetsPerBlock && !flush()) return -1;
  }
  progress.Advance(passed);
  if (inBlock > 0 && !flush()) return -1;
  if (std::fflush(stream) != 0 || std::ferror(stream)) return -1;
  return static_cast<int32_t>(facets);
}

}  // namespace

bool IsAsciiStl(FILE* stream) {
  if (!stream || std::fseek(stream, 0, SEEK_SET) != 0) return false;
  uint8_t bytes[kAsciiProbeBytes];
  const size_t n = std::fread(bytes, 1, sizeof bytes, stream);
  return HasFacetNormal(bytes, static_cast<int32_t>(n));
}

bool HoldsAsciiStl(MBinaryFile& file) {
  const int32_t length = file.GetLength();
  if (length < 0) return false;
  uint32_t count = 0;
  if (length >= kStlFirstFacetOffset && file.Seek(kStlCountOffset, 0) &&
      file.Read32(&count, 1) == 1 &&
      kStlFirstFacetOffset + static_cast<int64_t>(kStlFacetBytes) * count == length)
    return false;
  uint8_t bytes[kAsciiProbeBytes];
  if (!file.Rewind()) return false;
  const int32_t n = file.Read(bytes, kAsciiProbeBytes, 1);
  return IsText(bytes, n) && (HasFacetNormal(bytes, n) || StartsWithSolid(bytes, n));
}

bool ReadStlFile(MTriangleMesh& mesh, const char* path, StlReadReport& report) {
  report = StlReadReport();
  const char* name = path ? path : "";
  FILE* stream = vx::platform::OpenFile(name, "rb");
  if (!stream) {
    const int error = vx::platform::IsDirectory(name) ? EISDIR : errno;
    mesh.Clear();
    report.error = MString("\"%s\" cannot be opened: %s", name, std::strerror(error));
    return false;
  }
  return ReadStlFile(mesh, stream, name, report);
}

bool ReadStlFile(MTriangleMesh& mesh, FILE* stream, const char* name, StlReadReport& report) {
  if (!stream) {
    report = StlReadReport();
    return Fail(mesh, report, MString("\"%s\" is not open", name));
  }
  MBinaryFile file;
  file.Attach(stream);
  if (HoldsAsciiStl(file)) {
    file.Close();
    return ReadAsciiStl(mesh, stream, name, report);
  }
  const bool ok = ReadBinaryStl(mesh, file, name, report);
  file.Close();
  std::fclose(stream);
  return ok;
}

bool ReadBinaryStl(MTriangleMesh& mesh, MBinaryFile& file, const char* name,
                   StlReadReport& report) {
  return ReadBinaryFacets(mesh, file, name, report, true, true);
}

bool LoadBinaryStl(MTriangleMesh& mesh, FILE* stream, const char* name, StlReadReport& report) {
  if (!stream) {
    report = StlReadReport();
    return Fail(mesh, report, MString("\"%s\" is not open", name));
  }
  MBinaryFile file;
  file.Attach(stream);
  const bool ok = ReadBinaryFacets(mesh, file, name, report, false, false);
  file.Close();
  std::fclose(stream);
  return ok;
}

bool ReadAsciiStl(MTriangleMesh& mesh, FILE* stream, const char* name, StlReadReport& report) {
  if (!stream) {
    report = StlReadReport();
    return Fail(mesh, report, MString("\"%s\" is not open", name));
  }
  const bool ok = ReadAsciiFacets(mesh, stream, name, report);
  std::fclose(stream);
  return ok;
}

bool WriteBinaryStlHeader(FILE* stream, uint32_t count) {
  uint8_t start[kStlFirstFacetOffset];
  std::memset(start, ' ', kStlHeaderBytes);
  uint32_t stored = count;
  MByteOrder().Swap32(&stored, 1);
  std::memcpy(start + kStlCountOffset, &stored, sizeof stored);
  return std::fwrite(start, 1, sizeof start, stream) == sizeof start;
}

int32_t WriteBinaryStl(const MTriangleMesh& mesh, FILE* stream, int header) {
  return WriteFacets(mesh, stream, header, false);
}

int32_t SaveStl(const MTriangleMesh& mesh, FILE* stream, int header) {
  return WriteFacets(mesh, stream, header, true);
}

bool SaveStlFile(const MTriangleMesh& mesh, const char* path, MString& error) {
  std::string why;
  const bool saved =
      vx::platform::SaveFile(
          path, true, [&mesh](FILE* stream) { return SaveStl(mesh, stream, 1) >= 0; }, why) ==
      vx::platform::SaveResult::kSaved;
  error = why.c_str();
  return saved;
}
