#include "app/DropRights.h"

#include <grp.h>
#include <pwd.h>
#include <sys/fsuid.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "toolkit/SysErrorText.h"

namespace {

// A decimal id and nothing else: no sign, no blanks, and not (id_t)-1, which stands for "unchanged".
template <typename Id>
std::optional<Id> ParseId(const char* text) {
  unsigned long long value = 0;
  const char* end = text + std::strlen(text);
  if (text == end || *text < '0' || *text > '9') return std::nullopt;
  auto [ptr, ec] = std::from_chars(text, end, value);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  if (value >= static_cast<unsigned long long>(static_cast<Id>(-1))) return std::nullopt;
  return static_cast<Id>(value);
}

std::string Quoted(const char* text) {
  return std::string("\"") + text + "\"";
}

std::string Failed(const char* call) {
  return std::string(call) + ": " + tk::SysErrorMessage(errno);
}

// The groups of the user's login: the primary group and every group that lists the user.
std::vector<gid_t> LoginGroups(const char* name, gid_t primary) {
  std::vector<gid_t> groups(32);
  for (;;) {
    int n = static_cast<int>(groups.size());
    if (getgrouplist(name, primary, groups.data(), &n) >= 0) {
      groups.resize(static_cast<size_t>(n));
      break;
    }
    groups.resize(std::max(static_cast<size_t>(n), groups.size() * 2));
  }
  std::sort(groups.begin(), groups.end());
  groups.erase(std::unique(groups.begin(), groups.end()), groups.end());
  return groups;
}

std::vector<gid_t> CurrentGroups() {
  auto* getgroups = CurrentRightsCalls().getgroups;
  int n = getgroups(0, nullptr);
  std::vector<gid_t> groups(n > 0 ? static_cast<size_t>(n) : 0);
  if (n > 0) groups.resize(static_cast<size_t>(std::max(getgroups(n, groups.data()), 0)));
  std::sort(groups.begin(), groups.end());
  groups.erase(std::unique(groups.begin(), groups.end()), groups.end());
  return groups;
}

using CapabilitySets = __user_cap_data_struct[_LINUX_CAPABILITY_U32S_3];

// The process's permitted, effective and inheritable sets: 0, or -1 with errno.
int ReadCapabilities(CapabilitySets& data) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  return CurrentRightsCalls().capget(&header, data);
}

bool HasCapabilities() {
  CapabilitySets data = {};
  if (ReadCapabilities(data) != 0) return true;
  for (const auto& d : data)
    if (d.permitted != 0 || d.effective != 0) return true;
  return false;
}

// "" when every capability set is empty, else why not: the sets that still hold something, or the
// call that could not read them.
std::string CheckNoCapabilityLeft() {
  CapabilitySets data = {};
  if (ReadCapabilities(data) != 0) return Failed("capget");
  bool permitted = false, effective = false, inheritable = false, ambient = false;
  for (const auto& d : data) {
    permitted = permitted || d.permitted != 0;
    effective = effective || d.effective != 0;
    inheritable = inheritable || d.inheritable != 0;
  }
  // Asked one capability at a time; the first number past the kernel's last one is refused.
  for (unsigned long cap = 0; cap < 32 * _LINUX_CAPABILITY_U32S_3 && !ambient; ++cap) {
    int set = CurrentRightsCalls().prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_IS_SET, cap, 0, 0);
    if (set < 0 && errno == EINVAL) break;
    if (set < 0) return Failed("prctl PR_CAP_AMBIENT_IS_SET");
    ambient = set == 1;
  }
  std::string left;
  for (auto [held, name] : {std::pair{permitted, "permitidas"},
                            {effective, "efectivas"},
                            {inheritable, "heredables"},
                            {ambient, "ambientales"}})
    if (held) left += (left.empty() ? "" : ", ") + std::string(name);
  return left.empty() ? "" : "al proceso le quedaron capacidades: " + left;
}

// The calls glibc has no declaration for, or declares with a variable argument list.
int SystemCapget(cap_user_header_t header, cap_user_data_t data) {
  return static_cast<int>(syscall(SYS_capget, header, data));
}
int SystemCapset(cap_user_header_t header, cap_user_data_t data) {
  return static_cast<int>(syscall(SYS_capset, header, data));
}
int SystemPrctl(int option, unsigned long a, unsigned long b, unsigned long c, unsigned long d) {
  return prctl(option, a, b, c, d);
}

}  // namespace

