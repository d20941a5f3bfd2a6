// The contour operations on the cases of tests/data/contour_cases.txt: one table of cases, each
// an operation on input contours with the count, areas, classes and flags the result must have.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "slices/contours/ContourList.h"
#include "slices/contours/ContourOffsetting.h"
#include "slices/contours/MFixParams.h"
#include "slices/MPolylineList.h"
#include "slices/NodeChain.h"
#include "TestPaths.h"

namespace {

struct Subject {
  uint8_t outer = kPolylineOuter;
  uint8_t orientation = kPolylineClockwise;
  std::vector<int32_t> xy;
};

struct ContourCase {
  std::string caption;
  std::string operation;
  std::vector<double> arguments;
  std::vector<Subject> subjects;
  int count = -1;
  bool hasArea = false;
  double area = 0.0;
  double areaTolerance = 0.0;
  bool hasClasses = false;
  std::vector<int> classes;
  bool hasOuters = false;
  std::vector<int> outers;
  bool hasSizes = false;
  std::vector<int> sizes;
  std::vector<std::vector<int32_t>> points;
};

std::vector<int32_t> ParsePoints(std::istringstream& in) {
  std::vector<int32_t> xy;
  std::string pair;
  while (in >> pair) {
    const size_t comma = pair.find(',');
    xy.push_back(int32_t(std::stoll(pair.substr(0, comma))));
    xy.push_back(int32_t(std::stoll(pair.substr(comma + 1))));
  }
  return xy;
}

std::vector<int> ParseInts(std::istringstream& in) {
  std::vector<int> values;
  int v;
  while (in >> v) values.push_back(v);
  return values;
}

std::vector<ContourCase> ReadCases(const std::string& path) {
  std::ifstream file(path);
  std::vector<ContourCase> cases;
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    const size_t colon = line.find(':');
    const std::string key = line.substr(0, colon);
    std::istringstream in(line.substr(colon + 1));
    if (key == "CAPTION") {
      cases.emplace_back();
      cases.back().caption = line.substr(colon + 2);
      continue;
    }
    ContourCase& c = cases.back();
    if (key == "OPERATION") {
      in >> c.operation;
      double v;
      while (in >> v) c.arguments.push_back(v);
    } else if (key == "SUBJECT") {
      Subject s;
      int outer, orientation;
      in >> outer >> orientation;
      s.outer = uint8_t(outer);
      s.orientation = uint8_t(orientation);
      s.xy = ParsePoints(in);
      c.subjects.push_back(s);
    } else if (key == "COUNT") {
      in >> c.count;
    } else if (key == "AREA") {
      c.hasArea = true;
      in >> c.area;
      in >> c.areaTolerance;
    } else if (key == "CLASSES") {
      c.hasClasses = true;
      c.classes = ParseInts(in);
    } else if (key == "OUTERS") {
      c.hasOuters = true;
      c.outers = ParseInts(in);
    } else if (key == "SIZES") {
      c.hasSizes = true;
      c.sizes = ParseInts(in);
    } else if (key == "POINTS") {
      c.points.push_back(ParsePoints(in));
    } else {
      ADD_FAILURE() << "unknown key " << key << " in " << path;
    }
  }
  return cases;
}

MPolyline* NewContour(const Subject& s) {
  MPolyline* p = new MPolyline;
  p->SetPoints(s.xy.data(), int32_t(s.xy.size() / 2));
  p->outer = s.outer;
  p->orientation = s.orientation;
  p->kind = kPolylineClosed;
  return p;
}

// The chain the operation leaves (owned by the caller).
MPolyline* RunOperation(const ContourCase& c) {
  const std::string& op = c.operation;
  if (op == "CLASSIFY") return NewContour(c.subjects.at(0));
  if (op == "SPLIT") {
    MPolyline* slot = NewContour(c.subjects.at(0));
    EXPECT_TRUE(ContourList::SplitAtCrossings(int(c.arguments.at(0)), slot));
    return slot;
  }
  if (op == "NORMALIZE") {
    MPolyline* contour = NewContour(c.subjects.at(0));
    EXPECT_TRUE(ContourList::Normalize(*contour, contour->count));
    return contour;
  }
  MPolylineList source;
  for (auto it = c.subjects.rbegin(); it != c.subjects.rend(); ++it)
    source.AddHead(NewContour(*it));
  MPolylineList result;
  if (op == "OFFSET") {
    EXPECT_TRUE(OffsetLayer(result, source, int32_t(c.arguments.at(0))));
  } else if (op == "CLEAN") {
    MFixParams& params = FixParams();
    const MFixParams saved = params;
    if (!c.arguments.empty()) {
      params.filterStatus = uint16_t(c.arguments.at(0));
      params.further[0] = float(c.arguments.at(1));
      params.further[1] = float(c.arguments.at(2));
    }
    EXPECT_TRUE(OffsetLayerForConversion(source, 0));
    params = saved;
    result = std::move(source);
  } else {
    ADD_FAILURE() << "unknown operation " << op;
  }
  MPolyline* chain = result.head;
  result.head = nullptr;
  result.count = 0;
  return chain;
}

// True when `actual` is `expected` read from one of its points on.
bool SameCycle(const std::vector<int32_t>& actual, const std::vector<int32_t>& expected) {
  if (actual.size() != expected.size()) return false;
  const size_t n = actual.size() / 2;
  if (n == 0) return true;
  for (size_t start = 0; start < n; ++start) {
    bool same = true;
    for (size_t i = 0; i < n && same; ++i) {
      const size_t j = (start + i) % n;
      same = actual[2 * j] == expected[2 * i] && actual[2 * j + 1] == expected[2 * i + 1];
    }
    if (same) return true;
  }
  return false;
}

std::string Describe(const std::vector<int32_t>& xy) {
  std::string text;
  for (size_t i = 0; i + 1 < xy.size(); i += 2)
    text += std::to_string(xy[i]) + "," + std::to_string(xy[i + 1]) + " ";
  return text;
}

TEST(ContourCases, Table) {
  const std::vector<ContourCase> cases =
      ReadCases(std::string(VX_TEST_DATA) + "/contour_cases.txt");
  ASSERT_GT(cases.size(), 30u);
  for (const ContourCase& c : cases) {
    SCOPED_TRACE(c.caption);
    MPolyline* chain = RunOperation(c);
    int count = 0;
    double area = 0.0;
    std::vector<int> classes, outers, sizes;
    std::vector<std::vector<int32_t>> points;
    for (const MPolyline* p = chain; p != nullptr; p = p->next) {
      ++count;
      area += p->AreaSum();
      classes.push_back(ContourList::ComputeAreaAndOrientation(*p));
      outers.push_back(p->outer);
      sizes.push_back(p->count);
      points.emplace_back(p->points, p->points + 2 * p->count);
    }
    DeleteChain(chain);
    if (c.count >= 0) {
      EXPECT_EQ(count, c.count);
    }
    if (c.hasArea) {
      EXPECT_NEAR(area, c.area, c.areaTolerance);
    }
    if (c.hasClasses) {
      EXPECT_EQ(classes, c.classes);
    }
    if (c.hasOuters) {
      EXPECT_EQ(outers, c.outers);
    }
    if (c.hasSizes) {
      EXPECT_EQ(sizes, c.sizes);
    }
    for (size_t k = 0; k < c.points.size(); ++k) {
      ASSERT_LT(k, points.size());
      EXPECT_TRUE(SameCycle(points[k], c.points[k]))
          << "contour " << k << ": " << Describe(points[k]) << "expected " << Describe(c.points[k]);
    }
  }
}

}  // namespace
