#include "slices/MPolylineList.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "foundation/NumericHelpers.h"
#include "slices/NodeChain.h"
#include "slices/hatching/SegmentCrossings.h"

namespace {

void ExtendOver(MSliceBox& box, const MPolyline& polyline) {
  box.ExtendPairs(polyline.points, polyline.count);
}

}  // namespace

MPolylineList::~MPolylineList() { DeleteChain(head); }

MPolylineList::MPolylineList(MPolylineList&& other) noexcept { TakeChainOf(*this, other); }

MPolylineList& MPolylineList::operator=(MPolylineList&& other) noexcept {
  if (this != &other) {
    DeleteChain(head);
    TakeChainOf(*this, other);
  }
  return *this;
}

void MPolylineList::Init() {
  DeleteChain(head);
  box.Reset();
  count = 0;
  head = nullptr;
}

void MPolylineList::Clear() {
  if (count == 0 && head == nullptr) return;
  Init();
}

void MPolylineList::AddHead(MPolyline* polyline) {
  polyline->next = head;
  head = polyline;
  ++count;
  ExtendOver(box, *polyline);
}

bool MPolylineList::AddCopy(const MPolyline& polyline) {
  MPolyline* copy = MPolyline::CreateCopy(polyline);
  if (copy == nullptr) return false;
  AddHead(copy);
  return true;
}

bool MPolylineList::AddOuterCopies(const MPolylineList& other) {
  // The copies are chained first and pushed only once all exist; pushing one by one gives the
  // same reversed order, so the chain is built reversed here.
  MPolyline* chain = nullptr;
  MPolyline* chainTail = nullptr;
  int32_t copied = 0;
  for (const MPolyline* node = other.head; node != nullptr; node = node->next) {
    if (node->outer == 0) continue;
    MPolyline* copy = MPolyline::CreateCopy(*node);
    if (copy == nullptr) {
      DeleteChain(chain);
      return false;
    }
    copy->next = chain;
    chain = copy;
    if (chainTail == nullptr) chainTail = copy;
    ++copied;
  }
  if (chain == nullptr) return true;
  for (const MPolyline* node = chain; node != nullptr; node = node->next) ExtendOver(box, *node);
  chainTail->next = head;
  head = chain;
  count += copied;
  return true;
}

bool MPolylineList::TakeAll(MPolylineList& other) {
  if (&other == this) return true;
  if (other.head != nullptr) AppendChain(head, other.head);
  count += other.count;
  box.Unite(other.box);
  other.head = nullptr;
  other.count = 0;
  other.box.Reset();
  return true;
}

bool MPolylineList::Copy(const MPolylineList& other) {
  if (&other == this) return true;
  MPolyline* chain = nullptr;
  MPolyline** link = &chain;
  int32_t copied = 0;
  for (const MPolyline* node = other.head; node != nullptr && copied < other.count;
       node = node->next) {
    MPolyline* copy = MPolyline::CreateCopy(*node);
    if (copy == nullptr) {
      DeleteChain(chain);
      return false;
    }
    *link = copy;
    link = &copy->next;
    ++copied;
  }
  DeleteChain(head);
  head = chain;
  box = other.box;
  count = copied;
  return true;
}

MPolyline* MPolylineList::Remove(MPolyline* previous, MPolyline* node) {
  return RemoveNode(*this, previous, node);
}

void MPolylineList::Reverse() { ReverseChain(head); }

void MPolylineList::ComputeOrientations() {
  for (MPolyline* node = head; node != nullptr; node = node->next) {
    if (node->kind == kPolylineClosed) node->orientation = MPolyline::IsPositive(node) ? 1 : 0;
  }
}

void MPolylineList::OrientNegative() {
  for (MPolyline* node = head; node != nullptr; node = node->next) {
    if (node->kind == kPolylineClosed && MPolyline::IsPositive(node)) node->Reverse();
  }
}

