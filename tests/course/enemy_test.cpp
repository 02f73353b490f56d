/*
 * Checks the beetle that walks a hill step: EnemyMove paces it between two bounds, and EnemyDie
 * decides what a contact with the player does. A player who is jumping defeats it, which stops the
 * walk, plays the death animation and shakes the camera; one who is not jumping ends the run, even
 * if the beetle is already defeated. The fixture places the player by hand and lets a physics
 * frame report the contact. The last tests repeat the walk and the defeat with the enemy ground
 * built from the scene data.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "core/animator.hpp"
#include "core/engine.hpp"
#include "core/physics.hpp"
#include "core/progress_store.hpp"
#include "course/enemy_die.hpp"
#include "course/enemy_move.hpp"
#include "course/ground_layout.hpp"
#include "course/tags.hpp"
#include "run/cam_follow.hpp"
#include "run/manager_game.hpp"
#include "run/player_controller.hpp"
#include "scenes/hazard_parts.hpp"
#include "scenes/scene_kit.hpp"
#include "tests/run/run_fixture.hpp"

namespace course {
namespace {

constexpr float kFrame = 1.0f / 60;

// ---- EnemyMove ----

struct WalkCase {
    float startX;
    bool moveLeft;
    int firstTurnFrame;  // -1: only after walking to the far bound
};

class EnemyMoveTest : public ::testing::TestWithParam<WalkCase> {
  protected:
    core::MemoryStore store;
    core::NullAudioBackend audio;
    core::Engine engine{store, audio, 1};
};

TEST_P(EnemyMoveTest, WalksBetweenItsBoundsAndFlipsOnceAtEach) {
    const WalkCase c = GetParam();
    constexpr float kSpeed = 1.2f, kBound = 1.7f;
    EnemyMove* move = nullptr;
    engine.RegisterScene(0, "t", [&](core::Engine& e) {
        core::GameObject& ground = e.CreateObject("enemyGround");
        ground.SetLocalPosition({0, 5.6f, 0});
        core::GameObject& enemy = e.CreateObject("enemy", &ground);
        enemy.SetLocalPosition({c.startX, course::kWalkHeight, 0});
        // The starting scale has to agree with moveLeft, because the loop compares the two from
        // the first frame on, before any turn.
        enemy.SetLocalScale({c.moveLeft ? -1.0f : 1.0f, 1, 1});
        move = &enemy.Add<EnemyMove>();
        move->leftBoun = -kBound;
        move->rightBoun = kBound;
        move->moveLeft = c.moveLeft;
        move->speed = kSpeed;
    });
    engine.LoadSceneNow(0);
    core::GameObject& enemy = move->gameObject();
    int turns = 0;
    for (int frame = 1; frame <= 60 * 15; ++frame) {
        // Direction and position are read before the frame because the turn comes after the step:
        // in the frame of a turn the beetle still moves the old way and ends just past the bound,
        // by at most 1.2 / 60 = 0.02 when it came from inside.
        const bool left = move->moveLeft;
        const float x = enemy.position().x;
        engine.Frame(kFrame, {});
        EXPECT_NEAR(enemy.position().x - x, (left ? -kSpeed : kSpeed) * kFrame, 1e-4);
        // It always faces the way it walks: the flip comes with the turn, never without one.
        EXPECT_EQ(enemy.localScale().x < 0, move->moveLeft) << frame;
        if (move->moveLeft == left) continue;
        if (left) {
            EXPECT_LT(enemy.position().x, -kBound);
        } else {
            EXPECT_GT(enemy.position().x, kBound);
        }
        if (turns == 0 && c.firstTurnFrame > 0) {
            EXPECT_EQ(frame, c.firstTurnFrame);
        }
        if (turns == 0 && c.firstTurnFrame < 0) {
            EXPECT_GT(std::fabs(enemy.position().x - c.startX), kBound) << "walked all the way";
        }
        ++turns;
    }
    // In 15 s at 1.2 it walks 18 units. The longest first leg, from 2.5 to -1.7, takes 4.2, and
    // four more legs of 3.4 bring that to 17.8, so the fifth turn only just fits. A shorter run or
    // a lower speed would fail here.
    EXPECT_GE(turns, 5);
}

// Only the bound ahead counts. At 2.5 and walking right the beetle turns in its first frame, but
// at 2.5 and walking left it goes on to -1.7, although it starts outside the right bound.
INSTANTIATE_TEST_SUITE_P(Starts, EnemyMoveTest,
                         ::testing::Values(WalkCase{0, false, -1}, WalkCase{0, true, -1},
                                           WalkCase{2.5f, false, 1},  // beyond, walking out
                                           WalkCase{2.5f, true, -1},  // beyond, walking back
                                           WalkCase{-2.5f, true, 1}, WalkCase{-2.5f, false, -1}));

// ---- EnemyDie ----

// A beetle, a player whose controller only answers `isJumping`, a camera and a manager that
// only ends runs.
class EnemyDieTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine.RegisterScene(0, "t", [this](core::Engine& e) {
            core::GameObject& m = e.CreateObject("gameManager");
            manager = &m.Add<run::ManagerGame>();
            m.SetActive(false);

            core::GameObject& c = e.CreateObject("camera");
            c.SetLocalPosition({0, 4, -10});
            cam = &c.Add<run::CamFollow>();
            cam->follow = false;

            core::GameObject& p = e.CreateObject("player");
            p.tag = tags::kPlayer;
            p.SetLocalPosition({-1.5f, course::kWalkHeight, 0});
            core::Collider::Box(p, {.size = {0.46f, 0.52f}, .offset = {0, -0.12f}, .moving = true});
            player = &p.Add<run::PlayerController>();
            // With the controller off, the player moves only when a test places it, and isJumping
            // keeps the value the test gave it.
            player->SetEnabled(false);
            manager->player = player;

            core::GameObject& enemy = e.CreateObject("enemy");
            enemy.tag = tags::kEnemy;
            enemy.SetLocalPosition({1.5f, course::kWalkHeight, 0});
            core::Collider::Box(enemy,
                                {.size = {0.5f, 0.36f}, .offset = {0, -0.24f}, .moving = true});
            move = &enemy.Add<EnemyMove>();
            move->leftBoun = -1.7f;
            move->rightBoun = 1.7f;
            move->speed = 1.2f;
            anim = &enemy.Add<core::Animator>();
            anim->states["EnemyWalk"] = {0.4f, true, nullptr};
            anim->states["EnemyDie"] = {0.3f, false, nullptr};
            anim->defaultState = "EnemyWalk";
            die = &enemy.Add<EnemyDie>();
            die->anim = anim;
            die->move = move;
            die->player = player;
            die->cam = cam;
            die->gameMan = manager;
        });
        engine.LoadSceneNow(0);
        engine.Frame(kFrame, {});
    }
    // Puts the player on the beetle and runs the frame whose physics reports the contact.
    void Touch() {
        // Both stand at the same height, where the boxes overlap from 0.38 to 0.06 below their
        // centres. The beetle may still walk 0.02 in this frame, far less than the 0.48 sideways
        // at which the boxes would part.
        core::Vec3 at = die->gameObject().position();
        player->gameObject().SetPosition({at.x, at.y, 0});
        engine.Frame(kFrame, {});
    }
    void Part() {
        // The beetle keeps to about 1.7 either side of the middle, so x -3 is clear of it. The
        // frame lets physics see them apart before the next Touch.
        player->gameObject().SetPosition({-3, course::kWalkHeight, 0});
        engine.Frame(kFrame, {});
    }
    // The end of a run shows in the player object being switched off.
    bool GameOver() const { return !player->gameObject().activeSelf(); }

    core::MemoryStore store;
    core::NullAudioBackend audio;
    core::Engine engine{store, audio, 1};
    run::ManagerGame* manager = nullptr;
    run::CamFollow* cam = nullptr;
    run::PlayerController* player = nullptr;
    EnemyMove* move = nullptr;
    core::Animator* anim = nullptr;
    EnemyDie* die = nullptr;
};

TEST_F(EnemyDieTest, LandingOnItInAJumpDefeatsItWithACameraShake) {
    player->isJumping = true;
    const float x = move->gameObject().position().x;
    Touch();
    EXPECT_TRUE(die->died);
    EXPECT_FALSE(move->enabled()) << "it stops walking";
    EXPECT_EQ(anim->currentState(), "EnemyDie");
    EXPECT_LT(anim->stateTime(), 2 * kFrame) << "played from its beginning";
    EXPECT_EQ(cam->followSpeed, 20) << "the camera shakes";
    EXPECT_FALSE(GameOver());
    for (int i = 0; i < 30; ++i) engine.Frame(kFrame, {});
    // x was read before Touch, and the beetle takes one last step in that frame before the contact
    // stops it, hence the single 1.2 * kFrame.
    EXPECT_NEAR(move->gameObject().position().x, x + 1.2f * kFrame, 1e-4) << "it stays put";
    EXPECT_EQ(cam->followSpeed, 5) << "the shake is over";
}

TEST_F(EnemyDieTest, TouchingItOnTheGroundEndsTheRun) {
    player->isJumping = false;
    Touch();
    EXPECT_TRUE(GameOver());
    EXPECT_FALSE(die->died);
    EXPECT_TRUE(move->enabled());
    EXPECT_EQ(anim->currentState(), "EnemyWalk");
}

// Defeat does not take the beetle out of play: its contact is still judged by isJumping at that
// moment. Part comes between the touches so that the second is a new contact.
TEST_F(EnemyDieTest, ADefeatedEnemyStillEndsTheRunOfAPlayerWalkingIntoIt) {
    player->isJumping = true;
    Touch();
    ASSERT_TRUE(die->died);
    Part();
    player->isJumping = false;
    Touch();
    EXPECT_TRUE(GameOver());
}

TEST_F(EnemyDieTest, OnlyThePlayerCounts) {
    core::GameObject& stone = engine.CreateObject("boulder");
    stone.tag = tags::kDie;
    core::Collider::Circle(stone, {.radius = 0.4f, .moving = true});
    // The stone lies right on the beetle, which walks only 0.1 in the five frames, so they overlap
    // throughout and the lack of a reaction is not for want of contact.
    stone.SetPosition(die->gameObject().position());
    for (int i = 0; i < 5; ++i) engine.Frame(kFrame, {});
    EXPECT_FALSE(die->died);
    EXPECT_FALSE(GameOver());
    EXPECT_TRUE(move->enabled());
}

// ---- the enemy ground of the scene data ----

class EnemyGroundTest : public EnemyDieTest {
  protected:
    void SetUp() override {
        // The base set-up comes first because the template is handed its player, camera and
        // manager. Its own beetle is then switched off, so that a contact or a game over can come
        // only from the one in the scene data.
        EnemyDieTest::SetUp();
        die->gameObject().SetActive(false);  // only the scene data's beetle here
        const scenes::GameData& data = run::fixture::SharedGameData();
        prefab =
            scenes::EnemyGroundTemplate(data, scenes::MakeCourseExtras(), {player, cam, manager});
        ground = &engine.Instantiate(prefab, {0, 1.4f, 0.1f});
        beetle = ground->GetInChildren<EnemyDie>();
        ASSERT_NE(beetle, nullptr);
        // The player waits on the step below, out of the way.
        player->gameObject().SetPosition({0, course::kWalkHeight, 0});
        engine.Frame(kFrame, {});
    }
    core::Template prefab;
    core::GameObject* ground = nullptr;
    EnemyDie* beetle = nullptr;
};

TEST_F(EnemyGroundTest, TheBeetleWalksItsStepFacingTheWayItGoes) {
    const scenes::GameData& data = run::fixture::SharedGameData();
    EXPECT_EQ(ground->tag, tags::kHillGround);
    core::GameObject& enemy = beetle->gameObject();
    EXPECT_NEAR(enemy.position().y - ground->position().y, course::kWalkHeight, 1e-5);
    float lo = 0, hi = 0;
    for (int i = 0; i < 60 * 12; ++i) {
        engine.Frame(kFrame, {});
        lo = std::min(lo, enemy.position().x);
        hi = std::max(hi, enemy.position().x);
        EXPECT_EQ(enemy.localScale().x < 0, beetle->move->moveLeft);
    }
    const float bound = data.tuning.course.enemyBound,
                step = data.tuning.course.enemySpeed * kFrame;
    // The turn follows the step that crosses the bound, so the extremes may lie up to one step
    // beyond it.
    EXPECT_NEAR(lo, -bound, step + 1e-4);
    EXPECT_NEAR(hi, bound, step + 1e-4);
    EXPECT_FALSE(GameOver()) << "the step below is out of its reach";
}

TEST_F(EnemyGroundTest, AJumpThroughItsFeetDefeatsIt) {
    // The player rises from the step below into the walking beetle.
    core::GameObject& p = player->gameObject();
    p.SetPosition({beetle->gameObject().position().x, course::kWalkHeight, 0});
    player->isJumping = true;
    for (int i = 0; i < 12 && !beetle->died; ++i) {
        // Each frame lifts the player by 14 / 60, about 0.23, so twelve frames cover 2.8, twice
        // the 1.4 between the steps. The loop ends at the defeat, before the player travels
        // further.
        p.SetPosition({p.position().x, p.position().y + 14 * kFrame, 0});
        engine.Frame(kFrame, {});
    }
    EXPECT_TRUE(beetle->died);
    EXPECT_FALSE(GameOver());
    EXPECT_EQ(beetle->anim->currentState(), "EnemyDie");
    // Flat on its back now: the walking body is hidden, the flattened one shows.
    core::GameObject* look = beetle->gameObject().child(0);
    // Stays false if no child is named flat, so the test fails then too.
    bool flatShown = false;
    for (int i = 0; i < look->childCount(); ++i)
        if (look->child(i)->name == "flat") flatShown = look->child(i)->activeSelf();
    EXPECT_TRUE(flatShown);
}

}  // namespace
}  // namespace course
