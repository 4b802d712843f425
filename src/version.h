#pragma once
// The game's version and credit line, shown in the title bar, the greeting and on F11.
namespace zulan {

inline constexpr const char* VersionText = "0.42";
inline constexpr const char* CreditLine = "by the Zulan team 2026";

}  // namespace zulan
