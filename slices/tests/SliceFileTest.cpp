#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "LayerFileFixtures.h"
#include "foundation/MFileName.h"
#include "foundation/MMemFile.h"
#include "foundation/tests/ScratchDirectory.h"
#include "slices/formats/CliFormat.h"
#include "slices/formats/MCliFile.h"
#include "slices/formats/MFsFile.h"
#include "slices/formats/MSlcFile.h"
#include "slices/formats/MSliFile.h"
#include "slices/formats/MSliceFile.h"
#include "slices/MSliceLayer.h"
#include "slices/formats/MSortedList.h"
#include "slices/formats/MSslFile.h"

using layer_files_test::Contour;
using layer_files_test::ReadBack;
using layer_files_test::ReadClassFile;
using layer_files_test::ReadWholeFile;
using layer_files_test::RecordedBoxes;

namespace {

// A work file of `layers` square layers written top down, not finished yet.
void WriteWorkFile(MSliceFile& file, const std::string& path, int layers) {
  ASSERT_TRUE(file.OpenWrite(MFileName(path.c_str())));
  ASSERT_TRUE(file.WriteHeader());
  for (int i = layers - 1; i >= 0; --i) {
    MSliceLayer layer;
    layer.z = 2500 * i;
    layer.polylines.AddHead(Contour({0, 0, 10000, 0, 10000, 10000, 0, 10000}, kPolylineOuter));
    ASSERT_TRUE(file.WriteLayer(layer, true, true));
  }
  ASSERT_TRUE(file.File().Flush());
}

std::string MemoryBytes(MMemFile& file) {
  return std::string(reinterpret_cast<const char*>(file.GetBuffer()), size_t(file.GetLength()));
}

// Runs `body` where file permissions hold: in this process for an ordinary user, for root in a
// child process that has become nobody. → the body's result, or 77 when that cannot be done.
int RunWithoutRoot(const std::function<int()>& body) {
  if (::geteuid() != 0) return body();
  const pid_t child = ::fork();
  if (child < 0) return 77;
  if (child == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(77);
    ::_exit(body());
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return 78;
  return WEXITSTATUS(status);
}

}  // namespace

TEST(SliceFile, FactoryMakesCliAndRefusesCodesWithoutAFormat) {
  std::unique_ptr<MSliceFile> cli = MSliceFile::Create(MSliceFile::kCli);
  ASSERT_NE(cli, nullptr);
  EXPECT_NE(dynamic_cast<MCliFile*>(cli.get()), nullptr);
  EXPECT_EQ(cli->Parameters().kind, 'p');
  EXPECT_EQ(cli->Scale(), 10000);
  for (uint16_t code : {1, 2, 7, 0xFFFF}) EXPECT_EQ(MSliceFile::Create(code), nullptr) << code;
  std::unique_ptr<MSliceFile> sli = MSliceFile::Create(MSliceFile::kSli);
  std::unique_ptr<MSliceFile> slc = MSliceFile::Create(MSliceFile::kSlc);
  std::unique_ptr<MSliceFile> ssl = MSliceFile::Create(MSliceFile::kSsl);
  std::unique_ptr<MSliceFile> fs = MSliceFile::Create(MSliceFile::kFs);
  EXPECT_NE(dynamic_cast<MSliFile*>(sli.get()), nullptr);
  EXPECT_NE(dynamic_cast<MSlcFile*>(slc.get()), nullptr);
  EXPECT_NE(dynamic_cast<MSslFile*>(ssl.get()), nullptr);
  EXPECT_NE(dynamic_cast<MFsFile*>(fs.get()), nullptr);
  for (MSliceFile* file : {sli.get(), slc.get(), ssl.get(), fs.get()}) {
    EXPECT_EQ(file->Parameters().kind, 'p');
    EXPECT_EQ(file->Scale(), 10000);
  }
}

TEST(SliceFile, CopyLayersReversedCopiesTheRecordedRangesBackToFront) {
  ScratchDirectory dir;
  MCliFile file;
  ASSERT_TRUE(file.OpenWrite(MFileName(dir.Path("w.cli").c_str())));
  std::string bytes(1000, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7 + i / 256);
  size_t written = 0;
  for (int32_t mark : {100, 250, 400, 1000}) {
    ASSERT_EQ(file.File().Write(bytes.data() + written, int32_t(mark - written), 1),
              int32_t(mark - written));
    written = size_t(mark);
    ASSERT_TRUE(file.MarkLayerStart());
  }
  MMemFile target;
  ASSERT_TRUE(file.CopyLayersReversed(target));
  EXPECT_EQ(MemoryBytes(target),
            bytes.substr(400, 600) + bytes.substr(250, 150) + bytes.substr(100, 150));
}

TEST(SliceFile, CopyLayersReversedAcrossBlockBoundaries) {
  for (int32_t size : {8192, 8193, MSliceFile::kCopyBlockSize, MSliceFile::kCopyBlockSize + 1,
                       3 * MSliceFile::kCopyBlockSize + 5}) {
    ScratchDirectory dir;
    MCliFile file;
    ASSERT_TRUE(file.OpenWrite(MFileName(dir.Path("w.cli").c_str())));
    std::string first(size_t(size), 'a');
    std::string second(size_t(size) + 3, 'b');
    for (size_t i = 0; i < first.size(); i += 97) first[i] = char(i);
    for (size_t i = 0; i < second.size(); i += 89) second[i] = char(i / 3);
    ASSERT_TRUE(file.MarkLayerStart());
    file.File().Write(first.data(), int32_t(first.size()), 1);
    ASSERT_TRUE(file.MarkLayerStart());
    file.File().Write(second.data(), int32_t(second.size()), 1);
    ASSERT_TRUE(file.MarkLayerStart());
    MMemFile target;
    ASSERT_TRUE(file.CopyLayersReversed(target)) << size;
    EXPECT_TRUE(MemoryBytes(target) == second + first) << size;
  }
}

TEST(SliceFile, CopyLayersReversedFailsOnAShortSource) {
  ScratchDirectory dir;
  MCliFile file;
  ASSERT_TRUE(file.OpenWrite(MFileName(dir.Path("w.cli").c_str())));
  ASSERT_TRUE(file.MarkLayerStart());
  file.File().Write("0123456789", 10, 1);
  ASSERT_TRUE(file.MarkLayerStart());
  file.File().Seek(20, 0);  // a mark beyond the end: nothing to read there
  ASSERT_TRUE(file.MarkLayerStart());
  MMemFile target;
  EXPECT_FALSE(file.CopyLayersReversed(target));
  EXPECT_GT(std::string(file.GetError()).size(), 0u);
}

TEST(SliceFile, FinishWithoutLayersGivesTheHeaderAlone) {
  ScratchDirectory dir;
  const std::string path = dir.Path("empty.cli");
  MCliFile file;
  ASSERT_TRUE(file.OpenWrite(MFileName(path.c_str())));
  ASSERT_TRUE(file.WriteHeader());
  ASSERT_TRUE(file.Finish());
  ASSERT_TRUE(file.WriteEnd());
  ASSERT_TRUE(file.Close());
  const std::string bytes = ReadWholeFile(path);
  ASSERT_EQ(bytes.size(), size_t(kCliHeaderLength));
  EXPECT_EQ(bytes.substr(0, 14), "$$HEADERSTART\n");
  EXPECT_NE(bytes.find("$$LAYERS/000000\n$$HEADEREND"), std::string::npos);
  // Only the temporary of the replacing file ever stood beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                          std::filesystem::directory_iterator()),
            1);
}

