// Started through sudo, the program takes the port and then runs as the user who called sudo. The
// real calls run in a forked child, which reports what it became through a pipe.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <pwd.h>
#include <sched.h>
#include <sys/fsuid.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/DropRights.h"
#include "app/Program.h"
#include "app/Unit1.h"
#include "port/portintf.h"
#include "support/RecordingPortIO.h"
#include "toolkit/headless/HeadlessWidgetSet.h"

namespace {

constexpr int kMaxGroups = 64;

// What a child saw of itself; written through the pipe as it is.
struct Seen {
  uid_t ruid, euid, suid, fsuid;
  gid_t rgid, egid, sgid, fsgid;
  int groupCount;
  gid_t groups[kMaxGroups];
  int expectedCount;  // the user's groups per getgrouplist, as the child saw them before the change
  gid_t expected[kMaxGroups];
  bool extraGroup;  // the user was given a supplementary group for this run, this one:
  gid_t extraGid;
  char home[256];
  char result[256];  // what DropSudoRights returned
  bool setuidRefused, setresuidRefused, setgidRefused;
  uid_t fileUid;
  gid_t fileGid;
  bool saved;
  int portStatus;  // the port object's AccessStatus
  bool portStillRead, portRegainRefused;
  uint64_t capsBefore[4], capsAfter[4];  // see ReadCapabilities
};

void Collect(Seen& s) {
  getresuid(&s.ruid, &s.euid, &s.suid);
  getresgid(&s.rgid, &s.egid, &s.sgid);
  s.fsuid = static_cast<uid_t>(setfsuid(static_cast<uid_t>(-1)));
  s.fsgid = static_cast<gid_t>(setfsgid(static_cast<gid_t>(-1)));
  s.groupCount = getgroups(kMaxGroups, s.groups);
  std::sort(s.groups, s.groups + std::max(s.groupCount, 0));
  const char* home = std::getenv("HOME");
  std::snprintf(s.home, sizeof s.home, "%s", home ? home : "(unset)");
}

std::vector<gid_t> Groups(const gid_t* g, int n) {
  return std::vector<gid_t>(g, g + std::max(n, 0));
}

// Every id, the groups and HOME, to compare two moments of one process.
std::string Identity(const Seen& s) {
  std::string text = std::to_string(s.ruid) + " " + std::to_string(s.euid) + " " + std::to_string(s.suid) + " " +
                     std::to_string(s.fsuid) + " / " + std::to_string(s.rgid) + " " + std::to_string(s.egid) + " " +
                     std::to_string(s.sgid) + " " + std::to_string(s.fsgid) + " /";
  for (gid_t g : Groups(s.groups, s.groupCount)) text += " " + std::to_string(g);
  return text + " / HOME=" + s.home;
}

struct SudoEnv {
  const char* uid;
  const char* gid;
  const char* user;
};

struct Child {
  int status = -1;
  std::string err;
  Seen seen{};
  bool reported = false;
};

// Runs `body` in a forked child with the SUDO_* variables set as given (nullptr: unset); the child
// fills its Seen, which comes back with the child's exit status and everything it wrote on stderr.
Child InChild(const SudoEnv& env, const std::function<void(Seen&)>& body) {
  Child child;
  int report[2];
  if (pipe(report) != 0) return child;
  FILE* err = std::tmpfile();
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    close(report[0]);
    dup2(fileno(err), STDERR_FILENO);
    const char* names[] = {"SUDO_UID", "SUDO_GID", "SUDO_USER"};
    const char* values[] = {env.uid, env.gid, env.user};
    for (int i = 0; i < 3; ++i) values[i] ? setenv(names[i], values[i], 1) : unsetenv(names[i]);
    Seen seen{};
    try {
      body(seen);
    } catch (...) {
      _exit(3);
    }
    ssize_t n = write(report[1], &seen, sizeof seen);
    _exit(n == static_cast<ssize_t>(sizeof seen) ? 0 : 4);
  }
  close(report[1]);
  size_t got = 0;
  auto* bytes = reinterpret_cast<char*>(&child.seen);
  for (ssize_t n; got < sizeof child.seen && (n = read(report[0], bytes + got, sizeof child.seen - got)) > 0;)
    got += static_cast<size_t>(n);
  child.reported = got == sizeof child.seen;
  close(report[0]);
  waitpid(pid, &child.status, 0);
  std::rewind(err);
  for (int c; (c = std::fgetc(err)) != EOF;) child.err += static_cast<char>(c);
  std::fclose(err);
  return child;
}

