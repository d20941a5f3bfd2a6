#pragma once
// ReplacingFile: a C stream for writing a whole file that takes the place of the file at a
// path only once it is complete, so a failed or interrupted save leaves the previous file as
// it was and no reader ever sees a half-written one. Every save of the system that replaces a
// file goes through this class.
//
// Open creates a new file in the target's directory under a name that no other writer uses
// ("<target>.tmp-<process id>-<counter>", created exclusively) and opens the stream on it.
// Commit flushes, syncs and closes the stream, checks that every write reached the file and
// renames the new file over the target in one step, optionally keeping the previous file under
// a backup name. Abandon, or destroying the object before Commit, closes the stream and removes
// the new file; the target stays as it was.
//
// A symbolic link at the target is followed: the file it points to is replaced and the link
// stays. In a sticky directory that everybody may write (/tmp) a link is followed only when
// the user or the directory's owner owns it, the kernel's own rule for such directories; any
// other is refused. A regular target that is read-only (no write bit, or one the user may not
// write) is refused as the project save refuses one. The new file gets the permission bits of
// an existing target; a new target gets the creation mode less the umask. A directory is never
// a target. A target that exists and is
// neither a regular file nor a directory (a device, a pipe) cannot be replaced by renaming;
// the caller chooses whether Open writes it in place or refuses it. The new file is registered
// with the program's temporaries (TemporaryFiles.h) until it is removed or in place, so that a
// program ended by a signal removes it.
#include <sys/types.h>
#include <cstdio>
#include <string>

#include "platform/TemporaryFiles.h"

namespace vx::platform {

class ReplacingFile {
 public:
  // What Open does with a target that exists and is neither a regular file nor a directory.
  enum class SpecialTarget {
    kWriteInPlace,  // the stream writes the target itself; Commit flushes and closes it
    kRefuse,        // Open fails (ENODEV)
  };

  ReplacingFile() = default;
  // Abandons a file still open.
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Abandons what is open, then creates the new file for `path` and opens a binary or text
  // stream on it. A target that did not exist gets `newFileMode` less the umask. False, nothing
  // created, when the path is empty, the target is a directory (or a special file that is
  // refused), a read-only file or a link that may not be followed (EACCES), the target's
  // directory does not take a new file or a device cannot be opened (a link in its place is
  // not followed); SystemError then says why.
  bool Open(const char* path, bool binary, mode_t newFileMode = 0666,
            SpecialTarget special = SpecialTarget::kWriteInPlace);

  bool IsOpen() const { return stream_ != nullptr; }
  // The stream to write to; null when not open.
  FILE* Stream() const { return stream_; }
  // The path given to Open.
  const char* Path() const { return path_.c_str(); }
  // The file the stream writes: the new file, or the target itself when it is written in
  // place; empty when not open.
  const char* WritePath() const { return stream_ ? written_.c_str() : ""; }

  // Commit without the two syncs, for a writer of many new files that makes them last
  // together afterwards (syncfs of their file system) before it relies on them. Rename and
  // the other checks stay. Set after Open; Open clears it.
  void DeferSync() { deferSync_ = true; }

  // Flushes, syncs and closes the stream and puts the new file in the target's place (the
  // directory entry synced too) → true. False when a write failed at any time or any step
  // fails: the new file is removed and the target is unchanged. Not open: false.
  bool Commit();
  // As Commit, but a previous file at the target is first renamed to `backupPath`, replacing
  // a file of that name. When that rename fails nothing is replaced; when the new file then
  // cannot take the target's place, the previous file is renamed back (an older file at
  // `backupPath` is lost then). No target yet, or a target written in place: no backup.
  bool Commit(const char* backupPath);
  // Closes the stream and removes the new file; the target stays as it was. Nothing when not
  // open.
  void Abandon();

  // The system's text for the error of the last failed Open or Commit; empty when none.
  const char* SystemError() const { return systemError_.c_str(); }

 private:
  void RecordError(int error);
  // Closes the stream → false (error recorded) when a write failed or the data did not reach
  // the file.
  bool CloseStream();
  // Removes the new file.
  void RemoveNewFile();

  FILE* stream_ = nullptr;
  std::string path_;
  // The file finally replaced: the path with a symbolic link followed.
  std::string target_;
  // The new file's name, or the target's when it is written in place.
  std::string written_;
  bool inPlace_ = false;
  bool deferSync_ = false;
  // The new file, for a program ended by a signal (TemporaryFiles.h).
  TemporaryRegistration registration_;
  std::string systemError_;
};

}  // namespace vx::platform
