#include "platform/win32/drive_asking.h"

#include <algorithm>

#include "platform/win32/leaving_threads.h"
#include "platform/win32/win32_drive_queries.h"

namespace {

// A worker's stack: the calls need little, the network providers that the
// share's call loads a little more.
constexpr SIZE_T kWorkerStack = 256 * 1024;
// Past this many workers a scan waits for those it has.
constexpr int kMostWorkers = 64;
// A scan starts a worker for every eight drives it asks.
constexpr int kDrivesPerWorker = 8;
// How often a scan looks for stuck calls while it waits. Once a root of the
// scan is stuck, a root that has held its worker that long is taken as
// stuck too: the shares of a server that is gone hang together, and half a second
// for each would let the deadline pass before the drives lettered after them
// are asked.
constexpr DWORD kLookForStuckCalls = 50;

// Per drive, how many of its calls are running now, in any scan: a drive
// with a call still stuck from an earlier scan gets no new one.
LONG runningCalls[kDriveCount];

enum class Call { Open, Type, Space, Volume, Share };

struct Item {
  int drive;  // 0 for A
  Call call;
};

// A drive is asked each of its five things at most once a scan.
constexpr int kMostItems = kDriveCount * 5;

// The calls to make, in order; taken from the front.
struct Queue {
  Item items[kMostItems];
  int next = 0;
  int end = 0;
  bool Empty() const { return next == end; }
  // A drive whose root has opened is asked the rest before the roots not yet
  // opened: however many of those hang, it answers.
  void Push(const Item& item) {
    int at = end++;
    for (; item.call != Call::Open && at > next && items[at - 1].call == Call::Open; --at) {
      items[at] = items[at - 1];
    }
    items[at] = item;
  }
  Item Take() { return items[next++]; }
  // The calls still to make of drives with a stuck call go behind every
  // other drive's, each group in its order: they keep no other drive waiting.
  void PutStuckLast(const bool* stuck) {
    Item behind[kMostItems];
    int count = 0;
    int kept = next;
    for (int i = next; i < end; ++i) {
      if (stuck[items[i].drive]) {
        behind[count++] = items[i];
      } else {
        items[kept++] = items[i];
      }
    }
    std::copy(behind, behind + count, items + kept);
  }
};

// The calls an answer brings, at most three.
struct FollowUps {
  Item items[3];
  int count = 0;
  void Push(const Item& item) { items[count++] = item; }
};

// What a scan and its workers share. The last of them to let go frees it,
// so a worker that answers after the deadline writes into memory of its own.
struct Gathering {
  explicit Gathering(const Win32DriveSystem& calls) : system(calls) {
    ::InitializeCriticalSection(&lock);
  }
  Gathering(const Gathering&) = delete;
  Gathering& operator=(const Gathering&) = delete;
  ~Gathering() {
    ::DeleteCriticalSection(&lock);
    ::CloseHandle(done);
  }

  const Win32DriveSystem system;
  CRITICAL_SECTION lock;
  HANDLE done = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  LONG holders = 1;  // the scan's hold and one per worker
  Queue queue;
  int running = 0;
  bool closed = false;  // past the deadline: no item is taken any more
  DriveAnswerTable answers;
  // Per drive, its calls queued or running: a drive with any left at the
  // deadline has not answered.
  int unanswered[kDriveCount] = {};
  // Per worker, when its call began; 0 between calls and once another worker
  // has taken its place for that call.
  DWORD callStarted[kMostWorkers] = {};
  Item call[kMostWorkers] = {};  // the worker's call
  bool stuck[kDriveCount] = {};  // a call of the drive is stuck in this scan
  bool rootStuck = false;        // a root of this scan is stuck
  int workers = 0;

