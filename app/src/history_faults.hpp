#pragma once
// A test seam of the history saves. Every file step of a save or of finishing a commit counts
// (create, mode, write, sync, rename, remove, folder sync); one of them can be made to fail
// with an errno, as a full disk would, or to end the process just before it, as a kill would.
#include <cerrno>

namespace app::history_faults {

// Fail: that step fails. FailFrom: it and every later one fail, as on a full disk. Exit: the
// process ends just before it.
enum class Fault : int { Fail, FailFrom, Exit };

// The status of a process ended by `Fault::Exit`.
inline constexpr int kExitStatus = 86;

// The `n`-th step from now (1 = the next one) gets `fault`; the steps are counted anew.
void arm(int n, Fault fault, int error = ENOSPC);
void disarm();
// Steps taken since the last `arm` or `disarm`.
int steps();

} // namespace app::history_faults
