#pragma once
// Numbers as the fight prints them: whole numbers without a decimal point ("700",
// "-50"), others with as many digits as they need ("0.5").

#include <string>
#include <string_view>

namespace combat {

std::string NumberText(double value);
// `prefix` followed by the number: "-" + 100 is "-100", "Attack +" + 10 "Attack +10".
std::string NumberText(std::string_view prefix, double value);

}  // namespace combat
