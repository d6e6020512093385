// File reads and writes on the POSIX calls, with every failure reported as an error value so that
// the callers can tell the user instead of recording a file that was never read or written.
// Only regular files are read or written: a FIFO, a device or a socket may keep a read or a write
// waiting for ever, or never end.
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The error of a name that is a FIFO, a device or a socket (a folder gives EISDIR).
constexpr int kNotRegularFile = -1;

// A regular file open for reading.
class InputFile {
 public:
  InputFile() = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile();

  // 0, EISDIR or kNotRegularFile for a name that is not a regular file (found without waiting on
  // it), or the errno of the failed open.
  int Open(const std::string& fileName);
  // read() until `size` bytes or the end of the file: the bytes read, or -1 with errno set.
  ssize_t Read(void* data, size_t size);
  // 0 or the errno of the failed close.
  int Close();

 private:
  int fd_ = -1;
};

// Reads at most `limit` bytes from the start of the file into `out` (resized to what was read).
// 0, or an error of InputFile or of the failed read or close.
int ReadFileStart(const std::string& fileName, size_t limit, std::vector<uint8_t>& out);

// Gives the file these `size` bytes as its whole contents. They are written to a new hidden file
// in the folder of the file (of a link's final target), flushed to the disk and renamed over it,
// so that on any failure the old file stays as it was and the new one is removed. A replaced file
// keeps its permission bits, and its owner and group where the process may set them; a new file
// gets read and write permission for everyone less the file-creation mask. Where the folder takes
// no new file but the file may be written, it is written in place, once the size limit admits the
// new contents and their room on the disk is taken (so that on those failures it too stays as it
// was), and cut to their length last. A link that the system would not follow for this user is
// refused (EACCES), as is a loop of links (ELOOP). 0, EISDIR or
// kNotRegularFile for an existing name that is not a regular file (left as it was), or the errno
// of the failed step; a write that stops short without an error counts as ENOSPC.
int WriteWholeFile(const std::string& fileName, const void* data, size_t size);

// A failure of one of the calls above as a text for the user: the file name and the reason.
std::string FileErrorText(const std::string& fileName, int error);
