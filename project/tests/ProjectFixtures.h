/*
 * Each helper either builds test input, on disk or in memory, or swaps a process-wide setting for
 * an object's lifetime and puts the old one back in its destructor. ScratchDirectory supplies the
 * paths that the image, segmentation and set writers fill. The chunk helpers return byte strings
 * that nest: fields are joined, wrapped by Chunk, and can be stored with ScratchDirectory::Write.
 * The writers check themselves with ASSERT macros, which leave only the helper, so a test that
 * must stop after a failed write has to ask HasFatalFailure. Objects that swap the same setting
 * must end in the reverse order of their creation.
 */
#pragma once
// Fixtures of the project tests: a scratch directory per test, image files written by the image
// file writer, the bytes of project-file chunks, and scripted answers of the message boxes and
// project questions.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/MFileName.h"
#include "imaging/MCompressedImage.h"
#include "imaging/MImage.h"
#include "imaging/MImageFile.h"
#include "imaging/MSegmentationFile.h"
#include "implant/IVCylImplant.h"
#include "implant/IVDentalPolyline.h"
#include "platform/MessageBoxService.h"
#include "project/MProjectData.h"

namespace project_test {

// Owns its directory: pass it by reference, as MakeSet does, because the destructor of a copy
// would delete the files under the original.
class ScratchDirectory {
 public:
  // Must be built while a test is running, since current_test_info() is null outside one. The
  // process id keeps parallel runs apart; two directories in one test need different suffixes, or
  // the second constructor empties the first directory.
  explicit ScratchDirectory(const char* suffix = "") {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("project_") + info->test_suite_name() + "_" + info->name() +
                       "_" + std::to_string(getpid()) + suffix;
    // Names of parameterized tests contain '/', which would otherwise turn the one directory into
    // nested ones.
    for (char& c : name)
      if (c == '/') c = '_';
    path_ = std::filesystem::path(testing::TempDir()) / name;
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchDirectory() {
    // The error_code overloads do not throw, which matters in a destructor.
    std::error_code ignored;
    // A test may have taken the rights away from the directory to provoke a failure; without them
    // remove_all could not list or delete its contents. `add` leaves the other permission bits as
    // they are.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
  }

  std::string Directory() const { return path_.string() + "/"; }
  std::string Path(const std::string& name) const { return (path_ / name).string(); }
  MFileName Name(const std::string& name) const { return MFileName(Path(name).c_str()); }
  std::vector<std::string> Listing() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_))
      names.push_back(entry.path().filename().string());
    // directory_iterator has no defined order, so sorting is what makes listings and snapshots
    // comparable.
    std::sort(names.begin(), names.end());
    return names;
  }
  // A missing file reads as an empty string, so use Listing to tell it from an empty one.
  std::string Read(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(Path(name), std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  // Every file's name and bytes, for before/after comparisons.
  std::vector<std::pair<std::string, std::string>> Snapshot() const {
    std::vector<std::pair<std::string, std::string>> files;
    // Subdirectories are passed over, as they have no bytes to read.
    for (const std::string& name : Listing())
      if (std::filesystem::is_regular_file(path_ / name)) files.emplace_back(name, Read(name));
    return files;
  }

 private:
  std::filesystem::path path_;
};

// The grey value of column x, image row r of the image at `position`.
inline uint16_t Grey(int x, int r, float position) {
  // Example: x 3, r 2, position 1.5 gives 111 + 22 + 15 = 148. The remainder keeps values within 0
  // to 4095; the sum must not be negative, because % would then give a negative remainder that the
  // cast turns into a large value.
  return static_cast<uint16_t>((x * 37 + r * 11 + static_cast<int>(position * 10)) % 4096);
}

// Callers use designated initializers, which must follow the order of these members, so reordering
// them breaks such calls.
struct ImageSpec {
  float position = 0.0f;
  uint16_t rows = 6;
  uint16_t columns = 10;
  bool packed = true;
  float pixelSize = 0.5f;
  float sliceDistance = 2.0f;
  float tilt = 0.0f;
  const char* orientation = "RBP";
  const char* patient = "Doe^Jane";
  const char* institute = "Clinic";
  // The grey value of column x, image row r; Grey at the position when empty.
  std::function<uint16_t(int x, int r)> grey = {};
};

// Writes an image file as the image import does.
inline void WriteImageFile(const std::string& path, const ImageSpec& spec) {
  MImage16 plain(spec.rows, spec.columns);
  for (int r = 0; r < spec.rows; ++r)
    for (int x = 0; x < spec.columns; ++x)
      plain.GetPixels()[r * spec.columns + x] =
          spec.grey ? spec.grey(x, r) : Grey(x, r, spec.position);
  MImageFile file;
  file.SetFloat(MImageFile::kSlicePos, spec.position);
  file.SetFloat(MImageFile::kPixelSize, spec.pixelSize);
  file.SetFloat(MImageFile::kSliceDistance, spec.sliceDistance);
  file.SetFloat(MImageFile::kGantryTilt, spec.tilt);
  file.SetString(MImageFile::kPatientOrientation, spec.orientation);
  file.SetString(MImageFile::kPatientName, spec.patient);
  file.SetString(MImageFile::kInstitute, spec.institute);
  ASSERT_TRUE(file.Open(MFileName(path.c_str()), MBinaryFile::ModeWrite));
  if (spec.packed) {
    MCompressedImage packed;
    // SetPlain takes ownership of its image, so it gets a heap copy instead of the local `plain`.
    auto copy = std::make_unique<MImage16>(spec.rows, spec.columns);
    std::copy(plain.GetPixels(), plain.GetPixels() + plain.GetPixelCount(), copy->GetPixels());
    copy->SetPixelsValid(true);
    packed.SetPlain(std::move(copy));
    uint16_t lowest = 0, highest = 0;
    // The range passed here is the one Grey stays within; a result of 0 counts as failure.
    ASSERT_GT(packed.Compress(0, 4095, lowest, highest), 0u);
    // The image's values go into the header fields before the header is written, and the header
    // goes out before the pixels; the other branch keeps the same order.
    file.SetFromImage(packed);
    ASSERT_GT(file.WriteHeader(), 0);
    ASSERT_TRUE(file.WriteImage(packed));
  } else {
    plain.SetPixelsValid(true);
    file.SetFromImage(plain);
    ASSERT_GT(file.WriteHeader(), 0);
    ASSERT_TRUE(file.WriteImage(plain));
  }
  ASSERT_TRUE(file.Close());
}

// --- Chunk bytes -------------------------------------------------------------------------

inline std::string U16(uint16_t v) { return std::string{char(v & 0xFF), char(v >> 8)}; }
// Low byte first whatever the host's order: 0x01020304 becomes 04 03 02 01.
inline std::string U32(uint32_t v) {
  return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
}
// Stores the bit pattern, not a converted number: 0.5f is 0x3F000000 and becomes 00 00 00 3F.
inline std::string F32(float f) {
  uint32_t v;
  std::memcpy(&v, &f, 4);
  return U32(v);
}
// A 16-bit length and then the characters without a terminator: "RBP" takes five bytes. Strings
// must stay below 65536 characters for the length to match.
inline std::string Text(const std::string& s) { return U16(uint16_t(s.size())) + s; }
inline std::string Chunk(const std::string& id, uint8_t major, uint8_t minor,
                         const std::string& data) {
  std::string header = id;
  // The id always fills six bytes: "DATA" gains two zero bytes, a longer id is cut. With two
  // version bytes and the 32-bit size the chunk header is 12 bytes, which the size does not
  // include.
  header.resize(6, '\0');
  header += char(major);
  header += char(minor);
  return header + U32(uint32_t(data.size())) + data;
}
inline std::string Marker() { return Chunk("VEREZU", 2, 1, ""); }
// The outer size covers the inner header too: 20 bytes of fields make a DATA chunk of 32 bytes, so
// the outer size is 32 and the whole section 44 bytes.
inline std::string Section(const std::string& id, uint8_t minor, const std::string& fields) {
  return Chunk(id, 2, 1, Chunk("DATA", 1, minor, fields));
}
inline std::string Names(const std::vector<std::string>& names) {
  std::string out = U32(uint32_t(names.size()));
  for (const std::string& n : names) out += Text(n);
  return out;
}
// The current index sits between the count and the names; -1 is stored as four FF bytes.
inline std::string NamesWithCurrent(const std::vector<std::string>& names, int32_t current) {
  std::string out = U32(uint32_t(names.size())) + U32(uint32_t(current));
  for (const std::string& n : names) out += Text(n);
  return out;
}
// The header fields (DATA 1.1) of a project.
inline std::string HeaderFields(const std::string& patient = "Doe^Jane",
                                const std::string& institute = "Clinic",
                                const std::string& orientation = "RBP", float pixel = 0.5f,
                                float distance = 2.0f, float tilt = 0.0f, uint16_t low = 0,
                                uint16_t high = 4095) {
  // The orientation has no length prefix, so it needs at least three characters or every later
  // field shifts. With the default arguments the fields take 79 bytes.
  return Text(patient) + Text(institute) + U16(0) + U16(4095) + orientation.substr(0, 3) +
         F32(pixel) + F32(distance) + F32(tilt) + U16(10) + U16(low) + U16(high) + U32(0) +
         std::string(32, '\0');
}

// Limits the size of every file the process writes to `bytes` for the object's lifetime: a
// write beyond it fails (the signal it would raise is ignored), as on a full disk.
class ScopedFileSizeLimit {
 public:
  explicit ScopedFileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &previous_);
    // Ignored before the limit is set, because the signal's default action would end the process
    // at the first oversized write.
    handler_ = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit changes; keeping the hard one lets the destructor raise the limit again
    // without privileges.
    struct rlimit limit = previous_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~ScopedFileSizeLimit() {
    // The limit goes first, so that no write can meet it once the old signal handler is back.
    setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, handler_);
  }

 private:
  struct rlimit previous_;
  void (*handler_)(int);
};

