// The project document through its entry points: a project built in code is opened, worked on
// by the hints the bars send (threshold, region growing, cavity fill, new mask), a surface is
// calculated (checked by admesh), polylines made, an STL file loaded, a sphere fitted and the
// CAD objects exported (read by OpenCASCADE), then saved, closed and opened again; and the
// refusals and failures around it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <array>
#include <memory>
#include <set>

#include "app/AppSettings.h"
#include "cad/MCadModel.h"
#include "cad/tests/OpenCascadeReader.h"
#include "imaging/MImageVolume.h"
#include "imaging/MSegmentation.h"
#include "imaging/objects/IVImageSeg3D.h"
#include "imaging/objects/IVParImageSeg3D.h"
#include "implant/IVCylImplant.h"
#include "objects/MUpdateInfo.h"
#include "objects/MUpdateSTLBased.h"
#include "project/MDocument.h"
#include "project/tests/ProjectFixtures.h"
#include "rapid/MConversionRequest.h"
#include "surface/files/M3ddFile.h"
#include "surface/labels/MLabelSet.h"
#include "surface/objects/IVLabel.h"
#include "surface/objects/IVSTLLink.h"
#include "surface/objects/IVSrf.h"
#include "surface/polylines/MLayerdBaseGlobal.h"
#include "surface/polylines/MPolylineSet.h"
#include "foundation/MUID.h"

namespace {

using namespace project_test;

// The surface's caps lie in the planes of the mask's first and last slices, one slice step
// short of the voxels' slabs: a mask of 116 slices keeps that within 1 % of its voxel volume.
constexpr int kColumns = 24, kRows = 20, kSlices = 120, kBoxSlices = 116;

// Bright (2000) inside the box of columns 4..19, rows 3..16, slices 2..117, with a dark hole of
// columns 10..12, rows 8..10 in slices 4..7; dark (100) elsewhere.
bool Bright(int x, int r, int z) {
  const bool box = x >= 4 && x <= 19 && r >= 3 && r <= 16 && z >= 2 && z < 2 + kBoxSlices;
  const bool hole = x >= 10 && x <= 12 && r >= 8 && r <= 10 && z >= 4 && z <= 7;
  return box && !hole;
}

void WriteBoxImage(const std::string& path, int z) {
  MImage16 plain(kRows, kColumns);
  for (int r = 0; r < kRows; ++r)
    for (int x = 0; x < kColumns; ++x)
      plain.GetPixels()[r * kColumns + x] = Bright(x, r, z) ? 2000 : 100;
  plain.SetPixelsValid(true);
  MImageFile file;
  file.SetFloat(MImageFile::kSlicePos, float(z) * 2.0f);
  file.SetFloat(MImageFile::kPixelSize, 1.0f);
  file.SetFloat(MImageFile::kSliceDistance, 2.0f);
  file.SetFloat(MImageFile::kGantryTilt, 0.0f);
  file.SetString(MImageFile::kPatientOrientation, "RBP");
  file.SetString(MImageFile::kPatientName, "Doe^Jane");
  file.SetString(MImageFile::kInstitute, "Clinic");
  ASSERT_TRUE(file.Open(MFileName(path.c_str()), MBinaryFile::ModeWrite));
  file.SetFromImage(plain);
  ASSERT_GT(file.WriteHeader(), 0);
  ASSERT_TRUE(file.WriteImage(plain));
  ASSERT_TRUE(file.Close());
}

// A new project of `slices` box images, with its segment file and polyline database.
void BuildProject(const ScratchDirectory& dir, int slices) {
  MProjectData project;
  project.GetPath() = dir.Path("p.vpj").c_str();
  for (int z = 0; z < slices; ++z) {
    const std::string name = "s" + std::to_string(z) + ".img";
    WriteBoxImage(dir.Path(name), z);
    ASSERT_TRUE(project.AddImageFile(dir.Name(name)));
  }
  ASSERT_TRUE(project.ReadImages());
  ASSERT_TRUE(project.SelectSegmentFile(MProjectData::kStoredCurrent));
  ASSERT_TRUE(project.SelectPolylineFile(MProjectData::kStoredCurrent));
  ASSERT_TRUE(project.Write());
}

ino_t InodeOf(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// Records the codes of the hints the views get.
struct RecordingViews : MDocumentViews {
  void UpdateAllViews(MUpdateBase& hint) override {
    if (auto* info = static_cast<MUpdateInfo*>(hint.Cast(&MUpdateInfo::classMUpdateInfo)))
      codes.push_back(info->GetCode());
  }
  std::vector<int32_t> codes;
};

void Send(MDocument& doc, int32_t code, int32_t sub, std::initializer_list<float> floats = {},
          int32_t slot4 = 0) {
  MUpdateInfo hint(&doc);
  hint.SetCode(code);
  hint.SetSubCode(sub);
  int i = 1;
  for (float f : floats) hint.SetFloat(i++, f);
  hint.SetInt(4, slot4);
  hint.Send();
}
void SendInts(MDocument& doc, int32_t code, int32_t sub, int32_t s0, int32_t s1) {
  MUpdateInfo hint(&doc);
  hint.SetCode(code);
  hint.SetSubCode(sub);
  hint.SetInt(0, s0);
  hint.SetInt(1, s1);
  hint.Send();
}

uint64_t VoxelCount(MSegmentation& segmentation, uint16_t mask) {
  uint64_t count = 0;
  for (uint16_t z = 0; z < segmentation.GetZSize(); ++z)
    for (uint16_t y = 0; y < segmentation.GetYSize(); ++y) {
      const MMaskRow* row = segmentation.GetRow(y, z);
      for (uint16_t i = 0; row != nullptr && i < row->GetCount(); ++i)
        if (row->GetRun(i).HasBits(segmentation.GetMaskBit(mask)))
          count += uint64_t(row->GetRun(i).last - row->GetRun(i).first + 1);
    }
  return count;
}

// admesh's report on an STL file; empty when admesh is not installed.
std::string Admesh(const std::string& path) {
  if (::access("/usr/bin/admesh", X_OK) != 0) return "";
  std::string command = "/usr/bin/admesh --exact --normal-directions '" + path + "' 2>&1";
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
    ::pclose(pipe);
  }
  return out;
}
double AdmeshValue(const std::string& out, const std::string& label) {
  const size_t at = out.find(label);
  if (at == std::string::npos) return -1.0;
  const size_t colon = out.find(':', at);
  return std::strtod(out.c_str() + colon + 1, nullptr);
}

// A closed tetrahedron as ASCII STL.
std::string Tetrahedron() {
  const char* facets[4][3] = {{"0 0 0", "0 10 0", "10 0 0"},
                              {"0 0 0", "10 0 0", "0 0 10"},
                              {"0 0 0", "0 0 10", "0 10 0"},
                              {"10 0 0", "0 10 0", "0 0 10"}};
  std::string s = "solid t\n";
  for (auto& f : facets) {
    s += " facet normal 0 0 0\n  outer loop\n";
    for (const char* v : f) s += std::string("   vertex ") + v + "\n";
    s += "  endloop\n endfacet\n";
  }
  return s + "endsolid t\n";
}

// The image slice shares the project's data, and its three records start at the given slice,
// row and column (types 1, 3, 2) with the project's grey window.
void ExpectSliceRecords(MDocument& doc, const std::array<float, 3>& starts) {
  IVImageSeg3D* slice = doc.GetImageSlice();
  ASSERT_NE(slice, nullptr);
  EXPECT_EQ(IVImageSeg3D::From(doc.GetImageSliceObject()), slice);
  EXPECT_TRUE(slice->GetVolumeHandle().IsSame(doc.GetProject().Volume()));
  EXPECT_TRUE(slice->GetSegmentationHandle().IsSame(doc.GetProject().Segmentation()));
  EXPECT_TRUE(slice->GetGreyTableHandle().IsSame(doc.GetProject().GreyWindow()));
  IVAxisOrient* axis = IVAxisOrient::From(slice->GetAxis());
  ASSERT_NE(axis, nullptr);
  EXPECT_STREQ(axis->GetCode(), doc.GetFirstAxis()->GetCode());
  ASSERT_EQ(doc.GetSliceRecords().GetCount(), 3u);
  const uint32_t types[3] = {IVParImageSeg3D::kAxial, IVParImageSeg3D::kCoronal,
                             IVParImageSeg3D::kSagittal};
  const int axes[3] = {2, 1, 0};
  for (int i = 0; i < 3; ++i) {
    auto* record = IVParImageSeg3D::From(doc.GetSliceRecords().GetAt(i)->GetObject());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->orientationType, types[i]);
    EXPECT_FLOAT_EQ(record->Origin()[axes[i]], starts[i]) << i;
    EXPECT_NE(record->rampLength, 0) << i;
  }
}

