// Every window of a run, filled with the longest content it can get, measured with the real
// font: each label stays inside its panel (or its button), no two labels overlap, no label runs
// into a control, and no control straddles a panel's edge.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "common/save_keys.hpp"
#include "run/manager_game.hpp"
#include "tests/run/run_fixture.hpp"
#include "tests/scenes/text_boxes.hpp"

namespace scenes {
namespace {

using layout::Box;
using layout::Describe;
using layout::TextBoxes;

// Held on all four sides, both for plain labels and for buttons lying within the panel.
constexpr float kPanelMargin = 10;  // logical pixels between a panel's edge and what it holds
constexpr float kButtonMargin = 2;  // a caption inside its pill
constexpr float kGap = 2;           // between neighbours

// Stands in for the panel when a check has none, and is the outer limit with no margin for labels
// and buttons alike.
const Box kScreen{0, 0, core::kScreenWidth, core::kScreenHeight};

// Walks the tree depth first and drops a whole branch at its first inactive object, so hidden
// parts of a window are not measured. Labels with empty text are left out because nothing of them
// is drawn. One object may add both a label and a button.
void Collect(const core::GameObject& o, std::vector<const core::Label*>& labels,
             std::vector<const core::Button*>& buttons) {
    if (!o.activeInHierarchy()) return;
    if (auto* l = o.Get<core::Label>(); l && !l->text.empty()) labels.push_back(l);
    if (auto* b = o.Get<core::Button>()) buttons.push_back(b);
    for (int i = 0; i < o.childCount(); ++i) Collect(*o.child(i), labels, buttons);
}

// Climbs from the label's own object towards the root, so the nearest button wins, even one on the
// same object. Null means a plain label, which Check holds to the panel instead.
const core::Button* OwningButton(const core::Label& label) {
    for (const core::GameObject* o = &label.gameObject(); o; o = o->parent())
        if (auto* b = o->Get<core::Button>()) return b;
    return nullptr;
}

// Gives the object's name and its current text, since one label is checked with many texts and a
// failure must say which did not fit.
std::string NameOf(const core::Label& l) {
    return l.gameObject().name + " \"" + l.text + "\"";
}

// Each test fills a window's labels, shows the window and passes its root to Check, which gathers
// what is visible and compares the boxes. Texts are set straight on the labels, so no run has to
// be played to reach the longest content.
class RunWindowsLayoutTest : public run::fixture::RealRun {
  protected:
    void SetUp() override {
        // Without a font the measured text has no width or height, and nearly every check would
        // pass while proving nothing. A fatal failure here also keeps the test body from running.
        ASSERT_TRUE(text.ready()) << "the game's font did not open: " << TUMBLET_FONT_PATH;
        StartRun();
        run::ManagerGame& m = manager();
        // All of these start hidden, so that each test decides what is on show, whatever the
        // scene's first frame left open.
        for (auto* w : {&m.spottedWindow, &m.spottedWindowPurpleStar, &m.caughtWindow,
                        &m.reviveWindow, &m.gameOverScene, &m.homeButton, &m.starExplaination})
            (*w)->SetActive(false);
    }

