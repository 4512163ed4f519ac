#pragma once

#include <windows.h>

// Waits until `event` is set or `milliseconds` have passed, meanwhile
// painting this thread's windows. No message is taken from the queue and no
// message sent from another thread is answered: input, commands and other
// programs' requests wait for the end of the wait, so nothing can start a
// second scan or open a dialog in the middle of one.
void WaitWhilePainting(HANDLE event, DWORD milliseconds);
