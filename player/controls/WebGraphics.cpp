#include "WebGraphics.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

namespace kel {

namespace {

constexpr char kChromiumFlagsVariable[] = "QTWEBENGINE_CHROMIUM_FLAGS";
constexpr char kIgnoreGpuBlocklist[] = "--ignore-gpu-blocklist";

// The renderer string of an OpenGL context of the display, as the engine's GPU thread will
// have it; empty when the display gives none.
QString DisplayGlRenderer() {
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    if (!surface.isValid() || !context.create() || !context.makeCurrent(&surface))
        return {};
    const auto* name = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    const QString renderer = name ? QString::fromLatin1(name) : QString();
    context.doneCurrent();
    return renderer;
}

}  // namespace

bool IsSoftwareRasteriser(const QString& glRenderer) {
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "SwiftShader"})
        if (glRenderer.contains(QLatin1String(name), Qt::CaseInsensitive))
            return true;
    return false;
}

QString WithChromiumFlag(const QString& flags, const QString& flag) {
    if (flags.split(' ', Qt::SkipEmptyParts).contains(flag))
        return flags;
    return flags.trimmed().isEmpty() ? flag : flags.trimmed() + ' ' + flag;
}

TWebGraphics ChooseWebGraphics(const QString& glRenderer, const QString& rendererChoice) {
    TWebGraphics graphics;
    graphics.GlRenderer = glRenderer;
    graphics.SoftwareGl = IsSoftwareRasteriser(glRenderer);
    const QString choice = rendererChoice.trimmed().toLower();
    for (const char* name : {"webgpu", "wgpu-webgl", "webgl", "canvas"})
        if (choice == QLatin1String(name))
            graphics.PreferredRenderer = choice;
    return graphics;
}

TWebGraphics PrepareWebGraphics() {
    const TWebGraphics graphics =
        ChooseWebGraphics(DisplayGlRenderer(), qEnvironmentVariable(kFlashRendererVariable));
    // A GPU the engine blocklists keeps its blocklisting: the list names drivers that crash or
    // draw wrong, and the emulator then falls back to its canvas renderer by itself.
    if (graphics.SoftwareGl && !graphics.CanvasOnly())
        qputenv(kChromiumFlagsVariable,
                WithChromiumFlag(qEnvironmentVariable(kChromiumFlagsVariable), kIgnoreGpuBlocklist)
                    .toLocal8Bit());
    return graphics;
}

}  // namespace kel
