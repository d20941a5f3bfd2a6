/*
 * Saves and loads a batch job as a name, input and output paths and a z range. Write and Read each
 * wrap the file in a stream and handle the common record first, then a block that is empty here.
 * WriteRecord and ReadRecord must keep the same field order.
 */
#include "rapid/MBatchJob.h"

#include "foundation/MBinaryFile.h"
#include "rapid/JobFileStream.h"

bool MBatchJob::Write(MBinaryFile& file) const {
  JobFileWriter out(file);
  return WriteRecord(out) && WriteBlock(out) && out.Ok();
}

bool MBatchJob::Read(MBinaryFile& file) {
  JobFileReader in(file);
  // Bytes left over after the block also fail the read.
  const bool read = ReadRecord(in) && ReadBlock(in) && in.AtEnd();
  readError_ = read ? "" : in.Error();
  return read;
}

bool MBatchJob::Run() { return false; }

bool MBatchJob::WriteRecord(JobFileWriter& out) const {
  out.Str(name.c_str());
  out.U32(static_cast<uint32_t>(inputs.size()));
  out.U32(static_cast<uint32_t>(outputs.size()));
  for (const MFileName& input : inputs) out.Path(input);
  for (const MFileName& output : outputs) out.Path(output);
  out.F32(lowestZ);
  return out.F32(highestZ);
}

bool MBatchJob::ReadRecord(JobFileReader& in) {
  if (!in.Name(name)) return false;
  uint32_t inputCount = 0;
  uint32_t outputCount = 0;
  // Every path takes at least its 4-byte length.
  if (!in.Count(inputCount, 4, "inputs") || !in.Count(outputCount, 4, "outputs")) return false;
  // Both lists share the remaining bytes: with 40 left, counts of 8 and 8 need 64 and are refused.
  // The 64-bit sum cannot wrap, and checking before the assigns keeps a corrupt count from sizing
  // the vectors.
  if (static_cast<int64_t>(inputCount + int64_t(outputCount)) * 4 > in.Left()) {
    return in.Refuse("the job file states more paths than its bytes can hold");
  }
  if (inputCount != outputCount) {
    return in.Refuse("the job has " + std::to_string(inputCount) + " inputs but " +
                     std::to_string(outputCount) + " outputs");
  }
  inputs.assign(inputCount, MFileName());
  outputs.assign(outputCount, MFileName());
  for (MFileName& input : inputs) {
    if (!in.Path(input, "an input path")) return false;
  }
  for (MFileName& output : outputs) {
    if (!in.Path(output, "an output path")) return false;
  }
  in.F32(lowestZ, "the lowest z");
  return in.F32(highestZ, "the highest z");
}

bool MBatchJob::WriteBlock(JobFileWriter&) const { return true; }

// Consumes nothing, so here the file must end right after highestZ.
bool MBatchJob::ReadBlock(JobFileReader& in) { return in.Ok(); }

std::vector<std::string> MBatchJob::OutputFiles() const {
  std::vector<std::string> files;
  for (const MFileName& output : outputs) files.emplace_back(output.GetPath());
  return files;
}
