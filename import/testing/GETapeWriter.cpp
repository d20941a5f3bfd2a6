#include "import/testing/GETapeWriter.h"

#include <algorithm>

namespace vx::import::testing {

namespace {

using TapeObject = vx::platform::ScsiSimulator::TapeObject;

constexpr uint16_t kNone = 0xFFFF;

Bytes Block(const std::string& text, uint32_t bytes) {
  ByteBuilder b(bytes);
  b.Text(0, text, bytes);
  return b.Data();
}

// The label block: tag and terminator, version 1, a zero byte, the payload length, the kind.
Bytes LabelBlock(uint32_t bytes) {
  ByteBuilder b(bytes);
  b.Text(0, "MTAPEC", 6);
  b.U8(7, 1);
  b.U32BE(9, 12);
  b.Text(13, "GE DAT", 6);
  b.Resize(bytes);
  return b.Data();
}

}  // namespace

void GETape::AppendFile(Partition& partition, const Bytes& file, bool whole) {
  for (size_t at = 0; at < file.size(); at += kRecordBytes) {
    const size_t n = std::min<size_t>(kRecordBytes, file.size() - at);
    Bytes record(file.begin() + long(at), file.begin() + long(at + n));
    if (whole) record.resize(kRecordBytes, 0);
    partition.push_back(TapeObject{false, false, std::move(record)});
  }
  partition.push_back(TapeObject{true, false, {}});
}

std::vector<Bytes> GETape::IndexFiles() const {
  ByteBuilder examFile, seriesFile, imageFile;
  uint16_t seriesCount = 0, imageCount = 0;
  for (size_t e = 0; e < exams.size(); ++e) {
    const GETapeExam& exam = exams[e];
    const size_t at = e * 256;
    examFile.U16BE(at, 1);
    examFile.U16BE(at + 6, kNone);
    examFile.U16BE(at + 8, kNone);
    examFile.U16BE(at + 10, exam.series.empty() ? kNone : seriesCount);
    examFile.Text(at + 30, exam.text, 25);
    examFile.Text(at + 99, exam.modality, 3);
    examFile.Resize(at + 256);
    for (size_t s = 0; s < exam.series.size(); ++s) {
      const GETapeSeries& series = exam.series[s];
      const size_t sat = size_t(seriesCount) * 256;
      seriesFile.U16BE(sat, 2);
      seriesFile.U16BE(sat + 6, kNone);
      seriesFile.U16BE(sat + 8, s + 1 < exam.series.size() ? uint16_t(seriesCount + 1) : kNone);
      seriesFile.U16BE(sat + 10, series.images.empty() ? kNone : imageCount);
      seriesFile.U16BE(sat + 16, series.number);
      seriesFile.U32BE(sat + 18, 0);
      seriesFile.U16BE(sat + 22, 0);
      seriesFile.Resize(sat + 256);
      ++seriesCount;
      for (size_t i = 0; i < series.images.size(); ++i) {
        const size_t iat = size_t(imageCount) * 34;
        imageFile.U16BE(iat + 2, uint16_t(series.images[i].number));
        imageFile.U16BE(iat + 4, kNone);
        imageFile.U16BE(iat + 6, i + 1 < series.images.size() ? uint16_t(imageCount + 1) : kNone);
        imageFile.U16BE(iat + 12, 0);
        imageFile.Resize(iat + 34);
        ++imageCount;
      }
    }
  }
  return {examFile.Data(), seriesFile.Data(), imageFile.Data()};
}

std::vector<GETape::Partition> GETape::Partitions(const std::vector<Bytes>& indexFiles) const {
  // The image files in tape order, fillers where no image has the number.
  std::vector<const Bytes*> files;
  const Bytes filler = Block("FILLER", 16);
  for (const GETapeExam& exam : exams) {
    for (const GETapeSeries& series : exam.series) {
      for (const GETapeImage& image : series.images) {
        if (image.number < 0) continue;
        if (files.size() <= size_t(image.number)) files.resize(size_t(image.number) + 1, nullptr);
        files[size_t(image.number)] = &image.data;
      }
    }
  }
  Partition index;
  AppendFile(index, Block(mediumText, textBlockBytes));
  AppendFile(index, Block("DIRECTORY", 512));
  for (const Bytes& file : indexFiles) AppendFile(index, file, wholeRecords);
  Partition images;
  for (const Bytes* file : files) {
    AppendFile(images, file != nullptr ? *file : filler, wholeRecords && file != nullptr);
  }

  if (!labelled) return {images, index};
  Partition tape;
  AppendFile(tape, LabelBlock(textBlockBytes));
  tape.insert(tape.end(), index.begin(), index.end());
  AppendFile(tape, Block("TRAILER", 512));
  tape.insert(tape.end(), images.begin(), images.end());
  return {tape};
}

bool GETape::AddTo(vx::platform::ScsiSimulator& simulator, const vx::platform::ScsiAddress& address,
                   const std::vector<Partition>& partitions) const {
  if (!simulator.AddTape(address, uint32_t(partitions.size()), false)) return false;
  for (uint32_t p = 0; p < partitions.size(); ++p) {
    for (const TapeObject& object : partitions[p]) {
      if (!simulator.AppendTapeObject(address, p, object)) return false;
    }
  }
  return true;
}

}  // namespace vx::import::testing
