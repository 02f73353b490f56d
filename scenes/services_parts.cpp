/*
 * Sets up the ad and leaderboard managers in an engine and builds the screens that go with them:
 * house ad cards, the leaderboards window and the replay caption. A house card is data until it is
 * shown: it pairs a name and a rating with a template whose function fills in the root it is
 * given. The screens are laid out in canvas pixels under a root scaled by kCanvasScale. The cards
 * keep a pointer to the game data, so that data must outlive them.
 */
#include "scenes/services_parts.hpp"

#include "art/art.hpp"
#include "art/services.hpp"
#include "scenes/scene_kit.hpp"
#include "services/ad_manager.hpp"
#include "services/google_services_manager.hpp"

namespace scenes {

using core::Color;
using core::GameObject;
using core::Vec2;

namespace {

// A creature of the catalogue standing with its feet at `feet` (canvas pixels).
void Creature(GameObject& parent, const GameData& data, int index, Vec2 feet, float scale,
              bool facingLeft) {
    const common::CharacterInfo& info = data.characters;
    // An empty catalogue draws nothing, which also keeps the remainder below from dividing by
    // zero. Otherwise the index wraps: with four characters, 7 shows 3.
    if (info.Count() == 0) return;
    index %= info.Count();
    // The legs hang 0.14 below the body's pivot; canvas y grows downward.
    GameObject& c =
        Child(parent, "creature" + std::to_string(index), {feet.x, feet.y - 0.14f * scale, 0});
    // Facing left negates x alone, which mirrors the legs and the picture together.
    c.SetLocalScale({facingLeft ? -scale : scale, scale, 1});
    Sprite(c, "leg1", art::CreatureLeg(), {-0.12f, -0.02f, 0}, info.characterColors[index]);
    Sprite(c, "leg2", art::CreatureLeg(), {0.12f, -0.02f, 0}, info.characterColors[index]);
    Sprite(c, "image", info.characterSprites[index]);
}

struct CardText {
    std::string title, line1, line2;
};

// The frame every house card shares: the picture area is left to `picture`.
core::Template Card(const std::string& name, Color accent, CardText text,
                    std::function<void(GameObject& card)> picture) {
    // Captures by value, since this runs after Card has returned and its parameters are gone.
    return {name, [accent, text, picture](GameObject& root) {
                root.SetLocalScale({kCanvasScale, kCanvasScale, 1});
                // The provider binds it: once the countdown is over, a tap anywhere closes.
                TapCatcher(root, nullptr);
                Sprite(root, "backdrop", FullScreen(kNight), {540, 960, 0});
                Sprite(root, "card", art::Panel(1000, 1840, kPanel), {540, 960, 0});
                // The frame spans x 80 to 1000 and y 160 to 1240, so the 880 x 1040 pictures the
                // cards put at the same centre leave a 20 pixel border of the accent colour.
                Sprite(root, "frame", art::Panel(920, 1080, accent), {540, 700, 0});
                picture(root);
                Sprite(root, "tag", art::Button(150, 56, kMuted), {145, 110, 0});
                Text(root, "adTag", "AD", {145, 108}, 34, kCream);
                Text(root, "adTitle", text.title, {540, 1330}, 72, kInk);
                Text(root, "adLine1", text.line1, {540, 1440}, 46, kMuted);
                Text(root, "adLine2", text.line2, {540, 1505}, 46, kMuted);
                Sprite(root, "reward", art::CoinIcon(96), {540, 1640, 0});
                Text(root, "adHint", "Watch to the end for your reward", {540, 1760}, 38, kMuted);

                GameObject& countdown = Child(root, "adCountdownText", {940, 110, 0});
                Sprite(countdown, "badge", art::CountdownBadge(110, accent));
                auto& seconds = countdown.Add<core::Label>("5", 56, kInk);
                seconds.style.align = core::TextAlign::Center;

                // Shares its centre with the countdown, whose place it takes. It starts switched
                // off and without an action, so whoever shows the card has to supply both. The
                // window below refers to it by name, so the two strings must match.
                GameObject& close = MakeButton(root, "CloseAd", {940, 110}, {120, 120}, kRose,
                                               art::IconClose(56), "", nullptr);
                close.SetActive(false);
                root.Add<core::UiWindow>({.mainControl = "CloseAd", .modal = true});
            }};
}

}  // namespace

void AddServiceManagers(core::Engine& engine, const ServiceProviders& services) {
    GameObject& ads = engine.CreateObject("adManager");
    auto& adManager = ads.Add<services::AdManager>();
    adManager.provider = services.ads;
    adManager.GooglePlay_ID = services.ids.googlePlayId;
    adManager.adUnitId = services.ids.adUnitId;

    GameObject& games = engine.CreateObject("googleServicesManager");
    auto& gs = games.Add<services::GoogleServicesManager>();
    gs.provider = services.leaderboards;
    gs.leaderboard_highscore = services.ids.leaderboardHighscore;
    gs.leaderboard_tumblet = services.ids.leaderboardTumblet;
    // Signing in happens during this call. Without a leaderboard provider the && stops early,
    // SignIn is not called and the flag is false.
    gs.isConnectedToGoogleServices = services.leaderboards && services.leaderboards->SignIn();
}

std::vector<core::HouseAdCard> HouseAdCards(const GameData& data) {
    // The card functions copy this pointer instead of the whole catalogue, and read through it
    // only when a card is built.
    const GameData* d = &data;
    std::vector<core::HouseAdCard> cards;

    cards.push_back({"garden", core::AdContentRating::General,
                     Card("garden", kGreen,
                          {"The Tumblet garden", "Feed your Tumblets and watch",
                           "them grow up, level by level!"},
                          [d](GameObject& root) {
                              Sprite(root, "picture", art::AdGarden(880, 1040), {540, 700, 0});
                              // The ledges of the picture, from the bottom up, in canvas pixels.
                              const float ledges[4] = {1074, 866, 658, 450};
                              // The feet go on ledges 208 pixels apart, and the scale drops from
                              // 190 at the bottom to 140 at the top.
                              Creature(root, *d, 0, {330, ledges[0]}, 190, false);
                              Creature(root, *d, 2, {720, ledges[0]}, 170, true);
                              Creature(root, *d, 1, {560, ledges[1]}, 160, false);
                              Creature(root, *d, 5, {420, ledges[2]}, 150, true);
                              Creature(root, *d, 3, {650, ledges[3]}, 140, false);
                          })});

    cards.push_back({"catch", core::AdContentRating::General,
                     Card("catch", kBlue,
                          {"Catch them all!", "Rare Tumblets hide on the hill.",
                           "Spot one, climb, and catch it!"},
                          [d](GameObject& root) {
                              Sprite(root, "picture", art::AdHill(880, 1040, false), {540, 700, 0});
                              Creature(root, *d, 7, {660, 396}, 170, true);
                              Creature(root, *d, 0, {380, 1034}, 170, false);
                          })});

    // The one card rated Teen; the other two are General, so a filter that drops Teen still leaves
    // cards to show.
    cards.push_back({"boulders", core::AdContentRating::Teen,
                     Card("boulders", kOrange,
                          {"Mind the boulders!", "They roll down the hill one",
                           "step at a time. Hop past them!"},
                          [d](GameObject& root) {
                              Sprite(root, "picture", art::AdHill(880, 1040, true), {540, 700, 0});
                              Creature(root, *d, 4, {380, 1034}, 170, false);
                          })});
    return cards;
}

// Empty extras mean no note under the title and no Watch buttons on the rows.
void BuildLeaderboardScreen(GameObject& root, const std::vector<core::LeaderboardTable>& boards,
                            std::function<void()> close) {
    BuildLeaderboardScreen(root, boards, std::move(close), {});
}

void BuildLeaderboardScreen(GameObject& root, const std::vector<core::LeaderboardTable>& boards,
                            std::function<void()> close, const LeaderboardScreenExtras& extras) {
    root.SetLocalScale({kCanvasScale, kCanvasScale, 1});
    // Nothing here to press but the close control (and Watch): a tap anywhere else closes.
    TapCatcher(root, close);
    Sprite(root, "shade", FullScreen(kShade), {540, 960, 0});
    Sprite(root, "panel", art::Panel(940, 1680, kPanel), {540, 960, 0});
    Sprite(root, "trophy", art::Trophy(120), {540, 230, 0});
    Text(root, "leaderboardTitle", "Leaderboards", {540, 345}, 72, kInk);
    if (!extras.note.empty()) Text(root, "leaderboardNote", extras.note, {540, 402}, 34, kMuted);
    // `close` is moved only here, after the tap catcher has taken its copy. Moving it earlier
    // would hand the catcher a moved-from function.
    MakeButton(root, "CloseLeaderboard", {885, 200}, {120, 120}, kRose, art::IconClose(56), "",
               std::move(close));
    root.Add<core::UiWindow>({.mainControl = "CloseLeaderboard", .modal = true});

    const float rowH = 50;
    // Each board takes 612 pixels: 62 for the title, 510 for the rows and 40 for the player's own
    // line. The titles fall at 460 and 1072, and the second board ends at 1684. The panel ends at
    // 1800, so a third board would run off it, hence the limit of two.
    float y = 460;
    for (size_t b = 0; b < boards.size() && b < 2; ++b) {
        const core::LeaderboardTable& board = boards[b];
        const std::string key = "board" + std::to_string(b);
        // The server's rows carry names; the device's only scores and dates.
        bool named = false;
        // One named entry switches the whole board to the layout with names, so its columns stay
        // in line.
        for (const core::LeaderboardEntry& e : board.entries) named = named || !e.name.empty();
        Text(root, key + "Title", board.title, {540, y}, 52, b == 0 ? kBlue : kGreen);
        y += 62;
        if (board.entries.empty()) {
            Text(root, key + "Empty", "Nothing here yet", {540, y + 40}, 40, kMuted);
        }
        for (size_t i = 0; i < board.entries.size() && i < 10; ++i) {
            const core::LeaderboardEntry& entry = board.entries[i];
            const float ry = y + rowH * static_cast<float>(i);
            const std::string n = std::to_string(i);
            // The player's own row is green whatever its index; of the others, only even ones get
            // a stripe.
            if (entry.own)
                Sprite(root, key + "Stripe" + n,
                       art::RowStripe(820, rowH - 4, WithAlpha(kGreen, 0.25f)), {540, ry, 0});
            else if (i % 2 == 0)
                Sprite(root, key + "Stripe" + n, art::RowStripe(820, rowH - 4, kRowStripe),
                       {540, ry, 0});
            // An entry with no positive rank is numbered by its place in the list, so index 0
            // shows as 1.
            const int64_t rank = entry.rank > 0 ? entry.rank : static_cast<int64_t>(i + 1);
            const std::string date =
                entry.date.empty() ? core::LeaderboardDate(entry.ticks) : entry.date;
            // In this layout the date ends at 825, clear of the Watch button, which spans 857 to
            // 953.
            if (named) {
                Text(root, key + "Rank" + n, std::to_string(rank) + ".", {175, ry}, 34, kMuted,
                     core::TextAlign::Right);
                Text(root, key + "Name" + n, entry.name, {190, ry}, 34, kInk,
                     core::TextAlign::Left);
                Text(root, key + "Score" + n, std::to_string(entry.score), {590, ry}, 36, kInk,
                     core::TextAlign::Right);
                Text(root, key + "Date" + n, date, {825, ry}, 28, kMuted, core::TextAlign::Right);
            } else {
                Text(root, key + "Rank" + n, std::to_string(rank) + ".", {200, ry}, 36, kMuted,
                     core::TextAlign::Right);
                Text(root, key + "Score" + n, std::to_string(entry.score), {420, ry}, 38, kInk,
                     core::TextAlign::Right);
                Text(root, key + "Date" + n, date, {880, ry}, 34, kMuted, core::TextAlign::Right);
            }
            if (!entry.run.empty() && extras.watch) {
                // The button outlives this call, so it keeps its own copies of the handler and the
                // run, not references into `extras` and `boards`.
                auto watch = extras.watch;
                std::string run = entry.run;
                MakeButton(root, "Watch" + std::to_string(b) + "_" + n, {905, ry}, {96, 44}, kBlue,
                           art::IconPlay(26), "", [watch, run] { watch(run); });
            }
        }
        // Room for ten rows is taken even when the board is short or empty, so the next board does
        // not move up.
        y += rowH * 10 + 10;
        // The player's own place, shown when the top rows don't already hold it.
        bool ownShown = false;
        for (const core::LeaderboardEntry& e : board.entries) ownShown = ownShown || e.own;
        // `own` may be empty, so that is tested before its first entry is read.
        if (!board.own.empty() && !ownShown)
            Text(root, key + "Own",
                 "You: " + std::to_string(board.own.front().rank) + ". with " +
                     std::to_string(board.own.front().score),
                 {540, y}, 36, kInk);
        // Added whether or not the line above was drawn, for the same fixed spacing.
        y += 40;
    }
}

// `root` must use canvas pixels, as the leaderboard screen's does: the button covers x 760 to 980
// and y 398 to 482.
void AddWatchBestClimb(GameObject& root, std::function<void()> watch) {
    MakeButton(root, "WatchBestClimb", {870, 440}, {220, 84}, kBlue, art::IconPlay(40), "Watch",
               std::move(watch));
}

// Makes a UI root of its own, with a bar from y 1845 to 1915, just above the canvas's bottom edge
// at 1920. It adds no button, so the tap its text mentions is not handled here.
void AddReplayCaption(core::Engine& engine) {
    GameObject& root = engine.CreateUiRoot("replayCaption");
    root.SetLocalScale({kCanvasScale, kCanvasScale, 1});
    Sprite(root, "replayBar", art::RowStripe(1080, 70, Color{0, 0, 0, 0.45f}), {540, 1880, 0});
    Text(root, "replayCaptionText", "Replay: tap to go back", {540, 1880}, 40, core::colors::White);
}

}  // namespace scenes