    // Checks what `roots` show against the panel sprite `panel` (the screen when null).
    void Check(const std::string& what, std::vector<const core::GameObject*> roots,
               const core::SpriteRenderer* panel) {
        // Names the window and its content in every failure below, as the same check runs once per
        // creature or greeting.
        SCOPED_TRACE(what);
        std::vector<const core::Label*> labels;
        std::vector<const core::Button*> buttons;
        for (const core::GameObject* r : roots) Collect(*r, labels, buttons);
        // A window that shows no text would pass every loop below unseen. The assertion leaves
        // only this call, and the test goes on with its next check.
        ASSERT_FALSE(labels.empty());
        const Box inner = panel ? TextBoxes::Of(*panel) : kScreen;

        for (const core::Label* l : labels) {
            Box box = text.Of(*l);
            EXPECT_TRUE(box.Inside(kScreen, 0)) << NameOf(*l) << " leaves the screen";
            // A caption is held to its own button and then skipped: it lies on that button by
            // design, so the test against running into controls would always fail for it. The
            // pairwise test further down still covers it.
            if (const core::Button* own = OwningButton(*l)) {
                EXPECT_TRUE(box.Inside(TextBoxes::Of(*own), kButtonMargin))
                    << NameOf(*l) << " " << Describe(box) << " leaves its button " << own->name()
                    << " " << Describe(TextBoxes::Of(*own));
                continue;
            }
            EXPECT_TRUE(box.Inside(inner, kPanelMargin))
                << NameOf(*l) << " " << Describe(box) << " leaves its panel " << Describe(inner);
            for (const core::Button* b : buttons)
                EXPECT_FALSE(box.Overlaps(TextBoxes::Of(*b), kGap))
                    << NameOf(*l) << " " << Describe(box) << " runs into " << b->name() << " "
                    << Describe(TextBoxes::Of(*b));
        }
        // Starting j after i compares each pair once and never a label with itself. Captions take
        // part too. With a gap of 0, boxes that merely share an edge do not count as overlapping.
        for (size_t i = 0; i < labels.size(); ++i)
            for (size_t j = i + 1; j < labels.size(); ++j) {
                Box a = text.Of(*labels[i]), b = text.Of(*labels[j]);
                EXPECT_FALSE(a.Overlaps(b, 0))
                    << NameOf(*labels[i]) << " " << Describe(a) << " overlaps "
                    << NameOf(*labels[j]) << " " << Describe(b);
            }
        for (size_t i = 0; i < buttons.size(); ++i) {
            Box a = TextBoxes::Of(*buttons[i]);
            EXPECT_TRUE(a.Inside(kScreen, 0)) << buttons[i]->name() << " leaves the screen";
            if (panel) {
                // A button may lie wholly inside or wholly outside, but clear of the edge by the
                // margin either way. With a panel's right edge at 400, a button inside may reach
                // 390, and one to its right may start at 410; a button from 380 to 420 fails both
                // halves.
                EXPECT_TRUE(a.Inside(inner, kPanelMargin) || !a.Overlaps(inner, kPanelMargin))
                    << buttons[i]->name() << " " << Describe(a) << " straddles the panel's edge "
                    << Describe(inner);
            }
            for (size_t j = i + 1; j < buttons.size(); ++j)
                EXPECT_FALSE(a.Overlaps(TextBoxes::Of(*buttons[j]), kGap))
                    << buttons[i]->name() << " overlaps " << buttons[j]->name();
        }
    }

    // Looks only at direct children and takes the first one named "panel". When there is none the
    // test is already marked as failed, and the null makes Check measure against the screen
    // instead.
    static const core::SpriteRenderer* Panel(const core::GameObject& window) {
        for (int i = 0; i < window.childCount(); ++i)
            if (window.child(i)->name == "panel")
                return window.child(i)->Get<core::SpriteRenderer>();
        ADD_FAILURE() << window.name << " has no panel";
        return nullptr;
    }
    const std::vector<std::string>& Names() {
        return run::fixture::SharedGameData().characters.characterNames;
    }

