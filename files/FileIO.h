// Whole-file reads and writes on the POSIX calls, with every failure reported as an errno value so
// that the callers can tell the user instead of recording a file that was never written.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Reads at most `limit` bytes from the start of the file into `out` (resized to what was read).
// 0, or the errno of the failed open, read or close.
int ReadFileStart(const std::string& fileName, size_t limit, std::vector<uint8_t>& out);

// Reads the whole file into `out`. 0 or an errno value.
int ReadWholeFile(const std::string& fileName, std::string& out);

// Creates the file (emptied when it exists, read and write permission for everyone less the
// file-creation mask) and writes `size` bytes. 0, or the errno of the failed create, write or
// close; a write that stops short without an error counts as ENOSPC.
int WriteWholeFile(const std::string& fileName, const void* data, size_t size);

// A failure of one of the calls above as a text for the user: the file name and the reason.
std::string FileErrorText(const std::string& fileName, int error);