class MDocumentTest : public testing::Test {
 protected:
  MDocumentTest() : temp("_tmp") {
    const char* old = std::getenv("TMPDIR");
    if (old != nullptr) oldTemp = old;
    ::setenv("TMPDIR", temp.Directory().c_str(), 1);
    SetUnload2D(false);
  }
  ~MDocumentTest() override {
    if (oldTemp.empty())
      ::unsetenv("TMPDIR");
    else
      ::setenv("TMPDIR", oldTemp.c_str(), 1);
    SetUnload2D(true);
  }
  std::string oldTemp;
  ScratchDirectory dir;
  ScratchDirectory temp;
  RecordedBoxes boxes;
};

TEST_F(MDocumentTest, FromOpeningAProjectToASurfaceAndAnIgesFile) {
  BuildProject(dir, kSlices);
  dir.Write("Bone.stl", "user's own surface");
  dir.Write("Bone.3dd", "an earlier export");
  dir.Write("tetra.stl", Tetrahedron());
  std::vector<std::pair<std::string, std::string>> reopened;
  size_t objectCount = 0;
  uint32_t surfaceFacets = 0;
  {
    auto doc = std::make_unique<MDocument>();
    RecordingViews views;
    doc->SetViews(&views);
    ASSERT_TRUE(doc->Open(dir.Name("p.vpj"), false)) << boxes.Texts();
    EXPECT_FALSE(doc->IsModified());
    // The project is announced: opened, grey window, contrast.
    ASSERT_GE(views.codes.size(), 3u);
    EXPECT_EQ(std::vector<int32_t>(views.codes.begin(), views.codes.begin() + 3),
              (std::vector<int32_t>{31, 29, 3}));
    MSegmentation& seg = *doc->GetProject().FindSegmentation();

    // Threshold the current mask (0) to the bright box.
    seg.SetCurrent(0);
    seg.UseMask(0);
    SendInts(*doc, MUpdateInfo::kThreshold, 0, 1000, 4095);  // a preview changes nothing
    EXPECT_FALSE(doc->IsModified());
    SendInts(*doc, MUpdateInfo::kThreshold, 1, 1000, 4095);
    EXPECT_TRUE(doc->IsModified());
    const uint64_t box = 16 * 14 * kBoxSlices - 3 * 3 * 4;
    EXPECT_EQ(VoxelCount(seg, 0), box);

    // Region growing into a new mask moves the box there and announces the new mask.
    seg.SetSource(0);
    seg.SetTarget(MMaskTable::kNoMask);
    const size_t before = views.codes.size();
    Send(*doc, MUpdateInfo::kRegionGrowing, 0, {5.2f, 4.4f, 3.0f}, 1);
    EXPECT_EQ(VoxelCount(seg, 1), box);
    EXPECT_EQ(VoxelCount(seg, 0), 0u);
    EXPECT_TRUE(seg.GetMask(1)->IsUsed());
    EXPECT_EQ(seg.GetMask(1)->GetLow(0), 1000);
    EXPECT_EQ(std::count(views.codes.begin() + before, views.codes.end(), MUpdateInfo::kMask), 2);

    // Cavity fill of the hole, in 3D, into mask 1 itself.
    seg.SetSource(1);
    seg.SetTarget(1);
    Send(*doc, MUpdateInfo::kCavityFill, 0, {11.0f, 9.0f, 5.0f}, 1);
    EXPECT_EQ(VoxelCount(seg, 1), uint64_t(16 * 14 * kBoxSlices));

    // A new mask with default thresholds, then the mask is named for the calculation.
    SendInts(*doc, MUpdateInfo::kMask, MUpdateInfo::kMaskCreate, 0, 1);
    EXPECT_TRUE(seg.GetMask(2)->IsUsed());
    EXPECT_NE(seg.GetMask(2)->GetFlag(), 0);
    seg.GetMask(1)->SetName("Bone");

    // Calculate 3D: a closed surface of the mask's volume, nothing left in the temporary
    // directory, the user's Bone.stl and Bone.3dd untouched.
    ASSERT_TRUE(doc->Export3DD(1, true, 2, nullptr)) << boxes.Texts();
    EXPECT_TRUE(temp.Listing().empty());
    EXPECT_EQ(dir.Read("Bone.stl"), "user's own surface");
    EXPECT_EQ(dir.Read("Bone.3dd"), "an earlier export");
    ASSERT_EQ(doc->GetModel()->GetSurfaces().GetCount(), 1u);
    IVSrf* surface = IVSrf::From(*doc->GetModel()->GetSurfaces().GetAt(0));
    ASSERT_NE(surface, nullptr);
    EXPECT_STREQ(surface->GetName().c_str(), "Bone");
    EXPECT_EQ(surface->maskIndex, 1u);
    EXPECT_STREQ(surface->GetQuality().c_str(), "High");
    surfaceFacets = surface->GetMesh().TriangleCount();
    EXPECT_GT(surfaceFacets, 0u);
    MString error;
    ASSERT_TRUE(surface->SaveMeshFile(dir.Path("check.stl").c_str(), error));
    const std::string report = Admesh(dir.Path("check.stl"));
    if (!report.empty()) {
      EXPECT_EQ(AdmeshValue(report, "Number of parts"), 1.0) << report;
      EXPECT_EQ(AdmeshValue(report, "Backwards edges"), 0.0) << report;
      EXPECT_EQ(AdmeshValue(report, "Total disconnected facets"), 0.0) << report;
      const double voxels = double(VoxelCount(seg, 1)) * 1.0 * 1.0 * 2.0;
      EXPECT_NEAR(AdmeshValue(report, "Volume"), voxels, voxels * 0.01) << report;
    }
    std::filesystem::remove(dir.Path("check.stl"));

    // Polylines of mask 1, then a plane fitted on them.
    ASSERT_TRUE(doc->CalculatePolylinesForMask(1)) << boxes.Texts();
    MLayerdBaseGlobal* database = static_cast<MLayerdBaseGlobal*>(
        doc->GetModel()->GetPolylineDatabase().GetObject()->Cast(
            &MLayerdBaseGlobal::classMLayerdBaseGlobal));
    EXPECT_NE(database->IsSetUsed(1), 0);
    EXPECT_TRUE(doc->FitOnPolylines(MDocument::FitKind::kPlane, 1)) << boxes.Texts();

    // Two STL files, one of them damaged: the other still loads.
    dir.Write("broken.stl", "solid nothing\n");
    EXPECT_EQ(doc->LoadStlFiles({dir.Name("broken.stl"), dir.Name("tetra.stl")}), 1u);
    EXPECT_NE(boxes.Texts().find("Could not load the STL file '" + dir.Path("broken.stl") + "'."),
              std::string::npos)
        << boxes.Texts();
    std::filesystem::remove(dir.Path("broken.stl"));

    // The IGES export, read by OpenCASCADE.
    ASSERT_TRUE(doc->ExportIges(dir.Name("model.igs"))) << boxes.Texts();
    if (opencascade_reader::Available()) {
      const OpenCascadeReading reading = opencascade_reader::Read(dir.Path("model.igs"));
      EXPECT_TRUE(reading.problem.empty()) << reading.problem;
      EXPECT_TRUE(reading.fails.empty());
      EXPECT_GT(reading.roots, 0);
    }
    std::filesystem::remove(dir.Path("model.igs"));

    // Save: the project, its companions and one file per object; then closing announces it.
    ASSERT_TRUE(doc->Save()) << boxes.Texts();
    EXPECT_FALSE(doc->IsModified());
    std::set<std::string> golden = {"p.vpj", "p.bak", "Bone.stl", "Bone.3dd", "tetra.stl"};
    for (int z = 0; z < kSlices; ++z) golden.insert("s" + std::to_string(z) + ".img");
    for (const MString& name : doc->GetProject().SegmentFiles()) golden.insert(name.c_str());
    for (const MString& name : doc->GetProject().PolylineFiles()) golden.insert(name.c_str());
    for (const ObjectFileEntry& entry : doc->GetProject().Objects())
      golden.insert(entry.name.c_str());
    const std::vector<std::string> listing = dir.Listing();
    EXPECT_EQ(std::set<std::string>(listing.begin(), listing.end()), golden);
    // Polyline database, surface, plane, STL link: each has a file.
    EXPECT_EQ(doc->GetProject().Objects().size(), 4u);
    objectCount = doc->GetObjects().GetCount();
    EXPECT_EQ(objectCount, 4u);
    EXPECT_EQ(doc->GetRecords().GetCount(), objectCount);
    views.codes.clear();
    doc->Close();
    EXPECT_EQ(views.codes, (std::vector<int32_t>{MUpdateInfo::kDocumentClosing}));
  }
  // Reopened: the same objects and masks.
  MDocument doc;
  ASSERT_TRUE(doc.Open(dir.Name("p.vpj"), false)) << boxes.Texts();
  EXPECT_EQ(doc.GetObjects().GetCount(), objectCount);
  MSegmentation& seg = *doc.GetProject().FindSegmentation();
  EXPECT_EQ(VoxelCount(seg, 1), uint64_t(16 * 14 * kBoxSlices));
  EXPECT_STREQ(seg.GetMask(1)->GetName().c_str(), "Bone");
  ASSERT_EQ(doc.GetModel()->GetSurfaces().GetCount(), 1u);
  IVSrf* surface = IVSrf::From(*doc.GetModel()->GetSurfaces().GetAt(0));
  ASSERT_NE(surface, nullptr);
  EXPECT_STREQ(surface->GetName().c_str(), "Bone");
  EXPECT_FALSE(doc.IsModified());
  // The surface's mesh stays in its file until shown, and a save leaves that file as it is;
  // once the surface is announced as changed, the save writes it whole again.
  EXPECT_FALSE(surface->IsMeshLoaded());
  std::string surfaceFile;
  for (const ObjectFileEntry& entry : doc.GetProject().Objects())
    if (entry.object.GetObject() == surface) surfaceFile = dir.Path(entry.name.c_str());
  ASSERT_FALSE(surfaceFile.empty());
  const ino_t surfaceInode = InodeOf(surfaceFile);
  SendInts(doc, MUpdateInfo::kModified, 0, 0, 0);
  ASSERT_TRUE(doc.Save()) << boxes.Texts();
  EXPECT_EQ(InodeOf(surfaceFile), surfaceInode);
  MUpdateInfo changed(&doc);
  changed.SetCode(MUpdateInfo::kObjectChanged);
  changed.SetObject(0, surface);
  changed.Send();
  ASSERT_TRUE(doc.Save()) << boxes.Texts();
  EXPECT_NE(InodeOf(surfaceFile), surfaceInode);
  // The rewritten file holds the mesh: the show below reads it from there.
  surface->FreeMeshCache();
  MUpdateSurface show(nullptr, &doc);
  show.requestKind = MUpdateSTLBased::kShowHide;
  show.load = 1;
  show.object = *doc.GetModel()->GetSurfaces().GetAt(0);
  show.Send();
  EXPECT_TRUE(surface->IsMeshLoaded());
  EXPECT_EQ(surface->GetMesh().TriangleCount(), surfaceFacets);
  show.load = 0;
  show.Send();
  EXPECT_FALSE(surface->IsMeshLoaded());
  // Calculate 3D through the mask dialogs' interface makes the surface the command made.
  IMaskCommands& commands = doc;
  ASSERT_TRUE(commands.Calculate3D(1, 2)) << boxes.Texts();
  ASSERT_EQ(doc.GetModel()->GetSurfaces().GetCount(), 2u);
  IVSrf* again = IVSrf::From(*doc.GetModel()->GetSurfaces().GetAt(1));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetMesh().TriangleCount(), surfaceFacets);
}

