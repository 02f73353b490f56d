/*
 * Turns the tuning into the data the scenes share: catalogues of creatures and turtles, garden and
 * course pictures, and sounds. Garden and course pictures are drawn on the spot, while catalogue
 * pictures and sounds are stored as recipes that run when first needed. The shapes are checked
 * first, so a bad one stops the build before the garden and course pictures are drawn.
 * PrepareSounds can later run the sound recipes ahead of their first play.
 */
#include "scenes/game_data.hpp"

#include "art/art.hpp"
#include "art/home.hpp"
#include "home/garden_layout.hpp"
#include "sound/sounds.hpp"

namespace scenes {

// Everything is gathered in a local GameData and moved to `out` as the last step, so on failure
// `out` keeps what it held and only `error` changes.
bool MakeGameData(const Tuning& tuning, GameData& out, std::string& error) {
    GameData data;
    data.tuning = tuning;
    for (size_t i = 0; i < tuning.creatures.size(); ++i) {
        const CreatureLook& look = tuning.creatures[i];
        bool ok = false;
        art::BodyShape shape = art::ParseBodyShape(look.shape, ok);
        if (!ok) {
            error = "field \"creatures[" + std::to_string(i) + "].shape\" names no body shape: \"" +
                    look.shape + "\"";
            return false;
        }
        // A creature's pictures are most of the game's: they are made when first shown.
        const core::Color body = look.body, belly = look.belly;
        // The recipe runs long after this loop, so it captures copies of the shape and colours,
        // not a reference to `look`.
        data.characters.characterSprites.Add(
            [shape, body, belly] { return art::CreatureBody(shape, body, belly); });
        // Each pass adds one entry to all four creature lists, which keeps index i the same
        // creature in each. The braces follow the field order of CreatureEyes: shut, left (-1),
        // right (1).
        data.creatureEyes.Add([shape, body] {
            return CreatureEyes{art::CreatureEyesShut(shape, body),
                                art::CreatureEyesLooking(shape, -1),
                                art::CreatureEyesLooking(shape, 1)};
        });
        data.characters.characterNames.push_back(look.name);
        data.characters.characterColors.push_back(look.legs);
    }
    for (const TurtleLook& look : tuning.turtles) {
        const core::Color shell = look.shell, skin = look.skin;
        data.turtles.characterSprites.Add([shell, skin] { return art::Turtle(shell, skin); });
        data.turtles.characterNames.push_back(look.name);
        data.turtles.characterColors.push_back(look.skin);
    }
    GardenPictures& g = data.garden;
    g.floor = art::GardenFloor();
    // Level 0 has the floor, so ledges start at level 1 and are stored one slot down: level 1 goes
    // to ledge[0]. With three slots, kLevels can be 4 at most. A walkable range from -2 to 2 would
    // give a ledge 4.7 wide.
    for (int l = 1; l < home::Garden::kLevels; ++l) {
        const home::Garden::Range& r = home::Garden::kWalkable[l];
        g.ledge[l - 1] = art::GardenLedge(r.max - r.min + 0.7f);
    }
    g.ladder = art::Ladder(home::Garden::kLevelHeight + 0.1f);
    g.bush = art::GardenBush();
    g.food = art::Food();
    g.glow = art::LevelUpGlow();
    g.coin = art::GardenCoin();
    g.sky = art::GardenSky(7.0f);
    g.hills = art::GardenHills();
    g.leg = art::GardenLeg();
    CoursePictures& c = data.course;
    c.normalGround = art::NormalGround();
    c.closedGround = art::ClosedGround();
    c.hazardGround = art::HazardGround();
    c.signGround = art::SignGround();
    c.stepEdge = art::StepEdge();
    c.hillEdge = art::HillEdge();
    // Hazard colliders are scaled from these same tuning sizes, so picture and hit box change
    // together.
    c.smallSpike = art::Spike(tuning.smallSpike.width, tuning.smallSpike.height);
    c.largeSpike = art::Spike(tuning.largeSpike.width, tuning.largeSpike.height);
    c.coin = art::Coin();
    c.plant = art::Plant();
    c.perfectLine = art::PerfectLine();
    c.boulder = art::Boulder(0.45f);

    // Synthesised on first use (or by PrepareSounds): a start without a sound device makes none.
    GameSounds& s = data.sounds;
    using core::SoundClip;
    s.jump = SoundClip::Deferred("jump", sound::Jump);
    s.coin = SoundClip::Deferred("coin", sound::Coin);
    s.hit = SoundClip::Deferred("hit", sound::Hit);
    s.fall = SoundClip::Deferred("fall", sound::Fall);
    s.zap = SoundClip::Deferred("zap", sound::Zap);
    s.perfect = SoundClip::Deferred("perfect", sound::Perfect);
    s.bounce = SoundClip::Deferred("bounce", sound::Bounce);
    s.boulder = SoundClip::Deferred("boulder", sound::Boulder);
    s.countTick = SoundClip::Deferred("count_tick", sound::CountTick);
    s.button = SoundClip::Deferred("button", sound::Button);
    s.catchTune = SoundClip::Deferred("catch", sound::Catch);
    s.music = SoundClip::Deferred("music", sound::Music);
    out = std::move(data);
    return true;
}

void PrepareSounds(const GameSounds& sounds) {
    // The music first: a run starts it at once.
    for (const core::Sound& clip :
         {sounds.music, sounds.button, sounds.jump, sounds.bounce, sounds.coin, sounds.perfect,
          sounds.zap, sounds.hit, sounds.fall, sounds.boulder, sounds.countTick, sounds.catchTune})
        if (clip) clip->Samples();
}

}  // namespace scenes
