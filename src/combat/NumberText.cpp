#include "combat/NumberText.h"

#include <cmath>
#include <cstdio>

namespace combat {

std::string NumberText(double value) {
    if (value == 0) {
        return "0";  // also for -0
    }
    char buffer[32];
    if (std::fabs(value) < 1e15 && value == std::trunc(value)) {
        std::snprintf(buffer, sizeof buffer, "%.0f", value);
    } else {
        std::snprintf(buffer, sizeof buffer, "%.15g", value);
    }
    return buffer;
}

}  // namespace combat

namespace combat {

std::string NumberText(std::string_view prefix, double value) {
    // Built by append: GCC 12 warns falsely on a literal + std::string here.
    std::string text(prefix);
    text.append(NumberText(value));
    return text;
}

}  // namespace combat