std::string DropSudoRights() {
  if (getuid() != 0 || geteuid() != 0) return "";
  const char* uidText = std::getenv("SUDO_UID");
  if (!uidText) return "";
  std::optional<uid_t> uid = ParseId<uid_t>(uidText);
  if (!uid) return "SUDO_UID no es un número de usuario: " + Quoted(uidText);
  // Root that called sudo has nothing to give up.
  if (*uid == 0) return "";

  const char* gidText = std::getenv("SUDO_GID");
  if (!gidText) return "falta SUDO_GID";
  std::optional<gid_t> gid = ParseId<gid_t>(gidText);
  if (!gid) return "SUDO_GID no es un número de grupo: " + Quoted(gidText);
  const char* userText = std::getenv("SUDO_USER");
  if (!userText) return "falta SUDO_USER";

  // The passwd entry, not the environment, says who the user is and where their home is.
  const passwd* pw = getpwuid(*uid);
  if (!pw) return "no hay ningún usuario con el número " + std::to_string(*uid) + " (SUDO_UID)";
  const std::string name = pw->pw_name;
  const std::string home = pw->pw_dir;
  if (name != userText)
    return "SUDO_USER es " + Quoted(userText) + ", pero el usuario " + std::to_string(*uid) + " es " +
           Quoted(name.c_str());
  const std::vector<gid_t> groups = LoginGroups(name.c_str(), pw->pw_gid);
  if (!std::binary_search(groups.begin(), groups.end(), *gid))
    return "el usuario " + Quoted(name.c_str()) + " no pertenece al grupo " + std::to_string(*gid) + " (SUDO_GID)";

  // Groups first and the user last: each step needs the rights that the next one gives up.
  if (setgroups(groups.size(), groups.data()) != 0) return Failed("setgroups");
  if (setresgid(*gid, *gid, *gid) != 0) return Failed("setresgid");
  if (setresuid(*uid, *uid, *uid) != 0) return Failed("setresuid");

  uid_t ruid, euid, suid;
  gid_t rgid, egid, sgid;
  RightsCalls& sys = CurrentRightsCalls();
  if (sys.getresuid(&ruid, &euid, &suid) != 0 || sys.getresgid(&rgid, &egid, &sgid) != 0) return Failed("getresuid");
  // An invalid id changes nothing and returns the current file-system id.
  uid_t fsuid = static_cast<uid_t>(sys.setfsuid(static_cast<uid_t>(-1)));
  gid_t fsgid = static_cast<gid_t>(sys.setfsgid(static_cast<gid_t>(-1)));
  if (ruid != *uid || euid != *uid || suid != *uid || fsuid != *uid)
    return "el proceso no quedó con el usuario " + Quoted(name.c_str());
  if (rgid != *gid || egid != *gid || sgid != *gid || fsgid != *gid)
    return "el proceso no quedó con el grupo " + std::to_string(*gid);
  if (CurrentGroups() != groups) return "el proceso no quedó con los grupos de " + Quoted(name.c_str());
  if (sys.setuid(0) == 0) return "el proceso pudo volver a ser root";
  if (HasCapabilities()) return "al proceso le quedaron capacidades de root";

  if (setenv("HOME", home.c_str(), 1) != 0) return Failed("setenv HOME");
  return "";
}

std::string DropCapabilities() {
  if (getuid() == 0 || geteuid() == 0) return "";
  RightsCalls& sys = CurrentRightsCalls();
  // The ambient set goes with the permitted one; cleared on its own all the same, and checked.
  if (sys.prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0) != 0)
    return Failed("prctl PR_CAP_AMBIENT_CLEAR_ALL");
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  CapabilitySets none = {};
  if (sys.capset(&header, none) != 0) return Failed("capset");
  return CheckNoCapabilityLeft();
}

RightsCalls& CurrentRightsCalls() {
  static RightsCalls calls{.getresuid = ::getresuid,
                           .getresgid = ::getresgid,
                           .setfsuid = ::setfsuid,
                           .setfsgid = ::setfsgid,
                           .getgroups = ::getgroups,
                           .setuid = ::setuid,
                           .capget = SystemCapget,
                           .capset = SystemCapset,
                           .prctl = SystemPrctl};
  return calls;
}

void DropRightsOrExit() {
  std::string why = DropSudoRights();
  if (why.empty()) why = DropCapabilities();
  if (why.empty()) return;
  std::fprintf(stderr, "Qorvel: no se pudieron dejar los permisos de root: %s\n", why.c_str());
  std::exit(EXIT_FAILURE);
}
