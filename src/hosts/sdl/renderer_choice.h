#pragma once
// Which way the picture goes to the window. A graphics card's OpenGL enlarges and filters the
// picture for almost nothing; a software OpenGL (llvmpipe under Xvfb or in a virtual machine)
// costs far more than the game copying its picture into the window's own pixels. Only OpenGL can
// say which it is, and asking it loads its driver, some 60 MB that a game drawing in software
// would carry for nothing. So the question goes to a child process, and only on a machine that
// has a graphics device at all.
#include <string>
#include <string_view>
#include <sys/types.h>

namespace zulan {

// Whether the machine has a device OpenGL could draw on (a DRM node or NVIDIA's control device).
bool MachineHasGraphicsDevice();

// Whether an OpenGL renderer string names a software rasteriser.
bool IsSoftwareOpenGl(std::string_view renderer);

// Opens a hidden OpenGL window in a child process and reads its GL_RENDERER string. Start it
// before SDL is started in this process, while the program has a single thread; the answer can
// be collected after this process has opened its own window.
class OpenGlProbe {
public:
    OpenGlProbe() = default;
    ~OpenGlProbe();
    OpenGlProbe(const OpenGlProbe&) = delete;
    OpenGlProbe& operator=(const OpenGlProbe&) = delete;

    void Start();
    // The renderer string; empty when OpenGL could not be started or did not answer in time.
    std::string Result(int timeoutMs);

private:
    void Stop(bool answered);
    pid_t child_ = -1;
    int pipe_ = -1;
};

}  // namespace zulan
