#include "platform/ReplacingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace vx::platform {
namespace {

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The kernel's rule for links in sticky world-writable directories (/tmp): such a link is
// followed only by its owner or when the directory's owner made it.
bool MayFollowLink(const char* path, const struct stat& link) {
  struct stat directory;
  if (::stat(DirectoryOf(path).c_str(), &directory) != 0) return false;
  const bool shared = (directory.st_mode & S_ISVTX) != 0 && (directory.st_mode & S_IWOTH) != 0;
  return !shared || link.st_uid == ::geteuid() || link.st_uid == directory.st_uid;
}

// The file a path finally names, a symbolic link followed to its target → false (errno set)
// when the link may not be followed (EACCES) or leads nowhere that can be named.
bool ResolveTarget(const char* path, std::string& target) {
  struct stat st;
  target = path;
  if (::lstat(path, &st) != 0 || !S_ISLNK(st.st_mode)) return true;
  if (!MayFollowLink(path, st)) {
    errno = EACCES;
    return false;
  }
  char resolved[PATH_MAX];
  if (::realpath(path, resolved)) target = resolved;
  return true;
}

// A regular file nobody may write (no write bit) is kept, also for a user whom the system would
// let write it.
bool IsReadOnly(const char* path, const struct stat& st) {
  return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path, W_OK) != 0;
}

// A new file beside `target` that no other writer uses → its descriptor, -1 (errno set) when
// none can be made.
int CreateBeside(const std::string& target, mode_t mode, std::string& name) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = target + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Makes a rename in `directory` last: it is on disk only once the directory entry is.
void SyncDirectory(const std::string& directory) {
  const int dir = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

}  // namespace

ReplacingFile::~ReplacingFile() { Abandon(); }

void ReplacingFile::RecordError(int error) { systemError_ = std::strerror(error); }

bool ReplacingFile::Open(const char* path, bool binary, mode_t newFileMode, SpecialTarget special) {
  Abandon();
  systemError_.clear();
  target_.clear();
  deferSync_ = false;
  path_ = path ? path : "";
  if (path_.empty()) {
    RecordError(ENOENT);
    return false;
  }
  if (!ResolveTarget(path_.c_str(), target_)) {
    RecordError(errno);
    return false;
  }
  const char* mode = binary ? "wb" : "w";

  struct stat old;
  const bool exists = ::stat(target_.c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) {
    RecordError(EISDIR);
    return false;
  }
  if (exists && S_ISREG(old.st_mode) && IsReadOnly(target_.c_str(), old)) {
    RecordError(EACCES);
    return false;
  }
  if (exists && !S_ISREG(old.st_mode)) {
    if (special == SpecialTarget::kRefuse) {
      RecordError(ENODEV);
      return false;
    }
    // The final component is opened as it is: a link put there since is not followed.
    const int fd = ::open(target_.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    stream_ = fd < 0 ? nullptr : ::fdopen(fd, mode);
    if (!stream_) {
      RecordError(errno);
      if (fd >= 0) ::close(fd);
      return false;
    }
    written_ = target_;
    inPlace_ = true;
    return true;
  }

  int fd = -1;
  int createError = 0;
  {
    TemporaryCreation creation;
    fd = CreateBeside(target_, exists ? (old.st_mode & 07777) : newFileMode, written_);
    if (fd >= 0) registration_.Set(written_.c_str());
    else createError = errno;
  }
  if (fd < 0) {
    RecordError(createError);
    written_.clear();
    return false;
  }
  // The creation mode went through the umask; an existing file's bits are kept as they were.
  if (exists && ::fchmod(fd, old.st_mode & 07777) != 0) {
    RecordError(errno);
    ::close(fd);
    RemoveNewFile();
    return false;
  }
  stream_ = ::fdopen(fd, mode);
  if (!stream_) {
    RecordError(errno);
    ::close(fd);
    RemoveNewFile();
    return false;
  }
  return true;
}

bool ReplacingFile::CloseStream() {
  errno = 0;
  bool ok = std::fflush(stream_) == 0 && !std::ferror(stream_);
  if (!ok) RecordError(errno ? errno : EIO);
  if (ok && !inPlace_ && !deferSync_ && ::fsync(::fileno(stream_)) != 0) {
    RecordError(errno);
    ok = false;
  }
  if (std::fclose(stream_) != 0 && ok) {
    RecordError(errno);
    ok = false;
  }
  stream_ = nullptr;
  return ok;
}

void ReplacingFile::RemoveNewFile() {
  ::unlink(written_.c_str());
  registration_.Clear();
  written_.clear();
}

bool ReplacingFile::Commit() { return Commit(nullptr); }

bool ReplacingFile::Commit(const char* backupPath) {
  if (!stream_) return false;
  bool ok = CloseStream();
  if (inPlace_) {
    written_.clear();
    inPlace_ = false;
    return ok;
  }

  bool keptPrevious = false;
  if (ok && backupPath && *backupPath && ::access(target_.c_str(), F_OK) == 0) {
    ok = ::rename(target_.c_str(), backupPath) == 0;
    if (!ok) RecordError(errno);
    keptPrevious = ok;
  }
  if (ok && ::rename(written_.c_str(), target_.c_str()) != 0) {
    RecordError(errno);
    ok = false;
    if (keptPrevious) ::rename(backupPath, target_.c_str());
  }
  if (!ok) {
    RemoveNewFile();
    return false;
  }
  registration_.Clear();
  written_.clear();
  if (deferSync_) return true;
  SyncDirectory(DirectoryOf(target_));
  if (keptPrevious) {
    const std::string backupDirectory = DirectoryOf(backupPath);
    if (backupDirectory != DirectoryOf(target_)) SyncDirectory(backupDirectory);
  }
  return true;
}

void ReplacingFile::Abandon() {
  if (stream_) {
    std::fclose(stream_);
    stream_ = nullptr;
  }
  if (!inPlace_ && !written_.empty()) RemoveNewFile();
  written_.clear();
  inPlace_ = false;
}

}  // namespace vx::platform
