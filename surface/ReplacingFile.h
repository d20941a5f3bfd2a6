#pragma once
// ReplacingFile: a C stream for writing a whole file that takes the place of the old file only
// once it is complete. The data go to a new file beside the target; Commit syncs it and renames
// it over the target in one step, so a failed or interrupted save leaves the previous file as
// it was and no reader ever sees a half-written one.
//
// A symbolic link at the target is followed: the file it points to is replaced and the link
// stays. A target that exists and is no regular file (a device, a pipe) cannot be replaced by
// renaming; it is written in place.
#include <cstdio>
#include <string>

class ReplacingFile {
 public:
  ReplacingFile() = default;
  // Abandons a file still open.
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Abandons what is open, then creates the new file for `path` (binary or text stream). The
  // new file keeps the permission bits of an existing target; a new target gets 0666 less the
  // umask. False, nothing created, when the target's directory does not take a new file or the
  // device cannot be opened; SystemError then says why.
  bool Open(const char* path, bool binary);

  bool IsOpen() const { return stream_ != nullptr; }
  // The stream to write to; null when not open.
  FILE* Stream() const { return stream_; }
  // The path given to Open.
  const char* Path() const { return path_.c_str(); }

  // Flushes and closes the stream and puts the new file in the target's place (synced to disk
  // first) → true. False when a write failed at any time or any step fails: the new file is
  // removed and the target is unchanged. Not open: false.
  bool Commit();
  // Closes the stream and removes the new file; the target stays as it was.
  void Abandon();

  // The system's text for the error of the last failed Open or Commit; empty when none.
  const char* SystemError() const { return systemError_.c_str(); }

 private:
  void RecordError(int error);

  FILE* stream_ = nullptr;
  std::string path_;
  std::string target_;
  // The new file's name; empty when the target itself is written.
  std::string temporary_;
  std::string systemError_;
};