// --- Answers ------------------------------------------------------------------------------

// Records the project questions and answers the missing-file question as told.
class RecordedQuestions : public ProjectQuestions {
 public:
  explicit RecordedQuestions(bool removeMissing = true) : removeMissing_(removeMissing) {
    previous_ = SetProjectQuestions(this);
  }
  ~RecordedQuestions() override { SetProjectQuestions(previous_); }
  void ShowDuplicateImages(const std::vector<DuplicateImage>& duplicates) override {
    for (const DuplicateImage& d : duplicates) duplicates_.push_back(d.name.c_str());
  }
  bool ConfirmRemoveMissingFiles(const std::vector<MString>& missing) override {
    for (const MString& m : missing) missing_.push_back(m.c_str());
    // Counts calls, not files, so a test can tell "never asked" from "asked once about several
    // files".
    ++asked_;
    return removeMissing_;
  }

  std::vector<std::string> duplicates_;
  std::vector<std::string> missing_;
  int asked_ = 0;

 private:
  bool removeMissing_;
  ProjectQuestions* previous_ = nullptr;
};

// Message boxes recorded for the test's lifetime.
class RecordedBoxes {
 public:
  RecordedBoxes() : scope_(sink_) {}
  const std::vector<vx::platform::ScriptMessageBoxSink::Box>& Boxes() const {
    return sink_.Boxes();
  }
  std::string Texts() const {
    std::string all;
    for (const auto& box : sink_.Boxes()) all += box.text + "\n";
    return all;
  }

