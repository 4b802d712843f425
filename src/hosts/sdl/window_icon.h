#pragma once
// The window's icon: the game's own, the worm round the apple that the desktop entry shows too,
// drawn by zulan-pack from the game's pictures when the game is built.
struct SDL_Window;

namespace zulan {

// Gives the window the game's icon, enlarged with hard pixels. A build without it leaves the
// window system's own.
void SetWindowIcon(SDL_Window* window);

}  // namespace zulan