bool ExitedWith(int status, int code) {
  return WIFEXITED(status) && WEXITSTATUS(status) == code;
}

// An unprivileged user of this machine to stand for the one who called sudo.
const passwd* TheUser() {
  static passwd user{};
  static std::string name, dir;
  const passwd* pw = getpwnam("nobody");
  if (!pw || pw->pw_uid == 0) return nullptr;
  name = pw->pw_name;
  dir = pw->pw_dir;
  user = *pw;
  user.pw_name = name.data();
  user.pw_dir = dir.data();
  return &user;
}

// Gives the user one more group than the machine's group file does, in a mount namespace of the
// child's own, so that a drop which kept only the primary group would show. False where mount
// namespaces are not allowed; the child's groups are then the machine's.
bool GiveTheUserAnExtraGroup(const char* name, gid_t& extra) {
  extra = 40000;
  while (getgrgid(extra)) ++extra;
  std::string file = "/tmp/qorvel-group-" + std::to_string(getpid());
  {
    std::ifstream in("/etc/group");
    std::ofstream out(file);
    out << in.rdbuf() << "qorveltest:x:" << extra << ":" << name << "\n";
  }
  bool done = unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
              mount(file.c_str(), "/etc/group", nullptr, MS_BIND, nullptr) == 0;
  unlink(file.c_str());
  return done;
}

const std::string kFailure = "Qorvel: no se pudieron dejar los permisos de root: ";

// The process's capability sets as the kernel shows them: inheritable, permitted, effective and
// ambient, in this order; all ones where the kernel does not show one.
void ReadCapabilities(uint64_t (&sets)[4]) {
  const std::string names[] = {"CapInh:", "CapPrm:", "CapEff:", "CapAmb:"};
  for (uint64_t& set : sets) set = ~uint64_t{0};
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    for (int i = 0; i < 4; ++i)
      if (line.rfind(names[i], 0) == 0) sets[i] = std::strtoull(line.c_str() + names[i].size(), nullptr, 16);
}

constexpr uint64_t kRawIo = uint64_t{1} << CAP_SYS_RAWIO;

// CAP_SYS_RAWIO raised in the inheritable and the ambient set, the others as they are; "" when
// done, else the call that failed.
std::string InheritRawIo() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (syscall(SYS_capget, &header, data) != 0) return "capget";
  data[0].inheritable |= static_cast<uint32_t>(kRawIo);
  if (syscall(SYS_capset, &header, data) != 0) return "capset";
  if (prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_RAISE, CAP_SYS_RAWIO, 0, 0) != 0) return "PR_CAP_AMBIENT_RAISE";
  return "";
}

// Root becomes the user, holding CAP_SYS_RAWIO and no other capability, as a user who starts a
// program whose file carries cap_sys_rawio+ep; and the capability inherited as well.
std::string BecomeTheUserWithRawIo(const passwd& user) {
  if (prctl(PR_SET_KEEPCAPS, 1, 0, 0, 0) != 0) return "PR_SET_KEEPCAPS";
  if (setgroups(1, &user.pw_gid) != 0 || setresgid(user.pw_gid, user.pw_gid, user.pw_gid) != 0) return "setresgid";
  if (setresuid(user.pw_uid, user.pw_uid, user.pw_uid) != 0) return "setresuid";
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  data[0].permitted = data[0].effective = static_cast<uint32_t>(kRawIo);
  if (syscall(SYS_capset, &header, data) != 0) return "capset";
  return InheritRawIo();
}

}  // namespace

