#pragma once
// Typing names and numbers on the graphics screens, and catching a key for the key menus.
#include <cstdint>
#include <string>

namespace zulan {

struct Services;

// Draws the field and takes one frame's worth of editing; call once per frame. `cursor` is the
// 1-based character position; `allowed` "" permits any character; inactive != 0 only draws.
void EditField(Services& z, uint8_t* page, std::string& text, int16_t x, int16_t y, int16_t colour,
               int16_t maxLength, const std::string& allowed, int16_t& cursor, int16_t inactive);
// The accepted key code, or 0 when the player pressed Esc.
int16_t AssignKey(Services& z);

}  // namespace zulan