TEST_F(MDocumentTest, RefusalsAtOpenAndInTheCalculation) {
  BuildProject(dir, 2);
  {
    // A second document refuses to open while another exists.
    MDocument first;
    MDocument second;
    EXPECT_FALSE(second.Open(dir.Name("p.vpj"), false));
    EXPECT_NE(boxes.Texts().find("Sorry, All documents have to be closed first !"),
              std::string::npos);
  }
  MDocument doc;
  EXPECT_FALSE(doc.Open(dir.Name("missing.vpj"), false));
  EXPECT_NE(boxes.Texts().find("missing.vpj cannot be opened"), std::string::npos);
  ASSERT_TRUE(doc.Open(dir.Name("p.vpj"), false)) << boxes.Texts();
  EXPECT_FALSE(doc.Export3DD(0, true, 1, nullptr));
  EXPECT_NE(boxes.Texts().find("This image set only contains 2 slice(s)."), std::string::npos);
  EXPECT_TRUE(temp.Listing().empty());
  // Masks up to the sixteenth, then the seventeenth is refused.
  MSegmentation& seg = *doc.GetProject().FindSegmentation();
  for (int i = 0; i < 17; ++i) SendInts(doc, MUpdateInfo::kMask, MUpdateInfo::kMaskCreate, 0, 0);
  for (uint16_t m = 0; m < 16; ++m) EXPECT_TRUE(seg.GetMask(m)->IsUsed());
  EXPECT_NE(boxes.Texts().find("Sorry, no more free masks available."), std::string::npos);
  // Deleting the target mask leaves the table without a target.
  seg.SetTarget(3);
  doc.SetModifiedFlag(false);
  SendInts(doc, MUpdateInfo::kMask, MUpdateInfo::kMaskDelete, 0, 3);
  EXPECT_EQ(seg.GetTarget(), MMaskTable::kNoMask);
  EXPECT_FALSE(seg.GetMask(3)->IsUsed());
  EXPECT_TRUE(doc.IsModified());
  // A hint of another document is ignored.
  MUpdateInfo other(reinterpret_cast<MHintDocument*>(&seg));
  other.SetCode(MUpdateInfo::kModified);
  doc.SetModifiedFlag(false);
  doc.OnUpdateHint(other);
  EXPECT_FALSE(doc.IsModified());
}

