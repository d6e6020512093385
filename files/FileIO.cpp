#include "files/FileIO.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "toolkit/SysErrorText.h"

namespace {

int NotRegular(mode_t mode) {
  return S_ISDIR(mode) ? EISDIR : kNotRegularFile;
}

// Opens a regular file and nothing else. The name is looked at before it is opened, so that no
// device is opened at all, and the open file again, in case the name changed meanwhile; the open
// itself does not wait (a FIFO), and the reads and writes after it block as usual. 0 with the
// descriptor in `fd`, or the error with -1 in `fd`.
int OpenRegular(const std::string& fileName, int flags, int& fd) {
  fd = -1;
  struct stat st {};
  if (::stat(fileName.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return NotRegular(st.st_mode);
  const int opened = ::open(fileName.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
  if (opened < 0) return errno;
  int error = 0;
  if (::fstat(opened, &st) != 0) {
    error = errno;
  } else if (!S_ISREG(st.st_mode)) {
    error = NotRegular(st.st_mode);
  } else {
    const int status = ::fcntl(opened, F_GETFL);
    if (status < 0 || ::fcntl(opened, F_SETFL, status & ~O_NONBLOCK) != 0) error = errno;
  }
  if (error != 0) {
    ::close(opened);
    return error;
  }
  fd = opened;
  return 0;
}

int CloseChecked(int fd, int error) {
  if (::close(fd) != 0 && error == 0) error = errno;
  return error;
}

}  // namespace

InputFile::~InputFile() {
  if (fd_ >= 0) ::close(fd_);
}

int InputFile::Open(const std::string& fileName) {
  if (fd_ >= 0) Close();
  return OpenRegular(fileName, O_RDONLY, fd_);
}

ssize_t InputFile::Read(void* data, size_t size) {
  auto* bytes = static_cast<uint8_t*>(data);
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::read(fd_, bytes + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

int InputFile::Close() {
  if (fd_ < 0) return 0;
  const int fd = fd_;
  fd_ = -1;
  return CloseChecked(fd, 0);
}

int ReadFileStart(const std::string& fileName, size_t limit, std::vector<uint8_t>& out) {
  out.clear();
  InputFile file;
  if (int error = file.Open(fileName)) return error;
  out.resize(limit);
  const ssize_t n = file.Read(out.data(), limit);
  const int error = n < 0 ? errno : 0;
  out.resize(n < 0 ? 0 : static_cast<size_t>(n));
  const int closeError = file.Close();
  return error != 0 ? error : closeError;
}

namespace {

// As many links as the kernel itself follows in one name.
constexpr int kMaxLinks = 40;
// Room in a folder entry's name for the hidden temporary name made of the file's name.
constexpr size_t kMaxTempBase = 200;

// The folder part of a name ("." for a bare name) and the last part.
void SplitName(const std::string& name, std::string& folder, std::string& base) {
  const size_t slash = name.find_last_of('/');
  folder = slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
  base = slash == std::string::npos ? name : name.substr(slash + 1);
}

// The name the kernel found for a file open under `fd`, where /proc tells it and it still names
// that file. False otherwise (no /proc, a file outside this process's root, a name too long).
bool KernelName(int fd, std::string& name) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  std::string path(PATH_MAX, '\0');
  const ssize_t n = ::readlink(self.c_str(), path.data(), path.size());
  if (n <= 0 || static_cast<size_t>(n) >= path.size() || path[0] != '/') return false;
  path.resize(static_cast<size_t>(n));
  struct stat opened {};
  struct stat named {};
  if (::fstat(fd, &opened) != 0 || ::lstat(path.c_str(), &named) != 0) return false;
  if (opened.st_dev != named.st_dev || opened.st_ino != named.st_ino) return false;
  name = std::move(path);
  return true;
}

// The name a write lands on: the links followed to the last one's target, which need not exist
// yet. The new file must be made beside that target, so that the rename stays within one folder
// and the link stays a link. The kernel follows the links as it does for any open, so its own
// rules hold: it refuses a link that its protection of shared folders (fs.protected_symlinks)
// forbids this user to follow, dangling or not (EACCES), and a loop (ELOOP). An existing file is
// then named as the kernel found it. Where nothing is at the end of the links yet, they are
// followed one at a time, the kernel asked again about the rest at each, so that a link put into
// the chain meanwhile meets the same refusal. 0 or the error.
int FinalTarget(const std::string& fileName, std::string& target) {
  target = fileName;
  for (int hops = 0;; ++hops) {
    const int fd = ::open(target.c_str(), O_PATH | O_CLOEXEC);
    if (fd < 0 && errno != ENOENT) return errno;
    if (fd >= 0) {
      const bool named = KernelName(fd, target);
      ::close(fd);
      if (named) return 0;
    }
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0) return errno == ENOENT ? 0 : errno;
    if (!S_ISLNK(st.st_mode)) return 0;
    if (hops == kMaxLinks) return ELOOP;
    std::string link(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    ssize_t n;
    while ((n = ::readlink(target.c_str(), link.data(), link.size())) >= static_cast<ssize_t>(link.size()))
      link.resize(link.size() * 2);
    if (n < 0) return errno;
    link.resize(static_cast<size_t>(n));
    if (link.empty()) return ENOENT;
    if (link[0] != '/') {
      std::string folder, base;
      SplitName(target, folder, base);
      link = (folder == "/" ? "" : folder) + "/" + link;
    }
    target = std::move(link);
  }
}

// Creates a new hidden file ".<base>.XXXXXX" in the folder, opened for writing, with the mode given
// less the file-creation mask (as open makes it). 0 with the descriptor and the name, or the error.
int CreateTemp(const std::string& folder, const std::string& base, mode_t mode, int& fd, std::string& name) {
  static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static unsigned counter = 0;
  const std::string stem = (folder == "/" ? "" : folder) + "/." + base.substr(0, kMaxTempBase) + ".";
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char random[6];
    if (::getrandom(random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
      const auto mixed = static_cast<unsigned>(::getpid()) * 2654435761u ^ ++counter * 40503u;
      for (size_t i = 0; i < sizeof random; ++i) random[i] = static_cast<unsigned char>(mixed >> (4 * i));
    }
    name = stem;
    for (unsigned char r : random) name += kChars[r % (sizeof kChars - 1)];
    fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) return 0;
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

// Writes the bytes from `offset` on; a write that stops short without an error counts as ENOSPC.
int WriteAllAt(int fd, const void* data, size_t size, off_t offset) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::pwrite(fd, bytes + done, size - done, offset + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return ENOSPC;
    done += static_cast<size_t>(n);
  }
  return 0;
}

int FsyncChecked(int fd) {
  while (::fsync(fd) != 0)
    if (errno != EINTR) return errno;
  return 0;
}

// Takes the room for the new contents of a file of `oldSize` bytes before any of its bytes
// changes. Where the file system reserves no room, the part of the new contents beyond the old
// end is written first, which changes no old byte. On a failure the file is cut back to its old
// length, which also gives back what was taken beyond it. 0 or the error.
int TakeRoom(int fd, off_t oldSize, const uint8_t* data, size_t size) {
  const auto end = static_cast<off_t>(size);
  // The file keeps its length until it is written.
  int result;
  do result = ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, end);
  while (result != 0 && errno == EINTR);
  int error = result == 0 ? 0 : errno;
  if (error == EOPNOTSUPP || error == ENOSYS || error == EINVAL)
    error = end > oldSize ? WriteAllAt(fd, data + oldSize, size - static_cast<size_t>(oldSize), oldSize) : 0;
  if (error != 0) ::ftruncate(fd, oldSize);
  return error;
}

// For a file whose folder takes no new name: written where it lies. Nothing of the old file
// changes until the size limit admits the new contents and their room is taken; then they are
// written over the old bytes and the file is cut to their length last, so that no tail of the old
// file is left. Only a crash or a failing disk in the middle, or a full disk where every write
// needs new room (a file system that copies on write), leaves a file neither old nor new.
int WriteInPlace(const std::string& fileName, const void* data, size_t size) {
  int fd = -1;
  if (int error = OpenRegular(fileName, O_WRONLY, fd)) return error;
  rlimit limit{};
  if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && size > limit.rlim_cur)
    return CloseChecked(fd, EFBIG);
  struct stat old {};
  if (::fstat(fd, &old) != 0) return CloseChecked(fd, errno);
  int error = size > 0 ? TakeRoom(fd, old.st_size, static_cast<const uint8_t*>(data), size) : 0;
  if (error == 0) error = WriteAllAt(fd, data, size, 0);
  if (error == 0 && ::ftruncate(fd, static_cast<off_t>(size)) != 0) error = errno;
  // A write by a user clears the set-id bits; the file's owner may set them again.
  struct stat now {};
  if (error == 0 && ::fstat(fd, &now) == 0 && (now.st_mode & 07777) != (old.st_mode & 07777) &&
      ::fchmod(fd, old.st_mode & 07777) != 0 && errno != EPERM)
    error = errno;
  if (error == 0) error = FsyncChecked(fd);
  return CloseChecked(fd, error);
}

// The folder refuses a new file or a new name, though the file itself may be writable.
bool FolderRefuses(int error) {
  return error == EACCES || error == EPERM || error == EROFS;
}

// The new file takes the replaced file's owner and group where the process may set them, then its
// permission bits: after the owner, whose change clears the set-id bits, and after the contents,
// whose write by a user clears them too.
int TakeOwnerAndMode(int fd, const struct stat& old) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return errno;
  if (st.st_uid != old.st_uid || st.st_gid != old.st_gid) {
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
      if (errno != EPERM) return errno;
      if (st.st_gid != old.st_gid && ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0 && errno != EPERM)
        return errno;
    }
  }
  if (::fchmod(fd, old.st_mode & 07777) != 0) return errno;
  return 0;
}

}  // namespace

