#pragma once

#include <functional>

// Runs `work` on a thread of its own and keeps the windows painted until it
// is done; input waits until then, so no command starts in the middle.
void RunWhilePainting(const std::function<void()>& work);
