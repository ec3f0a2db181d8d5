// How the engine is prepared for the display's OpenGL renderer: which renderers rasterise on the
// CPU (and have the engine's blocklist set aside), and how the switch joins the user's own.

#include <gtest/gtest.h>

#include "WebGraphics.h"

namespace kel::test {
namespace {

TEST(WebGraphics, OnlySoftwareRasterisersAreTakenForOnes) {
    const struct {
        const char* Renderer;
        bool Software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Mesa X11 swrast", true},
        {"Google SwiftShader", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        // A real GPU whose driver is built with LLVM too.
        {"AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)", false},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
        {"virgl (Intel(R) Iris(R) Xe Graphics)", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsSoftwareRasteriser(c.Renderer), c.Software) << c.Renderer;
        const TWebGraphics graphics = ChooseWebGraphics(c.Renderer, "");
        EXPECT_EQ(graphics.SoftwareGl, c.Software) << c.Renderer;
        EXPECT_EQ(graphics.GlRenderer, c.Renderer);
        EXPECT_TRUE(graphics.PreferredRenderer.isEmpty());
    }
}

// Only the emulator's own names are passed on; only "canvas" keeps the blocklist.
TEST(WebGraphics, TheUserMayNameTheEmulatorsRenderer) {
    const struct {
        const char* Choice;
        const char* Preferred;
        bool CanvasOnly;
    } cases[] = {
        {"canvas", "canvas", true},  {" Canvas ", "canvas", true},
        {"webgl", "webgl", false},   {"WGPU-WebGL", "wgpu-webgl", false},
        {"webgpu", "webgpu", false}, {"", "", false},
        {"canvas2", "", false},      {"software", "", false},
    };
    for (const auto& c : cases) {
        const TWebGraphics graphics = ChooseWebGraphics("llvmpipe", c.Choice);
        EXPECT_EQ(graphics.PreferredRenderer, c.Preferred) << c.Choice;
        EXPECT_EQ(graphics.CanvasOnly(), c.CanvasOnly) << c.Choice;
    }
}

TEST(WebGraphics, TheSwitchJoinsTheUsersOwnOnce) {
    const char* flag = "--ignore-gpu-blocklist";
    const struct {
        const char* Flags;
        const char* Expected;
    } cases[] = {
        {"", "--ignore-gpu-blocklist"},
        {"  ", "--ignore-gpu-blocklist"},
        {"--no-sandbox", "--no-sandbox --ignore-gpu-blocklist"},
        {" --a  --b ", "--a  --b --ignore-gpu-blocklist"},
        {"--no-sandbox --ignore-gpu-blocklist", "--no-sandbox --ignore-gpu-blocklist"},
        {"--ignore-gpu-blocklist-x", "--ignore-gpu-blocklist-x --ignore-gpu-blocklist"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WithChromiumFlag(c.Flags, flag), c.Expected) << c.Flags;
}

}  // namespace
}  // namespace kel::test
