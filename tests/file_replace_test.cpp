// A save replaces the file whole or not at all: the new contents go to a new file beside it that
// is renamed over the name, so a size limit, a full disk or a killed program leaves the old file
// as it was. Links stay links, and the replaced file keeps its permission bits and its owner.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pwd.h>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>

#include "support/ChipFacts.h"
#include "support/FileCallTrace.h"
#include "support/FileFixture.h"

namespace {
constexpr int k24x512 = ItemOf("24x512");
const std::string kNoSpace = "no queda espacio en el disco";
const std::string kTooLarge = "el archivo supera el tamaño permitido";
const std::string kLoop = "hay un ciclo de enlaces simbólicos";
}  // namespace

class SafeSave : public FileFixture {
 protected:
  void SaveAs(const std::string& name) {
    ui->FileNames.push_back(name);
    form->MenuItemSaveAs->UserClick();
  }
  // What the save of a file of this name shows when its writer fails for the reason.
  static std::vector<std::string> Failure(const std::string& name, const std::string& reason) {
    return {(name.ends_with(".hex") ? "No se puede escribir el archivo " : "Error en archivo: ") + name + ": " +
            reason};
  }
  std::vector<std::string> Shown() const {
    std::vector<std::string> shown;
    for (const auto& s : ui->Transcript) shown.push_back(s.Text);
    return shown;
  }
  // A full 24x512 buffer with a name of its own, which a failed save must keep.
  void FillWholeBuffer() {
    ChooseChip(k24x512);
    bytes = Pattern(65536, 5);
    Fill(*form->StringGrid1, bytes);
    form->StringGrid1->Hint = "mine.bin";
    form->StatusBar1->SetPanelText(2, "mine.bin");
  }
  void ExpectBufferKept(const std::string& what) const {
    EXPECT_EQ(Buffer(), bytes) << what;
    EXPECT_EQ(PanelName(), "mine.bin") << what;
    EXPECT_EQ(form->StringGrid1->Hint, "mine.bin") << what;
  }
  static struct stat Stat(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path << ": " << std::strerror(errno);
    return st;
  }
  // The texts of a chain of `count` links that ends at `end`; after the first, which is made on the
  // name, the links are "<stem>.1" and on, beside it.
  static std::vector<std::string> Chain(const std::string& stem, int count, const std::string& end) {
    std::vector<std::string> links;
    for (int i = 1; i < count; ++i) links.push_back(stem + "." + std::to_string(i));
    links.push_back(end);
    return links;
  }
  // Makes the links, the first on `name`, each of the others where the one before points.
  static void MakeLinks(const std::string& name, const std::vector<std::string>& links) {
    std::string at = name;
    for (const std::string& link : links) {
      std::filesystem::create_symlink(link, at);
      at = (std::filesystem::path(at).parent_path() / link).string();
    }
  }
  static std::string Lines(const std::vector<std::string>& texts) {
    std::string all;
    for (const auto& t : texts) all += t + "\n";
    return all;
  }
  // The save of the buffer under `name`, for a child to run: what it showed.
  std::function<std::string()> Saving(const std::string& name) {
    return [this, name] {
      SaveAs(name);
      return Lines(Shown());
    };
  }
  // A new folder of mode `folderMode` holding the files, each of the contents and writable by anyone.
  static void WritableFilesIn(const std::string& folder, std::initializer_list<const char*> names,
                              const std::vector<uint8_t>& contents, mode_t folderMode) {
    std::filesystem::create_directory(folder);
    for (const char* n : names) {
      WriteBytes(folder + "/" + n, contents);
      ASSERT_EQ(::chmod((folder + "/" + n).c_str(), 0666), 0);
    }
    ASSERT_EQ(::chmod(folder.c_str(), folderMode), 0);
  }
  // What a failed save of FillWholeBuffer's buffer showed, and whether the buffer stayed.
  std::string Outcome() const {
    const bool kept = Buffer() == bytes && PanelName() == "mine.bin" && form->StringGrid1->Hint == "mine.bin";
    return Lines(Shown()) + (kept ? "" : "the buffer or its name changed\n");
  }

  // Root acts here as the user nobody, in a child process, to save as a user who is not root
  // does: in a folder or on a file of another user's, where root's rights would pass. Empty when
  // it can, else why not.
  static std::string CannotBeNobody() {
    if (::geteuid() != 0) return "only root saves as another user";
    const passwd* user = ::getpwnam("nobody");
    if (!user) return "no user \"nobody\" on this machine";
    nobody = {user->pw_uid, user->pw_gid};
    return "";
  }
  // Makes this process nobody (CannotBeNobody first), a member of `groups` besides its own.
  static bool BecomeNobody(const std::vector<gid_t>& groups = {}) {
    return ::setgroups(groups.size(), groups.data()) == 0 && ::setresgid(nobody.gid, nobody.gid, nobody.gid) == 0 &&
           ::setresuid(nobody.uid, nobody.uid, nobody.uid) == 0;
  }
  // Runs the action in a child process as nobody (CannotBeNobody first), a member of `groups`
  // besides its own, and gives back what the action returned, or what went wrong with the child.
  static std::string AsNobody(const std::function<std::string()>& action, const std::vector<gid_t>& groups = {}) {
    int out[2];
    if (::pipe(out) != 0) return std::string("no pipe: ") + std::strerror(errno);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(out[0]);
      std::string result =
          BecomeNobody(groups) ? action() : std::string("cannot become nobody: ") + std::strerror(errno);
      for (size_t done = 0; done < result.size();) {
        const ssize_t n = ::write(out[1], result.data() + done, result.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
      }
      ::_exit(0);
    }
    ::close(out[1]);
    std::string result;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(out[0], buffer, sizeof buffer)) > 0) result.append(buffer, static_cast<size_t>(n));
    ::close(out[0]);
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      result += "the child did not end well: " + std::to_string(status);
    return result;
  }
  // Gives a file or folder to nobody; its mode after, as a change of owner clears set-id bits.
  static void GiveToNobody(const std::string& path, mode_t mode) {
    ASSERT_EQ(::chown(path.c_str(), nobody.uid, nobody.gid), 0) << path << ": " << std::strerror(errno);
    ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
  }

  std::vector<uint8_t> bytes;
  static inline struct {
    uid_t uid;
    gid_t gid;
  } nobody{};
};

