#include "surface/ReplacingFile.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The file a path finally names: a symbolic link is followed to its target.
std::string ResolveTarget(const char* path)
{
  struct stat st;
  if (::lstat(path, &st) == 0 && S_ISLNK(st.st_mode)) {
    char resolved[PATH_MAX];
    if (::realpath(path, resolved))
      return resolved;
  }
  return path;
}

std::string DirectoryOf(const std::string& path)
{
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos)
    return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A new file beside `target` that no other writer uses → its descriptor, −1 (errno set) when
// none can be made.
int CreateBeside(const std::string& target, mode_t mode, std::string& name)
{
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = target + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST)
      return fd;
  }
  return -1;
}

}  // namespace

ReplacingFile::~ReplacingFile()
{
  Abandon();
}

void ReplacingFile::RecordError(int error)
{
  systemError_ = std::strerror(error);
}

bool ReplacingFile::Open(const char* path, bool binary)
{
  Abandon();
  systemError_.clear();
  path_ = path ? path : "";
  if (path_.empty()) {
    RecordError(ENOENT);
    return false;
  }
  target_ = ResolveTarget(path_.c_str());
  temporary_.clear();

  struct stat old;
  const bool exists = ::stat(target_.c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) {
    RecordError(EISDIR);
    return false;
  }
  if (exists && !S_ISREG(old.st_mode)) {
    stream_ = std::fopen(target_.c_str(), binary ? "wb" : "w");
    if (!stream_)
      RecordError(errno);
    return stream_ != nullptr;
  }

  const int fd = CreateBeside(target_, exists ? (old.st_mode & 07777) : 0666, temporary_);
  if (fd < 0) {
    RecordError(errno);
    temporary_.clear();
    return false;
  }
  // The creation mode went through the umask; an existing file's bits are kept as they were.
  if (exists && ::fchmod(fd, old.st_mode & 07777) != 0) {
    RecordError(errno);
    ::close(fd);
    ::unlink(temporary_.c_str());
    temporary_.clear();
    return false;
  }
  stream_ = ::fdopen(fd, binary ? "wb" : "w");
  if (!stream_) {
    RecordError(errno);
    ::close(fd);
    ::unlink(temporary_.c_str());
    temporary_.clear();
    return false;
  }
  return true;
}

bool ReplacingFile::Commit()
{
  if (!stream_)
    return false;
  errno = 0;
  bool ok = std::fflush(stream_) == 0 && !std::ferror(stream_);
  if (!ok)
    RecordError(errno ? errno : EIO);
  if (ok && !temporary_.empty() && ::fsync(::fileno(stream_)) != 0) {
    RecordError(errno);
    ok = false;
  }
  if (std::fclose(stream_) != 0 && ok) {
    RecordError(errno);
    ok = false;
  }
  stream_ = nullptr;
  if (temporary_.empty())
    return ok;

  if (ok && ::rename(temporary_.c_str(), target_.c_str()) != 0) {
    RecordError(errno);
    ok = false;
  }
  if (!ok) {
    ::unlink(temporary_.c_str());
    temporary_.clear();
    return false;
  }
  temporary_.clear();
  // The rename lasts only once the directory entry is on disk.
  const int dir = ::open(DirectoryOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

void ReplacingFile::Abandon()
{
  if (stream_) {
    std::fclose(stream_);
    stream_ = nullptr;
  }
  if (!temporary_.empty()) {
    ::unlink(temporary_.c_str());
    temporary_.clear();
  }
}