// The whole program started as sudo starts it, headless: the port object, the drop, the windows;
// then a save through "Guardar Como...".
TEST(DropRights, UnderSudoTheProgramRunsAsTheUserForGood) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can become another user";
  const passwd* user = TheUser();
  if (!user) GTEST_SKIP() << "no unprivileged user \"nobody\" on this machine";
  std::string uid = std::to_string(user->pw_uid), gid = std::to_string(user->pw_gid);
  std::string templ = "/tmp/qorvel-sudo-XXXXXX";
  ASSERT_NE(mkdtemp(templ.data()), nullptr);
  ASSERT_EQ(chmod(templ.c_str(), 0777), 0);
  const std::string file = templ + "/saved.bin";

  Child child = InChild({uid.c_str(), gid.c_str(), user->pw_name}, [&](Seen& s) {
    s.extraGroup = GiveTheUserAnExtraGroup(user->pw_name, s.extraGid);
    s.expectedCount = kMaxGroups;
    getgrouplist(user->pw_name, user->pw_gid, s.expected, &s.expectedCount);
    std::sort(s.expected, s.expected + s.expectedCount);
    // Root's own groups, which must not stay.
    gid_t rootGroups[] = {0, 20};
    setgroups(2, rootGroups);
    setenv("HOME", "/root", 1);

    RecordingPortIO port;
    auto ws = std::make_unique<tk::headless::HeadlessWidgetSet>();
    auto* ui = ws.get();
    StartProgram(std::move(ws), port, DropRightsOrExit);
    s.portStatus = ParallelPort->AccessStatus;
    ui->FileNames.push_back(file);
    Form1->MenuItemSaveAs->UserClick();
    struct stat st {};
    s.saved = ui->Errors().empty() && stat(file.c_str(), &st) == 0;
    s.fileUid = st.st_uid;
    s.fileGid = st.st_gid;
    Collect(s);
    s.setuidRefused = setuid(0) == -1 && errno == EPERM;
    s.setresuidRefused = setresuid(0, 0, 0) == -1 && errno == EPERM;
    s.setgidRefused = setgid(0) == -1 && errno == EPERM;
    EndProgram();
  });
  std::filesystem::remove_all(templ);

  ASSERT_TRUE(ExitedWith(child.status, 0)) << "status " << child.status << ": " << child.err;
  ASSERT_TRUE(child.reported);
  const Seen& s = child.seen;
  EXPECT_EQ(child.err, "");
  EXPECT_EQ(s.portStatus, 0);
  const uid_t u = user->pw_uid;
  const gid_t g = user->pw_gid;
  EXPECT_EQ((std::vector<uid_t>{s.ruid, s.euid, s.suid, s.fsuid}), (std::vector<uid_t>{u, u, u, u}));
  EXPECT_EQ((std::vector<gid_t>{s.rgid, s.egid, s.sgid, s.fsgid}), (std::vector<gid_t>{g, g, g, g}));
  EXPECT_EQ(Groups(s.groups, s.groupCount), Groups(s.expected, s.expectedCount));
  if (s.extraGroup)
    EXPECT_TRUE(std::binary_search(s.groups, s.groups + s.groupCount, s.extraGid)) << "the group added for the test";
  else
    std::printf("mount namespaces are refused here: the groups were checked without an added one\n");
  EXPECT_EQ(std::string(s.home), user->pw_dir);
  EXPECT_TRUE(s.setuidRefused);
  EXPECT_TRUE(s.setresuidRefused);
  EXPECT_TRUE(s.setgidRefused);
  ASSERT_TRUE(s.saved);
  EXPECT_EQ(s.fileUid, u);
  EXPECT_EQ(s.fileGid, g);
}

