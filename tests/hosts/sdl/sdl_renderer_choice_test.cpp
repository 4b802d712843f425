#include <gtest/gtest.h>

#include "hosts/sdl/renderer_choice.h"

namespace zulan {
namespace {

TEST(RendererChoice, SoftwareOpenGlIsToldFromACard) {
    struct Case {
        const char* renderer;
        bool software;
    };
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true}, {"softpipe", true},   {"Software Rasterizer", true},
        {"Mesa X11 swrast", true},                  {"lavapipe", true},   {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false}, {"virgl (ANGLE ...)", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsSoftwareOpenGl(c.renderer), c.software) << c.renderer;
}

}  // namespace
}  // namespace zulan
