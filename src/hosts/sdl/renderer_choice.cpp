#include "hosts/sdl/renderer_choice.h"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <chrono>
#include <filesystem>

namespace zulan {

bool MachineHasGraphicsDevice() {
    std::error_code error;
    if (std::filesystem::exists("/dev/nvidiactl", error)) return true;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
        std::string name = entry.path().filename().string();
        if ((name.rfind("renderD", 0) == 0 || name.rfind("card", 0) == 0) && access(entry.path().c_str(), R_OK | W_OK) == 0)
            return true;
    }
    return false;
}

bool IsSoftwareOpenGl(std::string_view renderer) {
    std::string lower(renderer);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* soft : {"llvmpipe", "softpipe", "software", "swrast", "swr", "lavapipe"})
        if (lower.find(soft) != std::string::npos) return true;
    return false;
}

namespace {

[[noreturn]] void AnswerAndExit(int out) {
    std::string answer;
    if (SDL_Init(SDL_INIT_VIDEO) == 0) {
        if (SDL_Window* probe = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN)) {
            if (SDL_GL_CreateContext(probe)) {
                using GetString = const unsigned char* (*)(unsigned);
                constexpr unsigned GlRenderer = 0x1F01;
                auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
                if (const unsigned char* name = getString ? getString(GlRenderer) : nullptr)
                    answer = reinterpret_cast<const char*>(name);
            }
        }
    }
    answer += '\n';
    ssize_t written = write(out, answer.data(), answer.size());
    (void)written;
    // Straight out: nothing of this process's start-up is the child's to tidy away.
    _exit(0);
}

}  // namespace

OpenGlProbe::~OpenGlProbe() { Stop(false); }

void OpenGlProbe::Start() {
    Stop(false);
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        AnswerAndExit(fds[1]);
    }
    close(fds[1]);
    if (child < 0) {
        close(fds[0]);
        return;
    }
    child_ = child;
    pipe_ = fds[0];
}

std::string OpenGlProbe::Result(int timeoutMs) {
    std::string answer;
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (pipe_ >= 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd in{pipe_, POLLIN, 0};
        int ready = poll(&in, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        char buffer[256];
        ssize_t got = read(pipe_, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        answer.append(buffer, static_cast<size_t>(got));
        if (answer.find('\n') != std::string::npos) break;
    }
    Stop(true);
    answer = answer.substr(0, answer.find('\n'));
    return answer;
}

void OpenGlProbe::Stop(bool answered) {
    if (pipe_ >= 0) close(pipe_);
    pipe_ = -1;
    if (child_ > 0) {
        // A child that has answered is on its way out; one that hangs in a driver is ended.
        int status = 0;
        pid_t done = 0;
        for (int i = 0; answered && i < 100 && (done = waitpid(child_, &status, WNOHANG)) == 0; ++i) usleep(10000);
        if (done == 0) {
            kill(child_, SIGKILL);
            waitpid(child_, &status, 0);
        }
    }
    child_ = -1;
}

}  // namespace zulan
