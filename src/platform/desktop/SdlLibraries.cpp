#include "platform/desktop/SdlLibraries.h"

#include <SDL.h>
#include <SDL_ttf.h>

namespace desktop {

SdlLibraries::SdlLibraries(bool video) {
    // The game never wants the screensaver while it runs; phones keep the screen on too.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
    if (SDL_Init(0) != 0) {
        error_ = SDL_GetError();
        return;
    }
    if (TTF_Init() != 0) {
        error_ = TTF_GetError();
        SDL_Quit();
        return;
    }
    ttf_ = true;
    ok_ = true;
    if (video) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0) {
            video_ = true;
        } else {
            error_ = SDL_GetError();
        }
    }
}

SdlLibraries::~SdlLibraries() {
    if (ttf_) {
        TTF_Quit();
    }
    if (ok_) {
        SDL_Quit();
    }
}

}  // namespace desktop
