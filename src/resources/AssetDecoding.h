#pragma once
// What a bundle entry is, and the entry decoded into the asset of its kind. An entry's
// kind comes from its extension: ".json" or ".prefab" a template, ".mat" a material,
// ".png" a texture, ".wav" or ".ogg" a sound clip; anything else is text. Scripts name
// assets without the extension ("LoginPanel" for "LoginPanel.prefab").

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/bundle/AssetBundleArchive.h"
#include "engine/core/Outcome.h"
#include "resources/ResourceManager.h"

namespace luagame {

AssetType AssetTypeOfEntry(std::string_view entryName);
// "a template", "a texture", ... for messages.
const char* AssetTypeName(AssetType type);

// Asset name -> entry name: every entry by its own name and by its name without the
// extension (when no other entry has that name).
std::map<std::string, std::string> AssetNamesOf(const engine::AssetBundleArchive& bundle);

// The entry's bytes as an asset of `type` (Text keeps the bytes); the error says what in
// the data is wrong. Not for manifests.
engine::Outcome<AssetPtr> DecodeAsset(std::vector<uint8_t> bytes, const std::string& name,
                                      AssetType type);

}  // namespace luagame
