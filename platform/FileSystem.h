#pragma once
// The small set of file-system services the foundation's file names and binary files need:
// the program's own path, the temporary and current directories, directory creation and
// removal, existence tests and exclusive creation. Paths are native ('/'-separated) C strings.
// Failure is a result: false, nullptr or a status, never an exception.
#include <cstddef>
#include <cstdio>

namespace vx::platform {

// Copies the running program's full path into `buffer` (size bytes, terminated)
// → false when it cannot be read or does not fit.
bool GetProgramPath(char* buffer, size_t size);

// Copies the temporary directory ($TMPDIR when set and not empty, else /tmp) with one
// trailing '/' into `buffer` → false when it does not fit.
bool GetTempDirectory(char* buffer, size_t size);

// Copies the current working directory into `buffer` → false when it cannot be read or
// does not fit.
bool GetCurrentDirectory(char* buffer, size_t size);

// True when something (file, directory, ...) exists at `path`.
bool PathExists(const char* path);
// True when `path` is a directory.
bool IsDirectory(const char* path);
// True when `path` is a regular file (following links): never a FIFO, socket or device node,
// whose opening could block or reach hardware.
bool IsRegularFile(const char* path);

// Creates one directory → true when it was created or is a directory already; false with
// errno saying why (EEXIST when something else has the name).
bool MakeDirectory(const char* path);
// Removes one empty directory → true when it was removed.
bool RemoveDirectory(const char* path);
// Deletes one file (never a directory) → true when it was deleted.
bool RemoveFile(const char* path);
// Renames `from` to `to`, replacing a file at `to` in one step → true on success.
bool RenameFile(const char* from, const char* to);

enum class CreateResult {
  Created,  // the file did not exist and was created, empty
  Exists,   // something exists at the path already; nothing was touched
  Failed,   // it could not be created for another reason (missing directory, access)
};
// Creates an empty file only when nothing exists at `path` (atomically, O_CREAT | O_EXCL).
CreateResult CreateFileExclusive(const char* path);

// fopen of `path` with the C library's `mode` text, refusing a directory (which the system
// opens like a file) → the stream, or nullptr with errno saying why (EISDIR for a directory).
FILE* OpenFile(const char* path, const char* mode);

// A private temporary file in the temporary directory (GetTempDirectory): a file without a name
// (O_TMPFILE) of mode 0600, or where the file system has no such files one of a unique name
// made with mkstemp (0600) and unlinked at once, so no other process can open it and no name
// can be claimed in advance. Open for reading and writing in binary → the stream (the file
// goes when it is closed), or nullptr with errno saying why.
FILE* OpenPrivateTemporary();

// Opens `path` for reading and writing at its start, creating it empty when it is missing
// and never truncating an existing file → the stream, or nullptr with errno saying why.
FILE* OpenReadWriteCreate(const char* path);

}  // namespace vx::platform
