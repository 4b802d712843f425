#pragma once
// The browser names a key by its place on the keyboard (KeyboardEvent.code: "KeyA", "ArrowUp",
// "ShiftLeft"), whatever the layout prints on it. Those names stand for the same USB HID usages
// the shared set-1 table is indexed by. Plain C++, so the native tests check it too.
#include <string_view>

namespace zulan {

// The key position (USB HID usage) of a KeyboardEvent.code name, or -1 for a name that is not a
// key's (an empty code, "Unidentified", media keys).
int KeyPositionFromCode(std::string_view code);

}  // namespace zulan