// The permission the port object took as root works on as the user without a capability. Only where this kernel lets
// root have I/O ports at all; the one register read is the status register, which nothing drives.
TEST(DropRights, PortPermissionStaysWithTheProcess) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can take the port";
  const passwd* user = TheUser();
  if (!user) GTEST_SKIP() << "no unprivileged user \"nobody\" on this machine";
  std::string uid = std::to_string(user->pw_uid), gid = std::to_string(user->pw_gid);
  Child child = InChild({uid.c_str(), gid.c_str(), user->pw_name}, [&](Seen& s) {
    TPortIntf port(SystemPortIO());
    s.portStatus = port.AccessStatus;
    if (port.AccessStatus != 0) return;
    std::string why = DropSudoRights();
    if (why.empty()) why = DropCapabilities();
    std::snprintf(s.result, sizeof s.result, "%s", why.c_str());
    Collect(s);
    // Without the permission the read would end the child with SIGSEGV.
    port.ReadPort(port.BaseAddress + 1);
    s.portStillRead = true;
    s.portRegainRefused = SystemPortIO().Permit(0x3F8, 8, true) == -1;
  });
  ASSERT_TRUE(ExitedWith(child.status, 0)) << "status " << child.status << ": " << child.err;
  ASSERT_TRUE(child.reported);
  if (child.seen.portStatus != 0) GTEST_SKIP() << "this kernel grants no I/O ports, not even to root";
  EXPECT_STREQ(child.seen.result, "");
  EXPECT_EQ(child.seen.euid, user->pw_uid);
  EXPECT_TRUE(child.seen.portStillRead);
  EXPECT_TRUE(child.seen.portRegainRefused);
}

// Root not started through sudo, root that called sudo itself, a user started by root through
// sudo -u, and a set-user-id start: nothing to give up, and nothing changes.
TEST(DropRights, NothingChangesWithoutAUserToBecome) {
  struct Case {
    const char* name;
    SudoEnv env;
    uid_t ruid, euid, suid;  // what the child is before the call; -1: as the test runs
  };
  const uid_t asIs = static_cast<uid_t>(-1);
  const bool root = geteuid() == 0;
  const passwd* user = TheUser();
  const uid_t nobody = user ? user->pw_uid : asIs;
  std::vector<Case> cases = {
      {"no SUDO_*", {nullptr, nullptr, nullptr}, asIs, asIs, asIs},
      {"root called sudo", {"0", "0", "root"}, asIs, asIs, asIs},
  };
  if (root && user) {
    cases.push_back({"started through sudo -u", {"1", "1", "daemon"}, nobody, nobody, nobody});
    cases.push_back({"set-user-id root, the environment the caller's", {"1", "1", "daemon"}, nobody, 0, 0});
  }
  for (const Case& c : cases) {
    Child child = InChild(c.env, [&](Seen& before) {
      if (c.ruid != asIs && setresuid(c.ruid, c.euid, c.suid) != 0) _exit(5);
      Collect(before);
      Seen after{};
      std::snprintf(before.result, sizeof before.result, "%s", DropSudoRights().c_str());
      Collect(after);
      before.saved = Identity(before) == Identity(after);
    });
    ASSERT_TRUE(ExitedWith(child.status, 0)) << c.name << ": status " << child.status << ": " << child.err;
    ASSERT_TRUE(child.reported) << c.name;
    EXPECT_STREQ(child.seen.result, "") << c.name;
    EXPECT_TRUE(child.seen.saved) << c.name << ": an id, a group or HOME changed";
    EXPECT_EQ(child.err, "") << c.name;
  }
}

