#pragma once

#include <windows.h>

// Waits until `event` is set (true) or `milliseconds` have passed (false), meanwhile
// painting this thread's windows. No message is taken from the queue and no
// message sent from another thread is answered: input, commands and other
// programs' requests wait for the end of the wait, so nothing can start a
// second scan or open a dialog in the middle of one.
bool WaitWhilePainting(HANDLE event, DWORD milliseconds);