void MPolylineList::OrientPositive() {
  for (MPolyline* node = head; node != nullptr; node = node->next) {
    if (node->kind == kPolylineClosed && !MPolyline::IsPositive(node)) node->Reverse();
  }
}

void MPolylineList::UpdateBox() {
  box.Reset();
  for (const MPolyline* node = head; node != nullptr; node = node->next) ExtendOver(box, *node);
}

// --- Outer and inner contours --------------------------------------------------------------------

// Outer/inner classification of the closed contours of a polyline list by scan lines.
//
// Every closed contour puts one scan line through the middle of its first segment that is
// longer than 2 units along the pass's axis. All contours are then walked and their crossings
// with every line recorded with the contour's number. Counting the crossings of a line from
// either end, the k-th carries +1 for odd k and -1 for even k, and the first crossing of each
// contour adds its sign to that contour's sum: an outer contour is met first (+1), a hole
// behind one boundary (-1), an island inside a hole behind two (+1). A sum >= 0 is outer.
//
// Lines of equal position collect equal crossings, so each position is kept once with the
// number of contours that asked for it as its weight. Crossings are gathered unsorted and
// sorted once per line: by coordinate, and among equal coordinates the later one first, the
// order that inserting each before its equals gives.

namespace {

enum class Axis { X, Y };

struct Crossing {
  int32_t coordinate;
  int32_t contour;
  int64_t sequence;  // order of recording
};

struct ScanLine {
  int32_t key = 0;
  ScanLine* prev = nullptr;
  ScanLine* next = nullptr;
  int64_t weight = 0;             // how many contours put a line here
  Crossing* crossings = nullptr;  // this line's part of the set's crossing block
  int64_t count = 0;
};

struct FreeBlock {
  void operator()(void* block) const { std::free(block); }
};

template <class T>
T* AllocateArray(size_t n) {
  return static_cast<T*>(std::calloc(n == 0 ? 1 : n, sizeof(T)));
}

// The distinct scan positions in ascending order between two sentinel lines (INT32_MIN and
// INT32_MAX), linked like the lines of a crossing table, with the crossings of all lines in one
// block: the walks are run once to count the crossings of every line and once to record them.
class ScanLineSet {
 public:
  ScanLineSet() = default;
  ~ScanLineSet() {
    std::free(block_);
    std::free(lines_);
  }
  ScanLineSet(const ScanLineSet&) = delete;
  ScanLineSet& operator=(const ScanLineSet&) = delete;

  // `keys` (n values) is sorted in place. False when memory ran out.
  bool Build(int32_t* keys, int32_t n) {
    std::sort(keys, keys + n);
    int32_t distinct = 0;
    for (int32_t i = 0; i < n; ++i) {
      if (i == 0 || keys[i] != keys[i - 1]) ++distinct;
    }
    size_ = distinct + 2;
    lines_ = AllocateArray<ScanLine>(size_t(size_));
    if (lines_ == nullptr) {
      size_ = 0;
      return false;
    }
    lines_[0].key = INT32_MIN;
    lines_[size_ - 1].key = INT32_MAX;
    int32_t at = 0;
    for (int32_t i = 0; i < n; ++i) {
      if (i == 0 || keys[i] != keys[i - 1]) lines_[++at].key = keys[i];
      ++lines_[at].weight;
    }
    for (int32_t i = 0; i < size_; ++i) {
      lines_[i].prev = i > 0 ? &lines_[i - 1] : nullptr;
      lines_[i].next = i + 1 < size_ ? &lines_[i + 1] : nullptr;
    }
    return true;
  }

  // The first real line (the high sentinel when there is none) and the high sentinel.
  ScanLine* Begin() const { return size_ > 0 ? &lines_[1] : nullptr; }
  ScanLine* End() const { return size_ > 0 ? &lines_[size_ - 1] : nullptr; }
  int32_t RealLineCount() const { return size_ > 2 ? size_ - 2 : 0; }

  // Counting walk.
  void Count(ScanLine* line) { ++line->count; }

