#include "surface/calculation/SurfaceBetweenSlices.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <vector>

#include "foundation/WorkerThreads.h"
#include "imaging/MImage.h"
#include "surface/calculation/MarchingCell.h"
#include "surface/files/StlBinaryWriter.h"

namespace {

// The slice's z in mm.
float SliceZ(const MImage32& slice) {
  return static_cast<float>(static_cast<int32_t>(slice.GetPositionTag()) * 0.0001);
}

// The y of every pixel row of a slice at zSlice (mm).
void RowCoordinates(std::vector<float>& y, uint16_t rows, float dy, float yOffset, float zSlice,
                    float zBase, float sinTerm) {
  const float shear = (zSlice - zBase) * sinTerm;
  y.resize(rows);
  for (uint16_t r = 0; r < rows; ++r) y[r] = static_cast<float>(r) * dy + yOffset + shear;
}

// The sides of one pixel row of both slices: bit 0 set where a's pixel is inside (above the
// level), bit 4 where b's is.
void ClassifyRow(const int32_t* a, const int32_t* b, uint32_t columns, int32_t level,
                 uint8_t* sides) {
  for (uint32_t c = 0; c < columns; ++c)
    sides[c] = static_cast<uint8_t>(uint8_t(a[c] > level) | uint8_t(b[c] > level) << 4);
}

// The cases of the cells between pixel rows r (near) and r + 1 (far), in the corner numbering
// of MarchingCaseTable.h: c0 and c4 at column + 1 of the near row, c1 and c5 at the column,
// c2, c6 and c3, c7 the same in the far row.
void RowCases(const uint8_t* near, const uint8_t* far, uint32_t cells, uint8_t* cases) {
  for (uint32_t c = 0; c < cells; ++c)
    cases[c] = static_cast<uint8_t>(near[c + 1] | near[c] << 1 | far[c + 1] << 2 | far[c] << 3);
}

// True when each of the eight cases in `word` is 0 or 255: cells the surface does not cross.
bool AllUncrossed(uint64_t word) { return word == (word & 0x0101010101010101ull) * 0xFF; }

struct CrossedCell {
  uint16_t row;
  uint16_t column;
};

// Cell rows per band of the search for crossed cells: the bands are searched apart (at once
// when threads are given) and their finds put together in column order.
constexpr uint32_t kBandRows = 32;

// The crossed cells of the cell rows first … last − 1 in row order, and their number by column.
void FindCrossedCellsOfBand(const int32_t* pa, const int32_t* pb, uint32_t columns, int32_t level,
                            uint32_t first, uint32_t last, std::vector<CrossedCell>& found,
                            std::vector<uint32_t>& perColumn) {
  const uint32_t cells = columns - 1u;
  std::vector<uint8_t> sides(2 * size_t(columns));
  std::vector<uint8_t> cases(cells + 8u, 0);
  perColumn.assign(cells, 0);
  found.clear();
  uint8_t* near = sides.data();
  uint8_t* far = near + columns;
  ClassifyRow(pa + size_t(first) * columns, pb + size_t(first) * columns, columns, level, near);
  for (uint32_t r = first; r < last; ++r) {
    const size_t next = size_t(r + 1) * columns;
    ClassifyRow(pa + next, pb + next, columns, level, far);
    RowCases(near, far, cells, cases.data());
    for (uint32_t c = 0; c < cells; c += 8) {
      uint64_t word;
      std::memcpy(&word, cases.data() + c, sizeof word);
      if (AllUncrossed(word)) continue;
      const uint32_t end = c + 8 < cells ? c + 8 : cells;
      for (uint32_t k = c; k < end; ++k) {
        if (cases[k] == 0 || cases[k] == 255) continue;
        found.push_back({uint16_t(r), uint16_t(k)});
        ++perColumn[k];
      }
    }
    std::swap(near, far);
  }
}

// The cells of the pair the surface crosses (case other than 0 and 255), column by column and
// row by row within a column, the order the triangles are written in. The rows are classified
// once each, row by row, and runs of uncrossed cells are passed eight at a time.
void FindCrossedCells(const int32_t* pa, const int32_t* pb, uint16_t rows, uint16_t columns,
                      int32_t level, int threads, std::vector<CrossedCell>& ordered) {
  const uint32_t cells = columns - 1u;
  const uint32_t cellRows = rows - 1u;
  const int bands = int((cellRows + kBandRows - 1) / kBandRows);
  // The work lists are kept by the calling thread from pair to pair, so that their memory is
  // taken once rather than for every pair. (Named through references: in the pieces, which may
  // run on other threads, the names must reach the calling thread's lists.)
  thread_local std::vector<std::vector<CrossedCell>> keptFound;
  thread_local std::vector<std::vector<uint32_t>> keptPerColumn;
  std::vector<std::vector<CrossedCell>>& found = keptFound;
  std::vector<std::vector<uint32_t>>& perColumn = keptPerColumn;
  if (found.size() < size_t(bands)) {
    found.resize(size_t(bands));
    perColumn.resize(size_t(bands));
  }
  ForEachPiece(threads, bands, [&](int band) {
    const uint32_t first = uint32_t(band) * kBandRows;
    const uint32_t last = first + kBandRows < cellRows ? first + kBandRows : cellRows;
    FindCrossedCellsOfBand(pa, pb, columns, level, first, last, found[size_t(band)],
                           perColumn[size_t(band)]);
  });
  // A stable counting sort by column, the bands in row order, keeps the rows of each column in
  // order.
  uint32_t total = 0;
  for (uint32_t c = 0; c < cells; ++c) {
    for (int band = 0; band < bands; ++band) {
      uint32_t& count = perColumn[size_t(band)][c];
      const uint32_t n = count;
      count = total;
      total += n;
    }
  }
  ordered.resize(total);
  for (int band = 0; band < bands; ++band) {
    std::vector<uint32_t>& at = perColumn[size_t(band)];
    for (const CrossedCell& cell : found[size_t(band)]) ordered[at[cell.column]++] = cell;
  }
}

// What the cells' triangles are placed with.
struct Placing {
  const int32_t* pa;
  const int32_t* pb;
  uint32_t columns;
  int32_t level;
  float dx;
  const float* yA;
  const float* yB;
  float z[2];
};

// Hands the triangles of the crossed cells from .. to - 1 to emit(v1, v2, v3). A piece that
// starts at a column's first crossed cell gives the triangles a walk over all cells would.
template <class Emit>
void EmitCells(const Placing& p, const CrossedCell* from, const CrossedCell* to, Emit&& emit) {
  MarchingCellFrame frame;
  frame.z[0] = p.z[0];
  frame.z[1] = p.z[1];
  const int32_t zero[kMarchingCornerCount] = {};
  MarchingCell cell(zero, p.level);
  // The cell held: a crossed cell right after the one before it in its column moves on from
  // it (keeping the points of their shared face); any other starts afresh. A cell that follows
  // an uncrossed one has nothing to keep, so both ways give the points a walk through every
  // cell would.
  uint32_t heldColumn = 0xFFFFFFFFu;
  uint32_t heldRow = 0;
  const int32_t* pa = p.pa;
  const int32_t* pb = p.pb;
  for (const CrossedCell* at = from; at != to; ++at) {
    const uint32_t c = at->column;
    const uint32_t r = at->row;
    const size_t near = size_t(r) * p.columns + c;
    const size_t far = near + p.columns;
    if (c == heldColumn && r == heldRow + 1) {
      cell.Advance(pa[far + 1], pa[far], pb[far + 1], pb[far]);
    } else {
      const int32_t values[kMarchingCornerCount] = {pa[near + 1], pa[near], pa[far + 1], pa[far],
                                                    pb[near + 1], pb[near], pb[far + 1], pb[far]};
      cell = MarchingCell(values, p.level);
      frame.x[0] = static_cast<float>(c) * p.dx;
      frame.x[1] = static_cast<float>(c + 1) * p.dx;
    }
    heldColumn = c;
    heldRow = r;
    const uint8_t* row = kMarchingCaseTable[cell.GetCase()];
    assert(row[0] != 0);
    frame.y[0][0] = p.yA[r];
    frame.y[0][1] = p.yA[r + 1];
    frame.y[1][0] = p.yB[r];
    frame.y[1][1] = p.yB[r + 1];
    for (int t = 0; t < row[0]; ++t) {
      const uint8_t* edges = row + 1 + 3 * t;
      const Point3f p1 = cell.EdgeVertex(frame, edges[0]);
      const Point3f p2 = cell.EdgeVertex(frame, edges[1]);
      const Point3f p3 = cell.EdgeVertex(frame, edges[2]);
      const float v1[3] = {p1.x, p1.y, p1.z};
      const float v2[3] = {p2.x, p2.y, p2.z};
      const float v3[3] = {p3.x, p3.y, p3.z};
      emit(v1, v2, v3);
    }
  }
}

// Crossed cells per piece of the triangle computation when threads are given, at least; a
// piece ends at the end of a column. Pieces are made small enough for several per thread.
constexpr size_t kPieceCells = 256;
constexpr size_t kPiecesPerThread = 2;

// The facets of a piece, encoded as the writer writes them.
struct EncodedPiece {
  std::vector<uint8_t> facets;  // 50 bytes each
  uint32_t count = 0;
  uint32_t collapsed = 0;
};

// The facets of the crossed cells computed and encoded in pieces (at once on the threads) and
// written in the order of the cells.
void EmitCellsInPieces(const Placing& p, const std::vector<CrossedCell>& crossed, int threads,
                       StlBinaryWriter& writer) {
  const size_t pieceCells =
      std::max(kPieceCells, crossed.size() / (size_t(threads) * kPiecesPerThread));
  std::vector<size_t> starts{0};
  for (size_t i = pieceCells; i < crossed.size(); ++i) {
    if (crossed[i].column != crossed[i - 1].column && i - starts.back() >= pieceCells)
      starts.push_back(i);
  }
  starts.push_back(crossed.size());
  const int pieces = int(starts.size() - 1);
  thread_local std::vector<EncodedPiece> keptPieces;  // see FindCrossedCells
  std::vector<EncodedPiece>& encoded = keptPieces;
  if (encoded.size() < size_t(pieces)) encoded.resize(size_t(pieces));
  const StlFacetEncoder encoder = writer.Encoder();
  ForEachPiece(threads, pieces, [&](int k) {
    EncodedPiece& out = encoded[size_t(k)];
    const size_t cells = starts[size_t(k) + 1] - starts[size_t(k)];
    // A cell gives at most kMarchingMaxTriangles triangles.
    const size_t most = cells * kMarchingMaxTriangles * kStlFacetBytes;
    if (out.facets.size() < most) out.facets.resize(most);
    out.count = 0;
    out.collapsed = 0;
    EmitCells(p, crossed.data() + starts[size_t(k)], crossed.data() + starts[size_t(k) + 1],
              [&](const float* v1, const float* v2, const float* v3) {
                if (encoder.Encode(v1, v2, v3, out.facets.data() + out.count * kStlFacetBytes))
                  ++out.count;
                else
                  ++out.collapsed;
              });
  });
  for (int k = 0; k < pieces; ++k) {
    const EncodedPiece& out = encoded[size_t(k)];
    if (!writer.WriteEncoded(out.facets.data(), out.count, out.collapsed)) return;
  }
}

}  // namespace