TEST(SliceFile, FinishIntoADirectoryThatCannotBeWrittenLeavesTheWorkFile) {
  const int result = RunWithoutRoot([] {
    char pattern[] = "/tmp/vx-finish-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return 10;
    const std::string dir = pattern;
    const std::string path = dir + "/part.cli";
    int code = 0;
    {
      MCliFile file;
      if (!file.OpenWrite(MFileName(path.c_str())) || !file.WriteHeader()) return 11;
      MSliceLayer layer;
      layer.polylines.AddHead(Contour({0, 0, 10000, 0, 10000, 10000}, kPolylineOuter));
      for (int i = 0; i < 3; ++i) {
        layer.z = 2500 * (2 - i);
        if (!file.WriteLayer(layer, true, true)) return 12;
      }
      file.File().Flush();
      const std::string before = ReadWholeFile(path);
      ::chmod(dir.c_str(), 0555);
      if (file.Finish())
        code = 13;
      else if (std::string(file.GetError()).find(path) == std::string::npos)
        code = 14;
      else if (ReadWholeFile(path) != before)
        code = 15;
      ::chmod(dir.c_str(), 0755);
      // Once the directory takes files again the same object finishes.
      if (code == 0 && !file.Finish()) code = 16;
      if (code == 0 && !file.Close()) code = 17;
    }
    if (code == 0 && ReadWholeFile(path).size() <= size_t(kCliHeaderLength)) code = 18;
    ::unlink(path.c_str());
    ::rmdir(dir.c_str());
    return code;
  });
  if (result == 77) GTEST_SKIP() << "cannot drop root to test a directory without write access";
  EXPECT_EQ(result, 0);
}

