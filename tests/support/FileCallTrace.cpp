/*
 * Runs an action in a forked child under ptrace and records the child's file system calls from its
 * registers at each call's entry and exit. TraceFileCalls steps the child from stop to stop and
 * passes each one to a Tracee. The Tracee reads the child's argument strings through
 * /proc/<pid>/mem, maps the descriptors the child opened to their names, and keeps only calls on
 * names within the folder. Because the action runs in a forked copy, its file writes can be seen
 * afterwards, but its changes to memory stay in the child.
 */
#include "support/FileCallTrace.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>

namespace {

// The calls a save makes on files, by the descriptor or the names they take.
enum class Takes { kFd, kPath, kAtPath, kRename, kRenameAt, kClose };

struct Known {
  long nr;
  const char* name;
  Takes takes;
};

// Several call numbers share one reported name: open and openat are reported as "openat", writev
// as "write", fdatasync as "fsync", and each unlink or rename variant as "unlink" or "rename". A
// call missing from this table is not recorded.
constexpr Known kCalls[] = {
    {SYS_open, "openat", Takes::kPath},
    {SYS_openat, "openat", Takes::kAtPath},
    {SYS_close, "close", Takes::kClose},
    {SYS_write, "write", Takes::kFd},
    {SYS_pwrite64, "pwrite64", Takes::kFd},
    {SYS_writev, "write", Takes::kFd},
    {SYS_fsync, "fsync", Takes::kFd},
    {SYS_fdatasync, "fsync", Takes::kFd},
    {SYS_ftruncate, "ftruncate", Takes::kFd},
    {SYS_fallocate, "fallocate", Takes::kFd},
    {SYS_fchmod, "fchmod", Takes::kFd},
    {SYS_fchown, "fchown", Takes::kFd},
    {SYS_unlink, "unlink", Takes::kPath},
    {SYS_unlinkat, "unlink", Takes::kAtPath},
    {SYS_rename, "rename", Takes::kRename},
    {SYS_renameat, "rename", Takes::kRenameAt},
    {SYS_renameat2, "rename", Takes::kRenameAt},
};

class Tracee {
 public:
  Tracee(pid_t pid, std::string folder) : pid_(pid), folder_(std::move(folder)) {
    mem_ = ::open(("/proc/" + std::to_string(pid) + "/mem").c_str(), O_RDONLY | O_CLOEXEC);
    std::error_code ec;
    cwd_ = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/cwd", ec).string();
    const auto canonical = std::filesystem::weakly_canonical(folder_, ec);
    canonical_ = ec ? folder_ : canonical.string();
  }
  ~Tracee() {
    if (mem_ >= 0) ::close(mem_);
  }

  // A call taken at its entry and its exit.
  void Enter(const user_regs_struct& regs) { entry_ = regs; }
  // The call number comes from orig_rax saved at entry, and the result comes from rax at exit.
  // Arguments follow the x86-64 order rdi, rsi, rdx, r10, so for renameat, a[0..3] are the old
  // directory, old name, new directory and new name.
  void Exit(const user_regs_struct& regs, std::vector<FileCall>& calls) {
    const long nr = static_cast<long>(entry_.orig_rax);
    const long result = static_cast<long>(regs.rax);
    const unsigned long long a[] = {entry_.rdi, entry_.rsi, entry_.rdx, entry_.r10};
    for (const Known& k : kCalls) {
      if (k.nr != nr) continue;
      FileCall call{k.name, "", "", result};
      const int fd = static_cast<int>(a[0]);
      switch (k.takes) {
        case Takes::kFd:
          call.file = FdName(fd);
          break;
        case Takes::kClose:
          call.file = FdName(fd);
          // A descriptor's name is dropped only when its close succeeded, and a later openat on
          // the same number overwrites it.
          if (result == 0) fds_.erase(fd);
          break;
        case Takes::kPath:
          call.file = Resolve(AT_FDCWD, String(a[0]));
          break;
        case Takes::kAtPath:
          call.file = Resolve(fd, String(a[1]));
          break;
        case Takes::kRename:
          call.file = Resolve(AT_FDCWD, String(a[0]));
          call.to = Resolve(AT_FDCWD, String(a[1]));
          break;
        case Takes::kRenameAt:
          call.file = Resolve(fd, String(a[1]));
          call.to = Resolve(static_cast<int>(a[2]), String(a[3]));
          break;
      }
      if (call.call == "openat" && result >= 0) fds_[static_cast<int>(result)] = call.file;
      // A call is kept only when its first name lies within the folder; a rename's new name
      // outside the folder is recorded as empty.
      const std::string file = Within(call.file);
      if (!file.empty()) {
        call.file = file;
        call.to = Within(call.to);
        calls.push_back(call);
      }
      return;
    }
  }