int WriteWholeFile(const std::string& fileName, const void* data, size_t size) {
  // The new contents go to a new file beside the old one, which is renamed over the name only once
  // they are on the disk: a full disk, a size limit or a crash leaves the old file whole.
  if (fileName.empty()) return ENOENT;
  if (fileName.back() == '/') {
    // The name of a folder, or of a file taken for one: stat refuses a slash after a file's name.
    struct stat st {};
    return ::stat(fileName.c_str(), &st) != 0 && errno == ENOTDIR ? ENOTDIR : EISDIR;
  }
  std::string target;
  if (int error = FinalTarget(fileName, target)) return error;
  struct stat old {};
  bool exists = true;
  if (::stat(target.c_str(), &old) != 0) {
    if (errno != ENOENT) return errno;
    exists = false;
  } else if (!S_ISREG(old.st_mode)) {
    return NotRegular(old.st_mode);
  } else if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
    // A file the user may not write stays as it is, though its folder would take a new one.
    return errno;
  }
  std::string folder, base, temp;
  SplitName(target, folder, base);
  int fd = -1;
  // A new file gets what open gives for 0666; a replaced file's contents are private until it
  // has its own bits.
  int error = CreateTemp(folder, base, exists ? 0600 : 0666, fd, temp);
  if (error != 0) return exists && FolderRefuses(error) ? WriteInPlace(target, data, size) : error;
  error = WriteAllAt(fd, data, size, 0);
  if (error == 0 && exists) error = TakeOwnerAndMode(fd, old);
  if (error == 0) error = FsyncChecked(fd);
  error = CloseChecked(fd, error);
  if (error != 0) {
    ::unlink(temp.c_str());
    return error;
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    error = errno;
    ::unlink(temp.c_str());
    // A sticky folder keeps another user's file from being replaced, and a file mounted on its
    // own name (a bind mount) cannot be replaced at all: both can still be written.
    return exists && (FolderRefuses(error) || error == EBUSY || error == EXDEV) ? WriteInPlace(target, data, size)
                                                                                : error;
  }
  // The rename reaches the disk with the folder. Some file systems refuse to sync a folder; the
  // file is replaced all the same.
  const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    FsyncChecked(dirFd);
    ::close(dirFd);
  }
  return 0;
}

std::string FileErrorText(const std::string& fileName, int error) {
  // The user reads Spanish; the system's own text stands for the rarer errors.
  const char* reason = error == kNotRegularFile ? "no es un archivo regular (es una FIFO, un dispositivo o un socket)"
                                                : tk::SysErrorText(error);
  return fileName + ": " + (reason ? reason : std::strerror(error));
}
