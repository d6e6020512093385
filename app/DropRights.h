// Started through sudo, the program needs root only to take the parallel port's permission; after
// that it runs as the user who called sudo, so that its files and dialogs are that user's.
#pragma once
#include <string>

// Does nothing unless the real and effective user are root and SUDO_UID names another user. Then:
// that user's groups, SUDO_GID as the group and the user as the user (real, effective, saved and
// file system ids alike), HOME := the user's home, and a check that root cannot come back. The
// user is the passwd entry of SUDO_UID; SUDO_USER must be its name and SUDO_GID one of its groups.
// Returns "" when done or when there is nothing to do, else why not; after a failure the process
// may be partly changed and must end.
std::string DropSudoRights();

// The same at program start, before any window: a failure is told on stderr and ends the process.
void DropSudoRightsOrExit();
