# The helper that the Xvfb scripts (tests/scripts/xvfb_*.sh) drive: it opens the real SDL window.
add_executable(zulan_xvfb_probe ${CMAKE_CURRENT_LIST_DIR}/xvfb_probe.cpp)
target_link_libraries(zulan_xvfb_probe PRIVATE zulan_sdl zulan_gfx)
target_compile_options(zulan_xvfb_probe PRIVATE ${ZULAN_WARNINGS})

# The whole game on the real SDL machine, driven from its frames (tests/scripts/window_*.sh).
add_executable(zulan_window_game ${CMAKE_CURRENT_LIST_DIR}/window_game.cpp)
target_link_libraries(zulan_window_game PRIVATE zulan_sdl zulan_shell)
target_compile_options(zulan_window_game PRIVATE ${ZULAN_WARNINGS})
