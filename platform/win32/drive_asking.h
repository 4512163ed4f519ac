#pragma once

#include <windows.h>

#include "platform/win32/win32_drive_system.h"
#include "survey/drive_answers.h"

// A call that has held its worker this long is stuck (a local drive answers
// in milliseconds, on a busy machine too): another worker takes its place.
inline constexpr DWORD kStuckCall = 500;

// Waits until `event` is set (true) or `milliseconds` have passed (false);
// a window's wait keeps it painted meanwhile.
using PaintingWait = bool (*)(HANDLE event, DWORD milliseconds);

// Asks the present drives from `firstDrive` on, all at once, under one
// deadline (kScanDeadline). The calls are queued for workers: one for every
// eight drives asked, so that local drives share a thread, and one more in
// place of each worker that a call has held for half a second (a root, once
// another root of the scan is stuck, for a twentieth), so that every call
// that is stuck gets one of its own; the workers are decided
// by what is asked, not by how long the queue stands, and a busy machine
// gets no more of them. After a drive's root has opened, its other calls run
// side by side as workers take them, each with the whole deadline, before
// the roots not yet opened. A worker
// still stuck at the deadline is left behind; it holds its own share of the
// answers and touches nothing else. A drive with a call left at the
// deadline, whichever it is, is given as there but not answering: its root
// opens, its counts are missing. A drive whose call of an earlier scan is
// still stuck is not asked again: it keeps the answers `earlier` gave it.
DriveAnswerTable AskDrivesWithin(const Win32DriveSystem& system, int firstDrive,
                                 const DriveAnswerTable& earlier, const PaintingWait& wait);
