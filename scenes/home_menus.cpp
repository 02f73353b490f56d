/*
 * Builds the home scene's pop-up windows and the row of buttons that open them. Frame makes the
 * shell shared by the character menu, the store and the credits; PagedWindow adds a movable list
 * and two arrows for the first two. The buy window and the two code pads are handed over as
 * templates and built when they are spawned. Button callbacks hold weak references and test them
 * before use. Where a button is made before the object it calls, a shared slot is captured and
 * filled in later, so BuildHomeMenus can lay out the buttons first and the windows over them.
 */
#include "scenes/home_menus.hpp"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "art/art.hpp"
#include "art/home.hpp"
#include "art/menus.hpp"
#include "core/animator.hpp"
#include "core/render.hpp"
#include "core/ui_window.hpp"
#include "home/character_menu.hpp"
#include "home/character_select.hpp"
#include "home/gift_pad_windows.hpp"
#include "home/home_manager.hpp"
#include "home/home_window.hpp"
#include "home/store_select.hpp"
#include "home/turtle_store.hpp"
#include "onboarding/click_to_web.hpp"
#include "onboarding/credits_page_manager.hpp"
#include "onboarding/num_pad.hpp"
#include "scenes/scene_kit.hpp"

namespace scenes {

namespace {

using core::Color;
using core::GameObject;
using core::Ref;
using core::Vec2;
using core::Vec3;

using core::kTwoPi;
// A creature not caught yet: a dark shape on a grey tile.
// A pad key before it is pressed; pressed keys light up white.

// Every window: a shade over the garden that catches taps, a panel, a title and a close button.
// The window's controls are made after this, so they lie above the catcher. Made shut.
GameObject& Frame(GameObject& ui, const std::string& name, const std::string& title,
                  const std::string& closeOperation, std::function<void()> close,
                  const std::string& mainControl, Vec2 panel, float panelY = 930) {
    // The root stays at the canvas origin, so callers place controls in plain canvas units: x from
    // 0 to 1080, y from 0 at the top to 1920. Controls added to it afterwards are drawn over the
    // shade and the panel.
    GameObject& root = Child(ui, name);
    // Keys and pads move between this window's controls only, starting on its main one.
    root.Add<core::UiWindow>({.mainControl = mainControl, .modal = true});
    TapCatcher(root);
    Sprite(root, "shade", FullScreen(kShade), {540, 960, 0});
    Sprite(root, "panel", art::Panel(panel.x, panel.y, kPanel), {540, panelY, 0});
    // y grows downward, so the upper edge is the centre minus half the height. A 960 by 1500 panel
    // at 930 starts at 180, which puts the title at 275 and the close button at 935, 270.
    float top = panelY - panel.y / 2;
    Text(root, name + "Title", title, {540, top + 95}, 62, kInk);
    MakeButton(root, closeOperation, {540 + panel.x / 2 - 85, top + 90}, {110, 110}, kRose,
               art::IconClose(50), "", std::move(close));
    root.SetActive(false);
    return root;
}

// A round button with an arrow; `degrees` turns it from pointing right.
void ArrowButton(GameObject& parent, const std::string& operation, Vec2 at, float degrees,
                 std::function<void()> onClick) {
    // The icon slot stays empty and the arrow is added as a child of its own, so turning it leaves
    // the button's face and its tap area upright.
    GameObject& b =
        MakeButton(parent, operation, at, {150, 110}, kBlue, nullptr, "", std::move(onClick));
    GameObject& arrow = Sprite(b, "arrow", art::IconArrow(56), {0, -4, 0}).gameObject();
    arrow.SetLocalRotation(degrees);
}

// ---- the character menu ----

// The list's band on the panel and the grid: 3 columns, rows 210 apart, tiles of 190.
constexpr float kListTop = 390, kListBottom = 1440;
constexpr float kTile = 190;
constexpr Vec2 kEntryStep{260, 210};
// Centre of the top row: 390 + 95 + 5 = 490, so the upper edge of its tiles lies 5 below the top
// of the band.
constexpr float kFirstEntryY = kListTop + kTile / 2 + 5;
// Page 2 starts on row 7.
constexpr float kSecondPage = -7 * kEntryStep.y;

// Gives an entry its standing and walking poses. The states keep weak references to the figure and
// the legs, so a part that is gone is skipped instead of being followed.
void EntryStates(core::Animator& anim, Ref<GameObject> figure, Ref<GameObject> leg1,
                 Ref<GameObject> leg2) {
    auto pose = [figure, leg1, leg2](float hop, float swing) {
        // The figure rests 18 below the middle of its tile. The hop is subtracted because y grows
        // downward here.
        if (figure) figure->SetLocalPosition({0, 18 - hop, 0});
        if (leg1) leg1->SetLocalRotation(swing);
        if (leg2) leg2->SetLocalRotation(-swing);
    };
    // Writes the rest pose on each update, which also brings the legs back from wherever a walk
    // left them.
    anim.states["Stand"] = {1, true, [pose](GameObject&, float) { pose(0, 0); }};
    // One loop is a full swing of the legs, and the absolute value turns it into two hops. At t =
    // 0.125 the phase is a quarter turn, so the figure is 14 up with its legs at 24 and -24
    // degrees; at 0.25 it is down with both legs straight.
    anim.states["Walk"] = {0.5f, true, [pose](GameObject&, float t) {
                               float phase = t / 0.5f * kTwoPi;
                               pose(14 * std::abs(std::sin(phase)), 24 * std::sin(phase));
                           }};
    // Maps the animator's movement number to a state name, so the strings must match the keys used
    // above.
    anim.movementStates = {{0, "Stand"}, {1, "Walk"}};
    anim.defaultState = "Stand";
}

// The builder runs when an entry is spawned, not here, and it keeps `data` by reference. The scene
// data must therefore outlive the menu that holds this template.
core::Template EntryTemplate(const GameData& data) {
    return {"characterEntry", [&data](GameObject& root) {
                auto& entry = root.Add<home::CharacterSelect>();
                // An entry is built in its locked look: grey tile, dark shapes, the lock shown and
                // the check mark off. The pictures and parts are handed to CharacterSelect, so the
                // look can be changed later without searching the children.
                entry.detail = &Sprite(root, "tile", art::MenuTile(kTile), {}, kLockedTile);
                GameObject& figure = Child(root, "figure", {0, 18, 0});
                // From here down the offsets are in the creature's own units. At a scale of 200 a
                // leg at -0.12 hangs 24 canvas units left of the middle.
                figure.SetLocalScale({200, 200, 1});
                // The legs are made before the body picture, so the body covers their upper ends.
                entry.leg1 =
                    &Sprite(figure, "leg1", art::CreatureLeg(), {-0.12f, -0.02f, 0}, kLockedShape);
                entry.leg2 =
                    &Sprite(figure, "leg2", art::CreatureLeg(), {0.12f, -0.02f, 0}, kLockedShape);
                entry.image =
                    &Sprite(figure, "image", data.characters.characterSprites[0], {}, kLockedShape);
                auto& anim = root.Add<core::Animator>();
                EntryStates(anim, &figure, &entry.leg1->gameObject(), &entry.leg2->gameObject());
                // Switched off, so a fresh entry holds still until its animator is enabled through
                // the reference stored next.
                anim.SetEnabled(false);
                entry.anim = &anim;
                GameObject& lock = Child(root, "lock", {58, 58, 0});
                Sprite(lock, "badge", art::IconLock(54), {}, kMuted);
                entry.lock = &lock;
                GameObject& check = Child(root, "checkMark", {70, -70, 0});
                Sprite(check, "badge", art::CheckBadge(72));
                check.SetActive(false);
                entry.checkMark = &check;
                // The button's function outlives this builder, so it holds a weak reference to the
                // entry and not the local reference.
                Ref<home::CharacterSelect> self(entry);
                root.Add<core::Button>("SelectCharacter", Vec2{kTile, kTile}, [self] {
                    if (self) self->Tapped();
                });
            }};
}

// The character menu and the store: a home window around a list that pages with two arrows.
struct PagedWindowParts {
    // The strings are borrowed, not copied; both callers pass literals, which last for the whole
    // program. `close`, `previous` and `next` are the operation names of buttons, `list` is the
    // name of the object the entries hang on, and `mainControl` names the control where the focus
    // starts.
    const char* name;
    const char* title;
    const char* close;
    const char* mainControl;
    const char* list;
    const char* previous;
    const char* next;
};

// Both references point at objects that belong to the scene under `ui`; nothing is owned here.
// Callers unpack the pair to fill in their own behaviour.
struct PagedWindowMade {
    home::HomeWindow& window;
    GameObject& list;  // the entries' parent, moved to show a page
};

// Puts a HomeWindow on the frame, then adds the list and the arrows. What the list does when an
// arrow is pressed is left to the two callbacks, so the character menu and the store can page by
// different distances.
PagedWindowMade PagedWindow(GameObject& ui, home::HomeManager& manager,
                            const PagedWindowParts& parts, std::function<void()> close,
                            std::function<void()> previous, std::function<void()> next) {
    GameObject& frame = Frame(ui, parts.name, parts.title, parts.close, std::move(close),
                              parts.mainControl, {960, 1500});
    // The behaviour sits on the same object it is given as its window, and that object comes back
    // from Frame switched off.
    auto& window = frame.Add<home::HomeWindow>();
    window.homeManager = &manager;
    window.window = &frame;
    // Made before the arrows, so entries hung on it later still lie beneath them.
    GameObject& list = Child(frame, parts.list);
    // The list moves up and down, so the arrows are turned a quarter either way from pointing
    // right. The credits slide sideways and use 180 and 0 instead.
    ArrowButton(frame, parts.previous, {360, 1560}, 90, std::move(previous));
    ArrowButton(frame, parts.next, {720, 1560}, -90, std::move(next));
    return {window, list};
}

// Builds the window first and then fills in the menu, since several of the menu's fields point at
// what PagedWindow returns.
void CharacterMenuWindow(GameObject& ui, const GameData& data, home::HomeManager& manager,
                         home::CharacterMenu& menu) {
    // The menu lives on an object outside the window, so the callbacks check that it still exists
    // before each call.
    Ref<home::CharacterMenu> m(menu);
    auto [window, list] = PagedWindow(
        ui, manager,
        {"charSelectionWindow", "Pick a Tumblet", "CloseCharacterSelectionWindow",
         "SelectCharacter0", "charSelectionParent", "CharacterSelectionPreviousPage",
         "CharacterSelectionNextPage"},
        [m] {
            if (m) m->CloseCharacterSelectionWindow();
        },
        [m] {
            if (m) m->CharacterSelectionPreviousPage();
        },
        [m] {
            if (m) m->CharacterSelectionNextPage();
        });

    menu.homeManager = &manager;
    menu.info = &data.characters;
    menu.charSelectionWindow = &window;
    menu.charSelectionParent = &list;
    menu.charSelectionToSpawn = EntryTemplate(data);
    // The left column's centre is 540 - 260 = 280; with the column step of 260 the three columns
    // stand at 280, 540 and 800, centred on the canvas.
    menu.firstEntry = {540 - kEntryStep.x, kFirstEntryY, 0};
    menu.entryStep = kEntryStep;
    // These are heights for the list's parent, not for an entry. On page 2 the parent sits at
    // -1470, so row 7, counted from 0 and placed at 490 + 1470 = 1960, arrives at 490 where row 0
    // was.
    menu.charSelectionPg1Pos = 0;
    menu.charSelectionPg2Pos = kSecondPage;
    // The visible band and half a tile, 95, are enough to tell whether an entry at a given height
    // still touches the band. Change them together with the list constants above.
    menu.viewMinY = kListTop;
    menu.viewMaxY = kListBottom;
    menu.entryHalfHeight = kTile / 2;
}

// ---- the turtle store ----

constexpr float kItemHeight = 300;
// Cards are 300 high, so this step leaves a gap of 50 between neighbours.
constexpr float kItemStep = 350;
// Centre of the first card: 390 + 150 + 10 = 550, so its upper edge is at 400, 10 below the top of
// the band.
constexpr float kFirstItemY = kListTop + kItemHeight / 2 + 10;

// Like the menu's entry, this keeps `data` by reference and reads it when a card is spawned. The
// first turtle's picture and the empty name and price are placeholders reached through the item's
// fields.
core::Template ItemTemplate(const GameData& data) {
    return {"storeItem", [&data](GameObject& root) {
                auto& item = root.Add<home::StoreSelect>();
                Sprite(root, "card", art::Panel(840, kItemHeight, kWhite));
                GameObject& picture = Child(root, "picture", {-265, 10, 0});
                picture.SetLocalScale({330, 330, 1});
                item.turtle = &Sprite(picture, "turtle", data.turtles.characterSprites[0]);
                item.name =
                    &Text(root, "storeItemName", "", {-70, -60}, 58, kInk, core::TextAlign::Left);
                Sprite(root, "priceTag", art::PriceTag(280, 84), {80, 55, 0});
                Sprite(root, "coin", art::CoinIcon(54), {-25, 55, 0});
                item.price = &Text(root, "storeItemPrice", "", {95, 53}, 46, kWhite);
                // Room around the word: the badge's face sits above its lower rim.
                GameObject& bought = Child(root, "storeItemBought", {304, 55, 0});
                Sprite(bought, "badge", art::Button(184, 84, kGreen));
                Text(bought, "storeItemBoughtText", "Owned", {0, -4}, 30, kCream);
                // The badge is built complete but off, so marking a turtle as owned needs no more
                // than switching this object on.
                bought.SetActive(false);
                item.bought = &bought;
                Ref<home::StoreSelect> self(item);
                // The whole card is the tap area. The button itself is also handed to the item,
                // which the character entry does not do.
                item.button = &root.Add<core::Button>("StoreItem", Vec2{840, kItemHeight}, [self] {
                    if (self) self->Tapped();
                });
            }};
}

// Built anew for each spawn, unlike the store window beneath it, which is made once and switched
// on and off. It therefore brings its own shade, tap catcher and modal window, so the store's
// cards take no taps or focus while it is up.
core::Template BuyWindowTemplate(Ref<home::TurtleStore> store) {
    return {"buyWindow", [store](GameObject& root) {
                root.Add<core::UiWindow>({.mainControl = "Buy", .modal = true});
                TapCatcher(root);
                Sprite(root, "shade", FullScreen(kShade), {540, 960, 0});
                Sprite(root, "panel", art::Panel(820, 520, kPanel), {540, 960, 0});
                Text(root, "buyWindowText", "", {540, 860}, 64, kInk);
                Text(root, "buyWindowHint", "It will walk in your garden.", {540, 945}, 38, kMuted);
                MakeButton(root, "CloseBuyWindow", {355, 1090}, {300, 130}, kRose, nullptr,
                           "Cancel", [store] {
                               if (store) store->CloseBuyWindow();
                           });
                MakeButton(root, "Buy", {725, 1090}, {300, 130}, kGreen, nullptr, "Buy", [store] {
                    if (store) store->Buy();
                });
            }};
}

// Follows the same order as the character menu: the window and list first, then the store's fields
// that point at them.
void StoreWindow(GameObject& ui, const GameData& data, home::HomeManager& manager,
                 home::TurtleStore& store) {
    Ref<home::TurtleStore> s(store);
    auto [window, list] = PagedWindow(
        ui, manager,
        {"storeWindow", "Turtle Store", "CloseStoreWindow", "StoreItem0", "storeItemParent",
         "StorePreviousPage", "StoreNextPage"},
        [s] {
            if (s) s->CloseStoreWindow();
        },
        [s] {
            if (s) s->StorePreviousPage();
        },
        [s] {
            if (s) s->StoreNextPage();
        });

    store.homeManager = &manager;
    store.turtleInfo = &data.turtles;
    store.storeWindow = &window;
    store.storeItemParent = &list;
    store.storeItemToSpawn = ItemTemplate(data);
    store.firstItem = {540, kFirstItemY, 0};
    store.itemStep = kItemStep;
    store.storePg1Pos = 0;
    // Page 2 starts with card 4, counted from 0: it is placed at 550 + 4 * 350 = 1950 and moving
    // the parent by -1400 brings it to 550. Page 3 starts with card 8, at -2800.
    store.storePg2Pos = -4 * kItemStep;
    store.storePg3Pos = -8 * kItemStep;
    store.buyWindowToSpawn = BuyWindowTemplate(s);
    store.priceColor = kWhite;
    store.errorColor = kPriceShort;
    store.viewMinY = kListTop;
    store.viewMaxY = kListBottom;
    store.itemHalfHeight = kItemHeight / 2;
}

// ---- the gift-code pads ----

core::Template PadTemplate(const std::string& name, onboarding::NumPad::Gift gift,
                           const std::string& code, std::function<void()> close) {
    // The code and the close function are captured by value, so the template stays usable after
    // the caller's strings are gone.
    return {name, [gift, code, close](GameObject& root) {
                root.Add<core::UiWindow>({.mainControl = "1", .modal = true});
                TapCatcher(root);
                Sprite(root, "shade", FullScreen(kShade), {540, 960, 0});
                Sprite(root, "panel", art::Panel(760, 890, kPanel), {540, 875, 0});
                Text(root, "numPadTitle", "Gift code", {540, 520}, 62, kInk);
                Text(root, "numPadHint", "Type the six digits", {540, 578}, 38, kMuted);
                auto& pad = root.Add<onboarding::NumPad>();
                pad.gift = gift;
                pad.code = code;
                pad.close = close;
                // Six hollow circles, one for each digit the hint asks for. The label is handed to
                // the pad as its progress display.
                pad.progress =
                    &Text(root, "numPadProgress", "\u25CB \u25CB \u25CB \u25CB \u25CB \u25CB",
                          {540, 632}, 30, kMuted);
                Ref<onboarding::NumPad> p(pad);
                for (int d = 1; d <= 9; ++d) {
                    // Whole-number remainder and division give the column and the row, 200 apart.
                    // Key 6 has (6 - 1) % 3 - 1 = 1 and (6 - 1) / 3 = 1, so it stands at 740, 960;
                    // key 1 stands at 540 - 200 = 340, 760.
                    float x = 540 + static_cast<float>((d - 1) % 3 - 1) * 200;
                    float y = 760 + static_cast<float>((d - 1) / 3) * 200;
                    std::string digit = std::to_string(d);
                    GameObject& key = Child(root, digit, {x, y, 0});
                    key.tag = digit;
                    auto& face = key.Add<core::SpriteRenderer>(art::PadKey(170), kKeyIdle);
                    Text(key, "key" + digit, digit, {0, -4}, 74, kInk);
                    // The press passes its own key's face along, so the pad can recolour that key
                    // without looking it up. The reference is weak because the face belongs to the
                    // key.
                    Ref<core::SpriteRenderer> faceRef(face);
                    key.Add<core::Button>(digit, Vec2{170, 170}, [p, d, faceRef] {
                        if (p) p->Press(d, faceRef.get());
                    });
                }
                // Closing goes through the pad instead of calling `close` directly, so the pad has
                // its say before the window goes.
                GameObject& closeKey = MakeButton(root, "CloseNumPad", {835, 505}, {110, 110},
                                                  kRose, art::IconClose(50), "", [p] {
                                                      if (p) p->CloseNumPad();
                                                  });
                closeKey.tag = "CloseNumPad";
            }};
}

// The two pads share one template builder and differ in gift, code and the function that closes
// them. They are spawned under `parent`, the canvas, so their fixed canvas positions hold.
void GiftPads(GameObject& ui, home::HomeManager& manager, const HomeExtras& extras,
              home::GiftPadWindows& pads, GameObject& freeCoinButton) {
    Ref<home::GiftPadWindows> g(pads);
    pads.homeManager = &manager;
    pads.parent = &ui;
    pads.freeWindow =
        PadTemplate("freeWindow", onboarding::NumPad::Gift::Coins, extras.giftCodeCoins, [g] {
            if (g) g->CloseFreeWindow();
        });
    pads.freeWindow2 = PadTemplate("freeWindow2", onboarding::NumPad::Gift::Creature,
                                   extras.giftCodeCreature, [g] {
                                       if (g) g->CloseFreeWindow2();
                                   });
    pads.freeCoinButton = &freeCoinButton;
}

// ---- the credits ----

struct PageText {
    std::string title;
    std::vector<std::string> lines;
};

// Lays three pages side by side on one parent, a canvas width apart, and lists the parent position
// that shows each one. The title, close button and arrows hang on the frame instead, so they stay
// put while the pages slide.
Ref<home::HomeWindow> CreditsWindow(GameObject& ui, const GameData& data,
                                    home::HomeManager& manager, const HomeExtras& extras) {
    // The close button is made with the frame, before the window behaviour it calls.
    auto holder = std::make_shared<Ref<home::HomeWindow>>();
    // The callback copies the shared pointer and not the reference inside it, so it sees the
    // window stored below. A weak reference captured by value at this point would stay empty and
    // the button would do nothing.
    GameObject& frame = Frame(ui, "creditsWindow", "Credits", "CloseCreditsWindow",
                              [holder] {
                                  if (*holder) (*holder)->Close();
                              },
                              "NextPage", {960, 1500});
    GameObject* root = &frame;
    auto& window = root->Add<home::HomeWindow>();
    window.homeManager = &manager;
    window.window = root;
    *holder = &window;

    auto& pages = root->Add<onboarding::CreditsPageManager>();
    GameObject& parent = Child(*root, "pageParent");
    const PageText texts[3] = {
        {"Tumblet", {"A little garden up a big hill.", "Made by the Tumblet team."}},
        {"Pictures and sounds",
         {"Every picture is drawn and", "every sound is made by the", "game's own code."}},
        {"Built with", {"SDL2, Box2D, SQLite,", "nlohmann-json and GoogleTest."}}};
    for (int p = 0; p < 3; ++p) {
        // Page centres are 540, 1620 and 2700. The parent positions stored below, 0, -1080 and
        // -2160, bring the matching centre back to 540.
        float x = 540 + 1080.0f * static_cast<float>(p);
        Text(parent, "creditsPage" + std::to_string(p) + "Title", texts[p].title, {x, 420}, 66,
             kInk);
        for (size_t l = 0; l < texts[p].lines.size(); ++l)
            Text(parent, "creditsPage" + std::to_string(p) + "Line" + std::to_string(l),
                 texts[p].lines[l], {x, 1180 + 62 * static_cast<float>(l)}, 44, kMuted);
        pages.pageXPos.push_back(-1080.0f * static_cast<float>(p));
    }
    // The posters: two creatures on the first page, a turtle on the second, the garden's
    // creatures together on the last.
    const Vec2 posterAt[4] = {{360, 770}, {720, 770}, {1080 + 540, 770}, {2160 + 540, 770}};
    // Posters 0 and 1 share the first page; poster 2 is the turtle's and poster 3 the group's. Two
    // frames 320 wide at 360 and 720 leave 40 between them.
    for (int i = 0; i < 4; ++i) {
        GameObject& poster =
            Child(parent, "poster" + std::to_string(i), {posterAt[i].x, posterAt[i].y, 0});
        poster.Add<core::SpriteRenderer>(
            art::PosterFrame(i < 2 ? 320 : 420, 440, kPosterFields[i]));
        if (i == 2) {
            GameObject& t = Child(poster, "turtle", {0, 40, 0});
            t.SetLocalScale({420, 420, 1});
            // Reads the second turtle picture, so the scene data must hold at least two turtles.
            t.Add<core::SpriteRenderer>(data.turtles.characterSprites[1]);
        } else {
            int count = i == 3 ? 3 : 1;
            for (int c = 0; c < count; ++c) {
                // The first two posters show creatures 0 and 1. The group takes 2, 5 and 8,
                // wrapped by the number of creatures: with 7 of them, 8 becomes 1. The count must
                // not be zero.
                int index = (i == 3 ? 2 + c * 3 : i) % data.characters.Count();
                // Three creatures stand at -120, 0 and 120, drawn smaller so they share one frame;
                // a lone one stands in the middle.
                float cx = count == 1 ? 0 : static_cast<float>(c - 1) * 120;
                GameObject& creature = Child(poster, "creature" + std::to_string(c), {cx, 60, 0});
                float scale = count == 1 ? 330 : 190;
                creature.SetLocalScale({scale, scale, 1});
                Sprite(creature, "leg1", art::CreatureLeg(), {-0.12f, -0.02f, 0},
                       data.characters.characterColors[index]);
                Sprite(creature, "leg2", art::CreatureLeg(), {0.12f, -0.02f, 0},
                       data.characters.characterColors[index]);
                Sprite(creature, "image", data.characters.characterSprites[index]);
            }
        }
        pages.posters.emplace_back(&poster);
    }
    pages.pageParent = &parent;

    // The link, on the last page.
    GameObject& link = Child(parent, "link", {2160 + 540, 1420, 0});
    auto& web = link.Add<onboarding::ClickToWeb>();
    web.webHTML = kCreditsAddress;
    // The browser is borrowed from the extras and passed on as it is, null included.
    web.browser = extras.browser;
    Ref<onboarding::ClickToWeb> webRef(web);
    MakeButton(link, "ClickToWeb", {0, 0}, {640, 110}, kBlue, art::IconGlobe(56), "tumblet.example",
               [webRef] {
                   if (webRef) webRef->OnTap();
               });

    Ref<onboarding::CreditsPageManager> pm(pages);
    ArrowButton(*root, "PreviousPage", {360, 1560}, 180, [pm] {
        if (pm) pm->PreviousPage();
    });
    ArrowButton(*root, "NextPage", {720, 1560}, 0, [pm] {
        if (pm) pm->NextPage();
    });

    return &window;
}

}  // namespace

// Creates the three behaviours, then the buttons, then the windows, and connects them as it goes.
// The buttons need the behaviours to exist, and the windows have to come after the buttons to be
// drawn over them.
void BuildHomeMenus(core::Engine& engine, GameObject& ui, const GameData& data,
                    home::HomeManager& manager, const HomeExtras& extras) {
    // The behaviours sit on objects of their own and not on their windows, which are built
    // switched off.
    auto& menu = engine.CreateObject("characterMenu").Add<home::CharacterMenu>();
    auto& store = engine.CreateObject("turtleStore").Add<home::TurtleStore>();
    auto& pads = engine.CreateObject("giftPads").Add<home::GiftPadWindows>();
    Ref<home::CharacterMenu> m(menu);
    Ref<home::TurtleStore> s(store);
    Ref<home::GiftPadWindows> g(pads);
    // An empty slot shared with the credits button, whose window is made last; the final line of
    // this function fills it. Until then a press finds nothing and is ignored.
    auto credits = std::make_shared<Ref<home::HomeWindow>>();

    // The buttons first, so the windows' shades lie over them. The top middle is left clear: a
    // tap there is a tap on the sky, which reads the narrator on.
    MakeButton(ui, "OpenStoreWindow", {105, 90}, {150, 120}, kGreen, art::IconStore(64), "", [s] {
        if (s) s->OpenStoreWindow();
    });
    MakeButton(ui, "OpenCreditsWindow", {585, 90}, {150, 120}, kOrange, art::IconInfo(64), "",
               [credits] {
                   if (*credits) (*credits)->Open();
               });
    // This button is kept because GiftPads passes it on to the pad windows; the second pad's
    // button needs no such link.
    GameObject& freeCoins = MakeButton(ui, "OpenFreeWindow", {265, 90}, {150, 120}, kGiftGold,
                                       art::IconGift(64), "", [g] {
                                           if (g) g->OpenFreeWindow();
                                       });
    MakeButton(ui, "OpenFreeWindow2", {425, 90}, {150, 120}, kGiftPink, art::IconGift(64), "", [g] {
        if (g) g->OpenFreeWindow2();
    });
    MakeButton(ui, "OpenCharacterSelectionWindow", {950, 1690}, {170, 130}, kBlue,
               art::IconCharacter(66), "", [m] {
                   if (m) m->OpenCharacterSelectionWindow();
               });

    CharacterMenuWindow(ui, data, manager, menu);
    StoreWindow(ui, data, manager, store);
    GiftPads(ui, manager, extras, pads, freeCoins);
    *credits = CreditsWindow(ui, data, manager, extras);
}

}  // namespace scenes
