#include "cad/ContourIgesWriter.h"

#include <cassert>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <string>

#include "cad/IgesNumbers.h"
#include "platform/FileSystem.h"
#include "slices/MSliceLayer.h"

namespace {

constexpr int32_t kRecordLength = 81;  // 80 columns and the line feed
constexpr int32_t kDataColumns = 72;
constexpr int32_t kParameterColumns = 64;
constexpr int32_t kFieldWidth = 8;
constexpr int32_t kSequenceWidth = 7;
constexpr size_t kBlockBytes = 800 * kRecordLength;

constexpr int32_t kCopiousData = 106;
constexpr int32_t kClosedPolyline = 12;  // form: x, y, z triples, closed by the first point
constexpr int32_t kOuterColour = 3;
constexpr int32_t kInnerColour = 2;

// Layer model units (1/10000 mm) to millimetres, multiplied in single precision.
inline float ToIgesMillimetres(int32_t value) { return float(value) * 0.0001f; }

// Appends one record: the `length` characters of `text` from column 1, blanks through column
// 72, the letter and "%7d" of `sequence`, the line feed.
void AppendRecord(std::vector<char>& block, const char* text, int32_t length, char letter,
                  int32_t sequence) {
  assert(length <= kDataColumns && sequence >= 1 && sequence <= kIgesMaxSequence);
  const size_t at = block.size();
  block.resize(at + kRecordLength, ' ');
  char* record = block.data() + at;
  std::memcpy(record, text, size_t(length));
  record[kDataColumns] = letter;
  PutIgesNumber(record + kDataColumns + 1, sequence, kSequenceWidth, ' ');
  record[kRecordLength - 1] = '\n';
}

// "%8d" of a non-negative value into 8 columns.
void PutField(char* at, int32_t value) { PutIgesNumber(at, value, kFieldWidth, ' '); }

void AppendHollerith(std::string& text, const char* value) {
  text += std::to_string(std::strlen(value));
  text += 'H';
  text += value;
  text += ',';
}

}  // namespace

// The parameter records of one entity: whole fields, each ending in its delimiter, packed into
// at most 64 columns per record, then blanks and the DE pointer, which "%8d" of it in columns
// 65 to 72 gives in both widths ("%6d" after two blanks, "%7d" above 999 999 after one).
class ContourIgesWriter::EntityRecords {
 public:
  EntityRecords(ContourIgesWriter& writer, FILE* parameters, int32_t dePointer)
      : writer_(writer), parameters_(parameters) {
    assert(dePointer >= 1 && dePointer <= kIgesMaxSequence);
    std::memset(text_, ' ', sizeof text_);
    PutField(text_ + kParameterColumns, dePointer);
  }

  // A field of `length` characters, its delimiter included.
  bool Add(const char* field, int32_t length) {
    assert(length <= kParameterColumns);
    if (used_ + length > kParameterColumns && !Emit()) return false;
    std::memcpy(text_ + used_, field, size_t(length));
    used_ += length;
    return true;
  }
  // A number text followed by `delimiter`.
  bool Add(const char* number, int32_t length, char delimiter) {
    char field[kIgesNumberTextSize + 1];
    std::memcpy(field, number, size_t(length));
    field[length] = delimiter;
    return Add(field, length + 1);
  }
  // Ends the last record.
  bool Finish() { return used_ == 0 || Emit(); }

 private:
  bool Emit() {
    int32_t& sequence = writer_.parameterSequence_;
    if (sequence > kIgesMaxSequence) {
      return writer_.Fail(
          MString("the parameter data would need more than %d records", int(kIgesMaxSequence)));
    }
    std::vector<char>& block = writer_.parameterBlock_;
    AppendRecord(block, text_, kDataColumns, 'P', sequence);
    ++sequence;
    std::memset(text_, ' ', size_t(kParameterColumns));
    used_ = 0;
    return block.size() < kBlockBytes || writer_.WriteBytes(parameters_, block, "parameter data");
  }

  ContourIgesWriter& writer_;
  FILE* parameters_;
  char text_[kDataColumns];
  int32_t used_ = 0;
};

ContourIgesWriter::ContourIgesWriter() : clock_(IgesLocalTime) {}

ContourIgesWriter::~ContourIgesWriter() { RemoveTemporary(); }

bool ContourIgesWriter::Fail(const MString& why) {
  failed_ = true;
  error_ = why;
  return false;
}

void ContourIgesWriter::RemoveTemporary() {
  if (temporary_ != nullptr) std::fclose(temporary_);
  temporary_ = nullptr;
  directoryBlock_.clear();
}

