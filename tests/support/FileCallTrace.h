// The file system calls of a child process as the kernel takes them, so that a test can see the
// order of a save's writes, flushes and renames, which no file's contents show afterwards. The
// child runs under this process's ptrace (x86-64 Linux).
#pragma once
#include <functional>
#include <string>
#include <vector>

struct FileCall {
  std::string call;  // the system call: "openat", "pwrite64", "fsync", "rename", "ftruncate", ...
  std::string file;  // the name it acts on, or that its descriptor was opened with, within the folder
  std::string to;    // a rename's new name
  long result;
};

struct TracedCalls {
  std::vector<FileCall> calls;
  std::string untraceable;  // why no child can be traced here; empty when it was
  bool ended = false;       // the child ran the action and ended of its own, with status 0
};

// Runs the action in a child process and gives back, in order, the calls that the child made on
// names in `folder` (its own name given as "."), and on descriptors opened on them.
TracedCalls TraceFileCalls(const std::string& folder, const std::function<void()>& action);