TEST_F(SafeSave, PastTheFileSizeLimitTheOldFileStays) {
  // The program's start ignores the signal that would end it at the limit.
  struct sigaction sa {};
  ASSERT_EQ(::sigaction(SIGXFSZ, nullptr, &sa), 0);
  ASSERT_EQ(sa.sa_handler, SIG_IGN);
  FillWholeBuffer();
  const auto old = Pattern(12000, 8);
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  for (const char* n : {"old.hex", "old.bin", "new.hex", "new.bin"}) {
    const std::string name = Path(n);
    const bool exists = std::string(n).starts_with("old");
    if (exists) WriteBytes(name, old);
    ui->Clear();
    rlimit small = saved;
    small.rlim_cur = 30000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    SaveAs(name);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
    EXPECT_EQ(Shown(), Failure(name, kTooLarge));
    if (exists)
      EXPECT_EQ(ReadBytes(name), old) << n;
    else
      EXPECT_FALSE(std::filesystem::exists(name)) << n;
    ExpectBufferKept(n);
    std::filesystem::remove(name);
    EXPECT_EQ(Entries(dir), std::vector<std::string>{}) << "no new file is left: " << n;
  }
}

// A mount made by the test (root only), undone when it goes.
class Mounted {
 public:
  // Empty when `what` is mounted on `where`, else why not.
  std::string Mount(const std::string& what, const std::string& where, const char* type, unsigned long flags,
                    const char* options) {
    if (::geteuid() != 0) return "only root mounts";
    // In a mount namespace of this process's own where it may have one, so that the mount goes
    // with the process however it ends.
    if (::unshare(CLONE_NEWNS) == 0) ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
    if (::mount(what.c_str(), where.c_str(), type, flags, options) != 0)
      return "cannot mount " + what + " here: " + std::strerror(errno);
    where_ = where;
    return "";
  }
  // A new folder holding a file system of 512 KiB of its own.
  std::string MountSmall(const std::string& where) {
    std::filesystem::create_directory(where);
    return Mount("qorvel-small", where, "tmpfs", MS_NOSUID | MS_NODEV, "size=512k,mode=0755");
  }
  ~Mounted() {
    if (!where_.empty()) ::umount2(where_.c_str(), MNT_DETACH);
  }
  // Writes a file until the disk is full, then gives back `spare` bytes of it.
  static void FillUp(const std::string& path, off_t spare) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    std::vector<char> block(4096, 'x');
    off_t size = 0;
    ssize_t n;
    while ((n = ::write(fd, block.data(), block.size())) > 0) size += n;
    EXPECT_EQ(errno, ENOSPC);
    ASSERT_GT(size, spare);
    ASSERT_EQ(::ftruncate(fd, size - spare), 0);
    ::close(fd);
  }

 private:
  std::string where_;
};

TEST_F(SafeSave, OnAFullDiskTheOldFileStays) {
  // A small file system of its own, filled up.
  Mounted disk;
  const std::string small = Path("small");
  if (const std::string why = disk.MountSmall(small); !why.empty()) GTEST_SKIP() << why;
  FillWholeBuffer();
  const auto old = Pattern(12000, 8);
  for (const char* n : {"old.hex", "old.bin"}) WriteBytes(small + "/" + n, old);
  // Room for less than either file: 180236 bytes as Intel HEX, 65536 as binary.
  Mounted::FillUp(small + "/filler", 16384);
  for (const char* n : {"old.hex", "old.bin"}) {
    const std::string name = small + "/" + n;
    ui->Clear();
    SaveAs(name);
    EXPECT_EQ(Shown(), Failure(name, kNoSpace));
    EXPECT_EQ(ReadBytes(name), old) << n;
    ExpectBufferKept(n);
  }
  EXPECT_EQ(Entries(small), (std::vector<std::string>{"filler", "old.bin", "old.hex"}));
  // With room again the same saves replace the files.
  std::filesystem::remove(small + "/filler");
  for (const char* n : {"old.hex", "old.bin"}) form->SaveFile(small + "/" + n);
  EXPECT_EQ(ReadBytes(small + "/old.bin"), bytes);
  EXPECT_EQ(ReadBytes(small + "/old.hex").size(), 180236u);
  EXPECT_EQ(Entries(small), (std::vector<std::string>{"old.bin", "old.hex"}));
}

