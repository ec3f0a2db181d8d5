#pragma once
// How the web engine gives the Flash emulator its WebGL renderer.
//
// The emulator draws gradients, filters, blend modes and masks as Flash does only with WebGL; its
// canvas renderer approximates them. The engine refuses WebGL on GPUs it blocklists, and it
// blocklists every software rasteriser, which is all a machine without a usable GPU has (a
// virtual display, most virtual machines). Such a rasteriser draws correctly, only on the CPU:
// there the blocklist is set aside, and the emulator uses WebGL on it.

#include <QString>

namespace kel {

// The emulator's renderer to try first, by its own name ("webgl", "wgpu-webgl", "webgpu",
// "canvas"); others are ignored. With "canvas" the engine also keeps its GPU blocklist.
inline constexpr char kFlashRendererVariable[] = "KELPLAYER_FLASH_RENDERER";

struct TWebGraphics {
    QString GlRenderer;         // the display's OpenGL renderer; empty when there is none
    bool SoftwareGl = false;    // GlRenderer rasterises on the CPU
    QString PreferredRenderer;  // empty: the emulator's own order, WebGL before canvas
    bool CanvasOnly() const { return PreferredRenderer == "canvas"; }
};

// True for the OpenGL renderers that rasterise on the CPU: Mesa's llvmpipe, softpipe and
// swrast, and SwiftShader.
bool IsSoftwareRasteriser(const QString& glRenderer);

// `flags` (a Chromium command line, as QTWEBENGINE_CHROMIUM_FLAGS holds it) with `flag`
// appended, unless it is there already.
QString WithChromiumFlag(const QString& flags, const QString& flag);

// What the engine and the emulator are given for the display's OpenGL renderer and the user's
// choice of a renderer, decided without touching the display.
TWebGraphics ChooseWebGraphics(const QString& glRenderer, const QString& rendererChoice);

// Reads the display's OpenGL renderer and prepares the engine for it: must run after the
// application object is made and before the engine starts (its first profile).
TWebGraphics PrepareWebGraphics();

}  // namespace kel
