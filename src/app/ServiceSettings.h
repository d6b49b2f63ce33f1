#pragma once
// The player services' part of the build's settings ("service.host", "analytics.*",
// "ads.*"), with the development defaults where a key is missing.

#include "base/Settings.h"
#include "services/PlayerServices.h"

namespace luagame {

services::ServiceSettings ServiceSettingsFrom(const Settings& settings);

}  // namespace luagame
