/*
 * Turns a source folder into a complete packaged content set and swaps it into the output folder.
 * Scripts and asset folders are first gathered in memory as bundles keyed by output path, then
 * built, hashed and listed, with an optional signature over the list. The order matters: the
 * manifest bundle needs the bundle hashes, files.txt needs the manifest bundle, and the resources
 * join only after files.txt is made. Writing to staging starts when all of this has succeeded, so
 * an earlier error leaves the output folder as it was. Sorted listings and maps keep the order the
 * same from run to run.
 */
#include "content/ContentPacker.h"

#include <algorithm>
#include <map>
#include <sstream>
#include <system_error>
#include <vector>

#include "content/ContentFiles.h"
#include "content/ContentManifest.h"
#include "content/ContentSignature.h"
#include "content/ContentSwitch.h"
#include "content/ScriptBundleNames.h"
#include "engine/bundle/AssetBundleWriter.h"
#include "engine/bundle/BundleManifest.h"
#include "engine/core/Text.h"
#include "luahost/SyntaxCheck.h"

namespace content {

namespace fs = std::filesystem;

namespace {

std::string Relative(const fs::path& path, const fs::path& root) {
    return path.lexically_relative(root).generic_string();
}

bool Hidden(const fs::path& path) {
    std::string name = path.filename().string();
    return !name.empty() && name.front() == '.';
}

// Gives folder names and ".deps" lines the same form, so they can be matched as map keys:
// "UI/Main" and "ui/main.unity3d" both become "ui/main.unity3d".
std::string BundlePathFor(std::string name) {
    name = engine::Lower(std::move(name));
    if (!name.ends_with(".unity3d")) {
        name += ".unity3d";
    }
    return name;
}

// Sorted regular files under `root`, hidden files and folders left out.
engine::Outcome<std::vector<fs::path>> ListFiles(const fs::path& root) {
    using Result = engine::Outcome<std::vector<fs::path>>;
    std::vector<fs::path> files;
    std::error_code ec;
    // A missing folder counts as an empty one, so a source without "lua" or "bundles" still packs.
    if (!fs::exists(root, ec)) {
        return Result::Ok(files);
    }
    fs::recursive_directory_iterator it(root, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        if (Hidden(it->path())) {
            // Skipping a hidden folder's own entry is not enough: the iterator would still descend
            // into it and list the files inside.
            if (it->is_directory()) {
                it.disable_recursion_pending();
            }
            continue;
        }
        if (it->is_regular_file()) {
            files.push_back(it->path());
        }
    }
    // An error while walking also ends the loop, so it is checked here; otherwise a partial
    // listing would pass for the whole folder.
    if (ec) {
        return Result::Fail("cannot list " + root.string() + ": " + ec.message());
    }
    // Directory order is unspecified. Sorting fixes the order in which entries reach the bundle
    // writers, and so which file a clash message names first.
    std::sort(files.begin(), files.end());
    return Result::Ok(std::move(files));
}

// One bundle being gathered. The dependencies are already in output path form and stay empty for
// script bundles.
struct BundleSource {
    engine::AssetBundleWriter writer;
    std::vector<std::string> dependencies;
};

struct OutputFile {
    std::vector<uint8_t> bytes;
};

// Adds each script to the bundle its folder maps to, and counts the bundles created in `count`.
// Name clashes and read errors stop at once, while syntax errors are collected so that one run
// reports them all.
ContentStatus CollectScripts(const fs::path& root, std::map<std::string, BundleSource>& bundles,
                             size_t& count) {
    auto files = ListFiles(root);
    if (!files) {
        return ContentStatus::Fail(files.error());
    }
    std::map<std::string, std::string> entryOwners;
    std::string syntaxErrors;
    for (const auto& file : files.value()) {
        if (file.extension() != ".lua") {
            continue;
        }
        std::string folder = Relative(file.parent_path(), root);
        if (folder == ".") {
            folder.clear();
        }
        std::string bundle = ScriptBundleFile(ScriptBundleForFolder(folder));
        std::string entry = ScriptEntryName(file.filename().string());
        // The key joins bundle and entry name, and the value keeps the source path, so a clash can
        // name both scripts.
        auto [owner, fresh] = entryOwners.emplace(bundle + "|" + entry, Relative(file, root));
        if (!fresh) {
            return ContentStatus::Fail("scripts " + owner->second + " and " + Relative(file, root) +
                                       " both become " + entry + " in " + bundle);
        }
        auto bytes = ReadFileBytes(file);
        if (!bytes) {
            return ContentStatus::Fail(bytes.error());
        }
        // A script that does not compile would only fail once the game requires it, so
        // the build refuses it, naming the file and line.
        std::string chunk = Relative(file, root.parent_path());
        // The chunk name is taken relative to the parent of the script root, so it keeps that
        // folder: "lua/Logic/Game.lua" rather than "Logic/Game.lua".
        const auto& source = bytes.value();
        if (auto error = luahost::CheckSyntax(
                std::string_view(reinterpret_cast<const char*>(source.data()), source.size()),
                chunk)) {
            syntaxErrors += syntaxErrors.empty() ? "" : "\n";
            syntaxErrors += error->chunk;
            if (error->line > 0) {
                // Appended piece by piece: gcc 12 warns wrongly about operator+ here.
                syntaxErrors += ':';
                syntaxErrors += std::to_string(error->line);
            }
            syntaxErrors += ": syntax error: ";
            syntaxErrors += error->message;
            continue;
        }
        // Must be tested before the operator[] below, which creates the key; afterwards the bundle
        // would never look new.
        if (bundles.count(bundle) == 0) {
            ++count;
        }
        bundles[bundle].writer.Add(entry, std::move(bytes.value()));
    }
    if (!syntaxErrors.empty()) {
        return ContentStatus::Fail("scripts that do not compile:\n" + syntaxErrors);
    }
    return ContentStatus::Ok();
}

// Makes one bundle for each folder that directly holds files: "UI/Main/a.png" goes into
// "ui/main.unity3d", not into a bundle for "UI". Entry names are the bare file names with their
// case kept. A folder holding nothing but ".deps" makes no bundle, since hidden files are not
// listed.
ContentStatus CollectAssetBundles(const fs::path& root,
                                  std::map<std::string, BundleSource>& bundles, size_t& count) {
    auto files = ListFiles(root);
    if (!files) {
        return ContentStatus::Fail(files.error());
    }
    std::map<std::string, std::string> folders;  // bundle path -> source folder
    for (const auto& file : files.value()) {
        std::string folder = Relative(file.parent_path(), root);
        if (folder == ".") {
            return ContentStatus::Fail("asset " + file.filename().string() +
                                       " lies directly in bundles/; put it in a bundle folder");
        }
        std::string bundle = BundlePathFor(folder);
        // Script bundles share this map, so a folder under "lua/" could otherwise add its files to
        // one of them.
        if (bundle == kManifestBundleName || bundle.starts_with("lua/")) {
            return ContentStatus::Fail("bundle folder " + folder + " uses a reserved name");
        }
        auto [owner, fresh] = folders.emplace(bundle, folder);
        // Lower-casing can join two folders: "UI" and "ui" both give "ui.unity3d". Further files
        // of the same folder also arrive with `fresh` false, hence the comparison of folder names.
        if (!fresh && owner->second != folder) {
            return ContentStatus::Fail("bundle folders " + owner->second + " and " + folder +
                                       " both become " + bundle);
        }
        // The first file of a folder sets up its bundle, so ".deps" is read once and its lines are
        // not added again for each file.
        if (fresh) {
            ++count;
            bundles[bundle];
            fs::path deps = file.parent_path() / ".deps";
            if (fs::exists(deps)) {
                auto bytes = ReadFileBytes(deps);
                if (!bytes) {
                    return ContentStatus::Fail(bytes.error());
                }
                std::istringstream lines(std::string(bytes.value().begin(), bytes.value().end()));
                std::string line;
                while (std::getline(lines, line)) {
                    // Trims the carriage return of Windows line ends as well. The cast is needed
                    // because isspace is undefined for negative char values.
                    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) {
                        line.pop_back();
                    }
                    if (!line.empty()) {
                        bundles[bundle].dependencies.push_back(BundlePathFor(line));
                    }
                }
            }
        }
        auto bytes = ReadFileBytes(file);
        if (!bytes) {
            return ContentStatus::Fail(bytes.error());
        }
        bundles[bundle].writer.Add(file.filename().string(), std::move(bytes.value()));
    }
    return ContentStatus::Ok();
}

// The application's built-in resources: copied as they are under "Resources/", and left
// out of files.txt, because they are read from the packaged content and never extracted.
ContentStatus CollectResources(const fs::path& root,
                               std::map<std::string, std::vector<uint8_t>>& outputs) {
    std::error_code ec;
    if (!fs::is_directory(root, ec)) {
        return ContentStatus::Ok();
    }
    auto files = ListFiles(root);
    if (!files) {
        return ContentStatus::Fail(files.error());
    }
    for (const auto& file : files.value()) {
        auto bytes = ReadFileBytes(file);
        if (!bytes) {
            return ContentStatus::Fail(bytes.error());
        }
        outputs[std::string(kResourcesFolderName) + "/" + Relative(file, root)] =
            std::move(bytes.value());
    }
    return ContentStatus::Ok();
}

}  // namespace

