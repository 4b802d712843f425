/*
 * Checks how a renderer name is read: empty, auto and surface ask for the window surface, and
 * other names are looked up in the driver list, giving an index or -1.
 */
#include <gtest/gtest.h>

#include "hosts/sdl/renderer_choice.h"

namespace zulan {
namespace {

TEST(RendererChoice, ANameFindsTheWindowSurfaceOrItsDriverInAnyCase) {
    const std::vector<std::string> drivers = {"opengl", "opengles2", "software"};
    struct Case {
        const char* name;
        bool surface;
        int driver;
    };
    // Only whole names match: "opengles" starts "opengles2" and "opengl " merely adds a blank, yet
    // both give -1.
    const Case cases[] = {
        {"", true, -1},         {"auto", true, -1},      {"Surface", true, -1},      {"opengl", false, 0},
        {"OpenGL", false, 0},   {"software", false, 2},  {"opengles", false, -1},    {"vulkan", false, -1},
        {"opengl ", false, -1}, {"gl", false, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NamesWindowSurface(c.name), c.surface) << '"' << c.name << '"';
        EXPECT_EQ(MatchRenderDriver(c.name, drivers), c.driver) << '"' << c.name << '"';
    }
    EXPECT_EQ(RendererNames(drivers), "surface, opengl, opengles2, software");
    EXPECT_EQ(RendererNames({}), "surface");
}

}  // namespace
}  // namespace zulan