  // Gives every line its part of one block as large as the counts ask and sets the counts back
  // to 0 for the recording walk. False when memory ran out.
  bool Reserve() {
    int64_t total = 0;
    for (ScanLine* line = Begin(); line != End(); line = line->next) total += line->count;
    block_ = AllocateArray<Crossing>(size_t(total));
    if (block_ == nullptr) return false;
    int64_t offset = 0;
    for (ScanLine* line = Begin(); line != End(); line = line->next) {
      line->crossings = block_ + offset;
      offset += line->count;
      line->count = 0;
    }
    return true;
  }

  // Recording walk: the same walk as the counting one, so every line has room.
  void Record(ScanLine* line, int32_t coordinate, int32_t contour) {
    line->crossings[line->count++] = Crossing{coordinate, contour, sequence_++};
  }

  void SortCrossings() {
    for (ScanLine* line = Begin(); line != End(); line = line->next) {
      std::sort(line->crossings, line->crossings + line->count,
                [](const Crossing& a, const Crossing& b) {
                  return a.coordinate != b.coordinate ? a.coordinate < b.coordinate
                                                      : a.sequence > b.sequence;
                });
    }
  }

 private:
  ScanLine* lines_ = nullptr;
  int32_t size_ = 0;
  Crossing* block_ = nullptr;
  int64_t sequence_ = 0;
};

// The crossing x of the horizontal line y = key with the segment, through y = m x + b.
int32_t CrossingOnHorizontal(int32_t key, int32_t y0, int32_t x0, int32_t y1, int32_t x1) {
  if (x0 == x1) return x0;
  const float m = float(int64_t(y1) - y0) / float(int64_t(x1) - x0);
  const float b = float(y0) - m * float(x0);
  return RoundToInt((float(key) - b) / m);
}

// The scan position of a contour: the halved sum of the end coordinates of its first segment
// (closing segment excluded) whose ends differ by more than 2 along the axis; false when there
// is none.
bool ScanPosition(const MPolyline& contour, Axis axis, int32_t* position) {
  const int offset = axis == Axis::X ? 0 : 1;
  for (int32_t k = 0; k + 1 < contour.count; ++k) {
    const int64_t a = contour.points[2 * k + offset];
    const int64_t b = contour.points[2 * (k + 1) + offset];
    const int64_t difference = a < b ? b - a : a - b;
    if (difference > 2) {
      *position = int32_t((a + b) / 2);
      return true;
    }
  }
  return false;
}

// The scan positions of the contours, in list order, into `keys`; a contour without a position
// of its own repeats the last one found. A line at 0 is moved to 1: a layer centred on the
// origin often has its scan positions there, and leaving those lines out would leave its holes
// uncounted. Returns the number of positions.
int32_t GatherScanPositions(const MPolylineList& list, Axis axis, int32_t* keys) {
  int32_t n = 0;
  bool havePosition = false;
  int32_t position = 0;
  for (const MPolyline* node = list.head; node != nullptr; node = node->next) {
    if (node->kind != kPolylineClosed) continue;
    int32_t own = 0;
    if (ScanPosition(*node, axis, &own)) {
      position = own;
      havePosition = true;
    }
    if (havePosition) keys[n++] = position == 0 ? 1 : position;
  }
  return n;
}

// Walks every closed contour with its number and hands each crossing to
// `add(line, coordinate, contour)`.
template <class Add>
void WalkContours(const MPolylineList& list, Axis axis, const ScanLineSet& lines,
                  ScanLine* const* index, Add add) {
  segment_crossings::Collector<ScanLine> collector(
      lines.Begin(),
      segment_crossings::LineIndex<ScanLine>(index, lines.RealLineCount(), lines.End()));
  int32_t number = 0;
  for (const MPolyline* node = list.head; node != nullptr; node = node->next) {
    if (node->kind != kPolylineClosed) continue;
    auto addOne = [&add, number](ScanLine* line, int32_t coordinate) {
      add(line, coordinate, number);
      return true;
    };
    if (axis == Axis::X) {
      segment_crossings::WalkContour(collector, node->points, node->count, false,
                                     segment_crossings::CrossingAlongLine, addOne);
    } else {
      segment_crossings::WalkContour(collector, node->points, node->count, true,
                                     CrossingOnHorizontal, addOne);
    }
    ++number;
  }
}

bool CollectCrossings(const MPolylineList& list, Axis axis, ScanLineSet* lines) {
  const int32_t realLines = lines->RealLineCount();
  std::unique_ptr<ScanLine*, FreeBlock> index(AllocateArray<ScanLine*>(size_t(realLines)));
  if (!index) return false;
  int32_t at = 0;
  for (ScanLine* line = lines->Begin(); line != lines->End(); line = line->next)
    index.get()[at++] = line;

  WalkContours(list, axis, *lines, index.get(),
               [lines](ScanLine* line, int32_t, int32_t) { lines->Count(line); });
  if (!lines->Reserve()) return false;
  WalkContours(list, axis, *lines, index.get(),
               [lines](ScanLine* line, int32_t coordinate, int32_t contour) {
                 lines->Record(line, coordinate, contour);
               });
  lines->SortCrossings();
  return true;
}

// Adds, line by line, the weighted sign of the first crossing of each contour, counted from one
// end of the line (`fromEnd`: from the last crossing backwards).
void AddSigns(const ScanLineSet& lines, bool fromEnd, int64_t* sums, int64_t* lastLine) {
  int64_t lineIndex = 0;
  for (const ScanLine* line = lines.Begin(); line != lines.End(); line = line->next, ++lineIndex) {
    const int64_t n = line->count;
    for (int64_t k = 0; k < n; ++k) {
      const int32_t contour = line->crossings[fromEnd ? n - 1 - k : k].contour;
      if (lastLine[contour] == lineIndex) continue;
      lastLine[contour] = lineIndex;
      sums[contour] += k % 2 == 0 ? line->weight : -line->weight;
    }
  }
}

bool Classify(MPolylineList& list, Axis axis) {
  if (list.count == 1 && list.head != nullptr) {
    list.head->outer = kPolylineOuter;
    return true;
  }
  int32_t contours = 0;
  for (const MPolyline* node = list.head; node != nullptr; node = node->next) {
    if (node->kind == kPolylineClosed) ++contours;
  }
  if (contours == 0) return true;

  std::unique_ptr<int32_t, FreeBlock> keys(AllocateArray<int32_t>(size_t(contours)));
  std::unique_ptr<int64_t, FreeBlock> sums(AllocateArray<int64_t>(size_t(contours)));
  std::unique_ptr<int64_t, FreeBlock> lastLine(AllocateArray<int64_t>(size_t(contours)));
  if (!keys || !sums || !lastLine) return false;

  ScanLineSet lines;
  if (!lines.Build(keys.get(), GatherScanPositions(list, axis, keys.get()))) return false;
  if (!CollectCrossings(list, axis, &lines)) return false;

  std::fill(lastLine.get(), lastLine.get() + contours, -1);
  AddSigns(lines, false, sums.get(), lastLine.get());
  std::fill(lastLine.get(), lastLine.get() + contours, -1);
  AddSigns(lines, true, sums.get(), lastLine.get());

  int32_t number = 0;
  for (MPolyline* node = list.head; node != nullptr; node = node->next) {
    if (node->kind != kPolylineClosed) continue;
    node->outer = sums.get()[number++] >= 0 ? kPolylineOuter : kPolylineInner;
  }
  return true;
}

}  // namespace

bool MPolylineList::ClassifyAlongX() { return Classify(*this, Axis::X); }

bool MPolylineList::ClassifyAlongY() { return Classify(*this, Axis::Y); }

bool MPolylineList::ClassifyContours() { return ClassifyAlongX() && ClassifyAlongY(); }
