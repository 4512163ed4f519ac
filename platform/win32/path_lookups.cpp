/*
 * Works out from each path's text the drive or share it lies on, and asks on a separate thread
 * whether it exists. The constructor fills one place and one lookup slot per path and starts the
 * threads; Wait turns their errors into failure texts and lets each lookup go; the destructor lets
 * go of those never waited for. A thread writes only to its own lookup, so a late answer changes
 * no place.
 */
#include "platform/win32/path_lookups.h"

#include "platform/win32/leaving_threads.h"
#include "platform/win32/utf8_text.h"

namespace {

std::wstring WideOf(const std::string& text) {
  const WideText wide(text);
  return {wide.c_str(), static_cast<std::size_t>(wide.size())};
}

// Upper case by the system's own table, from kernel32: the report loads no
// window library.
std::wstring Upper(const std::wstring& text) {
  std::wstring upper(text.size(), L'\0');
  // The mapping keeps the length; when it fails the text stays in its own case.
  if (!text.empty() &&
      ::LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, text.data(), static_cast<int>(text.size()),
                     upper.data(), static_cast<int>(upper.size())) == 0) {
    return text;
  }
  return upper;
}

// The same words as the Linux report's for the same reasons.
std::string ReasonOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_DRIVE:
      return "No such file or directory";
    case ERROR_ACCESS_DENIED:
      return "Permission denied";
    case ERROR_NOT_READY:
      return "No medium found";
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return "The network path was not found";
    default:
      return "Windows error " + std::to_string(error);
  }
}

}  // namespace

// What a lookup's thread and the report share; the last of them to let go
// frees it.
struct PathLookups::Lookup {
  std::wstring path;
  DWORD error = 0;
  HANDLE done = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  LONG holders = 2;

  static void LetGo(Lookup* lookup) {
    if (::InterlockedDecrement(&lookup->holders) == 0) {
      ::CloseHandle(lookup->done);
      delete lookup;
    }
  }
  static DWORD WINAPI Run(void* argument) {
    auto* lookup = static_cast<Lookup*>(argument);
    if (::GetFileAttributesW(lookup->path.c_str()) == INVALID_FILE_ATTRIBUTES) {
      // Written before the event is set and read only after it, so it needs no lock.
      lookup->error = ::GetLastError();
    }
    ::SetEvent(lookup->done);
    LetGo(lookup);
    // Comes last because it may never return once the process is ending; the hold must be given
    // back by then.
    LeaveThread();
    return 0;
  }
};

PathLookups::PathLookups(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    Place& place = places_.emplace_back();
    place.path = path;
    // Pushed before any continue, so that both vectors share one index.
    lookups_.push_back(nullptr);
    const std::wstring given = WideOf(path);
    const DWORD length = ::GetFullPathNameW(given.c_str(), 0, nullptr, nullptr);
    std::wstring full(length, L'\0');
    if (given.empty() || length == 0 ||
        ::GetFullPathNameW(given.c_str(), length, full.data(), nullptr) == 0) {
      place.failure = ReasonOf(ERROR_INVALID_NAME);
      continue;
    }
    // The length asked for counts the terminator, which must not stay in the text.
    full.resize(wcslen(full.c_str()));
    full = Upper(full);
    // "\\?\C:\..." and "\\?\UNC\server\share\..." name what "C:\..." and
    // "\\server\share\..." do.
    std::wstring plain = full;
    if (plain.rfind(L"\\\\?\\UNC\\", 0) == 0) {
      // Leaves "C\server\...", whose "C" then becomes the first of the two backslashes.
      plain.erase(0, 6);
      plain[0] = L'\\';
    } else if (plain.rfind(L"\\\\?\\", 0) == 0) {
      plain.erase(0, 4);
    }
    if (plain.size() >= 2 && plain[1] == L':' && plain[0] >= L'A' && plain[0] <= L'Z') {
      place.driveNumber = plain[0] - L'A' + 1;
    } else if (plain.rfind(L"\\\\", 0) == 0) {
      const std::size_t server = plain.find(L'\\', 2);
      const std::size_t share =
          server == std::wstring::npos ? server : plain.find(L'\\', server + 1);
      // In "\\SERVER\SHARE\DIR" the separators are at 8 and 14, giving "\\SERVER\SHARE\"; with
      // nothing after the share, the whole text is taken.
      place.share = (share == std::wstring::npos ? plain : plain.substr(0, share)) + L"\\";
    } else {
      place.failure = "not on a drive";
      continue;
    }
    auto* lookup = new Lookup;
    lookup->path = full;
    const HANDLE thread = lookup->done != nullptr
                              ? ::CreateThread(nullptr, 64 * 1024, Lookup::Run, lookup,
                                               STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr)
                              : nullptr;
    if (thread == nullptr) {
      // Nothing to wait for: the path is taken by its text.
      if (lookup->done != nullptr) ::CloseHandle(lookup->done);
      // Deleted outright, as no thread exists to give back the second hold.
      delete lookup;
      continue;
    }
    ::CloseHandle(thread);
    lookups_.back() = lookup;
  }
}

PathLookups::~PathLookups() {
  for (Lookup* lookup : lookups_) {
    if (lookup != nullptr) Lookup::LetGo(lookup);
  }
}

const std::vector<PathLookups::Place>& PathLookups::Wait(DWORD milliseconds) {
  for (std::size_t i = 0; i < lookups_.size(); ++i) {
    Lookup* lookup = lookups_[i];
    if (lookup == nullptr) continue;
    // All lookups share one deadline counted from construction: of 1000 ms with 400 gone, 600
    // remain. Past it, a wait of 0 still picks up an answer already there.
    const DWORD waited = ::GetTickCount() - start_;
    if (::WaitForSingleObject(lookup->done, waited < milliseconds ? milliseconds - waited : 0) ==
            WAIT_OBJECT_0 &&
        lookup->error != 0) {
      places_[i].failure = ReasonOf(lookup->error);
    }
    Lookup::LetGo(lookup);
    lookups_[i] = nullptr;
  }
  return places_;
}

// An empty share, which a path on a drive has, matches nothing.
bool PathOnShare(const std::wstring& share, const std::string& unc) {
  return !share.empty() && Upper(WideOf(unc)) == share;
}