engine::Outcome<PackReport> PackContent(const PackOptions& options) {
    using Result = engine::Outcome<PackReport>;
    std::error_code ec;
    if (!fs::is_directory(options.sourceDir, ec)) {
        return Result::Fail("content source " + options.sourceDir.string() + " is not a folder");
    }
    // Checked before any work, so a wrong output path fails early.
    if (auto s = CheckReplaceable(options.outDir, "the output folder"); !s) {
        return Result::Fail(s.error());
    }
    PackReport report;
    std::map<std::string, BundleSource> bundles;
    if (auto s = CollectScripts(options.sourceDir / "lua", bundles, report.scriptBundles); !s) {
        return Result::Fail(s.error());
    }
    if (auto s = CollectAssetBundles(options.sourceDir / "bundles", bundles, report.assetBundles);
        !s) {
        return Result::Fail(s.error());
    }

    std::map<std::string, std::vector<uint8_t>> outputs;  // relative path -> bytes, sorted
    engine::BundleManifest manifest;
    for (auto& [path, source] : bundles) {
        // Dependencies can be checked only now that both collectors have run, since a bundle may
        // name one that sorts later or holds scripts.
        for (const auto& dep : source.dependencies) {
            if (bundles.count(dep) == 0) {
                return Result::Fail("bundle " + path + " depends on unknown bundle " + dep);
            }
        }
        auto bytes = source.writer.Build();
        if (!bytes) {
            return Result::Fail(path + ": " + bytes.error());
        }
        // An MD5 is 128 bits, so its 32 hex digits fill a Hash128 exactly. It covers the built
        // bundle, so a changed entry changes the hash.
        auto hash = engine::Hash128::FromHex(Md5Hex(bytes.value()));
        manifest.Add({path, source.dependencies, *hash});
        outputs[path] = std::move(bytes.value());
    }
    engine::AssetBundleWriter manifestBundle;
    manifestBundle.Add(engine::kBundleManifestAssetName, manifest.ToJson());
    auto manifestBytes = manifestBundle.Build();
    if (!manifestBytes) {
        return Result::Fail(std::string(kManifestBundleName) + ": " + manifestBytes.error());
    }
    outputs[kManifestBundleName] = std::move(manifestBytes.value());

    ContentManifest files;
    // Runs while `outputs` holds just the bundles and the manifest bundle. The list, its signature
    // and the resources are added later, which keeps them out of files.txt.
    for (const auto& [path, bytes] : outputs) {
        files.entries.push_back({path, Md5Hex(bytes)});
    }
    report.files = files.entries.size();
    std::string filesText = files.ToText();
    outputs[kContentManifestName] = std::vector<uint8_t>(filesText.begin(), filesText.end());
    if (options.signingKeyPem) {
        // Signs the same bytes that are written out, so the text must not be changed or generated
        // again after this point.
        auto signature = SignManifest(outputs[kContentManifestName], *options.signingKeyPem);
        if (!signature) {
            return Result::Fail(signature.error());
        }
        outputs[kContentSignatureName] = std::move(signature.value());
        report.publicKeyBase64 = PublicKeyBase64(*options.signingKeyPem).value();
    }

    if (auto s = CollectResources(options.sourceDir / "resources", outputs); !s) {
        return Result::Fail(s.error());
    }

    // Built beside the output and swapped in whole, like content in the data path.
    fs::path staging = StagingPathFor(options.outDir);
    // Clears what an interrupted run may have left; stale files would otherwise be swapped in with
    // the new set.
    fs::remove_all(staging, ec);
    for (const auto& [path, bytes] : outputs) {
        fs::path target = staging / path;
        fs::create_directories(target.parent_path(), ec);
        if (ec) {
            return Result::Fail("cannot create " + target.parent_path().string() + ": " +
                                ec.message());
        }
        if (auto s = WriteFileBytes(target, bytes); !s) {
            fs::remove_all(staging, ec);
            return Result::Fail(s.error());
        }
    }
    ContentSwitch contentSwitch(staging, options.outDir, ContentSwitch::BestMode(), false);
    if (auto s = contentSwitch.Run(); !s) {
        return Result::Fail(s.error());
    }
    return Result::Ok(std::move(report));
}

}  // namespace content
