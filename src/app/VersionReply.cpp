/*
 * Reads the reply from the front and returns early, with what is filled in so far, once a needed
 * part does not fit. The status and message are taken by position, which works because
 * ordered_json keeps the members in the order they were sent.
 */
#include "app/VersionReply.h"

#include <cmath>
#include <exception>

#include <nlohmann/json.hpp>

#include "util/Util.h"

namespace luagame {

namespace {

std::string Text(const nlohmann::ordered_json& value) {
    return value.is_string() ? value.get<std::string>() : value.dump();
}

}  // namespace

VersionReply ParseVersionReply(std::string_view body) {
    VersionReply reply;
    // With exceptions off, malformed text gives a discarded value, which fails the object test
    // below.
    nlohmann::ordered_json json = nlohmann::ordered_json::parse(body, nullptr, false);
    if (!json.is_object() || json.empty()) {
        return reply;
    }
    reply.isObject = true;
    auto member = json.begin();
    try {
        // Both 200 and "200" become the text 200 here, so either form gives the same status.
        reply.status = Util::Int(Text(member.value()));
    } catch (const std::exception&) {
        reply.status = 0;
    }
    if (++member != json.end()) {
        reply.message = Text(member.value());
    }
    if (reply.status != 200) {
        return reply;
    }
    const auto data = json.find("data");
    if (data == json.end() || !data->is_object()) {
        return reply;
    }
    const auto type = data->find("update_type");
    if (type != data->end() && type->is_number()) {
        // Converting a number past the int range is undefined: such a type is unknown.
        const double value = type->get<double>();
        // The bounds lie one past the int range to admit fractions: 2147483647.5 passes and is cut
        // to 2147483647.
        if (std::isfinite(value) && value > -2147483649.0 && value < 2147483648.0) {
            reply.updateType = static_cast<int>(value);
        }
    }
    const auto url = data->find("update_url");
    if (url != data->end() && url->is_string()) {
        reply.updateUrl = url->get<std::string>();
    }
    return reply;
}

}  // namespace luagame
