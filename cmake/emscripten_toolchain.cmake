# The browser build's toolchain: emscripten's own, found from the emcc on PATH (Debian's package,
# or an emsdk of one's own put first on PATH), so no installation path is written down here.
find_program(ZULAN_EMCC emcc REQUIRED)
file(REAL_PATH "${ZULAN_EMCC}" zulan_emcc_real)
get_filename_component(zulan_emscripten_root "${zulan_emcc_real}" DIRECTORY)
set(zulan_emscripten_toolchain "${zulan_emscripten_root}/cmake/Modules/Platform/Emscripten.cmake")
if(NOT EXISTS "${zulan_emscripten_toolchain}")
  message(FATAL_ERROR "emcc at ${ZULAN_EMCC} has no cmake/Modules/Platform/Emscripten.cmake beside it")
endif()
include("${zulan_emscripten_toolchain}")
