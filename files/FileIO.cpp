#include "files/FileIO.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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

int WriteWholeFile(const std::string& fileName, const void* data, size_t size) {
  // Emptied only once it is known to be a regular file.
  int fd = -1;
  if (int error = OpenRegular(fileName, O_WRONLY | O_CREAT, fd)) return error;
  if (::ftruncate(fd, 0) != 0) return CloseChecked(fd, errno);
  const auto* bytes = static_cast<const uint8_t*>(data);
  size_t done = 0;
  int error = 0;
  while (done < size) {
    ssize_t n = ::write(fd, bytes + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    if (n == 0) {
      error = ENOSPC;
      break;
    }
    done += static_cast<size_t>(n);
  }
  return CloseChecked(fd, error);
}

std::string FileErrorText(const std::string& fileName, int error) {
  // The user reads Spanish; the system's own text stands for the rarer errors.
  const char* reason = nullptr;
  switch (error) {
    case kNotRegularFile:
      reason = "no es un archivo regular (es una FIFO, un dispositivo o un socket)";
      break;
    case ENOSPC:
      reason = "no queda espacio en el disco";
      break;
    case EDQUOT:
      reason = "se ha superado la cuota de disco";
      break;
    case EACCES:
    case EPERM:
      reason = "permiso denegado";
      break;
    case EISDIR:
      reason = "es una carpeta";
      break;
    case ENOENT:
      reason = "la carpeta o el archivo no existe";
      break;
    case ENOTDIR:
      reason = "una parte de la ruta no es una carpeta";
      break;
    case EROFS:
      reason = "el sistema de archivos es de solo lectura";
      break;
    case EIO:
      reason = "error de entrada/salida";
      break;
    default:
      break;
  }
  return fileName + ": " + (reason ? reason : std::strerror(error));
}
