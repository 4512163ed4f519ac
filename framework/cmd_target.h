#pragma once

#include <windows.h>

#include <span>
#include <type_traits>

class CCmdTarget;

// One row of a message table: a message, and for WM_COMMAND and WM_NOTIFY
// the notification code and control id. The first matching row wins.
struct MessageEntry {
  UINT message;
  UINT code;
  UINT id;
  LRESULT (*dispatch)(CCmdTarget& target, WPARAM wParam, LPARAM lParam);
};

using MessageMap = std::span<const MessageEntry>;

class CCmdTarget {
 public:
  virtual ~CCmdTarget() = default;
  virtual MessageMap GetMessageMap() const { return {}; }

  // Runs the handler of the first row that matches; false when none does.
  bool DispatchMessageEntry(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
};

namespace message_map_detail {

template <class>
struct MemberOf;
template <class C, class R, class... Args>
struct MemberOf<R (C::*)(Args...)> {
  using Class = C;
};

// Calls a handler with the arguments its signature asks for.
template <auto Handler>
LRESULT Dispatch(CCmdTarget& target, WPARAM wParam, LPARAM lParam) {
  using Class = typename MemberOf<decltype(Handler)>::Class;
  using HandlerType = decltype(Handler);
  auto& self = static_cast<Class&>(target);
  if constexpr (std::is_invocable_v<HandlerType, Class&>) {
    if constexpr (std::is_void_v<std::invoke_result_t<HandlerType, Class&>>) {
      (self.*Handler)();
      return 0;
    } else {
      return reinterpret_cast<LRESULT>((self.*Handler)());
    }
  } else if constexpr (std::is_invocable_v<HandlerType, Class&, UINT, POINT>) {
    const POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    (self.*Handler)(static_cast<UINT>(wParam), point);
    return 0;
  } else if constexpr (std::is_invocable_v<HandlerType, Class&, UINT, LPARAM>) {
    (self.*Handler)(static_cast<UINT>(wParam), lParam);
    return 0;
  } else {
    static_assert(std::is_invocable_v<HandlerType, Class&, NMHDR*, LRESULT*>);
    LRESULT result = 0;
    (self.*Handler)(reinterpret_cast<NMHDR*>(lParam), &result);
    return result;
  }
}

}  // namespace message_map_detail

template <auto Handler>
constexpr MessageEntry OnMessage(UINT message) {
  return {message, 0, 0, &message_map_detail::Dispatch<Handler>};
}

template <auto Handler>
constexpr MessageEntry OnCommand(UINT code, UINT id) {
  return {WM_COMMAND, code, id, &message_map_detail::Dispatch<Handler>};
}

template <auto Handler>
constexpr MessageEntry OnNotify(UINT code, UINT id) {
  return {WM_NOTIFY, code, id, &message_map_detail::Dispatch<Handler>};
}
