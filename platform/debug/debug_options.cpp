/*
 * Keeps a list of named debug options and draws them as a Dear ImGui window over the game. Code
 * elsewhere registers getters, setters and actions in the registry; the panel reads that list
 * again on each draw, so it stores no option values itself. The host calls Init once with its
 * window and GL context, passes events to ProcessEvent, calls Draw after the game's own frame, and
 * ends with Shutdown. Calls into option code go through Invoke, so an exception is logged and the
 * ImGui frame still gets closed. ProcessEvent and Draw share state: hover and focus flags set by
 * one call are used by a later one.
 */
#include "platform/debug/debug_options.h"

#include <SDL2/SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <exception>

#include "platform/core/log.h"
#include "platform/render/gl_api.h"

namespace platform {

// Built on the first call, so code that registers options during static initialisation works
// whatever the order of those initialisers.
DebugOptionsRegistry& DebugOptionsRegistry::Instance() {
    static DebugOptionsRegistry registry;
    return registry;
}

void DebugOptionsRegistry::Add(DebugOption option) {
    // A second registration of the same entry replaces the first (an options object re-made).
    auto it = std::find_if(options_.begin(), options_.end(), [&](const DebugOption& o) {
        return o.category == option.category && o.name == option.name;
    });
    // Replacing in place keeps the entry's position, and so the category order. The new entry
    // brings its own owner too: when a re-made object registers before the old one calls
    // RemoveOwner, the new entry survives that call.
    if (it != options_.end())
        *it = std::move(option);
    else
        options_.push_back(std::move(option));
}

namespace {
// Fills the fields the Add functions have in common. The callbacks stay empty, and each caller
// sets just those that belong to its kind, which is what the switch in BuildWidgets relies on.
DebugOption Entry(std::string category, std::string name, DebugOption::Kind kind,
                  const void* owner) {
    DebugOption o;
    o.category = std::move(category);
    o.name = std::move(name);
    o.kind = kind;
    o.owner = owner;
    return o;
}
}  // namespace

// Either callback may be empty: without a getter the box shows false, and without a setter a click
// changes nothing.
void DebugOptionsRegistry::AddBool(std::string category, std::string name,
                                   std::function<bool()> get, std::function<void(bool)> set,
                                   const void* owner) {
    DebugOption o = Entry(std::move(category), std::move(name), DebugOption::Kind::Bool, owner);
    o.getBool = std::move(get);
    o.setBool = std::move(set);
    Add(std::move(o));
}

void DebugOptionsRegistry::AddInt(std::string category, std::string name, std::function<int()> get,
                                  std::function<void(int)> set, const void* owner) {
    DebugOption o = Entry(std::move(category), std::move(name), DebugOption::Kind::Int, owner);
    o.getInt = std::move(get);
    o.setInt = std::move(set);
    Add(std::move(o));
}

void DebugOptionsRegistry::AddFloat(std::string category, std::string name,
                                    std::function<float()> get, std::function<void(float)> set,
                                    const void* owner) {
    DebugOption o = Entry(std::move(category), std::move(name), DebugOption::Kind::Float, owner);
    o.getFloat = std::move(get);
    o.setFloat = std::move(set);
    Add(std::move(o));
}

void DebugOptionsRegistry::AddString(std::string category, std::string name,
                                     std::function<std::string()> get,
                                     std::function<void(const std::string&)> set,
                                     const void* owner) {
    DebugOption o = Entry(std::move(category), std::move(name), DebugOption::Kind::String, owner);
    o.getString = std::move(get);
    o.setString = std::move(set);
    Add(std::move(o));
}

void DebugOptionsRegistry::AddAction(std::string category, std::string name,
                                     std::function<void()> action, const void* owner) {
    DebugOption o = Entry(std::move(category), std::move(name), DebugOption::Kind::Action, owner);
    o.action = std::move(action);
    Add(std::move(o));
}

// Compares addresses only and never dereferences the owner. Null matches the entries registered
// without an owner.
void DebugOptionsRegistry::RemoveOwner(const void* owner) {
    std::erase_if(options_, [owner](const DebugOption& o) { return o.owner == owner; });
}

// A linear search per option keeps first-seen order, which a set would lose: categories Levels,
// Data, Levels give Levels, Data.
std::vector<std::string> DebugOptionsRegistry::Categories() const {
    std::vector<std::string> out;
    for (auto& o : options_)
        if (std::find(out.begin(), out.end(), o.category) == out.end()) out.push_back(o.category);
    return out;
}

// The pointer points into the vector, so use it before the next Add, RemoveOwner or Clear, which
// may move or destroy the entry. Null means no such entry; both strings must match exactly, case
// included.
const DebugOption* DebugOptionsRegistry::Find(const std::string& category,
                                              const std::string& name) const {
    for (auto& o : options_)
        if (o.category == category && o.name == name) return &o;
    return nullptr;
}

// Holds a reference, so the registry must outlive the panel.
DebugOptionsPanel::DebugOptionsPanel(DebugOptionsRegistry& registry) : registry_(registry) {}

DebugOptionsPanel::~DebugOptionsPanel() {
    Shutdown();
}

void DebugOptionsPanel::Invoke(const std::function<void()>& f, const std::string& what) {
    // Calling an empty std::function would throw and log an error; an option without an action is
    // simply skipped instead.
    if (!f) return;
    try {
        f();
    } catch (const std::exception& e) {
        Log::Error("DebugOptionsPanel", what + " failed: " + e.what());
    } catch (...) {
        Log::Error("DebugOptionsPanel", what + " failed");
    }
}

bool DebugOptionsPanel::Init(void* nativeWindow, void* glContext) {
    if (initialised_) return true;
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // the panel keeps no files next to the game
    ImGui::StyleColorsDark();
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowRounding = 8;
    style.FrameRounding = 5;
    // Multiplies the sizes set so far, so it must follow the two roundings: the window rounding of
    // 8 becomes 12. Text is not part of the style sizes, hence the separate font scale.
    style.ScaleAllSizes(1.5f);
    io.FontGlobalScale = 1.5f;
    if (!ImGui_ImplSDL2_InitForOpenGL(static_cast<SDL_Window*>(nativeWindow), glContext) ||
        !ImGui_ImplOpenGL3_Init(kGlEs ? "#version 300 es" : "#version 330 core")) {
        Log::Error(*this, "Cannot start the debug panel");
        ImGui::DestroyContext();
        return false;
    }
    // Set only once both backends have started. Until then Draw, ProcessEvent and Shutdown return
    // at once, so a host whose Init failed can go on calling them.
    initialised_ = true;
    return true;
}

// Takes things down in reverse order of Init, with the context last because the backends still use
// it. The GL context must still be current, as the renderer deletes its GL objects here. The flag
// lets the destructor call this again after an explicit call.
void DebugOptionsPanel::Shutdown() {
    if (!initialised_) return;
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    initialised_ = false;
}

bool DebugOptionsPanel::ProcessEvent(const void* event) {
    if (!initialised_) return false;
    auto* e = static_cast<const SDL_Event*>(event);
    // ImGui gets the event even while the panel is hidden, so its view of buttons and keys is up
    // to date when the panel opens.
    ImGui_ImplSDL2_ProcessEvent(e);
    if (!visible_) return false;
    ImGuiIO& io = ImGui::GetIO();
    switch (e->type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION:
        case SDL_MOUSEWHEEL:
        case SDL_FINGERDOWN:
            // Both flags come from frames already built, not from this event. wantsPointer_ is the
            // hover result of the last BuildWidgets.
            return io.WantCaptureMouse || wantsPointer_;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_TEXTINPUT:
            return io.WantCaptureKeyboard;
        default:
            return false;
    }
}

void DebugOptionsPanel::SetVisible(bool v) {
    if (v == visible_) return;
    // A one-time request that BuildWidgets clears after moving the focus. Hiding the panel before
    // it was drawn cancels the request.
    focusFilter_ = v;
    visible_ = v;
    Log::Info("DebugOptionsPanel", v ? "Debug options shown" : "Debug options hidden");
}

// Looks for the filter as one unbroken piece of the name or of the category, ignoring case:
// "index" is found in "LevelIndex", and "level" keeps every option of a category "Levels".
bool DebugOptionsPanel::Matches(const DebugOption& option, const std::string& filter) {
    auto holds = [&](const std::string& text) {
        auto it =
            std::search(text.begin(), text.end(), filter.begin(), filter.end(), [](char a, char b) {
                // std::tolower is undefined for negative values, which a plain char can hold for
                // non-ASCII text, hence the casts. Bytes are compared one at a time.
                return std::tolower(static_cast<unsigned char>(a)) ==
                       std::tolower(static_cast<unsigned char>(b));
            });
        return it != text.end();
    };
    // The empty test comes first because a search in an empty text returns its end, which would
    // count as no match.
    return filter.empty() || holds(option.name) || holds(option.category);
}

// Needs a started ImGui frame. Position and size are set again on each call, so the opaque window
// keeps covering the display when its size changes.
void DebugOptionsPanel::BuildErrorScreen() {
    ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::SetNextWindowBgAlpha(1.0f);
    const ImGuiWindowFlags flags =
        ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings;
    if (ImGui::Begin("Cannot run", nullptr, flags)) {
        ImGui::Dummy(ImVec2(0, io.DisplaySize.y * 0.2f));
        ImGui::SetWindowFontScale(1.6f);
        ImGui::TextColored(ImVec4(1.0f, 0.55f, 0.45f, 1.0f), "Stumbrix cannot run");
        ImGui::SetWindowFontScale(1.2f);
        ImGui::Spacing();
        // The message goes in as an argument, not as the format, so a percent sign in it is
        // printed as it is.
        ImGui::TextWrapped("%s", errorScreen_.c_str());
        ImGui::Spacing();
        ImGui::SetWindowFontScale(1.0f);
        ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
        ImGui::TextWrapped(
            "Mend the file named above, or reinstall the game. Close the window "
            "to quit.");
        ImGui::PopStyleColor();
    }
    // ImGui wants End after every Begin, even when Begin returned false.
    ImGui::End();
}

// The pivot of (0.5, 0) centres the window and puts its top edge at the given height: on a 400 by
// 1000 display the anchor is (200, 85).
void DebugOptionsPanel::BuildNotice() {
    ImGuiIO& io = ImGui::GetIO();
    // Below the level's title, above the coin counter.
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.085f),
                            ImGuiCond_Always, ImVec2(0.5f, 0.0f));
    ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0), ImVec2(io.DisplaySize.x - 16, FLT_MAX));
    ImGui::SetNextWindowBgAlpha(0.9f);
    // Touches go through to the game: the notice only tells.
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoInputs |
                                   ImGuiWindowFlags_NoSavedSettings |
                                   ImGuiWindowFlags_AlwaysAutoResize |
                                   ImGuiWindowFlags_NoFocusOnAppearing;
    if (ImGui::Begin("Notice", nullptr, flags)) {
        // Without a wrap position a long notice would stay on one line and be cut off at the
        // maximum width. On a 400 wide display text wraps at 368, inside a window of at most 384.
        ImGui::PushTextWrapPos(io.DisplaySize.x - 32);
        ImGui::TextColored(ImVec4(1.0f, 0.6f, 0.5f, 1.0f), "%s", notice_.c_str());
        ImGui::PopTextWrapPos();
    }
    ImGui::End();
}

