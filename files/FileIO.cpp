#include "files/FileIO.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// read() until `size` bytes or the end of the file; the bytes read, or -1 with errno set.
ssize_t ReadFull(int fd, uint8_t* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::read(fd, data + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

int CloseChecked(int fd, int error) {
  if (::close(fd) != 0 && error == 0) error = errno;
  return error;
}

}  // namespace

int ReadFileStart(const std::string& fileName, size_t limit, std::vector<uint8_t>& out) {
  int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  out.resize(limit);
  ssize_t n = ReadFull(fd, out.data(), limit);
  int error = n < 0 ? errno : 0;
  out.resize(n < 0 ? 0 : static_cast<size_t>(n));
  return CloseChecked(fd, error);
}

int ReadWholeFile(const std::string& fileName, std::string& out) {
  int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat st {};
  size_t chunk = 65536;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) chunk = static_cast<size_t>(st.st_size) + 1;
  out.clear();
  int error = 0;
  for (;;) {
    size_t old = out.size();
    out.resize(old + chunk);
    ssize_t n = ReadFull(fd, reinterpret_cast<uint8_t*>(out.data()) + old, chunk);
    if (n < 0) {
      error = errno;
      out.resize(old);
      break;
    }
    out.resize(old + static_cast<size_t>(n));
    if (static_cast<size_t>(n) < chunk) break;
  }
  return CloseChecked(fd, error);
}

int WriteWholeFile(const std::string& fileName, const void* data, size_t size) {
  int fd = ::open(fileName.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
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
    case ENOSPC: reason = "no queda espacio en el disco"; break;
    case EDQUOT: reason = "se ha superado la cuota de disco"; break;
    case EACCES:
    case EPERM: reason = "permiso denegado"; break;
    case EISDIR: reason = "es una carpeta"; break;
    case ENOENT: reason = "la carpeta o el archivo no existe"; break;
    case ENOTDIR: reason = "una parte de la ruta no es una carpeta"; break;
    case EROFS: reason = "el sistema de archivos es de solo lectura"; break;
    case EIO: reason = "error de entrada/salida"; break;
    default: break;
  }
  return fileName + ": " + (reason ? reason : std::strerror(error));
}