TEST(SliceFile, FinishOnAFullDiskLeavesTheWorkFileAndCanBeRepeated) {
  ScratchDirectory dir;
  const std::string path = dir.Path("part.cli");
  MCliFile file;
  WriteWorkFile(file, path, 200);
  const std::string before = ReadWholeFile(path);

  // Writes beyond half the work file's size fail, as on a full disk.
  struct rlimit saved;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limited = saved;
  limited.rlim_cur = rlim_t(before.size() / 2);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  const bool finished = file.Finish();
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);

  EXPECT_FALSE(finished);
  EXPECT_GT(std::string(file.GetError()).size(), 0u);
  EXPECT_EQ(ReadWholeFile(path), before);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                          std::filesystem::directory_iterator()),
            1);

  // A layer may still follow, and the finish works once there is room; written last, the
  // layer below the others comes first.
  MSliceLayer below;
  below.z = -2500;
  below.polylines.AddHead(Contour({0, 0, 5000, 0, 5000, 5000}, kPolylineOuter));
  ASSERT_TRUE(file.WriteLayer(below, true, true));
  ASSERT_TRUE(file.Finish()) << file.GetError();
  ASSERT_TRUE(file.Close());
  MCliFile reader;
  ASSERT_TRUE(reader.OpenRead(MFileName(path.c_str())));
  ASSERT_TRUE(reader.ReadHeader());
  EXPECT_EQ(reader.LayerCount(), 201);
  MSliceLayer first;
  ASSERT_TRUE(reader.ReadLayer(first, true)) << reader.GetError();
  EXPECT_EQ(first.z, -2500);
  MSliceLayer second;
  ASSERT_TRUE(reader.ReadLayer(second, true)) << reader.GetError();
  EXPECT_EQ(second.z, 0);
}

TEST(SliceFile, FinishOfAWorkFileOnAFullDeviceFails) {
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  MCliFile file;
  ASSERT_TRUE(file.OpenWrite(MFileName("/dev/full")));
  file.WriteHeader();
  MSliceLayer layer;
  layer.polylines.AddHead(Contour({0, 0, 10000, 0, 10000, 10000}, kPolylineOuter));
  bool all = true;
  for (int i = 0; i < 400; ++i) all = file.WriteLayer(layer, true, true) && all;
  EXPECT_FALSE(all && file.Finish());
  EXPECT_GT(std::string(file.GetError()).size(), 0u);
  file.Close();
}

TEST(SliceFile, SlotsOfAClosedFileReturnFalse) {
  MCliFile file;
  MSliceLayer layer;
  ZeroQuad box;
  MSortedList list;
  MMemFile target;
  EXPECT_FALSE(file.MarkLayerStart());
  EXPECT_FALSE(file.CopyLayersReversed(target));
  EXPECT_FALSE(file.Close());
  EXPECT_FALSE(file.WriteHeader());
  EXPECT_FALSE(file.ReadHeader());
  EXPECT_FALSE(file.WriteLayer(layer, true, true));
  EXPECT_FALSE(file.ReadLayer(layer, true));
  EXPECT_FALSE(file.WriteEnd());
  EXPECT_FALSE(file.ReadEnd());
  EXPECT_FALSE(file.Finish());
  EXPECT_FALSE(file.Scan(box, list, 0));
  EXPECT_EQ(list.Count(), 0);
}

TEST(SliceFile, PathsWithFormatCharactersStayText) {
  ScratchDirectory dir;
  const std::string path = dir.Path("part %s%n 50%.cli");
  MCliFile file;
  WriteWorkFile(file, path, 3);
  ASSERT_TRUE(file.Finish()) << file.GetError();
  // No layer can follow a finished file; the message names the file as it is.
  MSliceLayer layer;
  EXPECT_FALSE(file.WriteLayer(layer, true, true));
  EXPECT_NE(std::string(file.GetError()).find(path), std::string::npos) << file.GetError();
  EXPECT_FALSE(file.Finish());
  ASSERT_TRUE(file.Close());

  MCliFile reader;
  ASSERT_TRUE(reader.OpenRead(MFileName(path.c_str())));
  MSortedList list;
  ZeroQuad box;
  ASSERT_TRUE(reader.Scan(box, list, 0));
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.First()->z, 0);

  MCliFile missing;
  EXPECT_FALSE(missing.OpenRead(MFileName(dir.Path("gone %s%n.cli").c_str())));
  EXPECT_NE(std::string(missing.GetError()).find("gone %s%n.cli"), std::string::npos);
}

