#pragma once

// The turtle store: the nine turtles of the catalogue, three to a page on three pages. Every
// turtle costs the same, 3000 plus 1000 per turtle already owned (8000 from five on), priced at
// start-up. An affordable turtle opens "Buy <name>?"; buying takes the coins, marks it owned
// ("Turtle" + index) and lets it walk in the garden at once.

#include <vector>

#include "common/character_info.hpp"
#include "core/engine.hpp"
#include "core/math.hpp"
#include "core/object.hpp"
#include "core/render.hpp"

namespace home {

class HomeManager;
class HomeWindow;
class StoreSelect;

class TurtleStore : public core::Behaviour {
  public:
    // ---- scene data ----
    core::Ref<HomeManager> homeManager;
    const common::CharacterInfo* turtleInfo = nullptr;
    core::Ref<HomeWindow> storeWindow;
    int storePgCount = 1;  // counted from 1
    int storeMaxPage = 3;
    float storePg1Pos = 0, storePg2Pos = 0, storePg3Pos = 0;
    core::Ref<core::GameObject> storeItemParent;
    // One item, with a StoreSelect and a button; cloned per turtle at each opening.
    core::Template storeItemToSpawn;
    core::Vec3 firstItem;    // where item 0 sits in the parent
    float itemStep = -2.7f;  // from one row to the next
    // "Buy <name>?" with its confirm and cancel buttons; cloned when asked so that it lies over
    // the items, which are made later. Its label named "buyWindowText" takes the question.
    core::Template buyWindowToSpawn;
    core::Color priceColor = core::colors::White;  // a price the coins cover
    core::Color errorColor{1, 0, 0, 1};            // a price they don't
    // The list's visible band in the parent's own parent and the item's half height, as the
    // character menu's.
    float viewMinY = -1e9f, viewMaxY = 1e9f, itemHalfHeight = 0;

    // The items on display, while the store is open.
    std::vector<core::Ref<StoreSelect>> storeItems;

    // 3000, 4000, ... 7000, then 8000 from five owned turtles on.
    static int PriceFor(int ownedTurtles);
    // Rows 0-2, 4-6, then 8 on: one empty row between pages.
    static int Row(int index);

    // Prices the turtles for this stay in the garden.
    void Start() override;
    // Eases the list toward its page and hides what is outside the band.
    void Update() override;

    int turtlePrice() const { return turtlePrice_; }
    // The open buy window, while it asks.
    core::GameObject* buyWindow() const { return buyWindow_.get(); }

    // A turtle the coins cover opens the buy window; otherwise nothing happens.
    void onStoreItemClick(core::GameObject& item, int index);

    // ---- buttons ----
    void OpenStoreWindow();
    void CloseStoreWindow();
    void StoreNextPage();
    void StorePreviousPage();
    void Buy();
    void CloseBuyWindow();

  private:
    void setTurtlePrice();
    void generateStoreItems();
    bool Owned(int index) const;
    void ClipToView();

    int turtlePrice_ = 0;
    int storeItemClicked_ = -1;
    core::Ref<core::GameObject> storeItemClickedObj_;
    core::Ref<core::GameObject> buyWindow_;
};

}  // namespace home
