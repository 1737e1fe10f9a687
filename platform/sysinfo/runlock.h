#pragma once

// The shared lock that tells whoever started the client tree (./tarvix run) that one of its
// programs still runs: each program of the tree holds it from its start to its end.

namespace tarvix::sysinfo {

// Takes a shared lock on the file named by $TARVIX_RUN_LOCK, kept until the process ends; nothing
// when the variable is unset or the file cannot be locked. Programs this one starts do not inherit
// it, so a browser opened from the client does not count as the client.
void holdRunLock();

} // namespace tarvix::sysinfo
