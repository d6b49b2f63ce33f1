#pragma once
// The content build: reads a content source folder and writes the packaged content.
//
// Source layout (see content-src/README.md):
//   lua/...        Lua scripts; the scripts of each folder form one script bundle
//                  ("lua/Logic/Game.lua" -> entry "Game.lua.bytes" of "lua/lua_logic.unity3d")
//   bundles/...    asset bundles; every folder holding files is one bundle named by its
//                  path in lower case plus ".unity3d", its files are the entries, and an
//                  optional ".deps" file lists the bundles it depends on, one per line
//   resources/...  the built-in resources, copied under "Resources/" as they are
// Output: the bundles, the manifest bundle "StreamingAssets" (asset
// "AssetBundleManifest") and "files.txt" listing every written file with its MD5;
// "files.txt.sig" when a signing key is given. The same input gives the same bytes.

#include <filesystem>
#include <optional>
#include <string>

#include "content/ContentResult.h"

namespace content {

inline constexpr const char* kManifestBundleName = "StreamingAssets";
// The built-in resources' folder in the packaged content (not listed in files.txt).
inline constexpr const char* kResourcesFolderName = "Resources";

struct PackOptions {
    std::filesystem::path sourceDir;
    // Replaced as a whole; an existing folder must be empty or hold a "files.txt", so a
    // mistyped path never wipes an unrelated folder.
    std::filesystem::path outDir;
    std::optional<std::string> signingKeyPem;  // Ed25519 private key, PEM
};

struct PackReport {
    size_t scriptBundles = 0;
    size_t assetBundles = 0;
    size_t files = 0;             // lines of files.txt
    std::string publicKeyBase64;  // the setting for the signing key, when signed
};

engine::Outcome<PackReport> PackContent(const PackOptions& options);

}  // namespace content