    // Keeps every font size it has opened, so repeated checks within one test reuse the fonts. The
    // measuring calls add to that store, which is why this is not const.
    TextBoxes text;
};

// The top row lies on no panel, so it is held to the screen. The star hint carries its background
// sprite on its own object rather than on a child, so Panel is not used for it.
TEST_F(RunWindowsLayoutTest, TheHudFitsSevenDigitCoinTotals) {
    run::ManagerGame& m = manager();
    m.coinText->text = "9999999";
    m.starText->text = "5 / 5";
    m.scoreText->text = "999";
    m.starExplaination->SetActive(true);
    Check("top row",
          {&m.coinText->gameObject(), &m.starText->gameObject(), &m.scoreText->gameObject()},
          nullptr);
    Check("star hint", {m.starExplaination.get()}, m.starExplaination->Get<core::SpriteRenderer>());
}

TEST_F(RunWindowsLayoutTest, TheSpottedWindowsFit) {
    run::ManagerGame& m = manager();
    m.spottedWindow->SetActive(true);
    Check("spotted", {m.spottedWindow.get()}, Panel(*m.spottedWindow));
    m.spottedWindow->SetActive(false);
    m.spottedWindowPurpleStar->SetActive(true);
    Check("five stars", {m.spottedWindowPurpleStar.get()}, Panel(*m.spottedWindowPurpleStar));
}

TEST_F(RunWindowsLayoutTest, TheCaughtWindowFitsEveryCreaturesName) {
    run::ManagerGame& m = manager();
    // An empty list would skip the loop and let the test pass without measuring a single name.
    ASSERT_FALSE(Names().empty());
    m.caughtWindow->SetActive(true);
    for (const std::string& name : Names()) {
        m.caughtCharacterNameText->text = name + " found!";
        Check("caught " + name, {m.caughtWindow.get()}, Panel(*m.caughtWindow));
    }
}

TEST_F(RunWindowsLayoutTest, TheReviveOfferFitsEveryNameTheLargestCountsAndTheHighestPrice) {
    run::ManagerGame& m = manager();
    m.reviveWindow->SetActive(true);
    m.reviveAmountText->text = "300 coins";
    m.reviveStepCountText->text = run::ManagerGame::StepsToGo(99);
    for (const std::string& name : Names()) {
        m.reviveCharacterNameText->text = name;
        Check("revive " + name, {m.reviveWindow.get()}, Panel(*m.reviveWindow));
    }
    m.reviveCharacterNameText->text = "Almost there!";
    // Switching off the object, rather than emptying its text, makes Collect pass over it and
    // anything below it.
    m.reviveStepCountText->gameObject().SetActive(false);
    Check("revive, almost there", {m.reviveWindow.get()}, Panel(*m.reviveWindow));
}

TEST_F(RunWindowsLayoutTest, TheResultsFitEveryGreetingAndTheLargestFigures) {
    run::ManagerGame& m = manager();
    std::set<std::string> greetings;
    // Nine scores with both flags either way make 36 calls. The set keeps each distinct greeting
    // once, so the window is not measured again for the same title.
    for (int score : {0, 3, 9, 10, 40, 79, 80, 100, 120})
        for (bool newBest : {false, true})
            for (bool revived : {false, true})
                greetings.insert(run::ManagerGame::Greeting(score, 100, newBest, revived));
    // Guards the sampling itself: if the chosen scores stopped reaching different greetings, the
    // loop below would quietly cover less.
    ASSERT_GE(greetings.size(), 4u);

    m.gameOverScene->SetActive(true);
    m.homeButton->SetActive(true);
    m.crown->SetActive(true);
    m.endGameScoreText->text = "9999";
    m.endGameHighscoreText->text = "9999";
    m.endGameCoinsText->text = "9999999";
    m.endGameStarText->text = "5 / 5";
    m.endGamePerfectText->text = "999";
    // The bag is tried both shown and hidden, because its labels and buttons count in the overlap
    // checks only while it is active.
    for (bool bag : {false, true}) {
        m.gameOverBonusCoin->SetActive(bag);
        for (const std::string& greeting : greetings) {
            m.resultsTitleText->text = greeting;
            Check(std::string(bag ? "results with the bag, " : "results, ") + greeting,
                  {m.gameOverScene.get(), m.homeButton.get()}, Panel(*m.gameOverScene));
        }
    }
    // The bonus's big yellow figures.
    m.GetBonus();
    // Written again after GetBonus, so that the widest total is measured whatever figure that call
    // left. The title and the bag stay as the last pass of the loop set them.
    m.endGameCoinsText->text = "9999999";
    Check("results after the bonus", {m.gameOverScene.get(), m.homeButton.get()},
          Panel(*m.gameOverScene));
}

}  // namespace
}  // namespace scenes
