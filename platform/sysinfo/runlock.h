#pragma once

#include <string>

// The shared lock that tells whoever started the client tree (./tarvix run) that one of its
// programs still runs: each program of the tree holds it from its start to its end.

namespace tarvix::sysinfo {

// The variable that names the lent descriptor to the program started next.
inline constexpr const char* kRunLockLentVariable = "TARVIX_RUN_LOCK_FD";

// Takes a shared lock on the file named by $TARVIX_RUN_LOCK, kept until the process ends; nothing
// when the variable is unset or the file cannot be locked. Programs this one starts do not inherit
// it, so a browser opened from the client does not count as the client. A lock lent by the program
// that started this one ($TARVIX_RUN_LOCK_FD) is taken over instead.
void holdRunLock();

// Lends the lock to the next program this one starts (the launcher a re-login starts), so the tree
// holds it without a gap while the one program hands over to the other. Sets kRunLockLentVariable
// in this process's environment, and answers its value ("" when this process holds no lock).
std::string lendRunLockToNextProgram();

} // namespace tarvix::sysinfo