TEST_F(MDocumentTest, AFailedSaveLeavesTheProjectAndTheModifiedFlag) {
  BuildProject(dir, 4);
  MDocument doc;
  ASSERT_TRUE(doc.Open(dir.Name("p.vpj"), false)) << boxes.Texts();
  dir.Write("tetra.stl", Tetrahedron());
  ASSERT_EQ(doc.LoadStlFiles({dir.Name("tetra.stl")}), 1u);
  ASSERT_TRUE(doc.Save());
  SendInts(doc, MUpdateInfo::kThreshold, 1, 1000, 4095);
  ASSERT_TRUE(doc.IsModified());
  // The STL link's object file becomes a directory: the save fails part-way.
  std::string target;
  for (const ObjectFileEntry& entry : doc.GetProject().Objects())
    if (entry.object.GetObject() != nullptr && IVSTLLink::From(entry.object) != nullptr)
      target = entry.name.c_str();
  ASSERT_FALSE(target.empty());
  std::filesystem::remove(dir.Path(target));
  std::filesystem::create_directory(dir.Path(target));
  const auto before = dir.Snapshot();
  EXPECT_FALSE(doc.Save());
  EXPECT_NE(boxes.Texts().find("Error saving the Vexora project file !"), std::string::npos);
  EXPECT_EQ(dir.Snapshot(), before);
  EXPECT_TRUE(doc.IsModified());
  std::filesystem::remove(dir.Path(target));
}

TEST_F(MDocumentTest, AxesAndSliceStartsFollowTheVolume) {
  BuildProject(dir, kSlices);
  MDocument doc;
  ASSERT_TRUE(doc.Open(dir.Name("p.vpj"), false)) << boxes.Texts();
  ExpectSliceRecords(doc, {kSlices * 0.5f, kRows * 0.5f, 24 * 0.5f});
  EXPECT_STREQ(doc.GetFirstAxis()->GetCode(), "RTP");
  EXPECT_STREQ(doc.GetImageAxis()->GetCode(), "RBP");
  EXPECT_FLOAT_EQ(doc.GetVoxelCentre()[0], kColumns * 0.5f);
  // Two handedness changes in a row give an object's data back bit for bit.
  dir.Write("tetra.stl", Tetrahedron());
  ASSERT_EQ(doc.LoadStlFiles({dir.Name("tetra.stl")}), 1u);
  IVSTLLink* link = IVSTLLink::From(*doc.GetObjects().GetAt(doc.GetObjects().GetCount() - 1));
  ASSERT_NE(link, nullptr);
  MString error;
  ASSERT_TRUE(link->SaveMeshFile(temp.Path("a.stl").c_str(), error));
  std::memcpy(doc.GetProject().Geometry().orientation, "RTP", 3);
  Send(doc, MUpdateInfo::kImageOrientation, 0);
  EXPECT_STREQ(doc.GetFirstAxis()->GetCode(), "RBP");
  ASSERT_TRUE(link->SaveMeshFile(temp.Path("m.stl").c_str(), error));
  EXPECT_NE(temp.Read("a.stl"), temp.Read("m.stl"));  // mirrored
  std::memcpy(doc.GetProject().Geometry().orientation, "RBP", 3);
  Send(doc, MUpdateInfo::kImageOrientation, 0);
  ASSERT_TRUE(link->SaveMeshFile(temp.Path("b.stl").c_str(), error));
  EXPECT_EQ(temp.Read("a.stl"), temp.Read("b.stl"));
  EXPECT_TRUE(doc.IsModified());
}

