#pragma once
// The application's built-in resources: the folder "Resources" of the packaged content,
// loaded by path without extension ("bgm", "Prefab/RoleCard", "Texture/RO_lv0") and kept
// for the whole run, so every load of a path gives the same object. Reached by components
// through their scene (scene.Service<BuiltinResources>()).
//
// A path that names no file is an empty result without a message (FindSprite logs it);
// a file that cannot be read or decoded is an empty result with a logged error naming it.

#include <filesystem>
#include <map>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/bundle/Material.h"
#include "engine/bundle/TemplateAsset.h"
#include "engine/bundle/Texture.h"

namespace luagame {

class BuiltinResources {
public:
    static constexpr const char* kFolderName = "Resources";

    // `folder` is the resources folder itself.
    explicit BuiltinResources(std::filesystem::path folder) : folder_(std::move(folder)) {}

    // "<path>.wav" or "<path>.ogg".
    engine::AudioClipPtr LoadAudioClip(const std::string& path);
    // "<path>.png".
    engine::TexturePtr LoadTexture(const std::string& path);
    // The whole texture as a sprite.
    engine::SpritePtr LoadSprite(const std::string& path);
    // LoadSprite for what is drawn: a path that gives no picture gives the placeholder
    // instead (magenta and black squares, not to be taken for art), and the first time
    // for each path one error says what was asked for and where it was looked for.
    engine::SpritePtr FindSprite(const std::string& path);
    // The placeholder of FindSprite.
    engine::SpritePtr MissingSprite();
    // "<path>.json": a scene-object template.
    engine::TemplatePtr LoadTemplate(const std::string& path);
    // "<path>.mat".
    engine::MaterialPtr LoadMaterial(const std::string& path);

    const std::filesystem::path& folder() const { return folder_; }

private:
    // The file for `path` with one of the extensions, or empty; refuses paths that leave
    // the folder.
    std::filesystem::path Find(const std::string& path,
                               std::initializer_list<const char*> extensions) const;

    std::filesystem::path folder_;
    std::map<std::string, engine::AudioClipPtr> clips_;
    std::map<std::string, engine::TexturePtr> textures_;
    std::map<std::string, engine::SpritePtr> sprites_;
    std::map<std::string, engine::TemplatePtr> templates_;
    std::map<std::string, engine::MaterialPtr> materials_;
    std::map<std::string, engine::SpritePtr> found_;  // FindSprite's answers
    engine::SpritePtr missing_;
};

}  // namespace luagame
