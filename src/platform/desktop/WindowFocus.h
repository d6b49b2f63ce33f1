#pragma once
// The window's focus as the application's state. A window that loses focus (another
// window in front, minimised) counts as a phone's app sent to the background: the
// application loses focus and is paused, so the game's pause handlers follow the window;
// regaining focus resumes it.

namespace engine {
class ApplicationEvents;
}

namespace desktop {

void ReportWindowFocus(engine::ApplicationEvents& application, bool focused);

}  // namespace desktop