TEST_F(MDocumentTest, SegmentationHintsFollowTheirRules) {
  BuildProject(dir, 6);
  MDocument doc;
  ASSERT_TRUE(doc.Open(dir.Name("p.vpj"), false)) << boxes.Texts();
  MSegmentation& seg = *doc.GetProject().FindSegmentation();
  // A default low of 1250 above a grey window high of 1000 becomes 500.
  doc.GetProject().storedHigh = 1000;
  seg.UseMask(4);
  seg.GetMask(4)->SetThreshold(1250, 3000, 0, 0);
  ASSERT_TRUE(doc.ThresholdDefault(4));
  EXPECT_EQ(seg.GetMask(4)->GetLow(0), 500);
  EXPECT_EQ(seg.GetMask(4)->GetHigh(0), 3000);
  EXPECT_NE(seg.GetMask(4)->GetFlag(), 0);

  // Single-layer region growing from (10.4, 20.6, 3.5) in a slice view: column 10, row 21 of
  // slice 4 (the slice order is the identity for evenly spaced images). Row 21 lies outside the
  // 20 rows, so nothing grows and nothing is marked.
  seg.SetCurrent(0);
  seg.UseMask(0);
  SendInts(doc, MUpdateInfo::kThreshold, 1, 1000, 4095);
  seg.SetGrowMultiLayer(0);
  seg.SetSource(0);
  seg.SetTarget(MMaskTable::kNoMask);
  doc.SetModifiedFlag(false);
  Send(doc, MUpdateInfo::kRegionGrowing, 0, {10.4f, 20.6f, 3.5f}, 1);
  EXPECT_FALSE(doc.IsModified());
  // Row 12.6 rounds to 13: only slice 4 grows into the new mask.
  Send(doc, MUpdateInfo::kRegionGrowing, 0, {10.4f, 12.6f, 3.5f}, 1);
  EXPECT_TRUE(doc.IsModified());
  const uint16_t grown = 1;
  ASSERT_TRUE(seg.GetMask(grown)->IsUsed());
  uint16_t bounds[6];
  ASSERT_TRUE(seg.GetMaskBounds(bounds, seg.GetMaskBit(grown)));
  EXPECT_EQ(bounds[4], 4);
  EXPECT_EQ(bounds[5], 4);
  // A column view in single-layer mode is refused with the warning.
  doc.SetModifiedFlag(false);
  Send(doc, MUpdateInfo::kRegionGrowing, 0, {10.0f, 12.0f, 3.0f}, 2);
  EXPECT_NE(boxes.Texts().find("Single layer region growing in this orientation"),
            std::string::npos);
  EXPECT_FALSE(doc.IsModified());

  // Hint 3 with slot 0 at 0 changes nothing; with 1 it stores the contrast.
  SendInts(doc, MUpdateInfo::kContrast, 0, 0, 7);
  EXPECT_FALSE(doc.IsModified());
  MUpdateInfo contrast(&doc);
  contrast.SetCode(MUpdateInfo::kContrast);
  contrast.SetInt(0, 1);
  contrast.SetInt(1, 100);
  contrast.SetInt(2, 900);
  contrast.Send();
  EXPECT_EQ(doc.GetProject().contrastLow, 100);
  EXPECT_EQ(doc.GetProject().contrastHigh, 900);
  EXPECT_TRUE(doc.IsModified());

  // A new mask with thresholds while a 3D view has unloaded the images is refused; without
  // thresholds it is made.
  SetUnload2D(true);
  MDocument::ViewsIn3D() = 1;
  const uint16_t free = seg.FindFreeMask();
  SendInts(doc, MUpdateInfo::kMask, MUpdateInfo::kMaskCreate, 0, 1);
  EXPECT_FALSE(seg.GetMask(free)->IsUsed());
  EXPECT_NE(boxes.Texts().find("while the image files have been unloaed"), std::string::npos);
  SendInts(doc, MUpdateInfo::kMask, MUpdateInfo::kMaskCreate, 0, 0);
  EXPECT_TRUE(seg.GetMask(free)->IsUsed());
  EXPECT_EQ(seg.GetMask(free)->GetFlag(), 0);
  MDocument::ViewsIn3D() = 0;
  SetUnload2D(false);

  // Gantry tilt: sub-code 1 applies without marking, sub-code 2 marks.
  doc.SetModifiedFlag(false);
  MUpdateInfo tilt(&doc);
  tilt.SetCode(MUpdateInfo::kGantryTilt);
  tilt.SetSubCode(1);
  tilt.SetFloat(0, 0.0f);
  tilt.Send();
  EXPECT_FALSE(doc.IsModified());
  tilt.SetSubCode(2);
  tilt.Send();
  EXPECT_TRUE(doc.IsModified());
}

TEST_F(MDocumentTest, ObjectsComeAndGoByHints) {
  BuildProject(dir, 6);
  {
    // A project whose object file holds a hint record, no visualisation object.
    MProjectData project;
    ASSERT_TRUE(project.Read(dir.Name("p.vpj")));
    ASSERT_TRUE(project.ReadImages());
    ASSERT_TRUE(project.SelectSegmentFile(MProjectData::kStoredCurrent));
    ASSERT_TRUE(project.SelectPolylineFile(MProjectData::kStoredCurrent));
    MObjectRef hint("MUpdateInfo");
    ASSERT_TRUE(project.RegisterObject(hint.GetObject(), nullptr, false));
    ASSERT_TRUE(project.Write());
  }
  MDocument doc;
  ASSERT_TRUE(doc.Open(dir.Name("p.vpj"), false)) << boxes.Texts();
  EXPECT_NE(boxes.Texts().find("holds no visualisation object"), std::string::npos);
  // Only the polyline database is listed.
  EXPECT_EQ(doc.GetObjects().GetCount(), 1u);

  // A path holding a format: the message and the progress title show it as it is.
  const std::string odd = dir.Path("a%s%n.stl");
  dir.Write("a%s%n.stl", "not an STL file");
  EXPECT_EQ(doc.LoadStlFiles({MFileName(odd.c_str())}), 0u);
  EXPECT_NE(boxes.Texts().find("Could not load the STL file '" + odd + "'."), std::string::npos);
  dir.Write("tetra.stl", Tetrahedron());
  ASSERT_EQ(doc.LoadStlFiles({dir.Name("tetra.stl")}), 1u);
  EXPECT_TRUE(doc.IsModified());
  MObjectRef link = *doc.GetObjects().GetAt(doc.GetObjects().GetCount() - 1);
  ASSERT_NE(IVSTLLink::From(link), nullptr);
  const size_t entries = doc.GetProject().Objects().size();

  // Hint 13 for an object already listed lists it once.
  MUpdateInfo again(&doc);
  again.SetCode(MUpdateInfo::kObjectCreated);
  again.SetObject(0, link.GetObject());
  again.Send();
  EXPECT_EQ(doc.GetObjects().GetCount(), 2u);
  EXPECT_EQ(doc.GetProject().Objects().size(), entries);

  // Hint 18 removes it from the lists, the record and the container, and marks the project.
  doc.SetModifiedFlag(false);
  MUpdateInfo gone(&doc);
  gone.SetCode(MUpdateInfo::kObjectDeleted);
  gone.SetObject(0, link.GetObject());
  gone.Send();
  EXPECT_EQ(doc.GetObjects().GetCount(), 1u);
  EXPECT_EQ(doc.GetRecords().GetCount(), 1u);
  EXPECT_EQ(doc.GetProject().Objects().size(), entries - 1);
  EXPECT_EQ(doc.GetModel()->GetTriangleBased().GetCount(), 0u);
  EXPECT_TRUE(doc.IsModified());
  // Once more, for an object no longer held: accepted, the flag as it was.
  doc.SetModifiedFlag(false);
  gone.Send();
  EXPECT_FALSE(doc.IsModified());
  EXPECT_EQ(doc.GetObjects().GetCount(), 1u);
}

