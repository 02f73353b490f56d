#pragma once

// The run's tuning values and the creature catalogue, read from one data file and checked
// field by field: a missing or mistyped field is an error that names it.

#include <string>
#include <vector>

#include "core/math.hpp"

namespace scenes {

struct CreatureLook {
    std::string name;
    std::string shape;  // a body shape of the art recipes
    core::Color body, belly, legs;
};

// A garden turtle: a name, its shell and its skin.
struct TurtleLook {
    std::string name;
    core::Color shell, skin;
};

struct SpikeSize {
    float width = 0, height = 0;
};

// The moving course: flags, slot spikes, hazards, enemies and props.
struct CourseTuning {
    float flagOffsetFromGround = 0;  // a flag's height above its normal ground
    float flagX = 0;                 // the flags stand at -flagX and +flagX
    float spikeScales[4] = {};       // slot spike scale below 30, to 44, to 59, from 60 points
    float movingSpikeSpeed = 0;
    float patternInterval = 0;
    float shakingInterval = 0;
    float shakingInterval2 = 0;
    float crazyInterval = 0;
    float enemySpeed = 0;
    float enemyBound = 0;     // enemies walk between -enemyBound and +enemyBound
    float propRollSpeed = 0;  // degrees per frame
    float plantParticleDuration = 0;
};

struct Tuning {
    // The player.
    float moveSpeed = 0;
    float jumpSpeed = 0;
    bool moveLeft = false;
    int leafParticles = 0;
    // The course.
    float distanceToNextSpawn = 0;
    float delayStart = 0;
    float stepHalfWidth = 0;  // where a step's limits stand
    int startingGrounds = 0;
    SpikeSize smallSpike, largeSpike;
    // The camera.
    float orthographicSize = 0;
    int followSpeed = 0;
    float disablerBelowView = 0;  // how far below the view the boulders' marker rides
    CourseTuning course;
    // The catalogue, indexed by creature index.
    std::vector<CreatureLook> creatures;
    // The turtle catalogue, indexed by turtle index; the garden holds one of each.
    std::vector<TurtleLook> turtles;
};

// Parses the JSON text; on failure returns false with `error` naming the field.
bool ParseTuning(const std::string& text, Tuning& out, std::string& error);
// Reads and parses a file; the error names the file too.
bool LoadTuning(const std::string& path, Tuning& out, std::string& error);
// Where the game's data file lives.
std::string DefaultTuningPath();

}  // namespace scenes