// Where the folder takes no new name the file is written in place: a size limit or a full disk
// still leaves it as it was.
TEST_F(SafeSave, WrittenInPlacePastTheFileSizeLimitOrOnAFullDiskTheOldFileStays) {
  if (const std::string why = CannotBeNobody(); !why.empty()) GTEST_SKIP() << why;
  Mounted disk;
  const std::string small = Path("small");
  if (const std::string why = disk.MountSmall(small); !why.empty()) GTEST_SKIP() << why;
  ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
  FillWholeBuffer();
  const auto old = Pattern(12000, 8);
  struct Case {
    const char* what;
    std::string reason;
    rlim_t limit;
    // Root's folder that nobody may not add to, holding files that anyone may write. The limit is
    // tried on the test's own file system: tmpfs would refuse to reserve past it by itself.
    std::string folder;
  } cases[] = {
      {"past the size limit", kTooLarge, 30000, Path("locked")},
      // Room for less than either file: 180236 bytes as Intel HEX, 65536 as binary.
      {"on a full disk", kNoSpace, RLIM_INFINITY, small + "/locked"},
  };
  for (const Case& c : cases) WritableFilesIn(c.folder, {"old.hex", "old.bin"}, old, 0555);
  Mounted::FillUp(small + "/filler", 16384);
  for (const Case& c : cases) {
    for (const char* n : {"old.hex", "old.bin"}) {
      const std::string name = c.folder + "/" + n;
      const ino_t inode = Stat(name).st_ino;
      EXPECT_EQ(AsNobody([&] {
                  rlimit limit{};
                  ::getrlimit(RLIMIT_FSIZE, &limit);
                  limit.rlim_cur = c.limit;
                  if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("no size limit");
                  SaveAs(name);
                  return Outcome();
                }),
                Lines(Failure(name, c.reason)))
          << c.what;
      EXPECT_EQ(ReadBytes(name), old) << c.what << ": " << n;
      EXPECT_EQ(Stat(name).st_ino, inode) << c.what << ": " << n;
    }
    EXPECT_EQ(Entries(c.folder), (std::vector<std::string>{"old.bin", "old.hex"})) << c.what;
  }
  // With room again the same saves write the files in place.
  std::filesystem::remove(small + "/filler");
  const std::string locked = cases[1].folder;
  for (const char* n : {"old.hex", "old.bin"}) {
    const std::string name = locked + "/" + n;
    const ino_t inode = Stat(name).st_ino;
    EXPECT_EQ(AsNobody(Saving(name)), "");
    EXPECT_EQ(Stat(name).st_ino, inode) << n;
  }
  EXPECT_EQ(ReadBytes(locked + "/old.bin"), bytes);
  EXPECT_EQ(ReadBytes(locked + "/old.hex").size(), 180236u);
}

// A folder that takes no new name from the user, or a sticky one that keeps another user's file
// from being replaced: the file is written in place, and its longer old contents leave no tail.
// A file system that reserves no room (ramfs) takes the new contents in place too.
TEST_F(SafeSave, WrittenInPlaceWhereTheFolderKeepsItsNamesNothingOfTheOldFileIsLeft) {
  if (const std::string why = CannotBeNobody(); !why.empty()) GTEST_SKIP() << why;
  Mounted ram;
  std::filesystem::create_directory(Path("ram"));
  if (const std::string why = ram.Mount("qorvel-ram", Path("ram"), "ramfs", MS_NOSUID | MS_NODEV, "mode=0755");
      !why.empty())
    GTEST_SKIP() << why;
  ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
  Fill(*form->StringGrid1, Pattern(128, 4));
  form->SaveFile(Path("plain.hex"));
  form->SaveFile(Path("plain.bin"));
  struct Case {
    const char* folder;
    mode_t mode;
    size_t oldSize;  // the new files hold 364 bytes as Intel HEX, 128 as binary
  } cases[] = {{"locked", 0555, 12000}, {"sticky", 01777, 12000}, {"ram/locked", 0555, 100}};
  for (const Case& c : cases) {
    const std::string folder = Path(c.folder);
    WritableFilesIn(folder, {"in.hex", "in.bin"}, Pattern(c.oldSize, 9), c.mode);
    for (const char* n : {"in.hex", "in.bin"}) {
      const std::string name = folder + "/" + n;
      const ino_t inode = Stat(name).st_ino;
      EXPECT_EQ(AsNobody(Saving(name)), "") << name;
      EXPECT_EQ(ReadBytes(name), ReadBytes(Path(std::string("plain") + std::filesystem::path(n).extension().string())))
          << name;
      const struct stat st = Stat(name);
      EXPECT_EQ(st.st_ino, inode) << name;
      EXPECT_EQ(st.st_mode & 07777, 0666u) << name;
      EXPECT_EQ(st.st_uid, 0u) << name;
    }
    EXPECT_EQ(Entries(folder), (std::vector<std::string>{"in.bin", "in.hex"})) << "no new file is left";
  }
}

