#pragma once
// The version check's reply, as the game service sends it:
//   {"code": 200, "msg": "ok", "data": {"update_type": 9001, "update_url": "https://..."}}
// Its first member is the status and its second the message, whatever their names.

#include <optional>
#include <string>
#include <string_view>

namespace luagame {

struct VersionReply {
    bool isObject = false;               // a JSON object with at least one member
    int status = 0;                      // the first member as a whole number; 0 when it is none
    std::optional<std::string> message;  // the second member as text
    // data.update_type when the status is 200 and it is a number in the int range
    // (a fraction is cut, as the service's own clients do).
    std::optional<int> updateType;
    std::optional<std::string> updateUrl;  // data.update_url when it is a string
};

VersionReply ParseVersionReply(std::string_view body);

}  // namespace luagame
