#pragma once
// The UI's engine service: it lays out the canvases, routes pointers to UI objects, answers
// hit queries and builds the draw list for the renderer. It works headless: nothing here
// needs a window or a GPU.
//
// Pointers: every frame, before any component's Update, the touches of platform::Input become
// pointer events (Began: down; Moved: drag; Ended or Canceled: up). Code may drive pointers
// directly too, for the autoplayer and tests: PointerDown/PointerMove/PointerUp or SimulateClick.
//
// Routing: the topmost raycast target under the pointer (the last drawn graphic of the highest
// sort order whose rectangle holds the point, inside its masks, with raycastTarget set and no
// canvas group above it that stops raycasts) is the hit. Each event goes to the nearest object
// from the hit up through its parents with a handler of that kind. A click goes to the object
// that took the press when the pointer comes up over the same object without having dragged;
// a drag beyond kDragThreshold pixels starts a drag on the nearest drag handler.

#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/ui/draw_list.h"
#include "platform/ui/pointer_events.h"

namespace platform {

class Canvas;
class Graphic;
class Button;

struct UiHit {
    Graphic* graphic = nullptr;
    GameObject* object = nullptr;
    explicit operator bool() const { return graphic != nullptr; }
};

class UiSystem final : public System {
public:
    static constexpr float kDragThreshold = 10;

    UiSystem();
    int Order() const override { return 100; }
    void EarlyUpdate(World& world) override;
    void LateUpdate(World& world) override;
    void OnObjectRemoved(GameObject& object) override;

    // The screen size in pixels: platform::Input's, unless set here.
    Vec2 ScreenSize() const;
    void SetScreenSize(Vec2 size) { screenSize_ = size; }

    // Lays out every canvas when something the layout reads changed since the last time: a
    // rectangle's size inputs, a text, an object's activity, parent, order or components, the
    // screen size. A pass that itself moved something runs once more, until nothing moves.
    // Changes to the public fields of layout components (spacing, padding, a text's font size...)
    // made after their object was set up show with the next such change or ForceUpdateLayout.
    // Returns whether it laid out.
    bool UpdateLayout();
    // Lays out every canvas now, changed or not.
    void ForceUpdateLayout();
    // How many layout passes ran (tests, benchmarks).
    int64_t LayoutPasses() const { return layoutPasses_; }
    // The quads of every enabled root canvas in ascending sort order. Lays out first.
    const DrawList& BuildDrawList();
    const DrawList& LastDrawList() const { return drawList_; }

    // Hit tests.
    UiHit Raycast(Vec2 screenPoint);
    // Presses the button with this shortcut ("back", "main") that a finger on its centre would
    // press now: shown, interactable and on top there. False when there is none.
    bool PressShortcut(World& world, const std::string& shortcut);
    std::vector<UiHit> RaycastAll(Vec2 screenPoint);  // topmost first
    // Whether a point is over a UI element that blocks input (any raycast hit).
    bool IsPointerOverUi(Vec2 screenPoint) { return static_cast<bool>(Raycast(screenPoint)); }
    // Whether the pointer with this id is down and was pressed over a UI element.
    bool IsPointerPressedOnUi(int pointerId) const;
    // A press of one pointer, numbered: each press has its own number, never reused.
    struct Press {
        int pointerId = 0;
        uint64_t number = 0;
    };
    // The presses still held that nothing took when they went down (no handler, no drag: a
    // press on a screen's input blocker, or before `owner` showed) whose nearest pointer-down
    // handler is now `owner`.
    std::vector<Press> UnclaimedPressesOver(const GameObject& owner);
    // Whether that press is still down and still taken by nothing.
    bool IsUnclaimedPressHeld(const Press& press) const;

    // Pointer input from code.
    void PointerDown(int pointerId, Vec2 position);
    void PointerMove(int pointerId, Vec2 position);
    void PointerUp(int pointerId, Vec2 position);
    // Down and up at once at a point; true when a click handler took the click.
    bool SimulateClick(Vec2 position, int pointerId = 99);
    // Clicks a button where it is on the screen, through the pointer path (false when something
    // else is on top of it, or it is hidden or not interactable).
    bool ClickOnScreen(const Button& button);
    // A UI object's rectangle on the screen (laid out first); nothing without a rectangle.
    std::optional<ScreenRect> ScreenRectOf(const GameObject& object);

    // Whether touches from platform::Input drive the pointers (on by default).
    bool readInput = true;

    // Canvases announce themselves while enabled.
    void AddCanvas(Canvas* canvas);
    void RemoveCanvas(Canvas* canvas);
    std::vector<Canvas*> RootCanvases() const;  // ascending sort order

private:
    struct PointerState {
        PointerEventData data;
        bool down = false;
        uint64_t press = 0;
    };
    void Traverse(Canvas& canvas, bool forDrawing, std::vector<UiQuad>* quads,
                  std::vector<UiHit>* hits, Vec2 point);
    void ReadInput(World& world);
    void ReleaseObject(GameObject& object);

    std::vector<Ref<Canvas>> canvases_;
    std::unordered_map<int, PointerState> pointers_;
    std::unordered_map<int, GameObject*> pendingDrag_;  // drag handler found at the press
    std::unordered_set<int> inputPointers_;             // pointers driven by Input touches
    bool lastClickTaken_ = false;
    uint64_t presses_ = 0;
    DrawList drawList_;
    std::optional<Vec2> screenSize_;
    World* world_ = nullptr;
    uint64_t laidOutEpoch_ = 0;  // ui_layout::Epoch() before the last pass; 0: never laid out
    Vec2 laidOutScreen_{};
    int64_t layoutPasses_ = 0;
};

// Registers every UI component type with the scene loader's ComponentRegistry (idempotent; it
// also runs by itself at start-up whenever the UI is linked in).
// Scene files then name them: "RectTransform", "Canvas", "CanvasScaler", "CanvasGroup",
// "RectMask", "Image", "Text", "Button", "Toggle", "ScrollRect", "HorizontalLayoutGroup",
// "VerticalLayoutGroup", "GridLayoutGroup", "LayoutElement", "ContentSizeFitter".
void RegisterUiComponents();

}  // namespace platform
