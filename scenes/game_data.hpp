#pragma once

// Everything the scenes are built from, made once at start-up: the tuning, the creature
// catalogue with its pictures, and the synthesised sounds.

#include <string>

#include "core/platform.hpp"
#include "run/character_info.hpp"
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

struct GameData {
    Tuning tuning;
    run::CharacterInfo characters;
    GameSounds sounds;
    CoursePictures course;
};

// Builds the pictures and sounds for the tuning; false with `error` for an unknown body shape.
// The sounds are synthesised on first use.
bool MakeGameData(const Tuning& tuning, GameData& out, std::string& error);
// Synthesises every sound now (safe on a worker thread while the game starts).
void PrepareSounds(const GameSounds& sounds);

}  // namespace scenes
