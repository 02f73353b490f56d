/*
 * Decides which button the keyboard or pad acts on and draws a ring around it. Windows register as
 * they are shown and hidden; the top one is found through the UI stack's keys and remembered until
 * the stack's version changes. From it Controls builds the list of buttons in reading order, and
 * Refresh checks the stored focus against that list before it is used, moved or drawn.
 */
#include "core/ui_focus.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/engine.hpp"
#include "core/render.hpp"
#include "core/ui_stack.hpp"
#include "core/ui_window.hpp"

namespace core {

namespace {

// Controls whose centres lie closer than this in height read as one row.
constexpr float kRowTolerance = 30;
constexpr Color kRing{1, 0.84f, 0.1f, 1};
constexpr Color kRingEdge{0.12f, 0.1f, 0.16f, 0.9f};

// An object counts as under itself.
bool IsUnder(const GameObject& object, const GameObject& ancestor) {
    for (const GameObject* o = &object; o != nullptr; o = o->parent())
        if (o == &ancestor) return true;
    return false;
}

// A band of `width` around the rectangle (cx, cy, w, h), as four quads.
void AppendFrame(float cx, float cy, float w, float h, float width, Color color,
                 std::vector<ScreenVertex>& vertices, std::vector<int>& indices) {
    const float l = cx - w / 2, r = cx + w / 2, t = cy - h / 2, b = cy + h / 2;
    auto quad = [&](float x0, float y0, float x1, float y1) {
        const int base = static_cast<int>(vertices.size());
        vertices.push_back({x0, y0, color});
        vertices.push_back({x1, y0, color});
        vertices.push_back({x1, y1, color});
        vertices.push_back({x0, y1, color});
        for (int i : {0, 1, 2, 0, 2, 3}) indices.push_back(base + i);
    };
    // The top and bottom bands take the corners and the sides fit between them, so no part of a
    // translucent ring is blended twice.
    quad(l - width, t - width, r + width, t);
    quad(l - width, b, r + width, b + width);
    quad(l - width, t, l, b);
    quad(r, t, r + width, b);
}

}  // namespace

// The erase comes first, so a window registered again is listed once, now at the end.
void UiFocus::RegisterWindow(UiWindow* window, bool live) {
    std::erase(windows_, window);
    if (live) windows_.push_back(window);
}

UiWindow* UiFocus::TopWindow() const {
    // Asked every frame; the order only changes with the UI stack, which every window shown,
    // hidden, moved or gone tells (as the drawing's sort relies on too).
    if (topVersion_ == engine_.uiStackVersion() && topKnown_) return top_;
    // Needed beside the version, which starts at 0 and could match the engine's before any search;
    // it also lets a null answer be remembered.
    topKnown_ = true;
    topVersion_ = engine_.uiStackVersion();
    top_ = FindTopWindow();
    return top_;
}

UiWindow* UiFocus::FindTopWindow() const {
    // The one drawn over the others.
    UiWindow* top = nullptr;
    UiStackKey topKey;
    for (UiWindow* w : windows_) {
        UiStackKey key = UiStackKey::Of(w->gameObject());
        if (!top || topKey < key) {
            top = w;
            topKey = std::move(key);
        }
    }
    return top;
}

// Windows can nest, so the fewest steps up from the button win: 1 to an inner window beats 3 to
// the one around it. Null for a button outside every registered window.
UiWindow* UiFocus::WindowOf(const Button& button) const {
    UiWindow* nearest = nullptr;
    size_t depth = std::numeric_limits<size_t>::max();
    for (UiWindow* w : windows_) {
        if (!IsUnder(button.gameObject(), w->gameObject())) continue;
        size_t d = 0;
        for (const GameObject* o = &button.gameObject(); o != &w->gameObject(); o = o->parent())
            ++d;
        if (d < depth) {
            depth = d;
            nearest = w;
        }
    }
    return nearest;
}

std::vector<Button*> UiFocus::Controls() const {
    std::vector<Button*> controls;
    UiWindow* top = TopWindow();
    if (!top) return controls;
    for (Button* b : engine_.ShownButtons()) {
        if (b->name().empty()) continue;  // a catcher of stray taps, no control of its own
        if (!b->focusable()) continue;
        UiWindow* owner = WindowOf(*b);
        if (owner == top || (!owner && !top->modal())) controls.push_back(b);
    }
    std::stable_sort(controls.begin(), controls.end(),
                     [](Button* a, Button* b) { return a->Center().y < b->Center().y; });
    // Rows, then left to right within each.
    for (size_t start = 0; start < controls.size();) {
        size_t end = start + 1;
        // Measured from the row's first control, not the neighbour: heights 100, 120 and 140 give
        // a row of two and a row of one.
        const float top = controls[start]->Center().y;
        while (end < controls.size() && controls[end]->Center().y - top < kRowTolerance) ++end;
        std::stable_sort(controls.begin() + static_cast<long>(start),
                         controls.begin() + static_cast<long>(end),
                         [](Button* a, Button* b) { return a->Center().x < b->Center().x; });
        start = end;
    }
    return controls;
}

// Keeps the focus while the top window is the same and the button is still listed; otherwise picks
// a new one. `controls` must come from Controls(), which is empty without a top window, so `top`
// isn't null past the first check.
void UiFocus::Refresh(const std::vector<Button*>& controls) {
    UiWindow* top = TopWindow();
    if (controls.empty()) {
        window_ = nullptr;
        focused_ = nullptr;
        return;
    }
    Button* current = window_.get() == top ? focused_.get() : nullptr;
    if (current && std::find(controls.begin(), controls.end(), current) != controls.end()) return;
    window_ = top;
    focused_ = controls.front();
    // With no match the first in reading order stays focused.
    for (Button* b : controls)
        if (b->name() == top->mainControl()) {
            focused_ = b;
            break;
        }
}

Button* UiFocus::Focused() {
    Refresh(Controls());
    return focused_.get();
}

Button* UiFocus::Apply(UiKey key) {
    std::vector<Button*> controls = Controls();
    Refresh(controls);
    Button* current = focused_.get();
    if (!current) return nullptr;
    if (key == UiKey::Confirm) return current;

    const auto at = std::find(controls.begin(), controls.end(), current) - controls.begin();
    const long count = static_cast<long>(controls.size());
    auto step = [&](long by) {
        // Adding `count` keeps the remainder from going negative: from 0 by -1 among 4 gives 3.
        focused_ = controls[static_cast<size_t>((at + by + count) % count)];
    };
    if (key == UiKey::Next) return step(1), nullptr;
    if (key == UiKey::Previous) return step(-1), nullptr;

    // The nearest control that way, straight lines first; none: the next or previous in order.
    const Vec2 from = current->Center();
    const Vec2 dir = key == UiKey::Up     ? Vec2{0, -1}
                     : key == UiKey::Down ? Vec2{0, 1}
                     : key == UiKey::Left ? Vec2{-1, 0}
                                          : Vec2{1, 0};
    Button* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (Button* b : controls) {
        const Vec2 to = b->Center();
        // `along` is the distance in the key's direction, `across` the distance off that line;
        // under 1 along is beside or behind.
        const float along = (to.x - from.x) * dir.x + (to.y - from.y) * dir.y;
        const float across = std::abs((to.x - from.x) * dir.y - (to.y - from.y) * dir.x);
        if (b == current || along < 1) continue;
        // Sideways distance counts double: 100 straight ahead scores 100 and beats 60 ahead with
        // 30 aside, at 120. On a tie the earlier in reading order stays.
        const float score = along + 2 * across;
        if (score < bestScore) {
            bestScore = score;
            best = b;
        }
    }
    if (best)
        focused_ = best;
    else
        step(key == UiKey::Down || key == UiKey::Right ? 1 : -1);
    return nullptr;
}

// A button outside the list leaves the focus as Refresh set it.
void UiFocus::Clicked(Button& button) {
    std::vector<Button*> controls = Controls();
    Refresh(controls);
    if (std::find(controls.begin(), controls.end(), &button) != controls.end()) focused_ = button;
}

bool UiFocus::Clickable(Button& button) const {
    UiWindow* top = TopWindow();
    return !top || !top->modal() || WindowOf(button) == top;
}

void UiFocus::DrawHighlight(RenderBackend& backend) {
    if (!ringShown_) return;
    Button* b = Focused();
    if (!b) return;
    const Vec2 c = b->Center();
    const Vec2 size = b->ScreenSize();
    const float w = size.x, h = size.y;
    vertices_.clear();
    indices_.clear();
    // Each band lies outside the rectangle given, so the three meet without overlap: 4 to 7, 7 to
    // 12 and 12 to 14 units from the button's edge.
    AppendFrame(c.x, c.y, w + 8, h + 8, 3, kRingEdge, vertices_, indices_);
    AppendFrame(c.x, c.y, w + 14, h + 14, 5, kRing, vertices_, indices_);
    AppendFrame(c.x, c.y, w + 24, h + 24, 2, kRingEdge, vertices_, indices_);
    backend.DrawTriangles(vertices_, indices_);
}

}  // namespace core
