#pragma once

// The pictures of the home scene's menus and extras: the buttons' icons, the character menu's
// tiles, the pads' keys. UI pictures in pixels, y up, centred; white where the sprite tints.

#include "core/math.hpp"
#include "core/mesh.hpp"

namespace art {

// White icons in a px x px box, for tinting.
core::Image IconStore(float px);  // a market stall's awning over a counter
core::Image IconGift(float px);   // a present with a bow
core::Image IconInfo(float px);   // an "i" in a ring
core::Image IconCheck(float px);  // a tick
core::Image IconLock(float px);   // a padlock
core::Image IconArrow(float px);  // pointing right; turn the sprite for the other ways
core::Image IconGlobe(float px);  // a web address

// The character menu's tile behind a creature, white so the tint gives owned or locked.
core::Image MenuTile(float px);
// The check mark's badge: a green disc with a white tick, px across.
core::Image CheckBadge(float px);
// A round pad key, px across, light so the tint can dim it and white can light it.
core::Image PadKey(float px);
// The dark plate a store price sits on.
core::Image PriceTag(float w, float h);
// A framed poster of the credits, w x h, around a coloured field.
core::Image PosterFrame(float w, float h, core::Color field);

}  // namespace art