  void Push(const Item& item) {
    queue.Push(item);
    ++unanswered[item.drive];
  }
};

void LetGo(Gathering* gathering) {
  if (::InterlockedDecrement(&gathering->holders) == 0) delete gathering;
}

// Asks one thing of a drive; the answer goes into `answers`, and the calls
// that follow from it into the queue.
void Ask(Win32DriveQueries& queries, const Item& item, DriveAnswers& answers, FollowUps& next) {
  const std::string root = RootPath(item.drive + 1);
  switch (item.call) {
    case Call::Open:
      answers.rootOpens = queries.RootOpens(root);
      // A drive whose root does not open is asked nothing more; the rest
      // are asked side by side, each with the whole deadline.
      if (answers.rootOpens) {
        next.Push({item.drive, Call::Type});
        next.Push({item.drive, Call::Space});
        next.Push({item.drive, Call::Volume});
      }
      break;
    case Call::Type:
      answers.type = queries.DriveType(root);
      if (answers.type == kDriveRemote) next.Push({item.drive, Call::Share});
      break;
    case Call::Space:
      if (ClusterCounts counts; queries.FreeSpace(root, counts)) answers.counts = counts;
      break;
    case Call::Volume:
      if (VolumeTexts volume; queries.VolumeInformation(root, volume.label, volume.fileSystem)) {
        answers.volume = std::move(volume);
      }
      break;
    case Call::Share:
      if (std::string unc; queries.DrivePathToUnc(root, unc)) answers.unc = std::move(unc);
      break;
  }
}

struct Worker {
  Gathering* gathering;
  int number;
};

// Takes calls until none are left or the scan has closed.
void Serve(const Worker& worker) {
  Gathering* gathering = worker.gathering;
  Win32DriveQueries queries(gathering->system);
  ::EnterCriticalSection(&gathering->lock);
  while (!gathering->closed && !gathering->queue.Empty()) {
    const Item item = gathering->queue.Take();
    ++gathering->running;
    // Odd, so never 0; it may pass the rescuer's tick by one.
    gathering->callStarted[worker.number] = ::GetTickCount() | 1;
    gathering->call[worker.number] = item;
    // Each call writes its own field only.
    DriveAnswers answers;
    ::InterlockedIncrement(&runningCalls[item.drive]);
    ::LeaveCriticalSection(&gathering->lock);

    FollowUps next;
    Ask(queries, item, answers, next);

    ::EnterCriticalSection(&gathering->lock);
    ::InterlockedDecrement(&runningCalls[item.drive]);
    --gathering->running;
    gathering->callStarted[worker.number] = 0;
    if (!gathering->closed) {
      // Merged into what the drive's other calls gave.
      DriveAnswers& shown = gathering->answers[item.drive];
      switch (item.call) {
        case Call::Open:
          shown.rootOpens = answers.rootOpens;
          break;
        case Call::Type:
          shown.type = answers.type;
          break;
        case Call::Space:
          shown.counts = answers.counts;
          break;
        case Call::Volume:
          shown.volume = std::move(answers.volume);
          break;
        case Call::Share:
          shown.unc = std::move(answers.unc);
          break;
      }
      for (int i = 0; i < next.count; ++i) gathering->Push(next.items[i]);
      if (next.count != 0) gathering->queue.PutStuckLast(gathering->stuck);
      --gathering->unanswered[item.drive];
    }
    if (gathering->queue.Empty() && gathering->running == 0) ::SetEvent(gathering->done);
  }
  ::LeaveCriticalSection(&gathering->lock);
  LetGo(gathering);
}

DWORD WINAPI Work(void* parameter) {
  const Worker worker = *static_cast<Worker*>(parameter);
  delete static_cast<Worker*>(parameter);
  Serve(worker);
  LeaveThread();
  return 0;
}

// Under the gathering's lock.
void StartWorker(Gathering* gathering) {
  if (gathering->workers == kMostWorkers) return;
  auto* worker = new Worker{gathering, gathering->workers};
  ::InterlockedIncrement(&gathering->holders);
  const HANDLE thread = ::CreateThread(nullptr, kWorkerStack, Work, worker,
                                       STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (thread == nullptr) {
    delete worker;
    LetGo(gathering);
    return;
  }
  ::CloseHandle(thread);
  ++gathering->workers;
}

}  // namespace

DriveAnswerTable AskDrivesWithin(const Win32DriveSystem& system, int firstDrive,
                                 const DriveAnswerTable& earlier, const PaintingWait& wait) {
  auto* gathering = new Gathering(system);
  // Letters that are not present cannot open: they are not asked. A drive
  // whose call of an earlier scan is still stuck is shown as that scan left
  // it, without a new call.
  const DWORD present = system.getLogicalDrives();
  for (int drive = firstDrive - 1; drive < kDriveCount; ++drive) {
    if ((present & (1u << drive)) == 0) continue;
    if (::InterlockedCompareExchange(&runningCalls[drive], 0, 0) != 0) {
      gathering->answers[drive] = earlier[drive];
    } else {
      gathering->Push({drive, Call::Open});
    }
  }
  if (gathering->queue.Empty()) ::SetEvent(gathering->done);

  // The workers are decided by what is asked, not by how long it takes: one
  // for every eight drives, and one in place of each that a stuck call holds.
  const DWORD start = ::GetTickCount();
  const DWORD deadline = static_cast<DWORD>(kScanDeadline.count());
  ::EnterCriticalSection(&gathering->lock);
  for (int asked = 0; asked < gathering->queue.end; asked += kDrivesPerWorker) {
    StartWorker(gathering);
  }
  ::LeaveCriticalSection(&gathering->lock);
  for (;;) {
    const DWORD waited = ::GetTickCount() - start;
    if (waited >= deadline) break;
    if (wait(gathering->done, std::min(kLookForStuckCalls, deadline - waited))) break;
    ::EnterCriticalSection(&gathering->lock);
    const DWORD now = ::GetTickCount();
    for (int worker = 0; worker < gathering->workers && !gathering->queue.Empty(); ++worker) {
      DWORD& began = gathering->callStarted[worker];
      const Item& call = gathering->call[worker];
      const bool root = call.call == Call::Open;
      const DWORD stuckAfter = root && gathering->rootStuck ? kLookForStuckCalls : kStuckCall;
      if (began != 0 && static_cast<LONG>(now - began) >= static_cast<LONG>(stuckAfter)) {
        began = 0;
        gathering->stuck[call.drive] = true;
        gathering->rootStuck = gathering->rootStuck || root;
        StartWorker(gathering);
      }
    }
    gathering->queue.PutStuckLast(gathering->stuck);
    ::LeaveCriticalSection(&gathering->lock);
  }

  ::EnterCriticalSection(&gathering->lock);
  gathering->closed = true;
  // A drive with a call stuck, or not yet made, is there but not answering,
  // whichever call it is: its row stays, without figures.
  for (int drive = 0; drive < kDriveCount; ++drive) {
    if (gathering->unanswered[drive] == 0) continue;
    gathering->answers[drive].rootOpens = true;
    gathering->answers[drive].counts.reset();
  }
  const DriveAnswerTable answers = gathering->answers;
  ::LeaveCriticalSection(&gathering->lock);
  LetGo(gathering);
  return answers;
}
