/*
 * Checks a JSON object key by key and fills a Material that starts from its defaults, so an absent
 * key keeps the default value. The first bad or unknown key ends the parse with an error, and the
 * partly filled material is dropped.
 */
#include "engine/bundle/Material.h"

#include <nlohmann/json.hpp>

namespace engine {

Outcome<MaterialPtr> ParseMaterial(std::span<const uint8_t> bytes, std::string_view name) {
    auto fail = [&](const std::string& why) {
        return Outcome<MaterialPtr>::Fail(std::string(name) + ": " + why);
    };
    nlohmann::json doc = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        return fail("a material is a JSON object");
    }
    auto material = std::make_shared<Material>();
    material->name = std::string(name);
    for (const auto& [key, value] : doc.items()) {
        if (key == "color") {
            if (!value.is_array() || value.size() < 3 || value.size() > 4) {
                return fail("color is [r, g, b] or [r, g, b, a]");
            }
            // Alpha starts at 1, so a three-number colour such as [0.5, 0.2, 0] comes out opaque.
            float c[4] = {1, 1, 1, 1};
            for (size_t i = 0; i < value.size(); ++i) {
                if (!value[i].is_number()) {
                    return fail("color is [r, g, b] or [r, g, b, a]");
                }
                c[i] = value[i].get<float>();
            }
            material->color = {c[0], c[1], c[2], c[3]};
        } else if (key == "texture") {
            if (!value.is_string()) {
                return fail("texture is a name");
            }
            material->texture = value.get<std::string>();
        } else if (key == "renderQueue") {
            // A number written as 3000.0 is refused because it is stored as floating point. The
            // range is tested in 64 bits, before the narrowing to int, so a huge value cannot wrap
            // into the allowed range.
            if (!value.is_number_integer() || value.get<int64_t>() < 0 ||
                value.get<int64_t>() > 1000000) {
                return fail("renderQueue is a whole number from 0 to 1000000");
            }
            material->renderQueue = value.get<int>();
        } else {
            return fail("unknown key '" + key + "'");
        }
    }
    return Outcome<MaterialPtr>::Ok(std::move(material));
}

}  // namespace engine