// A sudo environment that does not name a user of this machine ends the program before any window,
// with a message on stderr and a failing exit status.
TEST(DropRights, BadSudoEnvironmentEndsTheProgram) {
  if (geteuid() != 0) GTEST_SKIP() << "without root there is nothing to give up and nothing to check";
  const passwd* user = TheUser();
  if (!user) GTEST_SKIP() << "no unprivileged user \"nobody\" on this machine";
  const std::string uid = std::to_string(user->pw_uid), gid = std::to_string(user->pw_gid);
  uid_t unused = 40000;
  while (getpwuid(unused)) ++unused;
  const std::string missing = std::to_string(unused);
  gid_t foreign = 0;  // a group the user is not in
  const std::string foreignText = std::to_string(foreign);
  const std::string name = user->pw_name;
  struct Case {
    SudoEnv env;
    std::string why;
  };
  const Case cases[] = {
      {{"abc", gid.c_str(), name.c_str()}, "SUDO_UID no es un número de usuario: \"abc\""},
      {{"", gid.c_str(), name.c_str()}, "SUDO_UID no es un número de usuario: \"\""},
      {{"-1", gid.c_str(), name.c_str()}, "SUDO_UID no es un número de usuario: \"-1\""},
      {{"+65534", gid.c_str(), name.c_str()}, "SUDO_UID no es un número de usuario: \"+65534\""},
      {{" 65534", gid.c_str(), name.c_str()}, "SUDO_UID no es un número de usuario: \" 65534\""},
      {{"65534x", gid.c_str(), name.c_str()}, "SUDO_UID no es un número de usuario: \"65534x\""},
      {{"4294967295", gid.c_str(), name.c_str()}, "SUDO_UID no es un número de usuario: \"4294967295\""},
      {{"18446744073709551616", gid.c_str(), name.c_str()},
       "SUDO_UID no es un número de usuario: \"18446744073709551616\""},
      {{missing.c_str(), gid.c_str(), name.c_str()}, "no hay ningún usuario con el número " + missing + " (SUDO_UID)"},
      {{uid.c_str(), gid.c_str(), "root"}, "SUDO_USER es \"root\", pero el usuario " + uid + " es \"" + name + "\""},
      {{uid.c_str(), gid.c_str(), nullptr}, "falta SUDO_USER"},
      {{uid.c_str(), "x", name.c_str()}, "SUDO_GID no es un número de grupo: \"x\""},
      {{uid.c_str(), nullptr, name.c_str()}, "falta SUDO_GID"},
      {{uid.c_str(), foreignText.c_str(), name.c_str()},
       "el usuario \"" + name + "\" no pertenece al grupo 0 (SUDO_GID)"},
  };
  for (const Case& c : cases) {
    Child child = InChild(c.env, [](Seen& s) {
      DropRightsOrExit();
      Collect(s);
    });
    EXPECT_TRUE(ExitedWith(child.status, 1)) << c.why << ": status " << child.status;
    EXPECT_FALSE(child.reported) << c.why << ": the program went on";
    EXPECT_EQ(child.err, kFailure + c.why + "\n");
  }
}

namespace {

// The one id that the calls LieAboutOneId puts in read back as root's: 0 to 3 the user's real,
// effective, saved and file-system id, 4 to 7 the group's; -1 none.
int rootId = -1;

void LieAboutOneId(RightsCalls& sys) {
  sys.getresuid = [](uid_t* r, uid_t* e, uid_t* s) {
    int result = getresuid(r, e, s);
    uid_t* ids[] = {r, e, s};
    if (rootId >= 0 && rootId < 3) *ids[rootId] = 0;
    return result;
  };
  sys.getresgid = [](gid_t* r, gid_t* e, gid_t* s) {
    int result = getresgid(r, e, s);
    gid_t* ids[] = {r, e, s};
    if (rootId >= 4 && rootId < 7) *ids[rootId - 4] = 0;
    return result;
  };
  sys.setfsuid = [](uid_t id) { return rootId == 3 ? 0 : setfsuid(id); };
  sys.setfsgid = [](gid_t id) { return rootId == 7 ? 0 : setfsgid(id); };
}

}  // namespace

