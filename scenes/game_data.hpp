#pragma once

// Everything the scenes are built from, made once at start-up: the tuning, the creature
// catalogue with its pictures, and the synthesised sounds.

#include <string>

#include "common/character_info.hpp"
#include "core/platform.hpp"
#include "scenes/tuning.hpp"

namespace scenes {

struct GameSounds {
    core::Sound jump, coin, hit, fall, zap, perfect, bounce, boulder, countTick, button, catchTune,
        music;
};

// The pictures every clone of a course piece shares, made once rather than per clone.
struct CoursePictures {
    core::Image normalGround, closedGround, hazardGround, signGround, stepEdge, hillEdge,
        smallSpike, largeSpike, coin, plant, perfectLine, boulder;
};

// The garden's pictures, shared by every clone.
struct GardenPictures {
    core::Image floor, ledge[3], ladder, bush, food, glow, coin, sky, hills, leg;
};

// A creature's eye overlays, drawn over its body while it blinks or looks about.
struct CreatureEyes {
    core::Image shut, lookLeft, lookRight;
};

struct GameData {
    Tuning tuning;
    common::CharacterInfo characters;
    common::MadeOnUse<CreatureEyes> creatureEyes;  // by creature index, made when first shown
    // The turtle catalogue: the same three lists, indexed by turtle index (the picture is the
    // whole turtle, the colour its skin).
    common::CharacterInfo turtles;
    GameSounds sounds;
    CoursePictures course;
    GardenPictures garden;
};

// Builds the pictures and sounds for the tuning; false with `error` for an unknown body shape.
// The sounds are synthesised on first use.
bool MakeGameData(const Tuning& tuning, GameData& out, std::string& error);
// Synthesises every sound now (safe on a worker thread while the game starts).
void PrepareSounds(const GameSounds& sounds);

}  // namespace scenes