// A user's own file keeps its set-user-ID and set-group-ID bits, replaced or written in place,
// though the kernel clears them at a write by a user who is not root, and at a change of group
// (the new file gets the user's own group first).
TEST_F(SafeSave, SetIdBitsOfTheUsersOwnFileAreKept) {
  const bool root = ::geteuid() == 0;
  // As root the save runs as nobody, with a group besides its own that no other file has.
  gid_t otherGroup = 65533;
  if (root) {
    if (const std::string why = CannotBeNobody(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
  } else {
    // Another group of the user's, where there is one.
    std::vector<gid_t> groups(static_cast<size_t>(::getgroups(0, nullptr)));
    groups.resize(static_cast<size_t>(::getgroups(static_cast<int>(groups.size()), groups.data())));
    const auto other = std::find_if(groups.begin(), groups.end(), [](gid_t g) { return g != ::getegid(); });
    otherGroup = other == groups.end() ? static_cast<gid_t>(-1) : *other;
  }
  const auto own = [&](const std::string& path, mode_t mode, bool ofTheOtherGroup) {
    const uid_t uid = root ? nobody.uid : static_cast<uid_t>(-1);
    const gid_t gid = ofTheOtherGroup ? otherGroup : root ? nobody.gid : static_cast<gid_t>(-1);
    ASSERT_EQ(::chown(path.c_str(), uid, gid), 0) << path << ": " << std::strerror(errno);
    ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
  };
  const auto asUser = [&](const std::function<std::string()>& action) {
    return root ? AsNobody(action, {otherGroup}) : action();
  };
  Fill(*form->StringGrid1, Pattern(128, 7));
  form->SaveFile(Path("plain.hex"));
  form->SaveFile(Path("plain.bin"));
  struct Case {
    const char* name;
    mode_t mode;
    mode_t folderMode;  // 0555: the folder takes no new name, so the file is written in place
    bool ofTheOtherGroup;
  } cases[] = {
      {"mine/setuid.bin", 04755, 0755, false},   {"mine/setgid.hex", 02775, 0755, false},
      {"mine/setgid.bin", 02775, 0755, true},    {"locked/setuid.hex", 04755, 0555, false},
      {"locked/setgid.bin", 02775, 0555, false},
  };
  for (const char* folder : {"mine", "locked"}) std::filesystem::create_directory(Path(folder));
  for (const Case& c : cases) {
    WriteText(Path(c.name), "old contents");
    if (!c.ofTheOtherGroup || otherGroup != static_cast<gid_t>(-1)) own(Path(c.name), c.mode, c.ofTheOtherGroup);
  }
  for (const Case& c : cases) own(Path(std::filesystem::path(c.name).parent_path()), c.folderMode, false);
  for (const Case& c : cases) {
    // A user in no other group than their own has no such file.
    if (c.ofTheOtherGroup && otherGroup == static_cast<gid_t>(-1)) continue;
    const std::string name = Path(c.name);
    const struct stat before = Stat(name);
    ASSERT_EQ(before.st_mode & 07777, c.mode) << c.name;
    EXPECT_EQ(asUser(Saving(name)), "") << c.name;
    EXPECT_EQ(ReadBytes(name), ReadBytes(Path("plain" + std::filesystem::path(c.name).extension().string()))) << c.name;
    const struct stat after = Stat(name);
    EXPECT_EQ(after.st_mode & 07777, c.mode) << c.name;
    EXPECT_EQ(after.st_ino == before.st_ino, c.folderMode == 0555) << c.name << ": written in place";
    EXPECT_EQ(after.st_uid, before.st_uid) << c.name;
    EXPECT_EQ(after.st_gid, before.st_gid) << c.name;
  }
  ::chmod(Path("locked").c_str(), 0755);
}

// A save is on the disk once it ends, whole: the new file is flushed before it is renamed over the
// name, and the folder after the rename; the owner is given before the mode, and the mode after
// the contents. In place, the room is taken before the first byte changes, the file is cut to its
// length after the last, and flushed after that.
TEST_F(SafeSave, TheOrderOfTheCallsMakesTheSaveDurable) {
  const bool root = ::geteuid() == 0;
  if (root) {
    if (const std::string why = CannotBeNobody(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
  }
  Fill(*form->StringGrid1, Pattern(128, 2));
  // Replaced: another user's file where root saves, so that its owner is given back.
  for (const char* n : {"image.hex", "image.bin"}) {
    WriteBytes(Path(n), Pattern(12000, 3));
    if (root) {
      ASSERT_EQ(::chown(Path(n).c_str(), nobody.uid, nobody.gid), 0);
    }
  }
  // In place: the folder takes no new name from the user saving, root saving as nobody.
  const std::string locked = Path("locked");
  std::filesystem::create_directory(locked);
  for (const char* n : {"in.hex", "in.bin"}) {
    WriteBytes(locked + "/" + n, Pattern(12000, 3));
    ASSERT_EQ(::chmod((locked + "/" + n).c_str(), 0666), 0);
  }
  ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);

  // The places in the trace of the calls of these kinds on the file, in order.
  using Trace = std::vector<FileCall>;
  const auto at = [](const Trace& trace, std::initializer_list<std::string> calls, const std::string& file) {
    std::vector<size_t> places;
    for (size_t i = 0; i < trace.size(); ++i)
      if (trace[i].file == file && std::find(calls.begin(), calls.end(), trace[i].call) != calls.end())
        places.push_back(i);
    return places;
  };
  const auto text = [](const Trace& trace) {
    std::string all;
    for (const FileCall& c : trace) all += c.call + " " + c.file + (c.to.empty() ? "" : " -> " + c.to) + "\n";
    return all;
  };
  for (const char* n : {"image.hex", "image.bin"}) {
    const TracedCalls traced = TraceFileCalls(dir.string(), [&] { form->SaveFile(Path(n)); });
    if (!traced.untraceable.empty()) GTEST_SKIP() << traced.untraceable;
    ASSERT_TRUE(traced.ended);
    const Trace& trace = traced.calls;
    std::string temp;
    for (const FileCall& c : trace)
      if (c.call == "rename" && c.to == n) temp = c.file;
    ASSERT_TRUE(temp.starts_with("." + std::string(n) + ".")) << text(trace);
    const auto writes = at(trace, {"write", "pwrite64"}, temp), owner = at(trace, {"fchown"}, temp),
               mode = at(trace, {"fchmod"}, temp), flush = at(trace, {"fsync"}, temp),
               rename = at(trace, {"rename"}, temp), folderFlush = at(trace, {"fsync"}, ".");
    ASSERT_TRUE(!writes.empty() && !mode.empty() && !flush.empty() && rename.size() == 1 && !folderFlush.empty())
        << text(trace);
    if (root) {
      ASSERT_FALSE(owner.empty()) << text(trace);
      EXPECT_LT(owner.back(), mode.front()) << text(trace);
    }
    EXPECT_LT(writes.back(), mode.front()) << text(trace);
    EXPECT_LT(mode.back(), flush.front()) << text(trace);
    EXPECT_LT(flush.back(), rename.front()) << text(trace);
    EXPECT_LT(rename.front(), folderFlush.back()) << text(trace);
  }
  for (const char* n : {"in.hex", "in.bin"}) {
    const std::string file = std::string("locked/") + n;
    const TracedCalls traced = TraceFileCalls(dir.string(), [&] {
      if (root && !BecomeNobody()) ::_exit(4);
      form->SaveFile(Path(file));
    });
    if (!traced.untraceable.empty()) GTEST_SKIP() << traced.untraceable;
    ASSERT_TRUE(traced.ended);
    const Trace& trace = traced.calls;
    const auto reserve = at(trace, {"fallocate"}, file), writes = at(trace, {"write", "pwrite64"}, file),
               cut = at(trace, {"ftruncate"}, file), flush = at(trace, {"fsync"}, file);
    ASSERT_TRUE(!reserve.empty() && !writes.empty() && cut.size() == 1 && !flush.empty()) << text(trace);
    EXPECT_LT(reserve.back(), writes.front()) << text(trace);
    EXPECT_LT(writes.back(), cut.front()) << text(trace);
    EXPECT_LT(cut.front(), flush.back()) << text(trace);
    EXPECT_EQ(ReadBytes(Path(file)).size(), std::string(n).ends_with(".hex") ? 364u : 128u);
  }
  ::chmod(locked.c_str(), 0755);
}

// A file mounted on its own name (as a container gets some) cannot be renamed over: it is written
// in place.
TEST_F(SafeSave, FileMountedOnItsNameIsWrittenInPlace) {
  Fill(*form->StringGrid1, Pattern(128, 6));
  form->SaveFile(Path("plain.bin"));
  WriteText(Path("outside.bin"), "old contents");
  WriteText(Path("mounted.bin"), "");
  Mounted bind;
  if (const std::string why = bind.Mount(Path("outside.bin"), Path("mounted.bin"), nullptr, MS_BIND, nullptr);
      !why.empty())
    GTEST_SKIP() << why;
  SaveAs(Path("mounted.bin"));
  EXPECT_EQ(Shown(), std::vector<std::string>{});
  EXPECT_EQ(ReadBytes(Path("outside.bin")), ReadBytes(Path("plain.bin")));
  EXPECT_EQ(Stat(Path("mounted.bin")).st_ino, Stat(Path("outside.bin")).st_ino) << "still mounted";
  EXPECT_EQ(Entries(dir), (std::vector<std::string>{"mounted.bin", "outside.bin", "plain.bin"}));
}

// A program killed while it saves leaves the file with either its old or its new contents.
TEST_F(SafeSave, KilledWhileSavingLeavesTheOldOrTheNewFileWhole) {
  // Two 24x512 buffers of different bytes, saved in turn over one Intel HEX file.
  for (int page : {1, 0}) {
    form->PageControl1->UserSelectPage(page);
    ChooseChip(k24x512);
    Fill(*form->CurrentGrid(), Pattern(65536, 11 + static_cast<unsigned>(page)));
    form->SaveFile(Path(page == 0 ? "a.hex" : "b.hex"));
  }
  const std::string refs[] = {ReadText(Path("a.hex")), ReadText(Path("b.hex"))};
  ASSERT_EQ(refs[0].size(), 180236u);
  ASSERT_NE(refs[0], refs[1]);
  const std::string name = Path("image.hex");
  WriteText(name, refs[0]);

  // The folder's events tell when a save starts to write, when its new file is written and
  // flushed, and when the file is complete under the name, so that the kills fall in each step.
  int killedMidway = 0;
  constexpr int kRounds = 16;
  enum Step { kWriting, kFlushed, kComplete, kNothing };
  for (int round = 0; round < kRounds; ++round) {
    const int events = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(events, 0);
    ASSERT_GE(::inotify_add_watch(events, dir.c_str(), IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO), 0);
    // The first write of a save, on whatever file it writes; then the name complete again, renamed
    // or closed. kNothing when no save has got that far in a good while.
    alignas(inotify_event) char buffer[4096];
    size_t pos = 0, end = 0;
    bool writing = false;
    auto next = [&] {
      for (;;) {
        if (pos >= end) {
          pollfd p{events, POLLIN, 0};
          if (::poll(&p, 1, 60000) != 1) return kNothing;
          const ssize_t n = ::read(events, buffer, sizeof buffer);
          if (n <= 0) return kNothing;
          pos = 0;
          end = static_cast<size_t>(n);
        }
        const auto* e = reinterpret_cast<const inotify_event*>(buffer + pos);
        pos += sizeof(inotify_event) + e->len;
        const std::string entry = e->len ? e->name : "";
        if (!writing && e->mask & IN_MODIFY && (entry == "image.hex" || entry.starts_with(".image.hex."))) {
          writing = true;
          return kWriting;
        }
        if (writing && e->mask & IN_CLOSE_WRITE && entry.starts_with(".image.hex.")) return kFlushed;
        if (writing && e->mask & (IN_MOVED_TO | IN_CLOSE_WRITE) && entry == "image.hex") {
          writing = false;
          return kComplete;
        }
      }
    };
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      for (int i = 1; i < 1000; ++i) {
        form->PageControl1->UserSelectPage(i % 2);
        form->SaveFile(name);
      }
      ::_exit(3);
    }
    // Killed however the round ends.
    struct KillAtEnd {
      pid_t pid;
      int events;
      ~KillAtEnd() {
        if (pid > 0) {
          ::kill(pid, SIGKILL);
          ::waitpid(pid, nullptr, 0);
        }
        ::close(events);
      }
    } killAtEnd{pid, events};
    // A few whole saves first, then a kill as the next one starts to write, once its new file is
    // flushed and not yet renamed, or once it is renamed over the name.
    const auto until = [&](Step step) {
      for (Step s = next(); s != step; s = next())
        if (s == kNothing) return false;
      return true;
    };
    for (int done = 0; done < 1 + round % 4; ++done) ASSERT_TRUE(until(kComplete));
    const Step killAt[] = {kWriting, kFlushed, kComplete};
    ASSERT_TRUE(until(killAt[round % 3]));
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    killAtEnd.pid = 0;
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended on its own: " << status;

    const std::string now = ReadText(name);
    EXPECT_TRUE(now == refs[0] || now == refs[1]) << "round " << round << ": " << now.size() << " bytes";
    EXPECT_FALSE(std::filesystem::is_symlink(name));
    // A save cut short leaves its hidden new file behind, never a part of it under the name.
    for (const auto& entry : Entries(dir))
      if (entry.starts_with(".image.hex.")) {
        ++killedMidway;
        std::filesystem::remove(Path(entry));
      }
  }
  std::cout << "killed between making and renaming the new file in " << killedMidway << " of " << kRounds
            << " rounds\n";
}

TEST_F(SafeSave, ThroughALinkTheTargetIsReplacedAndKeepsItsBitsAndOwner) {
  std::filesystem::create_directory(Path("sub"));
  Fill(*form->StringGrid1, Pattern(128, 3));
  form->SaveFile(Path("plain.hex"));
  form->SaveFile(Path("plain.bin"));
  const bool root = ::geteuid() == 0;
  // As long as a name in a folder may be: the new file beside it has a shorter name of its own.
  const std::string longName = std::string(251, 'n') + ".bin", longHex = std::string(251, 'h') + ".hex";
  struct Case {
    std::string name;
    std::vector<std::string> links;  // each link's text, the first on `name`
    std::string target;
    mode_t mode;
  } cases[] = {
      {"file.hex", {}, "file.hex", 0640},
      {"file.bin", {}, "file.bin", 0604},
      {"link.hex", {"sub/target.hex"}, "sub/target.hex", 0640},
      {"link.bin", {"sub/target.bin"}, "sub/target.bin", 0600},
      {"chain.bin", {"sub/step", "../sub/chained.bin"}, "sub/chained.bin", 0444},
      {"absolute.hex", {Path("sub/abs.hex")}, "sub/abs.hex", 0660},
      // As many links as the system follows in one name.
      {"chain40.bin", Chain("chain40", 40, "sub/end40.bin"), "sub/end40.bin", 0640},
      // Set-id bits, which a change of owner clears.
      {"setuid.bin", {}, "setuid.bin", 04755},
      {"setgid.hex", {"sub/setgid.hex"}, "sub/setgid.hex", 02775},
      {longName, {}, longName, 0640},
      {"long.hex", {"sub/" + longHex}, "sub/" + longHex, 0600},
  };
  for (const Case& c : cases) {
    const std::string target = Path(c.target);
    WriteText(target, "old contents");
    // Root can give the file another owner, which the save keeps.
    if (root) {
      ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
    }
    ASSERT_EQ(::chmod(target.c_str(), c.mode), 0);
    const struct stat before = Stat(target);
    MakeLinks(Path(c.name), c.links);
    ui->Clear();
    SaveAs(Path(c.name));
    if (c.mode & 0200 || root) {
      EXPECT_EQ(Shown(), std::vector<std::string>{}) << c.name;
      EXPECT_EQ(ReadBytes(target), ReadBytes(Path("plain" + std::filesystem::path(c.name).extension().string())))
          << c.name;
    } else {
      EXPECT_EQ(Shown(), Failure(Path(c.name), "permiso denegado"));
      EXPECT_EQ(ReadText(target), "old contents") << c.name;
    }
    std::string at = Path(c.name);
    for (const std::string& link : c.links) {
      EXPECT_TRUE(std::filesystem::is_symlink(at)) << at;
      EXPECT_EQ(std::filesystem::read_symlink(at), link) << at;
      at = (std::filesystem::path(at).parent_path() / link).string();
    }
    const struct stat after = Stat(target);
    EXPECT_TRUE(S_ISREG(after.st_mode)) << c.name;
    EXPECT_EQ(after.st_mode & 07777, c.mode) << c.name;
    EXPECT_EQ(after.st_uid, before.st_uid) << c.name;
    EXPECT_EQ(after.st_gid, before.st_gid) << c.name;
  }
  for (const char* folder : {"", "sub"})
    for (const auto& entry : Entries(dir / folder)) EXPECT_NE(entry[0], '.') << "a new file left: " << entry;
}

TEST_F(SafeSave, NewFileThroughADanglingLinkAndItsModeFromTheMask) {
  std::filesystem::create_directory(Path("sub"));
  std::filesystem::create_symlink("sub/made.bin", Path("dangling.bin"));
  MakeLinks(Path("dangling40.bin"), Chain("dangling40", 40, "sub/made40.bin"));
  const mode_t oldMask = ::umask(027);
  form->SaveFile(Path("dangling.bin"));
  form->SaveFile(Path("dangling40.bin"));
  ::umask(077);
  form->SaveFile(Path("private.hex"));
  ::umask(oldMask);
  EXPECT_TRUE(ui->Transcript.empty());
  EXPECT_TRUE(std::filesystem::is_symlink(Path("dangling.bin")));
  EXPECT_EQ(ReadBytes(Path("sub/made.bin")).size(), static_cast<size_t>(ChipSize(kItemAtStart)));
  EXPECT_EQ(Stat(Path("sub/made.bin")).st_mode & 07777, 0640u);
  EXPECT_EQ(ReadBytes(Path("sub/made40.bin")).size(), static_cast<size_t>(ChipSize(kItemAtStart)));
  EXPECT_TRUE(std::filesystem::is_symlink(Path("dangling40.bin")));
  EXPECT_EQ(Stat(Path("private.hex")).st_mode & 07777, 0600u);
}

// A setting of the running system (a file under /proc/sys) held at a value for the scope of a test
// and put back afterwards.
class SystemSetting {
 public:
  SystemSetting(std::string path, const std::string& value) : path_(std::move(path)) {
    std::ifstream in(path_);
    if (!std::getline(in, old_)) {
      why_ = "it cannot be read";
      return;
    }
    if (old_ == value) return;
    if (!Write(value)) {
      why_ = std::strerror(errno);
      return;
    }
    changed_ = true;
  }
  ~SystemSetting() {
    if (changed_) Write(old_);
  }
  bool Holds() const { return why_.empty(); }
  const std::string& Why() const { return why_; }

 private:
  bool Write(const std::string& value) {
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool written = ::write(fd, value.data(), value.size()) == static_cast<ssize_t>(value.size());
    ::close(fd);
    return written;
  }

  std::string path_, old_, why_;
  bool changed_ = false;
};

// A link that another user put into a sticky folder that anyone may write (as /tmp) is not
// followed for this user, as the system itself follows no such link (fs.protected_symlinks): the
// save is refused and the file it points at stays as it was, or is not made. The links that the
// rule lets pass are followed as ever.
TEST_F(SafeSave, LinkThatTheSystemWouldNotFollowIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root gives a link to another user";
  // The usual setting; a machine that has it off gets it for the test and back afterwards.
  SystemSetting rule("/proc/sys/fs/protected_symlinks", "1");
  if (!rule.Holds()) GTEST_SKIP() << "fs.protected_symlinks is not 1 here and cannot be set: " << rule.Why();
  constexpr uid_t kOther = 65534;
  std::filesystem::create_directory(Path("shared"));
  ASSERT_EQ(::chmod(Path("shared").c_str(), 01777), 0);
  std::filesystem::create_directory(Path("open"));
  ASSERT_EQ(::chmod(Path("open").c_str(), 0777), 0);
  Fill(*form->StringGrid1, Pattern(128, 3));
  form->SaveFile(Path("plain.hex"));
  form->SaveFile(Path("plain.bin"));
  const struct {
    const char* at;
    std::string to;
    uid_t owner;
  } links[] = {
      {"shared/other.bin", Path("target.bin"), kOther},  {"shared/other.hex", Path("target.hex"), kOther},
      {"shared/dangling.bin", Path("made.bin"), kOther}, {"mine.bin", Path("shared/other.bin"), 0},
      {"shared/root.hex", Path("target.hex"), 0},        {"open/other.bin", Path("target.bin"), kOther},
  };
  for (const auto& link : links) {
    std::filesystem::create_symlink(link.to, Path(link.at));
    ASSERT_EQ(::lchown(Path(link.at).c_str(), link.owner, link.owner), 0) << link.at;
  }
  struct Case {
    const char* name;
    const char* target;
    bool refused;
  } cases[] = {
      {"shared/other.bin", "target.bin", true},
      {"shared/other.hex", "target.hex", true},
      {"shared/dangling.bin", "made.bin", true},
      // Through a link of one's own to another user's.
      {"mine.bin", "target.bin", true},
      // The folder's owner's link, and another user's in a folder that is not sticky.
      {"shared/root.hex", "target.hex", false},
      {"open/other.bin", "target.bin", false},
  };
  for (const Case& c : cases) {
    const std::string name = Path(c.name), target = Path(c.target);
    const bool made = std::string(c.target) == "made.bin";
    if (!made) WriteText(target, "old contents");
    ui->Clear();
    SaveAs(name);
    if (c.refused) {
      EXPECT_EQ(Shown(), Failure(name, "permiso denegado")) << c.name;
      if (made)
        EXPECT_FALSE(std::filesystem::exists(target)) << c.name;
      else
        EXPECT_EQ(ReadText(target), "old contents") << c.name;
    } else {
      EXPECT_EQ(Shown(), std::vector<std::string>{}) << c.name;
      EXPECT_EQ(ReadBytes(target), ReadBytes(Path("plain" + std::filesystem::path(c.name).extension().string())))
          << c.name;
    }
    EXPECT_TRUE(std::filesystem::is_symlink(name)) << c.name;
  }
  for (const char* folder : {"", "shared", "open"})
    for (const auto& entry : Entries(dir / folder)) EXPECT_NE(entry[0], '.') << "a new file left: " << entry;
}

// A loop of links is named by its reason, when it is opened and when it is saved.
TEST_F(SafeSave, LoopOfLinksIsReportedByItsReason) {
  for (const char* ext : {".hex", ".bin"}) {
    std::filesystem::create_symlink(std::string("loop2") + ext, Path(std::string("loop1") + ext));
    std::filesystem::create_symlink(std::string("loop1") + ext, Path(std::string("loop2") + ext));
  }
  std::filesystem::create_symlink("self.bin", Path("self.bin"));
  // One link more than the system follows in one name, to a file and to none.
  WriteText(Path("end41.bin"), "old contents");
  MakeLinks(Path("chain41.bin"), Chain("chain41", 41, "end41.bin"));
  MakeLinks(Path("dangling41.hex"), Chain("dangling41", 41, "missing.hex"));
  struct Case {
    const char* name;
    const char* opened;  // the start of what the open command shows
  } cases[] = {
      {"loop1.hex", "No se puede leer el archivo "},
      {"loop1.bin", "Error en archivo: "},
      {"self.bin", "Error en archivo: "},
      {"chain41.bin", "Error en archivo: "},
      {"dangling41.hex", "No se puede leer el archivo "},
  };
  for (const Case& c : cases) {
    const std::string name = Path(c.name);
    form->StringGrid1->Hint = "mine.bin";
    form->StatusBar1->SetPanelText(2, "mine.bin");
    ui->Clear();
    SaveAs(name);
    EXPECT_EQ(Shown(), Failure(name, kLoop));
    EXPECT_EQ(PanelName(), "mine.bin") << c.name;
    ui->Clear();
    ui->FileNames.push_back(name);
    form->MenuItemOpen->UserClick();
    EXPECT_EQ(Shown(), std::vector<std::string>{c.opened + name + ": " + kLoop});
    EXPECT_EQ(form->MenuItem32->Caption(), "") << c.name;
    EXPECT_TRUE(std::filesystem::is_symlink(name));
  }
  EXPECT_EQ(ReadText(Path("end41.bin")), "old contents");
  std::vector<std::string> names{"chain41.bin", "dangling41.hex", "end41.bin", "loop1.bin",
                                 "loop1.hex",   "loop2.bin",      "loop2.hex", "self.bin"};
  for (int i = 1; i <= 40; ++i)
    for (const char* stem : {"chain41.", "dangling41."}) names.push_back(stem + std::to_string(i));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(Entries(dir), names);
}

// A folder that takes no new file: a file in it that the user may write is written in place.
TEST_F(SafeSave, InAFolderWithoutPermissionToAddAFileTheFileIsWrittenInPlace) {
  if (::geteuid() == 0) GTEST_SKIP() << "root adds files to any folder";
  const std::string folder = Path("locked");
  std::filesystem::create_directory(folder);
  Fill(*form->StringGrid1, Pattern(128, 4));
  form->SaveFile(Path("plain.hex"));
  form->SaveFile(Path("plain.bin"));
  for (const char* n : {"in.hex", "in.bin"}) {
    WriteText(folder + "/" + n, "old contents");
    ASSERT_EQ(::chmod((folder + "/" + n).c_str(), 0666), 0);
  }
  ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
  for (const char* n : {"in.hex", "in.bin"}) {
    const std::string name = folder + "/" + n;
    const ino_t inode = Stat(name).st_ino;
    ui->Clear();
    SaveAs(name);
    EXPECT_TRUE(ui->Transcript.empty()) << n;
    EXPECT_EQ(ReadBytes(name), ReadBytes(Path(std::string("plain") + std::filesystem::path(n).extension().string())));
    EXPECT_EQ(Stat(name).st_ino, inode) << n;
    EXPECT_EQ(PanelName(), name);
  }
  // A new name there is refused.
  ui->Clear();
  SaveAs(folder + "/new.bin");
  EXPECT_EQ(Shown(), Failure(folder + "/new.bin", "permiso denegado"));
  EXPECT_EQ(Entries(folder), (std::vector<std::string>{"in.bin", "in.hex"}));
  ::chmod(folder.c_str(), 0755);
}
