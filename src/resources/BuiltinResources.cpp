/*
 * Finds resource files under one folder, decodes them and keeps the results by path. The audio,
 * texture, template and material loads share one route: Find picks the file, LoadCached reads it
 * with ReadBytes and hands the bytes to the decoder passed in. Sprites are built on top of
 * textures: LoadSprite wraps what LoadTexture gives, and FindSprite puts the placeholder where
 * LoadSprite has nothing. The maps are never emptied here, so an answer, a null one included,
 * holds as long as this object does.
 */
#include "resources/BuiltinResources.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "engine/log/Log.h"

namespace luagame {
namespace {

namespace fs = std::filesystem;

// Opens at the end of the file so that tellg gives the size. An empty file is a success with no
// bytes; a read that comes up short is a failure, though `bytes` has then already been resized.
bool ReadBytes(const fs::path& file, std::vector<uint8_t>& bytes) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) {
        return false;
    }
    // Sized once and read in one call: a character at a time was most of a start's reading.
    const std::streamoff size = in.tellg();
    // tellg answers -1 on failure, which as a size_t would ask resize for an enormous buffer.
    if (size < 0) {
        return false;
    }
    bytes.resize(static_cast<size_t>(size));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), size);
    return static_cast<bool>(in) && in.gcount() == size;
}

// Loads `path` once into `cache` with `decode`; a failure is remembered as well, so a
// broken file is reported once, not at every use.
template <class Ptr, class Decode>
Ptr LoadCached(std::map<std::string, Ptr>& cache, const std::string& path, const fs::path& file,
               Decode decode) {
    auto it = cache.find(path);
    if (it != cache.end()) {
        return it->second;
    }
    Ptr loaded;
    // An empty `file` means Find had no match: nothing is logged, and the null goes into the cache
    // below.
    if (!file.empty()) {
        std::vector<uint8_t> bytes;
        if (!ReadBytes(file, bytes)) {
            engine::Log::Error("built-in resource " + path + ": cannot read " + file.string());
        } else {
            auto decoded = decode(std::move(bytes));
            if (decoded.ok()) {
                loaded = decoded.value();
            } else {
                engine::Log::Error("built-in resource " + path + ": " + decoded.error());
            }
        }
    }
    // Stored whether or not the load worked. A file that appears later under a path already asked
    // for is therefore not picked up during this run.
    cache.emplace(path, loaded);
    return loaded;
}

// The last part of the path, used as the asset's name: "Prefab/RoleCard" gives "RoleCard".
std::string StemOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

fs::path BuiltinResources::Find(const std::string& path,
                                std::initializer_list<const char*> extensions) const {
    if (path.empty()) {
        return {};
    }
    // Resource paths are relative and stay inside the folder.
    const fs::path relative(path);
    if (relative.is_absolute()) {
        return {};
    }
    // Checked part by part, so "a/../b" is refused but a name that merely contains two dots, such
    // as "a..b", is accepted.
    for (const fs::path& part : relative) {
        if (part == "..") {
            return {};
        }
    }
    std::error_code ec;
    // The order of the list is the priority: with both "bgm.wav" and "bgm.ogg" present,
    // LoadAudioClip gets the WAV. The extension is appended to the path and replaces nothing, so
    // "icon.v2" looks for "icon.v2.png". Passing `ec` makes a failed file check count as no match
    // where it would otherwise throw.
    for (const char* extension : extensions) {
        fs::path file = folder_ / (path + extension);
        if (fs::is_regular_file(file, ec)) {
            return file;
        }
    }
    return {};
}

engine::AudioClipPtr BuiltinResources::LoadAudioClip(const std::string& path) {
    return LoadCached(clips_, path, Find(path, {".wav", ".ogg"}), [&](std::vector<uint8_t> bytes) {
        return engine::ReadAudio(std::move(bytes), StemOf(path));
    });
}

engine::TexturePtr BuiltinResources::LoadTexture(const std::string& path) {
    return LoadCached(textures_, path, Find(path, {".png"}), [&](std::vector<uint8_t> bytes) {
        // Decoded when first drawn, as the content's pictures are.
        return engine::ReadPng(std::move(bytes), StemOf(path));
    });
}

// Has a cache of its own beside the texture's, because Sprite::Whole is to run once per path for
// callers to share one sprite. A null is kept too.
engine::SpritePtr BuiltinResources::LoadSprite(const std::string& path) {
    auto it = sprites_.find(path);
    if (it != sprites_.end()) {
        return it->second;
    }
    engine::TexturePtr texture = LoadTexture(path);
    engine::SpritePtr sprite = texture ? engine::Sprite::Whole(texture) : nullptr;
    sprites_.emplace(path, sprite);
    return sprite;
}

engine::SpritePtr BuiltinResources::FindSprite(const std::string& path) {
    auto it = found_.find(path);
    if (it != found_.end()) {
        return it->second;
    }
    engine::SpritePtr sprite = LoadSprite(path);
    if (!sprite) {
        // A file that is there but does not decode has been reported by the load.
        if (Find(path, {".png"}).empty()) {
            engine::Log::Error("sprite \"" + path + "\" not found: no file " +
                               (folder_ / (path + ".png")).string() + "; drawn as the placeholder");
        }
        sprite = MissingSprite();
    }
    // The placeholder is stored only in found_, so LoadSprite still answers null for the same path
    // and its callers can tell that there is no picture.
    found_.emplace(path, sprite);
    return sprite;
}

engine::SpritePtr BuiltinResources::MissingSprite() {
    if (!missing_) {
        constexpr int kSide = 64, kSquare = 16;
        auto texture = std::make_shared<engine::Texture>();
        texture->name = "missing sprite";
        texture->width = texture->height = kSide;
        texture->rgba.resize(kSide * kSide * 4);
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                // 64 pixels in squares of 16 make a 4 by 4 board. Pixel (20, 5) is in square (1,
                // 0), sum 1, so black; pixel (20, 20) is in square (1, 1), sum 2, so magenta.
                const bool magenta = ((x / kSquare) + (y / kSquare)) % 2 == 0;
                uint8_t* pixel = &texture->rgba[(y * kSide + x) * 4];
                pixel[0] = magenta ? 255 : 0;
                pixel[1] = 0;
                pixel[2] = magenta ? 255 : 0;
                pixel[3] = 255;
            }
        }
        missing_ = engine::Sprite::Whole(std::move(texture));
    }
    return missing_;
}

engine::TemplatePtr BuiltinResources::LoadTemplate(const std::string& path) {
    return LoadCached(templates_, path, Find(path, {".json"}), [&](const auto& bytes) {
        const std::string text(bytes.begin(), bytes.end());
        return engine::TemplateAsset::Load(text, StemOf(path));
    });
}

engine::MaterialPtr BuiltinResources::LoadMaterial(const std::string& path) {
    return LoadCached(materials_, path, Find(path, {".mat"}), [&](const auto& bytes) {
        return engine::ParseMaterial(bytes, StemOf(path));
    });
}

}  // namespace luagame