TEST_F(MDocumentTest, AFailedCalculationLeavesNoTemporaryAndTheImagesLoaded) {
  BuildProject(dir, 6);
  MDocument doc;
  ASSERT_TRUE(doc.Open(dir.Name("p.vpj"), false)) << boxes.Texts();
  MSegmentation& seg = *doc.GetProject().FindSegmentation();
  seg.SetCurrent(0);
  seg.UseMask(0);
  SendInts(doc, MUpdateInfo::kThreshold, 1, 1000, 4095);
  SetUnload2D(true);
  // Quality 3 is no quality: the calculation fails after the 3DD file was written.
  EXPECT_FALSE(doc.Export3DD(0, true, 3, nullptr));
  SetUnload2D(false);
  EXPECT_NE(boxes.Texts().find("Surface Generation failed !"), std::string::npos);
  EXPECT_TRUE(temp.Listing().empty());
  EXPECT_FALSE(doc.GetProject().ImagesUnloaded());
  EXPECT_TRUE(doc.GetProject().FindVolume()->HasRuns());
  EXPECT_EQ(doc.GetModel()->GetSurfaces().GetCount(), 0u);
  // A mask that is empty, or not thresholded, is refused before anything is written.
  EXPECT_FALSE(doc.Export3DD(5, true, 1, nullptr));
  EXPECT_NE(boxes.Texts().find("The mask you selected is completely empty."), std::string::npos);
  // The plain export writes where it is told.
  EXPECT_TRUE(doc.Export3DD(0, false, 0, nullptr));
  ASSERT_TRUE(doc.Export3DD(0, false, 0, &static_cast<const MFileName&>(dir.Name("m.3dd"))));
  EXPECT_GT(std::filesystem::file_size(dir.Path("m.3dd")), 0u);
  // The conversion wizard's export: the positions alone are smaller than the full file, and a
  // write that fails is a failure.
  const IBatchMaskSource& source = doc;
  EXPECT_EQ(source.BatchMaskTable(), doc.GetProject().FindSegmentation());
  ASSERT_TRUE(doc.ExportBatchMask(0, dir.Name("p.3dd"), true)) << boxes.Texts();
  EXPECT_LT(std::filesystem::file_size(dir.Path("p.3dd")),
            std::filesystem::file_size(dir.Path("m.3dd")));
  // The wizard's checks take the positions alone as they take the full file.
  for (const char* name : {"p.3dd", "m.3dd"}) {
    MConversionRequest request(dir.Path("quorvand.ini"));
    request.inputs.push_back(dir.Name(name));
    request.outputs.push_back(dir.Name("out"));
    ASSERT_TRUE(request.CheckObjects()) << name << ": " << boxes.Texts();
    EXPECT_LT(request.format.minSlice, request.format.maxSlice) << name;
  }
  ASSERT_TRUE(doc.ExportBatchMask(0, dir.Name("f.3dd"), false)) << boxes.Texts();
  EXPECT_EQ(std::filesystem::file_size(dir.Path("f.3dd")),
            std::filesystem::file_size(dir.Path("m.3dd")));
  EXPECT_FALSE(doc.ExportBatchMask(0, dir.Name("missing/x.3dd"), false));
  EXPECT_NE(boxes.Texts().find("An error occured during 3DD creation !"), std::string::npos);
}

TEST_F(MDocumentTest, SliceStartsOfAWideVolume) {
  // 510 columns: the row length 512 gives the column record's start 256.
  MProjectData project;
  project.GetPath() = dir.Path("p.vpj").c_str();
  for (int z = 0; z < 3; ++z) {
    const std::string name = "w" + std::to_string(z) + ".img";
    WriteImageFile(dir.Path(name), {.position = float(z) * 2.0f, .rows = 512, .columns = 510});
    ASSERT_TRUE(project.AddImageFile(dir.Name(name)));
  }
  ASSERT_TRUE(project.ReadImages());
  ASSERT_TRUE(project.SelectSegmentFile(MProjectData::kStoredCurrent));
  ASSERT_TRUE(project.SelectPolylineFile(MProjectData::kStoredCurrent));
  ASSERT_TRUE(project.Write());
  MDocument doc;
  ASSERT_TRUE(doc.Open(dir.Name("p.vpj"), false)) << boxes.Texts();
  ExpectSliceRecords(doc, {1.5f, 256.0f, 256.0f});
  EXPECT_FLOAT_EQ(doc.GetVoxelCentre()[0], 255.0f);
}

