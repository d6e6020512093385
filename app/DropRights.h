// Started through sudo, the program needs root only to take the parallel port's permission; after
// that it runs as the user who called sudo, so that its files and dialogs are that user's. A user
// who is not root keeps no capability either (one given to the program's file, CAP_SYS_RAWIO, is
// needed only for the port): whatever the window loads (GTK modules, themes, input methods) runs
// without it.
#pragma once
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
