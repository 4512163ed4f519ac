#pragma once

#include <functional>

// Runs `work` on a thread of its own and keeps the windows painted and
// answering until it is done: input is delivered meanwhile, and a window
// drops what it cannot do in the middle of a scan (Escape still closes it).
void RunWhilePainting(const std::function<void()>& work);