TEST_F(MDocumentTest, TheMasksLabelsFillThe3ddLabelBlockInListOrder) {
  BuildProject(dir, 6);
  MDocument doc;
  ASSERT_TRUE(doc.Open(dir.Name("p.vpj"), false)) << boxes.Texts();
  const struct {
    const char* text;
    int32_t mask;
  } labels[] = {{"Left", 0}, {"Other", 1}, {"Right", 0}};
  for (const auto& l : labels) {
    MObjectRef object("IVLabel");
    IVLabel* label = IVLabel::From(object);
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(label->SetText(l.text));
    ASSERT_TRUE(label->SetMask(l.mask));
    const float start[3] = {6, 5, 4}, end[3] = {16, 5, 4};
    std::memcpy(label->start, start, sizeof start);
    std::memcpy(label->end, end, sizeof end);
    label->length = 10;
    label->depth = 2;
    MUpdateInfo hint(&doc);
    hint.SetCode(MUpdateInfo::kObjectCreated);
    hint.SetObject(0, object.GetObject());
    MObjectRef record = label->CreatePar();
    hint.SetObject(1, record.GetObject());
    hint.Send();
  }
  MLabelSet block;
  block.slotMask = 0xFFFFu;
  doc.AddLabelsTo3dd(block, 0);
  EXPECT_EQ(block.slotMask, 3u);
  EXPECT_STREQ(block.labels[0].text, "Left");
  EXPECT_STREQ(block.labels[1].text, "Right");
  EXPECT_EQ(block.labels[1].maskNumber, 1);

  // The exported file carries them.
  const MFileName name = dir.Name("m.3dd");
  ASSERT_TRUE(doc.Export3DD(0, false, 0, &name)) << boxes.Texts();
  M3ddFile file;
  MLabelSet read;
  ASSERT_GT(file.ReadHeader(name, &read, true), 0);
  EXPECT_EQ(read.slotMask, 3u);
  EXPECT_STREQ(read.labels[0].text, "Left");
  EXPECT_STREQ(read.labels[1].text, "Right");
}

TEST_F(MDocumentTest, LineCurveAndSurfaceFitsAreAnnounced) {
  BuildProject(dir, 6);
  MDocument doc;
  RecordingViews views;
  doc.SetViews(&views);
  ASSERT_TRUE(doc.Open(dir.Name("p.vpj"), false)) << boxes.Texts();
  // Without polylines every fit fails, with its reason, and announces nothing.
  views.codes.clear();
  EXPECT_FALSE(doc.FitOnPolylines(MDocument::FitKind::kLine, 0));
  EXPECT_FALSE(doc.FitCurves(0, {.order = 3, .count = 6, .closed = true}));
  EXPECT_EQ(std::count(views.codes.begin(), views.codes.end(), MUpdateInfo::kObjectCreated), 0);
  EXPECT_FALSE(boxes.Texts().empty());

  ASSERT_TRUE(doc.CalculatePolylinesForMask(0)) << boxes.Texts();
  MLayerdBaseGlobal* database = static_cast<MLayerdBaseGlobal*>(
      doc.GetModel()->GetPolylineDatabase().GetObject()->Cast(
          &MLayerdBaseGlobal::classMLayerdBaseGlobal));
  uint32_t polylines = 0;
  MPolylineSet* set = database->GetSet(0);
  ASSERT_NE(set, nullptr);
  for (uint32_t i = 0; i < set->GetSliceCount(); ++i) polylines += set->GetSlice(i).GetCount();
  ASSERT_GT(polylines, 1u);

  views.codes.clear();
  const size_t objects = doc.GetObjects().GetCount();
  ASSERT_TRUE(doc.FitOnPolylines(MDocument::FitKind::kLine, 0)) << boxes.Texts();
  ASSERT_TRUE(doc.FitCurves(0, {.order = 3, .count = 6, .closed = true})) << boxes.Texts();
  EXPECT_EQ(doc.GetModel()->GetNurbsCurves().GetCount(), polylines);
  ASSERT_TRUE(doc.FitFreeformSurface(0, {.order = 2, .count = 2, .closed = false},
                                     {.order = 3, .count = 6, .closed = true}))
      << boxes.Texts();
  EXPECT_EQ(doc.GetModel()->GetNurbsSurfaces().GetCount(), 1u);
  // One hint per object: the line, each curve, the surface.
  EXPECT_EQ(std::count(views.codes.begin(), views.codes.end(), MUpdateInfo::kObjectCreated),
            polylines + 2);
  EXPECT_EQ(doc.GetObjects().GetCount(), objects + polylines + 2);
  EXPECT_EQ(doc.GetRecords().GetCount(), doc.GetObjects().GetCount());
  for (uint32_t i = objects; i < doc.GetRecords().GetCount(); ++i)
    EXPECT_NE(doc.GetRecords().GetAt(i)->GetObject(), nullptr) << i;
}

TEST_F(MDocumentTest, ADuplicateGetsItsOwnIdentityAndSurvivesTheSave) {
  BuildProject(dir, 6);
  dir.Write("tetra.stl", Tetrahedron());
  size_t listed = 0;
  {
    MDocument doc;
    ASSERT_TRUE(doc.Open(dir.Name("p.vpj"), false)) << boxes.Texts();
    ASSERT_EQ(doc.LoadStlFiles({dir.Name("tetra.stl")}), 1u);
    MObjectRef original = *doc.GetObjects().GetAt(doc.GetObjects().GetCount() - 1);
    MUID* first = static_cast<MUID*>(original.GetObject()->Cast(&MUID::classMUID));
    ASSERT_NE(first, nullptr);
    const MUID::Identity id = first->GetID();
    MObjectRef copy;
    ASSERT_TRUE(copy.CreateLike(original));
    MUID* second = static_cast<MUID*>(copy.GetObject()->Cast(&MUID::classMUID));
    EXPECT_TRUE(second->GetID() == id);
    MObjectRef record("IVParSTLBased");
    MUpdateInfo hint(&doc);
    hint.SetCode(MUpdateInfo::kObjectCreated);
    hint.SetObject(0, copy.GetObject());
    hint.SetObject(1, record.GetObject());
    hint.Send();
    EXPECT_FALSE(second->GetID() == id);
    EXPECT_TRUE(second->IsLive());
    EXPECT_TRUE(first->GetID() == id);
    listed = doc.GetObjects().GetCount();
    ASSERT_TRUE(doc.Save()) << boxes.Texts();
  }
  MDocument doc;
  ASSERT_TRUE(doc.Open(dir.Name("p.vpj"), false)) << boxes.Texts();
  EXPECT_EQ(doc.GetObjects().GetCount(), listed);
  EXPECT_EQ(doc.GetModel()->GetTriangleBased().GetCount(), 2u);
}

TEST_F(MDocumentTest, AnOldProjectIsConvertedAndOpened) {
  // "Doe^John" names no parameter file: the opened one is converted. A first line naming the
  // parameter file that is there converts that one.
  for (const char* line : {"Doe^John   \r\n", "OLD"}) {
    MakeSet(dir, 4, Parameters(0, 3, "RBP", "0\n"));
    dir.Write("lyrdat.inf", line);
    MDocument doc;
    ASSERT_TRUE(doc.Open(dir.Name("old.vxr"), true)) << boxes.Texts();
    EXPECT_STREQ(doc.GetProject().GetPath().GetPath(), dir.Path("old.vpj").c_str());
    EXPECT_TRUE(std::filesystem::exists(dir.Path("old.vpj")));
    EXPECT_EQ(doc.GetProject().FindVolume()->GetSize(2), 4);
    EXPECT_EQ(doc.GetProject().storedHigh, 4095);
    EXPECT_NE(doc.GetImageSlice(), nullptr);
    std::filesystem::remove(dir.Path("old.vpj"));
  }
}

