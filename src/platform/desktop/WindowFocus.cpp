#include "platform/desktop/WindowFocus.h"

#include "engine/core/ApplicationEvents.h"

namespace desktop {

void ReportWindowFocus(engine::ApplicationEvents& application, bool focused) {
    // The order of a phone: focus goes before the pause, and comes back after the resume.
    if (focused) {
        application.SetPaused(false);
        application.SetFocused(true);
    } else {
        application.SetFocused(false);
        application.SetPaused(true);
    }
}

}  // namespace desktop
