#pragma once
// MBatchJob: a conversion or support job as the batch worker runs it, and its job file.
//
// The interactive program fills a job, writes it into a job file (SaveJobFile, BatchJobFile.h)
// and starts a worker, which reads the file back into a job of the same class (LoadJob) and
// runs it. Every job class has the same four virtual operations: the destructor, Write, Read
// and Run.
//
// The job record, at the start of every job's block (JobFileStream.h gives the items):
//   Str name; u32 I inputs; u32 O outputs; I × Str input paths; O × Str output paths;
//   float lowestZ; float highestZ.
// A derived class's block follows it.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/MFileName.h"
#include "foundation/MString.h"

class JobFileReader;
class JobFileWriter;
class MBinaryFile;

class MBatchJob {
 public:
  // The job kinds of job files, which are also the output kinds of the conversion wizard.
  enum Kind : uint8_t {
    kCli = 0,
    kSli = 1,
    kSlc = 2,
    kSsl = 3,
    kFs = 4,
    kIges = 5,
    kStl = 6,
    kVrml = 7,
    kSupport = 255,
  };

  // Empty name and lists, lowestZ = highestZ = 0.
  MBatchJob() = default;
  virtual ~MBatchJob() = default;
  MBatchJob(const MBatchJob&) = delete;
  MBatchJob& operator=(const MBatchJob&) = delete;

  // Appends the job's fields at the file's position → true when every byte was written.
  virtual bool Write(MBinaryFile& file) const;
  // Reads the job's fields from the file's position to the end of the file → true when the
  // whole block was read and is consistent. False, with ReadError() saying why, for an item cut
  // short, a count or length beyond the bytes left, a name over 65 534 or a path over 259
  // characters or one holding a zero byte, a float that is not a finite number, counts of
  // inputs and outputs that differ, and bytes after the block. Fields read before the
  // refusal may have changed; such a job must not run.
  virtual bool Read(MBinaryFile& file);
  // Performs the job → true on success. The root job does nothing and returns false.
  virtual bool Run();
  // The paths of the files a run writes in place (not its temporaries): the outputs with the
  // extension of the job's format, and what is made beside them (the SLI box STL, the VRML
  // file). The root job: the outputs as named.
  virtual std::vector<std::string> OutputFiles() const;

  const char* ReadError() const { return readError_.c_str(); }
  // Whether the last Run failed because memory ran out (it said so); the worker then ends with
  // its fatal status.
  bool RanOutOfMemory() const { return outOfMemory_; }

  MString name;                    // the wizards leave it empty
  std::vector<MFileName> inputs;   // 3DD volumes, or layer files for support jobs
  std::vector<MFileName> outputs;  // one per input, index for index
  float lowestZ = 0.0f;            // mm: lowest first-slice position of all inputs
  float highestZ = 0.0f;           // mm: highest last-slice position of all inputs

 protected:
  // Set by a Run that fails because memory ran out.
  bool outOfMemory_ = false;
  // The job record; then the derived class's block.
  bool WriteRecord(JobFileWriter& out) const;
  bool ReadRecord(JobFileReader& in);
  virtual bool WriteBlock(JobFileWriter& out) const;
  virtual bool ReadBlock(JobFileReader& in);

 private:
  std::string readError_;
};