TEST(OldProjectNameTest, FirstLineGivesTheName) {
  const struct {
    const char* line;
    const char* name;
  } cases[] = {{"Patient.01\n", "patient"},
               {"A B/C-12\n", "a_b_c_12"},
               {"abc\r\n", "abc__"},
               {"", ""},
               {".hidden\n", ""}};
  for (const auto& c : cases) EXPECT_STREQ(OldProjectName(c.line).c_str(), c.name) << c.line;
}

TEST(OldProjectNameTest, InformationFilesChooseTheParameterFile) {
  ScratchDirectory dir;
  dir.Write("old.vxr", "");
  dir.Write("zed.vxr", "");
  MFileName parameters, info;
  EXPECT_FALSE(OldProjectParameterFile(dir.Name("old.vxr"), parameters, info));
  EXPECT_EQ(std::string(info.GetPath()), dir.Path("lyrdat.inf"));
  const struct {
    std::string line;
    const char* chosen;
  } cases[] = {{"Zed", "zed.vxr"},
               {"Zed\n", "old.vxr"},  // the line end makes it "zed_"
               {"", "old.vxr"},
               {"\n", "old.vxr"},
               {".vxr\n", "old.vxr"},
               {"..\n", "old.vxr"},
               {"Missing\n", "old.vxr"},
               {std::string("\0zed\n", 5), "old.vxr"},
               {"/etc/pas", "old.vxr"},
               {"z\xff/\\:\x01\n", "old.vxr"},
               {std::string(200, 'z'), "old.vxr"}};
  for (const auto& c : cases) {
    dir.Write("lyrdat.inf", c.line);
    ASSERT_TRUE(OldProjectParameterFile(dir.Name("old.vxr"), parameters, info));
    EXPECT_EQ(std::string(parameters.GetPath()), dir.Path(c.chosen)) << c.line;
  }
}


// The plan file's bytes: `count` records of zeros but for the given ones, cut at `size`.
std::string PlanFile(size_t size, int32_t a, int32_t b, int32_t length, int32_t diameter) {
  std::string bytes(size, '\0');
  const auto put = [&](size_t at, int32_t v) {
    if (at + 4 <= bytes.size()) bytes.replace(at, 4, U32(uint32_t(v)));
  };
  put(2052, a);
  put(2056, b);
  for (int i = 0; i < 3; ++i) put(2064 + 4 * (4 * i), 1000000000);  // the identity frame
  put(2176, length);
  put(2180, diameter);
  return bytes;
}

TEST_F(MDocumentTest, TheDentalPlanComesInAndGoesOutAsText) {
  BuildProject(dir, 6);
  MDocument doc;
  RecordingViews views;
  doc.SetViews(&views);
  ASSERT_TRUE(doc.Open(dir.Name("p.vpj"), false)) << boxes.Texts();

  // Without implants or polylines the exports are empty files, and they replace older ones.
  dir.Write("cyl1.txt", "an older export");
  ASSERT_TRUE(doc.ExportImplants(dir.Name("cyl1.txt"))) << boxes.Texts();
  EXPECT_EQ(dir.Read("cyl1.txt"), "");
  ASSERT_TRUE(doc.ExportDentalPolylines(dir.Name("poly1.txt"))) << boxes.Texts();
  EXPECT_EQ(dir.Read("poly1.txt"), "");

  // No plan file in the project's directory: said, nothing created.
  EXPECT_EQ(doc.ImportDentalPlan(), 0u);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_NE(boxes.Boxes()[0].text.find("/dentavio.pln cannot be opened"), std::string::npos)
      << boxes.Texts();

  // A plan file cut inside its second record: seven implants, the missing values 0.
  dir.Write(MDocument::kDentalPlanFileName,
            PlanFile(2600, int32_t(100 / 0.274 * 1e6), 0, 12000000, 4000000));
  views.codes.clear();
  const uint32_t objects = doc.GetObjects().GetCount();
  ASSERT_EQ(doc.ImportDentalPlan(), 7u) << boxes.Texts();
  EXPECT_EQ(std::count(views.codes.begin(), views.codes.end(), MUpdateInfo::kObjectCreated), 7);
  ASSERT_EQ(doc.GetObjects().GetCount(), objects + 7);
  const IVCylImplant* first = IVCylImplant::From(doc.GetObjects().GetAt(objects)->GetObject());
  ASSERT_NE(first, nullptr);
  EXPECT_NEAR(first->p1[0], 100 - 11.2, 1e-3);
  EXPECT_NEAR(first->p1[1], -28.0, 1e-4);
  EXPECT_NEAR(first->p1[2], 63.564, 1e-4);
  EXPECT_NEAR(first->p2[2], 63.564 + 12, 1e-4);
  EXPECT_FLOAT_EQ(first->length, 12.0f);
  EXPECT_FLOAT_EQ(first->radius, 2.0f);
  const IVCylImplant* last = IVCylImplant::From(doc.GetObjects().GetAt(objects + 6)->GetObject());
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->length, 0.0f);
  EXPECT_NEAR(last->p1[0], -11.2, 1e-4);

  // The export: one header, one line per implant, y mirrored about 512 pixels of 1 mm.
  ASSERT_TRUE(doc.ExportImplants(dir.Name("cyl1.txt"))) << boxes.Texts();
  const std::string text = dir.Read("cyl1.txt");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 8);
  EXPECT_EQ(text.rfind("# Cylinder : float diameter", 0), 0u) << text;
  EXPECT_NE(text.find("\nCylinder 4.000000,12.000000, 88.800003 540.000000 63.563999, "),
            std::string::npos)
      << text;

  // A file that cannot be opened, and one whose writes fail, are said with their path.
  EXPECT_FALSE(doc.ExportImplants(dir.Name("missing/cyl1.txt")));
  EXPECT_NE(boxes.Texts().find("Opening Export file " + dir.Path("missing/cyl1.txt") + " failed !"),
            std::string::npos)
      << boxes.Texts();
  EXPECT_FALSE(doc.ExportImplants(MFileName("/dev/full")));
  EXPECT_NE(boxes.Texts().find("Export to /dev/full failed !"), std::string::npos)
      << boxes.Texts();
}

}  // namespace
