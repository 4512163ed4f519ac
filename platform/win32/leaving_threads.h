#pragma once

// When the process ends, Wine 8.0's server sends every thread it still
// counts a signal to end. A thread that has returned from its work and is in
// the C library's last clean-up, where Wine's own record of the thread is
// already gone, takes that signal with no record and the process dies of
// SIGSEGV after its work is done. A thread's handle is signalled only once the
// server has taken in the thread's end, and the server then sends it nothing.
// So a worker says when it leaves, and the process waits for those that have
// left before it ends; a worker stuck in a call on a dead drive has not left
// and keeps nothing waiting.

// A worker thread's last call before it returns. Once the process has begun
// to end (AwaitLeavingThreads), it returns no more: the thread is ended with
// the process while it waits in Windows, where the signal finds its record.
void LeaveThread();

// Just before the process ends: waits, a short while at most, until every
// thread that has left has ended.
void AwaitLeavingThreads();
