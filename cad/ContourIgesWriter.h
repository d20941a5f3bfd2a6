#pragma once
// ContourIgesWriter: writes the contours of a layered contour model as an IGES file for the
// contour conversion: every outer and inner contour of every layer becomes one closed polyline,
// entity 106 (copious data, form 12: x, y, z triples) at the layer's height, colour 3 for an
// outer contour and 2 for an inner one. Coordinates are the layer model's integers times 0.0001
// in single precision (millimetres), written "%f".
//
// Calling order: Open; WriteCopiousData for every layer, in layer order, into the caller's
// parameter stream (its own temporary file); then, on the output: WriteGlobalSection,
// AppendDirectoryEntries, the caller's copy of its whole parameter file, WriteTerminate. The
// directory records wait in a private temporary file (vx::platform::OpenPrivateTemporary:
// mode 0600, without a name, opened once), so several writers may run side by side and no other
// user reads them.
//
// Records are 80 characters and a line feed, sequence numbers "%7d" after the section letter.
// A parameter record holds at most 64 characters, broken after the last ',' that fits, then
// blanks and the entity's DE pointer "%6d" in columns 67 to 72 ("%7d" in columns 66 to 72 for a
// DE pointer above 999 999).
//
// Failure: every call returns false with ErrorText saying why when a file cannot be opened or
// written, or when a section would need more than 9 999 999 records (the sequence numbers
// have seven columns); nothing is written for the record that would not fit, and every later
// call returns false. The output is the caller's: it puts the file in place only when every
// call succeeded. The temporary file is removed by WriteTerminate, by Open and when the writer
// is destroyed.
#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

#include "cad/IgesClock.h"
#include "foundation/MFileName.h"
#include "foundation/MString.h"

struct MPolyline;
struct MSliceLayer;

class ContourIgesWriter {
 public:
  // Not open; the clock is the local time.
  ContourIgesWriter();
  // Closes and removes the temporary file when it is still there.
  ~ContourIgesWriter();
  ContourIgesWriter(const ContourIgesWriter&) = delete;
  ContourIgesWriter& operator=(const ContourIgesWriter&) = delete;

  // The clock whose time the global section carries (read in WriteGlobalSection).
  void SetClock(IgesClock clock) { clock_ = std::move(clock); }

  // Removes a temporary file of an earlier run, creates the private temporary directory file
  // and sets the start and global counts and both sequences to 1.
  bool Open();
  // One entity per contour of the layer, in list order: its parameter records into
  // `parameters`, its two directory records into the temporary file. A contour whose outer
  // byte is neither 1 nor 0, or that has no point, is skipped. An outer contour runs from its
  // last point to its first and then its last again, an inner one from its first to its last
  // and then its first again.
  bool WriteCopiousData(FILE* parameters, const MSliceLayer& layer);
  // The start record and the global section into `output`; global parameter 4 is `outputPath`
  // as a Hollerith string of its byte length. A path holding a line feed or carriage return is
  // refused: it would break the records.
  bool WriteGlobalSection(FILE* output, const char* outputPath);
  // Appends the directory records to the end of `output`.
  bool AppendDirectoryEntries(FILE* output);
  // The terminate record into `output`, then closes and removes the temporary file.
  bool WriteTerminate(FILE* output);

  // Numbers the next directory record and the next parameter record (1 to 9 999 999 + 1; the
  // directory sequence odd). Lets the record limits be reached without writing ten million
  // records.
  void SetSequences(int32_t directorySequence, int32_t parameterSequence);

  int32_t GetStartCount() const { return startCount_; }
  int32_t GetGlobalCount() const { return globalCount_; }
  int32_t GetDirectorySequence() const { return directorySequence_; }
  int32_t GetParameterSequence() const { return parameterSequence_; }
  // The stream of the private temporary file of the directory records; null when none is open.
  FILE* GetTemporaryStream() const { return temporary_; }
  // Why the last call failed; empty when nothing failed.
  const char* ErrorText() const { return error_.c_str(); }

 private:
  class EntityRecords;

  // The start record: 72 blanks, "S%7d" of 1.
  bool WriteStartSection(FILE* output);
  // Cuts the global text into records at every 72 characters, the rest padded with blanks.
  bool FlushGlobalSection(FILE* output, const char* text, size_t length);
  // One contour as entity 106 form 12 at height z (the text of "%f" of z).
  bool WriteContour(FILE* parameters, const MPolyline& contour, const char* z, int32_t zLength);
  // The two directory records of the entity just written.
  bool WriteDirectoryRecords(int32_t firstRecord, int32_t recordCount, int32_t colour);
  // Writes the gathered bytes to the stream.
  bool WriteBytes(FILE* stream, std::vector<char>& bytes, const char* what);
  // Closes and removes the temporary file.
  void RemoveTemporary();
  bool Fail(const MString& why);

  int32_t startCount_ = 1;
  int32_t globalCount_ = 1;
  int32_t directorySequence_ = 1;
  int32_t parameterSequence_ = 1;
  FILE* temporary_ = nullptr;

  IgesClock clock_;
  // Parameter and directory records gathered before they are written.
  std::vector<char> parameterBlock_;
  std::vector<char> directoryBlock_;
  bool failed_ = false;
  MString error_;
};
