#pragma once
// The in-game debug options panel. An options object registers its entries (a name, a
// category, and a getter/setter for a bool, int, float or string, or an action run by a button)
// in the registry; the panel lists them by category and reads every value through its getter
// each time it draws, so it always shows the live value. F1 or a three-finger tap toggles it.
// A filter line at the top (focused as the panel opens, so a tester with a keyboard can type at
// once) keeps the options whose name or category holds its text.
//
//   auto& reg = platform::DebugOptionsRegistry::Instance();
//   reg.AddInt("Levels", "LevelIndex", [&] { return lm.LevelIndex(); },
//              [&](int v) { lm.SetLevelIndex(v); }, this);
//   reg.AddAction("Data", "ClearAllData", [&] { ClearAllData(); }, this);
//   ... reg.RemoveOwner(this) when the options object goes away.

#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace platform {

struct DebugOption {
    enum class Kind { Bool, Int, Float, String, Action };
    std::string category;
    std::string name;
    Kind kind = Kind::Action;
    std::function<bool()> getBool;
    std::function<void(bool)> setBool;
    std::function<int()> getInt;
    std::function<void(int)> setInt;
    std::function<float()> getFloat;
    std::function<void(float)> setFloat;
    std::function<std::string()> getString;
    std::function<void(const std::string&)> setString;
    std::function<void()> action;
    const void* owner = nullptr;  // for RemoveOwner
};

class DebugOptionsRegistry {
public:
    // One per process: the panel is the process's, and options register before any world.
    static DebugOptionsRegistry& Instance();

    void Add(DebugOption option);
    void AddBool(std::string category, std::string name, std::function<bool()> get,
                 std::function<void(bool)> set, const void* owner = nullptr);
    void AddInt(std::string category, std::string name, std::function<int()> get,
                std::function<void(int)> set, const void* owner = nullptr);
    void AddFloat(std::string category, std::string name, std::function<float()> get,
                  std::function<void(float)> set, const void* owner = nullptr);
    void AddString(std::string category, std::string name, std::function<std::string()> get,
                   std::function<void(const std::string&)> set, const void* owner = nullptr);
    void AddAction(std::string category, std::string name, std::function<void()> action,
                   const void* owner = nullptr);
    void RemoveOwner(const void* owner);
    void Clear() { options_.clear(); }

    const std::vector<DebugOption>& Options() const { return options_; }
    // Categories in the order first registered.
    std::vector<std::string> Categories() const;
    const DebugOption* Find(const std::string& category, const std::string& name) const;

private:
    std::vector<DebugOption> options_;
};

// Draws the registry with Dear ImGui. The host owns it and feeds it window events; headless
// code never makes one. Errors thrown by a setter or an action are caught and logged.
class DebugOptionsPanel {
public:
    explicit DebugOptionsPanel(DebugOptionsRegistry& registry = DebugOptionsRegistry::Instance());
    ~DebugOptionsPanel();
    DebugOptionsPanel(const DebugOptionsPanel&) = delete;
    DebugOptionsPanel& operator=(const DebugOptionsPanel&) = delete;

    bool Visible() const { return visible_; }
    // Logs "Debug options shown" or "... hidden" when it changes.
    void SetVisible(bool v);
    void Toggle() { SetVisible(!visible_); }
    // Only options whose name or category holds this text (any case) are listed; empty: all.
    const std::string& Filter() const { return filter_; }
    void SetFilter(std::string filter) { filter_ = std::move(filter); }
    static bool Matches(const DebugOption& option, const std::string& filter);

    // Window glue, called by the host: nativeWindow is an SDL_Window*, glContext an
    // SDL_GLContext; event an SDL_Event*.
    bool Init(void* nativeWindow, void* glContext);
    void Shutdown();
    // True when the panel used the event (the game should not see it as a touch).
    bool ProcessEvent(const void* event);
    // Builds and draws the panel over the current frame when visible.
    void Draw();
    // Builds the widgets only (no GL); for tests with a headless ImGui context.
    void BuildWidgets();
    // From now on Draw shows only this: the screen of a game that cannot run with its content.
    void ShowErrorScreen(std::string message) { errorScreen_ = std::move(message); }
    void BuildErrorScreen();
    // A line kept over the game while it is set (empty: none), whether or not the panel shows.
    void ShowNotice(std::string text) { notice_ = std::move(text); }
    void BuildNotice();
    // Runs an option's setter or action with errors logged instead of thrown.
    static void Invoke(const std::function<void()>& f, const std::string& what);

private:
    DebugOptionsRegistry& registry_;
    bool visible_ = false;
    bool initialised_ = false;
    bool wantsPointer_ = false;
    bool focusFilter_ = false;
    std::string filter_;
    std::string errorScreen_;
    std::string notice_;
};

}  // namespace platform