bool ContourIgesWriter::Open() {
  RemoveTemporary();
  failed_ = false;
  error_.Empty();
  parameterBlock_.clear();
  startCount_ = globalCount_ = directorySequence_ = parameterSequence_ = 1;
  // A private file without a name, so that writers running side by side never share their
  // directory records and no other user reads them.
  temporary_ = vx::platform::OpenPrivateTemporary();
  if (temporary_ == nullptr) {
    RemoveTemporary();
    return Fail(MString("no temporary file for the IGES directory entries can be created"));
  }
  return true;
}

void ContourIgesWriter::SetSequences(int32_t directorySequence, int32_t parameterSequence) {
  assert(directorySequence >= 1 && directorySequence % 2 == 1 &&
         directorySequence <= kIgesMaxSequence + 1);
  assert(parameterSequence >= 1 && parameterSequence <= kIgesMaxSequence + 1);
  directorySequence_ = directorySequence;
  parameterSequence_ = parameterSequence;
}

bool ContourIgesWriter::WriteBytes(FILE* stream, std::vector<char>& bytes, const char* what) {
  if (failed_) return false;
  if (!bytes.empty() &&
      (stream == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), stream) != bytes.size())) {
    return Fail(
        MString("the IGES %s cannot be written: %s", what, std::strerror(errno ? errno : EIO)));
  }
  bytes.clear();
  return true;
}

bool ContourIgesWriter::WriteCopiousData(FILE* parameters, const MSliceLayer& layer) {
  if (failed_) return false;
  if (temporary_ == nullptr) return Fail(MString("the IGES writer is not open"));
  char z[kIgesNumberTextSize];
  const int32_t zLength = FormatIgesFixed(ToIgesMillimetres(layer.z), z);
  for (const MPolyline* contour = layer.polylines.head; contour != nullptr;
       contour = contour->next) {
    if (contour->outer != kPolylineOuter && contour->outer != kPolylineInner) continue;
    if (contour->count < 1) continue;
    if (!WriteContour(parameters, *contour, z, zLength)) return false;
  }
  return WriteBytes(parameters, parameterBlock_, "parameter data") &&
         WriteBytes(temporary_, directoryBlock_, "directory entries");
}

bool ContourIgesWriter::WriteContour(FILE* parameters, const MPolyline& contour, const char* z,
                                     int32_t zLength) {
  // Both directory records must get a seven-digit sequence number.
  if (directorySequence_ + 1 > kIgesMaxSequence) {
    return Fail(MString("the IGES directory entries would need more than %d records",
                        int(kIgesMaxSequence)));
  }
  const int32_t firstRecord = parameterSequence_;
  EntityRecords records(*this, parameters, directorySequence_);
  char number[kIgesNumberTextSize];
  const int32_t n = contour.count;
  const std::to_chars_result tuples = std::to_chars(number, number + 16, int64_t(n) + 1);
  if (!records.Add("106,", 4) || !records.Add("2,", 2) ||
      !records.Add(number, int32_t(tuples.ptr - number), ',')) {
    return false;
  }
  const bool outer = contour.outer == kPolylineOuter;
  for (int32_t k = 0; k <= n; ++k) {
    // The closing tuple repeats the starting point.
    const int32_t i = k == n ? (outer ? n - 1 : 0) : (outer ? n - 1 - k : k);
    if (!records.Add(number, FormatIgesFixed(ToIgesMillimetres(contour.X(i)), number), ',') ||
        !records.Add(number, FormatIgesFixed(ToIgesMillimetres(contour.Y(i)), number), ',') ||
        !records.Add(z, zLength, k == n ? ';' : ',')) {
      return false;
    }
  }
  if (!records.Finish()) return false;
  return WriteDirectoryRecords(firstRecord, parameterSequence_ - firstRecord,
                               outer ? kOuterColour : kInnerColour);
}

bool ContourIgesWriter::WriteDirectoryRecords(int32_t firstRecord, int32_t recordCount,
                                              int32_t colour) {
  char text[kDataColumns];
  std::memset(text, ' ', sizeof text);
  // "%8d%8d        %8d%8d%8d%8d%8d000000  ": type, first parameter record, the structure left
  // blank, line font 1, level, view, transformation matrix and label display 0, and the status
  // written as six zeros and two blanks.
  const int32_t first[8] = {kCopiousData, firstRecord, 0, 1, 0, 0, 0, 0};
  for (int32_t f = 0; f < 8; ++f) {
    if (f != 2) PutField(text + kFieldWidth * f, first[f]);
  }
  std::memcpy(text + kFieldWidth * 8, "000000  ", kFieldWidth);
  AppendRecord(directoryBlock_, text, kDataColumns, 'D', directorySequence_);

  // "%8d%8d%8d%8d%8d" + 24 blanks + "%8d": type, line weight, colour, parameter record count,
  // form, the reserved fields and the label blank, subscript 0.
  std::memset(text, ' ', sizeof text);
  const int32_t second[5] = {kCopiousData, 0, colour, recordCount, kClosedPolyline};
  for (int32_t f = 0; f < 5; ++f) PutField(text + kFieldWidth * f, second[f]);
  PutField(text + kFieldWidth * 8, 0);
  AppendRecord(directoryBlock_, text, kDataColumns, 'D', directorySequence_ + 1);
  directorySequence_ += 2;
  return directoryBlock_.size() < kBlockBytes ||
         WriteBytes(temporary_, directoryBlock_, "directory entries");
}