// Each check after the sudo drop, and after the giving up of the capabilities, ends the program
// with its own message when what it reads back is wrong or a call fails: the calls the drops read
// back through are made to lie or fail, one at a time.
TEST(DropRights, EachCheckAfterTheDropEndsTheProgramWithItsOwnMessage) {
  if (geteuid() != 0) GTEST_SKIP() << "without root there is nothing to give up and nothing to check";
  const passwd* user = TheUser();
  if (!user) GTEST_SKIP() << "no unprivileged user \"nobody\" on this machine";
  const std::string uid = std::to_string(user->pw_uid), gid = std::to_string(user->pw_gid);
  const std::string wrongUser = "el proceso no quedó con el usuario \"" + std::string(user->pw_name) + "\"\n";
  const std::string wrongGroup = "el proceso no quedó con el grupo " + gid + "\n";
  struct Case {
    const char* what;
    int rootId;
    void (*lie)(RightsCalls&);
    std::string why;  // the start of the message after kFailure
  };
  const Case cases[] = {
      {"real user", 0, LieAboutOneId, wrongUser},
      {"effective user", 1, LieAboutOneId, wrongUser},
      {"saved user", 2, LieAboutOneId, wrongUser},
      {"file-system user", 3, LieAboutOneId, wrongUser},
      {"real group", 4, LieAboutOneId, wrongGroup},
      {"effective group", 5, LieAboutOneId, wrongGroup},
      {"saved group", 6, LieAboutOneId, wrongGroup},
      {"file-system group", 7, LieAboutOneId, wrongGroup},
      {"root's group stayed", -1,
       [](RightsCalls& sys) {
         sys.getgroups = [](int size, gid_t* list) {
           int n = getgroups(size > 0 ? size - 1 : 0, list);
           if (n >= 0 && size > 0) list[n] = 0;
           return n < 0 ? n : n + 1;
         };
       },
       "el proceso no quedó con los grupos de \"" + std::string(user->pw_name) + "\"\n"},
      {"root came back", -1, [](RightsCalls& sys) { sys.setuid = [](uid_t id) { return id == 0 ? 0 : setuid(id); }; },
       "el proceso pudo volver a ser root\n"},
      {"a capability of root stayed", -1,
       [](RightsCalls& sys) {
         sys.capget = [](cap_user_header_t header, cap_user_data_t data) {
           int result = static_cast<int>(syscall(SYS_capget, header, data));
           data[0].permitted |= 1u << CAP_SYS_ADMIN;
           return result;
         };
       },
       "al proceso le quedaron capacidades de root\n"},
      {"the ambient set is not cleared", -1,
       [](RightsCalls& sys) {
         sys.prctl = [](int option, unsigned long a, unsigned long b, unsigned long c, unsigned long d) {
           if (option == PR_CAP_AMBIENT && a == PR_CAP_AMBIENT_CLEAR_ALL) {
             errno = EPERM;
             return -1;
           }
           return prctl(option, a, b, c, d);
         };
       },
       "prctl PR_CAP_AMBIENT_CLEAR_ALL: permiso denegado\n"},
      {"the sets are not emptied", -1,
       [](RightsCalls& sys) {
         sys.capset = [](cap_user_header_t, cap_user_data_t) {
           errno = EPERM;
           return -1;
         };
       },
       "capset: permiso denegado\n"},
      {"an inheritable capability stayed", -1,
       [](RightsCalls& sys) {
         InheritRawIo();  // root's, which the change of user leaves
         sys.capset = [](cap_user_header_t, cap_user_data_t) { return 0; };
       },
       "al proceso le quedaron capacidades: heredables\n"},
      {"an ambient capability stayed", -1,
       [](RightsCalls& sys) {
         sys.prctl = [](int option, unsigned long a, unsigned long b, unsigned long c, unsigned long d) {
           if (option == PR_CAP_AMBIENT && a == PR_CAP_AMBIENT_IS_SET) return b == CAP_SYS_RAWIO ? 1 : 0;
           return prctl(option, a, b, c, d);
         };
       },
       "al proceso le quedaron capacidades: ambientales\n"},
  };
  for (const Case& c : cases) {
    Child child = InChild({uid.c_str(), gid.c_str(), user->pw_name}, [&](Seen& s) {
      rootId = c.rootId;
      c.lie(CurrentRightsCalls());
      RecordingPortIO port;
      StartProgram(std::make_unique<tk::headless::HeadlessWidgetSet>(), port, DropRightsOrExit);
      Collect(s);
      EndProgram();
    });
    EXPECT_TRUE(ExitedWith(child.status, 1)) << c.what << ": status " << child.status << ": " << child.err;
    EXPECT_FALSE(child.reported) << c.what << ": the program went on";
    EXPECT_EQ(child.err.substr(0, kFailure.size() + c.why.size()), kFailure + c.why) << c.what;
    EXPECT_EQ(std::count(child.err.begin(), child.err.end(), '\n'), 1) << c.what << ": " << child.err;
  }
}

