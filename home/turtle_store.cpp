/*
 * Sells turtles from a list of cloned items. Start fixes one price from the turtles owned, opening
 * the window clones an item per catalogue turtle, and a tap on an item the coins cover leads
 * through onStoreItemClick to the buy window and Buy. Coins and ownership live in the saved
 * progress and are read again at each step, while the price stays as Start left it. Update moves
 * and clips the list; the page buttons set the page it heads for.
 */
#include "home/turtle_store.hpp"

#include <string>

#include "common/save_keys.hpp"
#include "core/progress_store.hpp"
#include "home/home_manager.hpp"
#include "home/home_window.hpp"
#include "home/paged_list.hpp"
#include "home/store_select.hpp"
#include "home/turtle_movement.hpp"

namespace home {

namespace {

constexpr int kBasePrice = 3000;
constexpr int kPricePerTurtle = 1000;
constexpr int kTopPrice = 8000;

// Searches depth first, the object itself before its children. A matching name without a label
// doesn't end the search; null means the whole tree has no match.
core::Label* FindLabel(core::GameObject& root, const std::string& name) {
    if (root.name == name)
        if (auto* label = root.Get<core::Label>()) return label;
    for (int i = 0; i < root.childCount(); ++i)
        if (core::Label* found = FindLabel(*root.child(i), name)) return found;
    return nullptr;
}

}  // namespace

// The two branches meet without a gap: four owned give 3000 + 4000 = 7000, five give 8000.
int TurtleStore::PriceFor(int ownedTurtles) {
    return ownedTurtles < 5 ? kBasePrice + kPricePerTurtle * ownedTurtles : kTopPrice;
}

int TurtleStore::Row(int index) {
    if (index < 3) return index;
    if (index < 6) return index + 1;
    return index + 2;
}

// The key's presence decides, not its value.
bool TurtleStore::Owned(int index) const {
    return engine().store().HasKey(keys::Turtle(index));
}

void TurtleStore::Start() {
    setTurtlePrice();
}

void TurtleStore::setTurtlePrice() {
    int owned = 0;
    // Without a catalogue nothing counts as owned, and the price is the base 3000.
    int count = turtleInfo ? turtleInfo->Count() : 0;
    for (int i = 0; i < count; ++i)
        if (Owned(i)) ++owned;
    // Priced once per visit: a turtle bought now raises the price from the next visit on.
    turtlePrice_ = PriceFor(owned);
}

// ---- each frame ----

void TurtleStore::Update() {
    if (!storeItemParent) return;
    if (PagedList::EaseToPage(*storeItemParent, {storePg1Pos, storePg2Pos, storePg3Pos},
                              storePgCount, engine().clock().deltaTime))
        ClipToView();
}

void TurtleStore::ClipToView() {
    if (!storeItemParent) return;
    PagedList::ClipToBand(*storeItemParent, storeItems, {viewMinY, viewMaxY, itemHalfHeight});
}

// ---- the window ----

void TurtleStore::OpenStoreWindow() {
    // Open fails while the window flag is held, so a second press can't clone the items twice.
    if (!storeWindow || !storeWindow->Open()) return;
    generateStoreItems();
}

void TurtleStore::generateStoreItems() {
    storeItems.clear();
    if (!turtleInfo || !storeItemToSpawn || !storeItemParent) {
        engine().log().Warning("The turtle store has no items to show.");
        return;
    }
    int coins = engine().store().GetInt(keys::kCoinCount);
    for (int i = 0; i < turtleInfo->Count(); ++i) {
        core::GameObject& clone = engine().Instantiate(
            storeItemToSpawn, {}, storeItemParent.get(), [i](core::GameObject& built) {
                auto* item = built.Get<StoreSelect>();
                // The index keeps the cloned buttons' names apart: the template's name gets 0, 1,
                // 2 and so on appended.
                if (item && item->button)
                    item->button->Rename(item->button->name() + std::to_string(i));
            });
        clone.SetLocalPosition(
            {firstItem.x, firstItem.y + static_cast<float>(Row(i)) * itemStep, firstItem.z});
        auto* item = clone.Get<StoreSelect>();
        if (!item) continue;
        item->index = i;
        item->store = this;
        storeItems.emplace_back(item);
        if (item->turtle) item->turtle->image = turtleInfo->characterSprites[i];
        if (item->name) item->name->text = turtleInfo->characterNames[i];
        bool owned = Owned(i);
        if (item->price) {
            item->price->text = std::to_string(turtlePrice_);
            // The error colour marks a turtle neither owned nor affordable; an owned one keeps the
            // normal colour however few coins are left.
            item->price->style.color = !owned && coins < turtlePrice_ ? errorColor : priceColor;
        }
        if (item->bought) item->bought->SetActive(owned);
        // An owned turtle can't be bought again.
        if (item->button) item->button->interactable = !owned;
    }
    // Hides the items outside the band right away instead of at the next Update.
    ClipToView();
}

void TurtleStore::CloseStoreWindow() {
    if (storeWindow) storeWindow->Close();
    // The clones last only while the window is open; they are destroyed before the list that
    // refers to them is cleared.
    for (const auto& item : storeItems)
        if (item) engine().Destroy(item->gameObject());
    storeItems.clear();
}

void TurtleStore::StoreNextPage() {
    if (storePgCount >= storeMaxPage) return;
    // Update eases the list there over the next frames. Closing doesn't reset the page, so the
    // store reopens on it.
    ++storePgCount;
    if (homeManager) homeManager->PlayTap();
}

void TurtleStore::StorePreviousPage() {
    if (storePgCount <= 1) return;
    --storePgCount;
    if (homeManager) homeManager->PlayTap();
}

// ---- buying ----

void TurtleStore::onStoreItemClick(core::GameObject& item, int index) {
    if (engine().store().GetInt(keys::kCoinCount) < turtlePrice_) return;
    // The index goes on to pick the name and, in Buy, the saved key, so one outside the catalogue
    // stops here.
    if (!turtleInfo || index < 0 || index >= turtleInfo->Count()) return;
    storeItemClicked_ = index;
    storeItemClickedObj_ = &item;
    core::GameObject* over = storeWindow ? storeWindow->window.get() : nullptr;
    // Made once and kept until CloseBuyWindow; a further call while it is up only changes the
    // choice and the question.
    if (!buyWindow_ && buyWindowToSpawn && over) {
        buyWindow_ = &engine().Instantiate(buyWindowToSpawn, {}, over);
        buyWindow_->SetLocalPosition({});
    }
    if (!buyWindow_) return;
    if (core::Label* text = FindLabel(*buyWindow_, "buyWindowText"))
        text->text = "Buy " + turtleInfo->characterNames[index] + "?";
    // Nothing else can be tapped while the buy window asks.
    for (const auto& s : storeItems)
        if (s && s->button) s->button->interactable = false;
    if (homeManager) homeManager->PlayTap();
}

void TurtleStore::Buy() {
    core::ProgressStore& store = engine().store();
    // The coins are checked again, and -1 means no item has been picked yet.
    if (store.GetInt(keys::kCoinCount) < turtlePrice_ || storeItemClicked_ < 0) return;
    int bought = storeItemClicked_;
    int coins = store.GetInt(keys::kCoinCount) - turtlePrice_;
    {
        // Owned and paid for in one.
        core::ProgressStore::Transaction buy(store);
        store.SetInt(keys::Turtle(bought), 1);
        store.SetInt(keys::kCoinCount, coins);
    }
    // The buy window goes first: closing it walks the store items, which closing the store then
    // destroys.
    CloseBuyWindow();
    CloseStoreWindow();
    if (!homeManager) return;
    if (homeManager->coinCountText) homeManager->coinCountText->text = std::to_string(coins);
    const auto& turtles = homeManager->turtles;
    // The garden's turtle of the same index is already placed, switched off, so activating it is
    // enough.
    if (bought < static_cast<int>(turtles.size()) && turtles[static_cast<size_t>(bought)])
        turtles[static_cast<size_t>(bought)]->gameObject().SetActive(true);
    homeManager->PlayTap();
}

void TurtleStore::CloseBuyWindow() {
    if (buyWindow_) engine().Destroy(*buyWindow_);
    buyWindow_ = nullptr;
    // Undoes the lock set when the buy window opened, going by the saved ownership, so owned
    // turtles stay untappable.
    for (const auto& s : storeItems)
        if (s && s->button) s->button->interactable = !Owned(s->index);
    if (homeManager) homeManager->PlayTap();
}

}  // namespace home
