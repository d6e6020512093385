// Started through sudo, the program needs root only to take the parallel port's permission; after
// that it runs as the user who called sudo, so that its files and dialogs are that user's. A user
// who is not root keeps no capability either (one given to the program's file, CAP_SYS_RAWIO, is
// needed only for the port): whatever the window loads (GTK modules, themes, input methods) runs
// without it.
#pragma once
#include <linux/capability.h>
#include <sys/types.h>

#include <string>

// Does nothing unless the real and effective user are root and SUDO_UID names another user. Then:
// that user's groups, SUDO_GID as the group and the user as the user (real, effective, saved and
// file system ids alike), HOME := the user's home, and a check that root cannot come back. The
// user is the passwd entry of SUDO_UID; SUDO_USER must be its name and SUDO_GID one of its groups.
// Returns "" when done or when there is nothing to do, else why not; after a failure the process
// may be partly changed and must end.
std::string DropSudoRights();

// Does nothing when the real or the effective user is root. Else empties the permitted, effective,
// inheritable and ambient capability sets and reads them back. The port's permission, once taken,
// stays with the process. Returns "" when done or when there is nothing to do, else why not.
std::string DropCapabilities();

// At program start, once the port is taken and before any window: the sudo drop, then the
// capabilities. A failure is told on stderr and ends the process.
void DropRightsOrExit();

// The calls through which the two drops read back what they made of the process, and those that
// give up the capabilities: the system's own, unless a test puts in one that lies or fails, to see
// each check end the program with its own message.
struct RightsCalls {
  int (*getresuid)(uid_t*, uid_t*, uid_t*);
  int (*getresgid)(gid_t*, gid_t*, gid_t*);
  int (*setfsuid)(uid_t);
  int (*setfsgid)(gid_t);
  int (*getgroups)(int, gid_t*);
  int (*setuid)(uid_t);
  int (*capget)(cap_user_header_t, cap_user_data_t);
  int (*capset)(cap_user_header_t, cap_user_data_t);
  int (*prctl)(int option, unsigned long, unsigned long, unsigned long, unsigned long);
};
RightsCalls& CurrentRightsCalls();