// Once the port is taken, a user who is not root holds no capability at all: neither the one a
// program's file gives (cap_sys_rawio+ep) nor one that root had in its inheritable and ambient sets
// before sudo's drop. Root not started through sudo keeps its own.
TEST(DropRights, AUserWhoIsNotRootKeepsNoCapability) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a process a capability and another user";
  const passwd* user = TheUser();
  if (!user) GTEST_SKIP() << "no unprivileged user \"nobody\" on this machine";
  const std::string uid = std::to_string(user->pw_uid), gid = std::to_string(user->pw_gid);
  struct Case {
    const char* name;
    SudoEnv env;
    bool asTheUser;  // else as root, with CAP_SYS_RAWIO inherited
    bool keeps;
  };
  const Case cases[] = {
      {"a user given CAP_SYS_RAWIO by the program's file", {nullptr, nullptr, nullptr}, true, false},
      {"root through sudo", {uid.c_str(), gid.c_str(), user->pw_name}, false, false},
      {"root not started through sudo", {nullptr, nullptr, nullptr}, false, true},
  };
  std::string notSetUp;
  for (const Case& c : cases) {
    Child child = InChild(c.env, [&](Seen& s) {
      std::snprintf(s.result, sizeof s.result, "%s",
                    (c.asTheUser ? BecomeTheUserWithRawIo(*user) : InheritRawIo()).c_str());
      if (s.result[0]) return;
      ReadCapabilities(s.capsBefore);
      RecordingPortIO port;
      StartProgram(std::make_unique<tk::headless::HeadlessWidgetSet>(), port, DropRightsOrExit);
      ReadCapabilities(s.capsAfter);
      Collect(s);
      EndProgram();
    });
    ASSERT_TRUE(ExitedWith(child.status, 0)) << c.name << ": status " << child.status << ": " << child.err;
    ASSERT_TRUE(child.reported) << c.name;
    const Seen& s = child.seen;
    if (s.result[0]) {
      notSetUp += std::string(" ") + c.name + " (" + s.result + " refused)";
      continue;
    }
    EXPECT_EQ(child.err, "") << c.name;
    const std::vector<uint64_t> before(s.capsBefore, s.capsBefore + 4), after(s.capsAfter, s.capsAfter + 4);
    EXPECT_EQ(before[0] & kRawIo, kRawIo) << c.name << ": the test gave no inheritable capability";
    EXPECT_EQ(before[3] & kRawIo, kRawIo) << c.name << ": the test gave no ambient capability";
    if (c.keeps) {
      EXPECT_EQ(s.euid, 0u) << c.name;
      EXPECT_EQ(after, before) << c.name << ": inheritable, permitted, effective, ambient";
    } else {
      EXPECT_NE(s.euid, 0u) << c.name;
      EXPECT_EQ(after, std::vector<uint64_t>(4, 0)) << c.name << ": inheritable, permitted, effective, ambient";
    }
  }
  if (!notSetUp.empty()) GTEST_SKIP() << "this kernel would not let the test set up:" << notSetUp;
}

// The order of the start: the port object asks for its permission, then the rights are given up,
// and only then the title is set and the widget set starts.
TEST(ProgramStart, RightsAreGivenUpAfterThePortAndBeforeTheWidgetSet) {
  std::vector<std::string> steps;
  struct Recording : tk::headless::HeadlessWidgetSet {
    std::vector<std::string>* steps;
    void Initialize() override { steps->push_back("widget set"); }
  };
  auto ws = std::make_unique<Recording>();
  ws->steps = &steps;
  RecordingPortIO port;
  StartProgram(std::move(ws), port, [&] {
    steps.push_back("drop");
    EXPECT_EQ(port.Log, (std::vector<PortAccess>{{PortAccess::Permit, 0x378, 1}}));
    ASSERT_NE(ParallelPort, nullptr);
    EXPECT_EQ(ParallelPort->AccessStatus, 0);
    EXPECT_TRUE(tk::Application == nullptr || tk::Application->Title.empty());
    EXPECT_EQ(Form1, nullptr);
  });
  EXPECT_EQ(steps, (std::vector<std::string>{"drop", "widget set"}));
  EXPECT_NE(Form1, nullptr);
  EndProgram();
}