namespace {

constexpr uint16_t kOtherFormats[] = {MSliceFile::kSli, MSliceFile::kSlc, MSliceFile::kSsl,
                                      MSliceFile::kFs};

// Runs `step` with writes beyond `limit` bytes failing, as on a full disk.
bool WithFileSizeLimit(size_t limit, const std::function<bool()>& step) {
  struct rlimit saved;
  if (::getrlimit(RLIMIT_FSIZE, &saved) != 0) return step();
  void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limited = saved;
  limited.rlim_cur = rlim_t(limit);
  ::setrlimit(RLIMIT_FSIZE, &limited);
  const bool result = step();
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  return result;
}

}  // namespace

TEST(SliceFile, EveryFormatsSlotsOfAClosedFileReturnFalse) {
  for (uint16_t type : kOtherFormats) {
    RecordedBoxes boxes;
    std::unique_ptr<MSliceFile> file = MSliceFile::Create(type);
    MSliceLayer layer;
    ZeroQuad box;
    MSortedList list;
    MMemFile target;
    EXPECT_FALSE(file->MarkLayerStart()) << type;
    EXPECT_FALSE(file->CopyLayersReversed(target)) << type;
    EXPECT_FALSE(file->Close()) << type;
    EXPECT_FALSE(file->WriteHeader()) << type;
    EXPECT_FALSE(file->ReadHeader()) << type;
    EXPECT_FALSE(file->WriteLayer(layer, true, true)) << type;
    EXPECT_FALSE(file->ReadLayer(layer, true)) << type;
    EXPECT_FALSE(file->WriteEnd()) << type;
    EXPECT_FALSE(file->ReadEnd()) << type;
    EXPECT_FALSE(file->Finish()) << type;
    EXPECT_FALSE(file->Scan(box, list, 0)) << type;
    EXPECT_EQ(list.Count(), 0) << type;
  }
}

TEST(SliceFile, EveryFormatsFinishOnAFullDiskLeavesTheWorkFile) {
  for (uint16_t type : kOtherFormats) {
    ScratchDirectory dir;
    const std::string path = dir.Path("part %s%n.out");
    std::unique_ptr<MSliceFile> file = MSliceFile::Create(type);
    WriteWorkFile(*file, path, 200);
    const std::string before = ReadWholeFile(path);
    EXPECT_FALSE(WithFileSizeLimit(before.size() / 2, [&] { return file->Finish(); })) << type;
    EXPECT_NE(std::string(file->GetError()).find(path), std::string::npos) << file->GetError();
    EXPECT_EQ(ReadWholeFile(path), before) << type;
    ASSERT_TRUE(file->Finish()) << type << file->GetError();
    ASSERT_TRUE(file->WriteEnd()) << type;
    if (type == MSliceFile::kSlc) {
      // SLC's close writes the header in front: it too leaves the file as it was.
      ASSERT_TRUE(file->File().Flush());
      const std::string finished = ReadWholeFile(path);
      EXPECT_FALSE(WithFileSizeLimit(finished.size() / 2, [&] { return file->Close(); }));
      EXPECT_EQ(ReadWholeFile(path), finished);
    } else {
      ASSERT_TRUE(file->Close()) << type;
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator()),
              1)
        << type;
    if (type == MSliceFile::kSlc) {
      // Closed by the failed close; the layers are written again and closed with room.
      std::unique_ptr<MSliceFile> again = MSliceFile::Create(type);
      WriteWorkFile(*again, path, 200);
      ASSERT_TRUE(again->Finish() && again->WriteEnd() && again->Close()) << again->GetError();
    }
    const ReadBack back = ReadClassFile(type, path);
    ASSERT_TRUE(back.scanned) << type << back.error;
    ASSERT_EQ(back.layers.size(), 200u) << type;
    EXPECT_EQ(back.layers[0]->z, 0) << type;
    EXPECT_EQ(back.layers[199]->z, 199 * 2500) << type;
  }
}
