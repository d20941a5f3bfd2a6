#pragma once
// What the IGES writer tests share: a fixed clock, reading a file back, and the check of every
// file a test writes, by our own record check and by OpenCASCADE's reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cad/tests/IgesFileCheck.h"
#include "cad/tests/OpenCascadeReader.h"
#include "TestPaths.h"

// 2025-01-02 03:04:05, stamped "250102.030405".
inline std::tm FixedIgesTime() {
  std::tm time{};
  time.tm_year = 125;
  time.tm_mon = 0;
  time.tm_mday = 2;
  time.tm_hour = 3;
  time.tm_min = 4;
  time.tm_sec = 5;
  return time;
}

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string ReadFixture(const std::string& name) {
  return ReadBytes(std::string(VX_TEST_DATA) + "/" + name);
}

// Runs our record check on the file at `path` → the parsed file; a problem fails the test.
inline IgesCheckedFile CheckIges(const std::string& path, IgesLayout layout) {
  IgesCheckedFile parsed;
  const std::string problem = CheckIgesFile(ReadBytes(path), layout, &parsed);
  EXPECT_EQ(problem, "") << path;
  return parsed;
}

// What OpenCASCADE's check list says of files that hold to their writer's Part. The contour
// writer leaves global parameter 19 (the minimum resolution) empty, which the check counts as a
// fail (it then takes 0.0), and writes line weight 0, a warning; a file without entities has no
// data to check.
inline const std::vector<std::string> kContourWriterMessages = {
    "Global Section (Parameter 19) :   (Expected positive Real). Default value 0.0 taken.",
    "Directory Entry (Field 12) : Line Weight Number is undefined.",
};
inline const std::vector<std::string> kEmptyModelMessages = {"DATA NOT AVAILABLE FOR CHECK"};

// OpenCASCADE's reading of the file: read, no fail or warning in its check list but the expected
// messages, roots transferred. False (with a note) when OpenCASCADE was not found by the build,
// or when the file could not be read.
inline bool ReadWithOpenCascade(const std::string& path, OpenCascadeReading& reading,
                                const std::vector<std::string>& expectedMessages = {}) {
  if (!opencascade_reader::Available()) {
    std::printf("note: OpenCASCADE was not found by the build; %s is checked by our reader only\n",
                path.c_str());
    return false;
  }
  reading = opencascade_reader::Read(path);
  EXPECT_EQ(reading.problem, "") << path;
  for (const std::vector<std::string>* messages : {&reading.fails, &reading.warnings}) {
    for (const std::string& message : *messages) {
      EXPECT_NE(std::find(expectedMessages.begin(), expectedMessages.end(), message),
                expectedMessages.end())
          << path << ": " << message;
    }
  }
  return reading.problem.empty();
}

// Every file a test writes goes through both checks: our record check, and OpenCASCADE's reader
// with no message but those its writer's Part gives rise to. Every contour of the contour writer
// must come out as one closed wire at one height: `contourShapes` of them, by default one per
// entity.
inline IgesCheckedFile ExpectReadableIges(const std::string& path, IgesLayout layout,
                                          int32_t contourShapes = -1) {
  const IgesCheckedFile parsed = CheckIges(path, layout);
  std::vector<std::string> messages =
      parsed.entities.empty() ? kEmptyModelMessages : std::vector<std::string>();
  if (layout == IgesLayout::kContour) {
    messages.insert(messages.end(), kContourWriterMessages.begin(), kContourWriterMessages.end());
  }
  OpenCascadeReading reading;
  if (ReadWithOpenCascade(path, reading, messages) && layout == IgesLayout::kContour) {
    const size_t expected = contourShapes < 0 ? parsed.entities.size() : size_t(contourShapes);
    EXPECT_EQ(reading.shapes.size(), expected) << path;
    for (const OpenCascadeShape& shape : reading.shapes) {
      EXPECT_TRUE(shape.closed) << path;
      EXPECT_EQ(shape.minZ, shape.maxZ) << path;
    }
  }
  return parsed;
}

// Sets $TMPDIR for the lifetime of the object, so a test sees the temporary files a writer
// makes; the previous value comes back afterwards.
class TemporaryDirectoryOverride {
 public:
  explicit TemporaryDirectoryOverride(const std::string& directory) {
    const char* previous = std::getenv("TMPDIR");
    hadPrevious_ = previous != nullptr;
    if (hadPrevious_) previous_ = previous;
    setenv("TMPDIR", directory.c_str(), 1);
  }
  ~TemporaryDirectoryOverride() {
    if (hadPrevious_) {
      setenv("TMPDIR", previous_.c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }
  TemporaryDirectoryOverride(const TemporaryDirectoryOverride&) = delete;
  TemporaryDirectoryOverride& operator=(const TemporaryDirectoryOverride&) = delete;

 private:
  bool hadPrevious_ = false;
  std::string previous_;
};
