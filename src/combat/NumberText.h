#pragma once
// Numbers as the fight prints them: whole numbers without a decimal point ("700",
// "-50"), others with as many digits as they need ("0.5").

#include <string>

namespace combat {

std::string NumberText(double value);

}  // namespace combat
