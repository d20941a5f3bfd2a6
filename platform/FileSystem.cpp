#include "platform/FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace vx::platform {
namespace {

bool IsEmptyPath(const char* path) { return path == nullptr || *path == '\0'; }

}  // namespace

bool GetProgramPath(char* buffer, size_t size) {
  if (buffer == nullptr || size < 2) return false;
  // readlink does not terminate and silently cuts; a result filling the whole buffer may be cut.
  const ssize_t length = readlink("/proc/self/exe", buffer, size - 1);
  if (length <= 0 || static_cast<size_t>(length) >= size - 1) {
    buffer[0] = '\0';
    return false;
  }
  buffer[length] = '\0';
  return true;
}

bool GetTempDirectory(char* buffer, size_t size) {
  const char* directory = std::getenv("TMPDIR");
  if (IsEmptyPath(directory)) directory = "/tmp";
  size_t length = std::strlen(directory);
  const bool hasSeparator = directory[length - 1] == '/';
  if (buffer == nullptr || length + (hasSeparator ? 1 : 2) > size) return false;
  std::memcpy(buffer, directory, length);
  if (!hasSeparator) buffer[length++] = '/';
  buffer[length] = '\0';
  return true;
}

FILE* OpenPrivateTemporary() {
  char directory[4096];
  if (!GetTempDirectory(directory, sizeof directory)) {
    errno = ENAMETOOLONG;
    return nullptr;
  }
  int fd = ::open(directory, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    std::string name = std::string(directory) + "vx-XXXXXX";
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) ::unlink(name.c_str());
  }
  if (fd < 0) return nullptr;
  FILE* stream = ::fdopen(fd, "w+b");
  if (stream == nullptr) {
    const int error = errno;
    ::close(fd);
    errno = error;
  }
  return stream;
}

bool GetCurrentDirectory(char* buffer, size_t size) {
  if (buffer == nullptr || size == 0) return false;
  if (getcwd(buffer, size) == nullptr) {
    buffer[0] = '\0';
    return false;
  }
  return true;
}

bool PathExists(const char* path) {
  if (IsEmptyPath(path)) return false;
  struct stat info;
  return stat(path, &info) == 0;
}

bool IsDirectory(const char* path) {
  if (IsEmptyPath(path)) return false;
  struct stat info;
  return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsRegularFile(const char* path) {
  if (IsEmptyPath(path)) return false;
  struct stat info;
  return stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

bool MakeDirectory(const char* path) {
  if (IsEmptyPath(path)) return false;
  if (mkdir(path, 0777) == 0) return true;
  return errno == EEXIST && IsDirectory(path);
}

bool RemoveDirectory(const char* path) {
  if (IsEmptyPath(path)) return false;
  return rmdir(path) == 0;
}

bool RemoveFile(const char* path) {
  if (IsEmptyPath(path)) return false;
  return unlink(path) == 0;
}

bool RenameFile(const char* from, const char* to) {
  if (IsEmptyPath(from) || IsEmptyPath(to)) return false;
  return std::rename(from, to) == 0;
}

CreateResult CreateFileExclusive(const char* path) {
  if (IsEmptyPath(path)) return CreateResult::Failed;
  const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return errno == EEXIST ? CreateResult::Exists : CreateResult::Failed;
  close(fd);
  return CreateResult::Created;
}

FILE* OpenFile(const char* path, const char* mode) {
  if (IsEmptyPath(path) || mode == nullptr) {
    errno = ENOENT;
    return nullptr;
  }
  FILE* stream = std::fopen(path, mode);
  if (stream == nullptr) return nullptr;
  struct stat info;
  const bool known = fstat(fileno(stream), &info) == 0;
  if (!known || S_ISDIR(info.st_mode)) {
    const int error = known ? EISDIR : errno;
    std::fclose(stream);
    errno = error;
    return nullptr;
  }
  return stream;
}

FILE* OpenReadWriteCreate(const char* path) {
  if (IsEmptyPath(path)) {
    errno = ENOENT;
    return nullptr;
  }
  const int fd = open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  FILE* stream = fdopen(fd, "rb+");
  if (stream == nullptr) {
    const int error = errno;
    close(fd);
    errno = error;
  }
  return stream;
}

}  // namespace vx::platform