 private:
  // Declared before scope_, which refers to it: the sink is then built first and destroyed last.
  vx::platform::ScriptMessageBoxSink sink_;
  vx::platform::ScopedMessageBoxSink scope_;
};

// An old segmentation file of empty rows, columns × rows × slices.
inline void WriteOldSegmentation(const std::string& path, uint16_t columns, uint16_t rows,
                                 uint16_t slices) {
  MSegmentationFile file;
  file.SetUShort(MSegmentationFile::kXSize, columns);
  file.SetUShort(MSegmentationFile::kYSize, rows);
  file.SetUShort(MSegmentationFile::kZSize, slices);
  file.GetOwnFields().GetField(MSegmentationFile::kXOrigin)->AssignShort(0);
  file.GetOwnFields().GetField(MSegmentationFile::kYOrigin)->AssignShort(0);
  file.GetOwnFields().GetField(MSegmentationFile::kZOrigin)->AssignShort(0);
  file.SetUShort(MSegmentationFile::kRecalculated, 0);
  file.SetUByte(MSegmentationFile::kSwapType, 7);
  ASSERT_TRUE(file.Open(MFileName(path.c_str()), MBinaryFile::ModeWrite));
  ASSERT_NE(file.WriteHeader(), 0);
  // The same value as the kSwapType field above, set after the header and before the first record,
  // so that the records follow the order the header names.
  file.GetByteOrder().SetFileOrder(7);
  // One record of zeros per row of each slice: 6 rows and 3 slices give 18. The cast keeps the
  // product out of signed int, where large sizes could overflow.
  for (uint32_t i = 0; i < uint32_t(rows) * slices; ++i) {
    uint16_t record[2] = {0, 0};
    uint32_t marker = 0;
    ASSERT_EQ(file.Write16(record, 2), 2);
    ASSERT_EQ(file.Write32(&marker, 1), 1);
  }
  ASSERT_TRUE(file.Close());
}

