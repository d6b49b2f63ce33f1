/*
 * Makes an SDL window, then a renderer for it, then the painter that draws through that renderer.
 * Each step needs the one before, and a failure stops the constructor with SDL's message kept and
 * the painter null, which is what ok() tests. The two conversion methods turn mouse and touch
 * positions into renderer pixels and let the letterbox map those to the engine's screen, so they
 * follow a resize without stored state.
 */
#include "platform/desktop/DesktopWindow.h"

#include "engine/log/Log.h"

namespace desktop {

DesktopWindow::DesktopWindow(const WindowOptions& options, FontLibrary& fonts) {
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    // Scaled textures look smooth, as the phone's do.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                               SDL_WINDOWPOS_CENTERED, options.width, options.height, flags);
    if (!window_) {
        error_ = SDL_GetError();
        return;
    }
    SDL_SetWindowMinimumSize(window_, 90, 160);
    renderer_ =
        SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer_) {
        // Without a GPU a software renderer still shows the game.
        engine::Log::Warning(std::string("no accelerated renderer (") + SDL_GetError() +
                             "); drawing in software");
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer_) {
        error_ = SDL_GetError();
        return;
    }
    // A failed query leaves the name null: the window still works, only unnamed.
    SDL_RendererInfo info{};
    bool known = SDL_GetRendererInfo(renderer_, &info) == 0 && info.name;
    // Read back from the renderer rather than assumed: the request may not be granted, and the
    // software fallback does not ask for it.
    vsync_ = known && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    engine::Log::Info(std::string("window renderer: ") + (known ? info.name : "unknown") +
                      (vsync_ ? ", vsync" : ""));
    painter_ = std::make_unique<Painter>(renderer_, fonts);
}

DesktopWindow::~DesktopWindow() {
    // Reverse order of creation: the painter uses the renderer, and the renderer belongs to the
    // window.
    painter_.reset();
    if (renderer_) {
        SDL_DestroyRenderer(renderer_);
    }
    if (window_) {
        SDL_DestroyWindow(window_);
    }
}

void DesktopWindow::Present() {
    SDL_RenderPresent(renderer_);
}

engine::Vector2 DesktopWindow::WindowPointToEngine(float x, float y) const {
    int pointsW = 0, pointsH = 0, pixelsW = 0, pixelsH = 0;
    SDL_GetWindowSize(window_, &pointsW, &pointsH);
    SDL_GetRendererOutputSize(renderer_, &pixelsW, &pixelsH);
    // On a high-DPI display a point is several pixels.
    float ratioX = pointsW > 0 ? static_cast<float>(pixelsW) / pointsW : 1;
    // For example, 800 points shown on 1600 pixels give 2, so y = 200 becomes pixel 400. A size of
    // 0 keeps the ratio at 1 instead of dividing by zero.
    float ratioY = pointsH > 0 ? static_cast<float>(pixelsH) / pointsH : 1;
    return Letterbox::Fit(pixelsW, pixelsH).ToEngineScreen(x * ratioX, y * ratioY);
}

engine::Vector2 DesktopWindow::TouchToEngine(float x, float y) const {
    int pixelsW = 0, pixelsH = 0;
    SDL_GetRendererOutputSize(renderer_, &pixelsW, &pixelsH);
    // Touches are fractions, so no point ratio is needed: x = 0.5 on 900 pixels is pixel 450.
    return Letterbox::Fit(pixelsW, pixelsH).ToEngineScreen(x * pixelsW, y * pixelsH);
}

}  // namespace desktop
