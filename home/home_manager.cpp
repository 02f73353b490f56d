/*
 * Brings the garden up from the saved progress and then answers taps in it. Start spawns the owned
 * creatures, switches on the owned turtles, hangs the coins still to be collected and queues what
 * the narrator says about a new catch. Update then runs the greeting, drops feeding lines that no
 * longer apply and turns a tap into a collected coin or an information box. The saved narration
 * stage steers both the lessons and whether the play button works. Progress is saved before an
 * animation shows it, so the waits in the sequences hold nothing that could be lost.
 */
#include "home/home_manager.hpp"

#include <algorithm>

#include "common/save_keys.hpp"
#include "common/saved_count.hpp"
#include "core/physics.hpp"
#include "core/progress_store.hpp"
#include "core/render.hpp"
#include "course/tags.hpp"
#include "home/character_movement.hpp"
#include "home/garden_layout.hpp"
#include "home/tags.hpp"
#include "home/turtle_movement.hpp"
#include "onboarding/narration.hpp"
#include "services/google_services_manager.hpp"

namespace home {

namespace {

constexpr const char* kNoManager = "No Ad Manager, Please start from home!";
// The narrator waits until the intro has brought the manager's object down into the garden.
constexpr float kNarratorBelow = -1.2f;
constexpr int kCreatureCoin = 50;
constexpr int kTurtleCoin = 300;

const std::vector<std::string> kGreeting{
    "Hi there, welcome to Tumblet! ", "Here's your garden.", "It looks a bit empty huh?",
    "No worries, let's go and find some Tumblets.", "Hit that play button and follow me!"};
const std::vector<std::string> kFeedingLesson{
    "Phew.. all those running made us hungry.", "Oh look! It's Feeding Time.",
    "My favourite part of the day!", "Tap on the feed button to feed us."};
const std::vector<std::string> kStoreLesson{
    "19 more Tumblets are still lost somewhere up the hill!",
    "Oh help me find them before something bad happens...", "Us Tumblets give out 50 coins each.",
    "Use these coins to buy Rare Turtles from the store!"};
// Queued alone by StartGame; the same sentence also ends the feeding lesson.
constexpr const char* kFeedFirst = "Tap on the feed button to feed us.";

void SetText(const core::Ref<core::Label>& label, const std::string& text) {
    if (label) label->text = text;
}

}  // namespace

void HomeManager::PlayTap() {
    if (tapSound) tapSound->Play();
}

// Claims the only window slot, or returns false when it is taken. A caller that gets true must
// release it with WindowClosed when its window goes, or no other window can open and taps stay
// covered.
bool HomeManager::TryOpenWindow() {
    if (windowOpened_) return false;
    windowOpened_ = true;
    return true;
}

// Replaces whatever was queued and starts again at the first sentence; unread lines are dropped.
// It does not show the narrator, so callers activate it themselves.
void HomeManager::QueueSentences(std::vector<std::string> sentences) {
    if (!narration) {
        engine().log().Warning("The home scene has no narrator; nothing is said.");
        return;
    }
    narration->lineCount = 0;
    narration->sentences = std::move(sentences);
}

// ---- start-up ----

void HomeManager::Start() {
    core::ProgressStore& store = engine().store();
    // The announced catch is cleared together with the stage its lesson moves on.
    core::ProgressStore::Transaction startUp(store);
    engine().clock().targetFrameRate = 60;
    engine().clock().timeScale = 1;
    // The first creature is owned from the start, two points in (level 2).
    if (!store.HasKey(keys::Character(0))) store.SetInt(keys::Character(0), 2);
    SetText(coinCountText, std::to_string(store.GetInt(keys::kCoinCount)));
    loadUnlockedCharacters();
    loadUnlockedTurtles();

    // Creature 0 is never announced: it is owned from the start, and 0 also stands for no catch.
    int caught = store.GetInt(keys::kCaught);
    if (caught > 0) {
        int stage = store.GetInt(keys::kNarration);
        if (!info || caught >= info->Count()) {
            engine().log().Warning("Caught names creature " + std::to_string(caught) +
                                   ", which the catalogue does not hold; nothing to announce.");
        } else {
            std::vector<std::string> lines;
            lines.push_back((engine().random().RandomInt(0, 2) == 1 ? "Awesome! You've caught "
                                                                    : "Yay! You've caught ") +
                            info->characterNames[caught]);
            if (stage == keys::narration::kFirstCatch)
                lines.insert(lines.end(), kFeedingLesson.begin(), kFeedingLesson.end());
            if (stage == keys::narration::kFed) {
                lines.insert(lines.end(), kStoreLesson.begin(), kStoreLesson.end());
                // Moving the stage on here means the store lesson is queued for one catch only;
                // later catches get just the first line.
                store.SetInt(keys::kNarration, keys::narration::kDone);
            }
            QueueSentences(std::move(lines));
            if (narrator) narrator->SetActive(true);
        }
        // Cleared also when the catalogue does not hold the creature, so neither the announcement
        // nor the warning repeats at the next start.
        store.SetInt(keys::kCaught, 0);
    }

    HomeSession& s = Session();
    // The session flag keeps the splash and intro from playing again when the scene is loaded
    // later in the same session.
    if (!s.splashScreenShown) {
        if (splashScreen) splashScreen->SetActive(true);
        if (introAnim) introAnim->SetEnabled(true);
        StartSequence(DisableIntroAnim());
        s.splashScreenShown = true;
    }
}

void HomeManager::loadUnlockedCharacters() {
    core::ProgressStore& store = engine().store();
    charactersUnlocked.clear();
    int count = info ? info->Count() : 0;
    for (int i = 0; i < count; ++i) {
        if (!store.HasKey(keys::Character(i))) continue;
        // Recorded before the template check: the feed timer hands out as many coins as this list
        // is long, whether or not a clone could be made. The index also sets the clone's depth, so
        // creature 5 stands at z -0.1 and no two share a depth.
        charactersUnlocked.push_back(i);
        if (!characterToSpawn) continue;
        // Clone, then dress the clone: it starts (and reads its experience) next frame.
        core::GameObject& clone =
            engine().Instantiate(characterToSpawn, {0, 0, static_cast<float>(i) * -0.02f});
        clone.SetActive(true);
        auto* creature = clone.Get<CharacterMovement>();
        if (!creature) continue;
        creature->index = i;
        if (creature->body) creature->body->image = info->characterSprites[i];
        if (creature->leg1) creature->leg1->color = info->characterColors[i];
        if (creature->leg2) creature->leg2->color = info->characterColors[i];
        characters.emplace_back(creature);
    }
    // Both calls walk the characters list, so they must follow the loop that fills it.
    setCharactersSize(false);
    setupCoinCollectIndicator();
}

// Turtles are not cloned: they already stand in the scene, and the owned ones are switched on. The
// position in the list is the number in the save key, so reordering the list would change which
// turtle a player owns.
void HomeManager::loadUnlockedTurtles() {
    turtlesUnlocked.clear();
    for (size_t i = 0; i < turtles.size(); ++i) {
        if (!engine().store().HasKey(keys::Turtle(static_cast<int>(i)))) continue;
        if (turtles[i]) turtles[i]->gameObject().SetActive(true);
        turtlesUnlocked.push_back(static_cast<int>(i));
    }
}

void HomeManager::setCharactersSize(bool glow) {
    for (const auto& c : characters)
        if (c) c->SetLevelAndSize(glow);
}

// ---- coins ----

void HomeManager::setupCoinCollectIndicator() {
    core::ProgressStore& store = engine().store();
    // An indicator is hung where it is, then moves with its owner.
    auto hang = [this](const core::Template& prefab, core::GameObject& owner) {
        core::GameObject& clone = engine().Instantiate(prefab, owner.position());
        clone.SetParent(&owner);
        clone.SetActive(true);
        return core::Ref<core::GameObject>(clone);
    };
    // A working copy: the saved count falls only when a coin is collected, so coins left hanging
    // are hung again at the next start. With 5 creatures and a count of 2, the first two without
    // an indicator get one. A creature that already has one is skipped without using up the count.
    int c = store.GetInt(keys::kCharacterToCollect);
    for (const auto& creature : characters) {
        if (c < 1) break;
        if (!creature || creature->toCollect || !toCollect) continue;
        creature->toCollect = hang(toCollect, creature->gameObject());
        --c;
    }
    int t = store.GetInt(keys::kTurtleToCollect);
    for (size_t i = 0; i < turtles.size(); ++i) {
        if (t < 1) break;
        const auto& turtle = turtles[i];
        if (!turtle || turtle->toCollect || !toCollect200) continue;
        // The list also holds turtles not owned yet, which must not use up the count.
        if (!store.HasKey(keys::Turtle(static_cast<int>(i)))) continue;
        turtle->toCollect = hang(toCollect200, turtle->gameObject());
        --t;
    }
}

core::Sequence HomeManager::CollectCoin(core::Ref<core::GameObject> obj, int amount,
                                        bool isTurtle) {
    if (!obj) co_return;
    // A second tap on the same coin finds nothing.
    if (auto* area = obj->Get<core::Collider>()) area->SetEnabled(false);
    if (auto* control = obj->Get<core::Button>()) control->SetEnabled(false);
    if (auto* anim = obj->Get<core::Animator>()) anim->SetEnabled(true);
    core::ProgressStore& store = engine().store();
    const char* counter = isTurtle ? keys::kTurtleToCollect : keys::kCharacterToCollect;
    {
        // Paid in the same transaction that takes the coin away, so neither a kill nor leaving
        // the garden during the fly-in loses it; the label catches up when the coin arrives.
        core::ProgressStore::Transaction collect(store);
        store.SetInt(counter, common::AddToCount(store.GetInt(counter), -1));
        store.SetInt(keys::kCoinCount, common::AddToCount(store.GetInt(keys::kCoinCount), amount));
    }
    co_await core::Wait(0.3);
    // Read back from the store rather than adding the amount to the label, so overlapping coins
    // stay right: with 100 saved and two 50 coins tapped within 0.3 seconds, the first to arrive
    // already shows 200.
    SetText(coinCountText, std::to_string(store.GetInt(keys::kCoinCount)));
    co_await core::Wait(1.5);
    // The coin is a child of its indicator, so destroying the parent removes both. The reference
    // is checked again because the coin may have gone during the waits.
    if (obj && obj->parent()) engine().Destroy(*obj->parent());
}

// ---- each frame ----

void HomeManager::DropStaleFeedingLines(int stage) {
    if (stage == keys::narration::kFirstCatch || !narration || !narrator || !narrator->activeSelf())
        return;
    // Fed while the lesson was being read: what is left of it would ask for it again.
    std::vector<std::string>& lines = narration->sentences;
    // The lesson's first line is left out of the match because it does not ask for feeding.
    const auto stale = [](const std::string& line) {
        return line == kFeedFirst || std::find(kFeedingLesson.begin() + 1, kFeedingLesson.end(),
                                               line) != kFeedingLesson.end();
    };
    // Stops when no line follows the current one, which also keeps the iterator below inside the
    // list.
    if (narration->lineCount < 0 || narration->lineCount + 1 >= static_cast<int>(lines.size()))
        return;
    // The line being read stays; only later ones go. After a catch the list is the announcement
    // and four lesson lines: with lineCount 1, the three after it are erased and two remain.
    lines.erase(std::remove_if(lines.begin() + narration->lineCount + 1, lines.end(), stale),
                lines.end());
}

void HomeManager::Update() {
    core::ProgressStore& store = engine().store();
    float y = gameObject().position().y;
    if (store.GetInt(keys::kNarration) == keys::narration::kNewPlayer) {
        HomeSession& s = Session();
        if (!s.playedNaration && y < kNarratorBelow && narrator && !narrator->activeSelf()) {
            QueueSentences(kGreeting);
            narrator->SetActive(true);
            store.SetInt(keys::kNarration, keys::narration::kNewPlayer);
            s.playedNaration = true;
        }
        if (narrator) {
            bool unread =
                narration && narration->lineCount < static_cast<int>(narration->sentences.size());
            // Shown only while the garden is in place and lines are left: with five sentences,
            // lineCount 4 still shows the narrator and 5 hides it.
            narrator->SetActive(y < kNarratorBelow && unread);
        }
    }

    DropStaleFeedingLines(store.GetInt(keys::kNarration));

    // Taps reach the controls before this runs: a window up at the last frame covered this tap.
    bool covered = windowOpened_ || windowCovered_;
    // Must run each frame, before the return for no tap, or it would hold an old state. If a
    // button closes the window on this tap, windowOpened_ is already false here, but
    // windowCovered_ still holds true from the last frame.
    windowCovered_ = windowOpened_;
    if (!engine().input().tapBegan) return;
    // Any tap closes the box, even one on a window. Tapping another creature closes it here, and
    // ShowCharacterInfo opens it again 0.1 seconds later.
    if (infoBox && infoBox->activeSelf()) infoBox->SetActive(false);
    // A tap on a window is not meant for a coin or a creature behind it, also when its button
    // has just closed the window.
    if (covered || !engine().mainCamera()) return;
    core::GameObject* hit = engine().HitTest(engine().ScreenToWorld(engine().input().tapPosition));
    if (!hit) return;
    core::Ref<core::GameObject> tapped(hit);
    if (hit->tag == tags::kCollectCoin) {
        StartSequence(CollectCoin(tapped, kCreatureCoin, false));
        PlayTap();
    }
    if (hit->tag == tags::kCollect200Coin) {
        StartSequence(CollectCoin(tapped, kTurtleCoin, true));
        PlayTap();
    }
    if (hit->tag == tags::kPlayer) {
        StartSequence(ShowCharacterInfo(tapped));
        PlayTap();
    }
}

core::Sequence HomeManager::ShowCharacterInfo(core::Ref<core::GameObject> selected) {
    // The tapped body is a child of the garden creature.
    CharacterMovement* creature =
        selected && selected->parent() ? selected->parent()->Get<CharacterMovement>() : nullptr;
    if (!creature || !info || creature->index < 0 || creature->index >= info->Count()) co_return;
    int i = creature->index;
    SetText(infoName, info->characterNames[i]);
    SetText(infoLevel, "Lvl " + std::to_string(creature->level));
    // The bar's width is the share of the level gained: 30 of 120 gives 0.25. Without a positive
    // expMax the division is skipped and the bar keeps its last width.
    if (infoExpBar && creature->expMax > 0)
        infoExpBar->SetLocalScale(
            {static_cast<float>(creature->subExp) / static_cast<float>(creature->expMax), 1, 1});
    if (infoImg) infoImg->image = info->characterSprites[i];
    if (infoLeg1) infoLeg1->color = info->characterColors[i];
    if (infoLeg2) infoLeg2->color = info->characterColors[i];
    co_await core::Wait(0.1);
    // Shown last, once the fields hold this creature's data.
    if (infoBox) infoBox->SetActive(true);
}

// ---- buttons ----

void HomeManager::StartGame() {
    int stage = engine().store().GetInt(keys::kNarration);
    // A new player reads the greeting first, also while the intro has not begun it yet.
    if (stage == keys::narration::kNewPlayer &&
        ((narrator && !Session().playedNaration) ||
         (narration && narration->lineCount < static_cast<int>(narration->sentences.size()))))
        return;
    // Returns before the fade, so the run cannot start until FeedTime saves the next stage.
    if (stage == keys::narration::kFirstCatch) {
        // The creatures are to be fed first; feeding moves the stage on.
        QueueSentences({kFeedFirst});
        if (narrator) narrator->SetActive(true);
        return;
    }
    PlayTap();
    if (fadeToGame) fadeToGame->SetActive(true);
    StartSequence(DelayStartGame());
}

core::Sequence HomeManager::DelayStartGame() {
    // Gives the fade 0.4 seconds on screen before the scene is replaced.
    co_await core::Wait(0.4);
    engine().LoadScene(1);
}

core::Sequence HomeManager::DisableIntroAnim() {
    co_await core::Wait(10);
    if (introAnim) introAnim->SetEnabled(false);
}

void HomeManager::OpenLeaderboard() {
    PlayTap();
    // Without a services instance the tap still sounds, but only a warning is logged.
    if (auto* leaderboards = services::GoogleServicesManager::Instance())
        leaderboards->OpenLeaderboard();
    else
        engine().log().Warning(kNoManager);
}

}  // namespace home