void DebugOptionsPanel::BuildWidgets() {
    ImGuiIO& io = ImGui::GetIO();
    // Applies only the first time the window appears, so a panel the user moved or resized stays
    // as it was left.
    ImGui::SetNextWindowPos(ImVec2(10, 10), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(io.DisplaySize.x - 20, io.DisplaySize.y * 0.6f),
                             ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowBgAlpha(0.92f);
    // Begin clears this copy when the close button is pressed. visible_ itself changes through
    // SetVisible after End, so closing is logged like any other hide.
    bool open = visible_;
    if (ImGui::Begin("Debug options", &open)) {
        // Must come right before the filter field, since SetKeyboardFocusHere acts on the next
        // widget.
        if (focusFilter_) {
            ImGui::SetKeyboardFocusHere();
            focusFilter_ = false;
        }
        ImGui::SetNextItemWidth(-1);
        ImGui::InputTextWithHint("##filter", "Filter: name or category", &filter_);
        // Fields leave room for the longest label, up to half the width: on a narrow phone
        // screen a value and its name both stay readable.
        float labels = 0;
        // Measures all options, not just those the filter keeps, so the fields don't change width
        // while someone types. Action buttons carry their label inside and need no room beside
        // them.
        for (const auto& o : registry_.Options())
            if (o.kind != DebugOption::Kind::Action)
                labels = std::max(labels, ImGui::CalcTextSize(o.name.c_str()).x);
        labels = std::min(labels, ImGui::GetContentRegionAvail().x * 0.5f);
        // A negative width means "stop this far from the right edge". With 400 available and a
        // longest label of 300, labels is cut to 200, and the fields end 204 plus the inner
        // spacing before the edge.
        ImGui::PushItemWidth(-(labels + ImGui::GetStyle().ItemInnerSpacing.x + 4));
        // Categories returns a new vector, so this loop too is unaffected by callbacks that change
        // the registry.
        for (const std::string& category : registry_.Categories()) {
            // Copy: a setter or action may change the registry while we draw.
            std::vector<DebugOption> options;
            for (const auto& o : registry_.Options())
                if (o.category == category && Matches(o, filter_)) options.push_back(o);
            if (options.empty()) continue;
            if (!ImGui::CollapsingHeader(category.c_str(), ImGuiTreeNodeFlags_DefaultOpen))
                continue;
            // The category in the ID keeps equal names in different categories apart; within one
            // category Add keeps names unique. Both skips above come before this push, so each
            // push meets its PopID.
            ImGui::PushID(category.c_str());
            for (const DebugOption& o : options) {
                ImGui::PushID(o.name.c_str());
                const std::string what = category + "/" + o.name;
                switch (o.kind) {
                    case DebugOption::Kind::Bool: {
                        bool v = false;
                        // v is set beforehand because a throwing getter leaves it unchanged: the
                        // error is logged and the box shows false.
                        Invoke([&] { v = o.getBool ? o.getBool() : false; }, what);
                        if (ImGui::Checkbox(o.name.c_str(), &v) && o.setBool)
                            Invoke([&] { o.setBool(v); }, what);
                        break;
                    }
                    case DebugOption::Kind::Int: {
                        int v = 0;
                        Invoke([&] { v = o.getInt ? o.getInt() : 0; }, what);
                        // Reports a typed number on Enter only, so typing 120 doesn't call the
                        // setter with 1 and 12 on the way. The step buttons change the value by 1,
                        // or by 10 with Ctrl held.
                        if (ImGui::InputInt(o.name.c_str(), &v, 1, 10,
                                            ImGuiInputTextFlags_EnterReturnsTrue) &&
                            o.setInt)
                            Invoke([&] { o.setInt(v); }, what);
                        break;
                    }
                    case DebugOption::Kind::Float: {
                        float v = 0;
                        Invoke([&] { v = o.getFloat ? o.getFloat() : 0.0f; }, what);
                        if (ImGui::InputFloat(o.name.c_str(), &v, 0.1f, 1.0f, "%.3f",
                                              ImGuiInputTextFlags_EnterReturnsTrue) &&
                            o.setFloat)
                            Invoke([&] { o.setFloat(v); }, what);
                        break;
                    }
                    case DebugOption::Kind::String: {
                        std::string v;
                        Invoke([&] { v = o.getString ? o.getString() : std::string(); }, what);
                        // v is read afresh on each draw, yet unfinished typing isn't lost: ImGui
                        // keeps the text of the active field itself until Enter.
                        if (ImGui::InputText(o.name.c_str(), &v,
                                             ImGuiInputTextFlags_EnterReturnsTrue) &&
                            o.setString)
                            Invoke([&] { o.setString(v); }, what);
                        break;
                    }
                    case DebugOption::Kind::Action:
                        if (ImGui::Button(o.name.c_str(), ImVec2(-1, 0))) Invoke(o.action, what);
                        break;
                }
                ImGui::PopID();
            }
            ImGui::PopID();
        }
        ImGui::PopItemWidth();
        // Tells of an empty registry only; a filter that matches nothing just leaves the list
        // blank.
        if (registry_.Options().empty()) ImGui::TextUnformatted("No options registered.");
    }
    // Kept for ProcessEvent, which runs between draws. AnyWindow counts every ImGui window, not
    // only this one.
    wantsPointer_ = ImGui::IsWindowHovered(ImGuiHoveredFlags_AnyWindow);
    ImGui::End();
    if (!open) SetVisible(false);
}

void DebugOptionsPanel::Draw() {
    if (!initialised_) return;
    // The backends go first: they supply the display size, time and input that ImGui::NewFrame
    // reads. The frame runs even with nothing to show, so ImGui keeps taking in events.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    if (!errorScreen_.empty())
        BuildErrorScreen();
    else if (visible_)
        BuildWidgets();
    // Drawn with or without the panel, but not over the error screen, which has the display to
    // itself.
    if (errorScreen_.empty() && !notice_.empty()) BuildNotice();
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

}  // namespace platform
