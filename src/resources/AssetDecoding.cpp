/*
 * Decides from an entry's extension what kind of asset it is, and turns its bytes into a
 * LoadedAsset with the members of that kind filled. ResourceManager builds the name map when it
 * opens a bundle, finds a requested name in it, compares the entry's kind with the kind asked for,
 * and then decodes. The functions keep no state between calls; caching is left to the caller.
 */
#include "resources/AssetDecoding.h"

#include <memory>

namespace luagame {
namespace {

// The last dot counts only after the last slash: "ui/v1.2/readme" has its dot at 5 and its slash
// at 7, so it has no extension, while "Login.v2.prefab" gives ".prefab". The result keeps its dot
// and is a view into the caller's text, so it must not outlive that text.
std::string_view ExtensionOf(std::string_view name) {
    const size_t slash = name.rfind('/');
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash) ||
        dot == 0) {
        return {};
    }
    return name.substr(dot);
}

}  // namespace

// The comparison is exact and case counts, so "Icon.PNG" is text. Manifest is never an answer
// here; ReadAsset handles that kind before it asks.
AssetType AssetTypeOfEntry(std::string_view entryName) {
    const std::string_view ext = ExtensionOf(entryName);
    if (ext == ".json" || ext == ".prefab") {
        return AssetType::Prefab;
    }
    if (ext == ".mat") {
        return AssetType::Material;
    }
    if (ext == ".png") {
        return AssetType::Texture;
    }
    if (ext == ".wav" || ext == ".ogg") {
        return AssetType::AudioClip;
    }
    return AssetType::Text;
}

const char* AssetTypeName(AssetType type) {
    switch (type) {
        case AssetType::Prefab:
            return "a template";
        case AssetType::Material:
            return "a material";
        case AssetType::Texture:
            return "a texture";
        case AssetType::AudioClip:
            return "a sound clip";
        case AssetType::Text:
            return "text";
        case AssetType::Manifest:
            return "a manifest";
    }
    return "text";
}

std::map<std::string, std::string> AssetNamesOf(const engine::AssetBundleArchive& bundle) {
    std::map<std::string, std::string> names;
    const std::vector<std::string> entries = bundle.EntryNames();
    for (const std::string& entry : entries) {
        names[entry] = entry;
    }
    // A second pass, because emplace leaves an existing key alone: with entries "a" and "a.png",
    // "a" keeps meaning the entry "a". Of "icon.png" and "icon.mat", the one listed first gets
    // "icon".
    for (const std::string& entry : entries) {
        const std::string_view ext = ExtensionOf(entry);
        if (!ext.empty()) {
            names.emplace(entry.substr(0, entry.size() - ext.size()), entry);
        }
    }
    return names;
}

engine::Outcome<AssetPtr> DecodeAsset(std::vector<uint8_t> bytes, const std::string& name,
                                      AssetType type) {
    using Result = engine::Outcome<AssetPtr>;
    auto asset = std::make_shared<LoadedAsset>();
    asset->name = name;
    asset->type = type;
    // A decoder's error is passed back unchanged, and the partly filled asset is dropped with it.
    switch (type) {
        case AssetType::Prefab: {
            auto loaded =
                engine::TemplateAsset::Load(std::string(bytes.begin(), bytes.end()), name);
            if (!loaded) {
                return Result::Fail(loaded.error());
            }
            asset->prefab = loaded.value();
            break;
        }
        case AssetType::Material: {
            auto loaded = engine::ParseMaterial(bytes, name);
            if (!loaded) {
                return Result::Fail(loaded.error());
            }
            asset->material = loaded.value();
            break;
        }
        case AssetType::Texture: {
            // Decoded when first drawn: a headless run decodes no picture.
            auto loaded = engine::ReadPng(std::move(bytes), name);
            if (!loaded) {
                return Result::Fail(loaded.error());
            }
            asset->texture = loaded.value();
            asset->sprite = engine::Sprite::Whole(asset->texture);
            break;
        }
        case AssetType::AudioClip: {
            // A WAV file's samples are converted when first played: none in a headless run.
            auto loaded = engine::ReadAudio(std::move(bytes), name);
            if (!loaded) {
                return Result::Fail(loaded.error());
            }
            asset->clip = loaded.value();
            break;
        }
        case AssetType::Text:
        case AssetType::Manifest:
            asset->bytes = std::move(bytes);
            break;
    }
    return Result::Ok(std::move(asset));
}

}  // namespace luagame