uint32_t SurfaceBetweenSlices(const MImage32& a, const MImage32& b, int32_t level, float pixelSize,
                              StlBinaryWriter& writer, uint8_t mirror, float cos, float sinTerm,
                              float zBase, float yExtent) {
  const uint16_t rows = a.GetRows();
  const uint16_t columns = a.GetColumns();
  const int32_t* pa = a.GetPixels();
  const int32_t* pb = b.GetPixels();
  if (pa == nullptr || pb == nullptr || b.GetRows() != rows || b.GetColumns() != columns ||
      rows < 2 || columns < 2)
    return writer.GetTriangleCount();

  const int threads = WorkerThreadCount();
  std::vector<CrossedCell> crossed;
  FindCrossedCells(pa, pb, rows, columns, level, threads, crossed);
  if (crossed.empty()) return writer.GetTriangleCount();

  const float dy = mirror ? -pixelSize : pixelSize;
  const float yOffset = mirror ? yExtent : 0.0f;
  const float zA = SliceZ(a);
  const float zB = SliceZ(b);
  std::vector<float> yA;
  std::vector<float> yB;
  RowCoordinates(yA, rows, dy, yOffset, zA, zBase, sinTerm);
  RowCoordinates(yB, rows, dy, yOffset, zB, zBase, sinTerm);
  const Placing placing{pa,        pb,        columns,   level,
                        pixelSize, yA.data(), yB.data(), {zA * cos, zB * cos}};
  if (threads > 1 && crossed.size() > kPieceCells) {
    EmitCellsInPieces(placing, crossed, threads, writer);
  } else {
    EmitCells(placing, crossed.data(), crossed.data() + crossed.size(),
              [&writer](const float* v1, const float* v2, const float* v3) {
                writer.WriteTriangle(v1, v2, v3);
              });
  }
  return writer.GetTriangleCount();
}