// Parameters(0, 2, "RBP", "") gives "512 512 0 2 0.5 2.0 RBP 0.0 0 4095 10 1 1" and a line feed.
// `masks` is appended as it is, so it must bring its own line ends.
inline std::string Parameters(int first, int last, const std::string& orientation,
                              const std::string& masks, const std::string& pixel = "0.5") {
  return "512 512 " + std::to_string(first) + " " + std::to_string(last) + " " + pixel + " 2.0 " +
         orientation + " 0.0 0 4095 10 1 1\n" + masks;
}

// Images old.000 .. old.(n-1) of 10 x 6 pixels, the information file and the parameters.
inline void MakeSet(const ScratchDirectory& dir, int images, const std::string& parameters,
                    bool segmentation = true) {
  for (int i = 0; i < images; ++i) {
    char ext[16];
    std::snprintf(ext, sizeof(ext), ".%03d", i);
    WriteImageFile(dir.Path(std::string("old") + ext),
                   {.position = float(i), .orientation = "RBP", .institute = "Old Clinic"});
  }
  // The name differs from the Doe^Jane of the images, so a test can see which source was used. It
  // also carries trailing blanks and a carriage return.
  dir.Write("lyrdat.inf", "Doe^John   \r\nsecond line\n");
  dir.Write("old.vxr", parameters);
  if (segmentation) WriteOldSegmentation(dir.Path("old.seg"), 12, 6, uint16_t(images));
}

// A dental polyline along x, 0 … 40.5 mm in three segments at z 5: arc lengths along it are x
// coordinates.
inline MObjectRef DentalPolylineAlongX() {
  MObjectRef polyline("IVDentalPolyline");
  IVDentalPolyline::From(polyline)->SetPoints({{0, 0, 5}, {10, 0, 5}, {25, 0, 5}, {40.5f, 0, 5}});
  return polyline;
}

// An implant standing straight down from (x, 0, 5), its mesh built.
inline MObjectRef StandingImplant(float x) {
  MObjectRef implant("IVCylImplant");
  IVCylImplant* i = IVCylImplant::From(implant);
  i->p1[0] = i->p2[0] = x;
  i->p1[2] = 5;
  i->p2[2] = 5 - i->length;
  // Comes last, after both ends are in place, so that the mesh matches them. With the length of 13
  // that the tests expect, p2 lies at z -8.
  i->RebuildMesh();
  return implant;
}

}  // namespace project_test