 private:
  std::string String(unsigned long long address) const {
    std::string text;
    char chunk[256];
    for (;;) {
      // Reads the child's memory in 256-byte pieces until a NUL; a failed or empty read ends the
      // string with what was read so far.
      const ssize_t n = ::pread(mem_, chunk, sizeof chunk, static_cast<off_t>(address + text.size()));
      if (n <= 0) return text;
      const void* end = std::memchr(chunk, '\0', static_cast<size_t>(n));
      if (end) return text.append(chunk, static_cast<size_t>(static_cast<const char*>(end) - chunk));
      text.append(chunk, static_cast<size_t>(n));
    }
  }
  std::string FdName(int fd) const {
    const auto it = fds_.find(fd);
    return it == fds_.end() ? "" : it->second;
  }
  std::string Resolve(int dirFd, const std::string& path) const {
    // Absolute and empty names pass unchanged. A relative name is joined either to the child's
    // working directory, read once in the constructor, or to the name its directory descriptor was
    // opened with.
    if (path.empty() || path[0] == '/') return path;
    return (dirFd == AT_FDCWD ? cwd_ : FdName(dirFd)) + "/" + path;
  }
  // The name relative to the folder, "." for the folder, empty for a name outside it.
  std::string Within(const std::string& path) const {
    for (const std::string& folder : {folder_, canonical_}) {
      if (path == folder) return ".";
      // The '/' check stops "/tmp/ab/x" from matching the folder "/tmp/a", while "/tmp/a/b/c"
      // gives "b/c". The canonical form also matches names reached through links in the folder's
      // path.
      if (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/')
        return path.substr(folder.size() + 1);
    }
    return "";
  }

  pid_t pid_;
  std::string folder_, canonical_, cwd_;
  int mem_ = -1;
  user_regs_struct entry_{};
  std::map<int, std::string> fds_;
};

}  // namespace

TracedCalls TraceFileCalls(const std::string& folder, const std::function<void()>& action) {
  TracedCalls traced;
  const pid_t pid = ::fork();
  if (pid < 0) {
    traced.untraceable = std::string("no child: ") + std::strerror(errno);
    return traced;
  }
  // The child asks to be traced and stops itself, so the parent can set options before the action
  // runs. If the parent dies, the child is killed, and _exit skips the exit handlers of the copied
  // test process.
  if (pid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(3);
    ::raise(SIGSTOP);
    action();
    ::_exit(0);
  }
  int status = 0;
  // A child that could not be traced exits with status 3 instead of stopping, which ends up here.
  if (::waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) {
    traced.untraceable = "the system lets no child be traced here";
    return traced;
  }
  ::ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
  Tracee tracee(pid, folder);
  bool inCall = false;
  int signal = 0;
  for (;;) {
    if (::ptrace(PTRACE_SYSCALL, pid, nullptr, signal) != 0) break;
    signal = 0;
    if (::waitpid(pid, &status, 0) != pid || WIFEXITED(status) || WIFSIGNALED(status)) break;
    // Any other stop carries a signal meant for the child, so it is passed back on the next resume
    // rather than dropped.
    if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
      signal = WSTOPSIG(status);
      continue;
    }
    user_regs_struct regs{};
    if (::ptrace(PTRACE_GETREGS, pid, nullptr, &regs) != 0) break;
    // Stops alternate between a call's entry and its exit, and the flag records which one this is.
    if (inCall)
      tracee.Exit(regs, traced.calls);
    else
      tracee.Enter(regs);
    inCall = !inCall;
  }
  // The loop also ends when a ptrace call fails while the child is still alive; the child is then
  // killed and reaped.
  if (!WIFEXITED(status) && !WIFSIGNALED(status)) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  traced.ended = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return traced;
}
