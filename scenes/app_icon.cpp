#include "scenes/app_icon.hpp"

#include "art/art.hpp"
#include "core/render.hpp"
#include "scenes/scene_kit.hpp"

namespace scenes {

void BuildAppIcon(core::Engine& engine, const GameData& data, float px) {
    // A camera only for its clear colour: nothing behind the badge, so its corners stay clear.
    engine.CreateObject("camera").Add<core::Camera>(5.0f, art::kClear);
    core::GameObject& ui = engine.CreateUiRoot("icon");
    ui.SetLocalPosition({core::kScreenWidth / 2, core::kScreenHeight / 2, 0});
    ui.SetLocalScale({px / 512, px / 512, 1});
    Sprite(ui, "badge",
           core::MeshBuilder()
               .RoundedRect(0, 0, 480, 480, 110, art::kIconGround)
               .RoundedRect(0, -14, 440, 436, 92, kGreen)
               .Build());
    core::GameObject& portrait = Child(ui, "portrait", {0, 70, 0});
    portrait.SetLocalScale({330, 330, 1});
    const common::CharacterInfo& info = data.characters;
    const core::Color legs = info.characterColors.empty() ? kInk : info.characterColors[0];
    // Canvas y grows downward: the legs' tops sit just above the body's bottom.
    Sprite(portrait, "leg1", art::CreatureLeg(), {-0.12f, -0.02f, 0}, legs);
    Sprite(portrait, "leg2", art::CreatureLeg(), {0.12f, -0.02f, 0}, legs);
    if (info.Count() > 0) Sprite(portrait, "image", info.characterSprites[0]);
}

}  // namespace scenes