bool ContourIgesWriter::WriteStartSection(FILE* output) {
  startCount_ = 1;
  std::vector<char> record;
  AppendRecord(record, "", 0, 'S', startCount_);
  return WriteBytes(output, record, "start section");
}

bool ContourIgesWriter::FlushGlobalSection(FILE* output, const char* text, size_t length) {
  std::vector<char> records;
  int32_t count = 0;
  for (size_t at = 0; at < length; at += kDataColumns) {
    const size_t rest = length - at;
    ++count;
    if (count > kIgesMaxSequence) {
      return Fail(MString("the IGES global section would need more than %d records",
                          int(kIgesMaxSequence)));
    }
    AppendRecord(records, text + at, int32_t(rest < kDataColumns ? rest : kDataColumns), 'G',
                 count);
  }
  if (!WriteBytes(output, records, "global section")) return false;
  globalCount_ = count;
  return true;
}

bool ContourIgesWriter::WriteGlobalSection(FILE* output, const char* outputPath) {
  if (failed_) return false;
  const char* path = outputPath ? outputPath : "";
  if (std::strpbrk(path, "\n\r") != nullptr) {
    return Fail(MString("an IGES file name cannot hold a line break"));
  }
  char stamp[kIgesTimestampSize];
  FormatIgesTimestamp(clock_(), stamp);

  // Parameters 1 to 24, each followed by ',' and the last by ';'; 3, 12, 16, 17, 19 and 20
  // are empty.
  std::string text = "1H,,1H;,,";
  AppendHollerith(text, path);
  AppendHollerith(text, "Quorvandeel n.v. Lyr version 3.05");
  AppendHollerith(text, "IGES Generation Module 1.00");
  text += "32,38,6,308,15,,1.000000,2,2HMM,,,";
  AppendHollerith(text, stamp);
  text += ",,";
  AppendHollerith(text, "Quorvandeel Software Team");
  AppendHollerith(text, "Quorvandeel n.v.");
  text += "6,0;";
  return WriteStartSection(output) && FlushGlobalSection(output, text.data(), text.size());
}

bool ContourIgesWriter::AppendDirectoryEntries(FILE* output) {
  if (failed_) return false;
  if (temporary_ == nullptr) return Fail(MString("the IGES writer is not open"));
  if (!WriteBytes(temporary_, directoryBlock_, "directory entries")) return false;
  if (std::fflush(temporary_) != 0 || std::fseek(temporary_, 0, SEEK_SET) != 0) {
    return Fail(MString("the IGES directory entries cannot be read back"));
  }
  if (output == nullptr || std::fseek(output, 0, SEEK_END) != 0) {
    return Fail(MString("the IGES output cannot be written: %s",
                        output == nullptr ? "no output" : std::strerror(errno ? errno : EIO)));
  }
  std::vector<char> block(kBlockBytes);
  for (size_t read; (read = std::fread(block.data(), 1, block.size(), temporary_)) > 0;) {
    if (std::fwrite(block.data(), 1, read, output) != read) {
      return Fail(MString("the IGES directory entries cannot be written: %s",
                          std::strerror(errno ? errno : EIO)));
    }
  }
  if (std::ferror(temporary_) != 0) {
    return Fail(MString("the IGES directory entries cannot be read back"));
  }
  return true;
}

bool ContourIgesWriter::WriteTerminate(FILE* output) {
  if (failed_) return false;
  char text[kDataColumns];
  std::memset(text, ' ', sizeof text);
  const char letters[4] = {'S', 'G', 'D', 'P'};
  const int32_t counts[4] = {startCount_, globalCount_, directorySequence_ - 1,
                             parameterSequence_ - 1};
  for (int32_t f = 0; f < 4; ++f) {
    text[kFieldWidth * f] = letters[f];
    PutIgesNumber(text + kFieldWidth * f + 1, counts[f], kSequenceWidth, ' ');
  }
  std::vector<char> record;
  AppendRecord(record, text, kDataColumns, 'T', 1);
  const bool written = WriteBytes(output, record, "terminate section");
  RemoveTemporary();
  return written;
}
