#pragma once
// The engine's UI and audio types as Lua classes: handle traits for the components and
// the value classes that carry assets and event records to scripts. Host code that
// pushes these (event relays passing a PointerEventData, loaders passing sprites or
// clips) includes this header.

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/bundle/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "luahost/engine/EngineHandles.h"

namespace luahost {

template <>
struct HandleTraits<engine::RectTransform> : EngineObjectHandle<engine::RectTransform> {};
template <>
struct HandleTraits<engine::Canvas> : EngineObjectHandle<engine::Canvas> {};
template <>
struct HandleTraits<engine::CanvasGroup> : EngineObjectHandle<engine::CanvasGroup> {};
template <>
struct HandleTraits<engine::Graphic> : EngineObjectHandle<engine::Graphic> {};
template <>
struct HandleTraits<engine::Image> : EngineObjectHandle<engine::Image> {};
template <>
struct HandleTraits<engine::Text> : EngineObjectHandle<engine::Text> {};
template <>
struct HandleTraits<engine::Button> : EngineObjectHandle<engine::Button> {};
template <>
struct HandleTraits<engine::ScrollRect> : EngineObjectHandle<engine::ScrollRect> {};
template <>
struct HandleTraits<engine::EventTrigger> : EngineObjectHandle<engine::EventTrigger> {};
template <>
struct HandleTraits<engine::LayoutGroup> : EngineObjectHandle<engine::LayoutGroup> {};
template <>
struct HandleTraits<engine::AudioSource> : EngineObjectHandle<engine::AudioSource> {};
template <>
struct HandleTraits<engine::AudioListener> : EngineObjectHandle<engine::AudioListener> {};

// Assets as Lua values: they share the decoded data, never copy it. An empty one never
// reaches a script (nil is pushed instead).
struct LuaSprite {
    engine::SpritePtr sprite;
};
struct LuaTexture {
    engine::TexturePtr texture;
};
struct LuaAudioClip {
    engine::AudioClipPtr clip;
};

}  // namespace luahost
