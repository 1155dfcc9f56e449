#include "platform/window/app_host.h"

#include <SDL2/SDL.h>
#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#else
#include <dlfcn.h>
#include <fmt/format.h>
#include <link.h>
#endif

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/assets/image_file.h"
#include "platform/core/fatal_error.h"
#include "platform/core/log.h"
#include "platform/core/player_notice.h"
#include "platform/core/quality_settings.h"
#include "platform/debug/debug_options.h"
#include "platform/input/input.h"
#include "platform/render/gl_api.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/render_backend.h"
#include "platform/render/render_scene.h"
#include "platform/ui/sprite.h"
#include "platform/ui/ui_system.h"

namespace platform {

namespace {
// A screenshot run without a frame count still has to end.
constexpr int kDefaultScreenshotFrames = 60;

constexpr const char* kHeadlessHint = " Run with --headless to play without a window.";

// The drivers SDL settles on when no real display answers. Asked for by name (SDL_VIDEODRIVER),
// they are a choice; reached by falling back, they mean the display is gone.
bool ReachedADisplay() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) return false;
    const std::string name = driver;
    if (name != "offscreen" && name != "dummy" && name != "evdev") return true;
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    return asked && name == asked;
}

// The taskbar and window switcher show the game's own icon, the one the menus show.
void SetWindowIcon(SDL_Window* window) {
    ImagePixels icon;
    std::string error;
    if (!LoadImageRGBA(ArtPath("app_icon"), icon, error)) {
        Log::Warning("AppHost", "No window icon: " + error);
        return;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        icon.rgba.data(), icon.width, icon.height, 32, icon.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return;
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}

#if defined(__SANITIZE_ADDRESS__) && !defined(__EMSCRIPTEN__)
// LeakSanitizer reports at exit, after the GL driver was unloaded with the window: what the
// driver still held from its own globals then looks leaked, from a module it cannot name, and
// the suppressions for system libraries (tests/sanitize/lsan.supp) cannot match it. Sanitizer
// builds keep the driver loaded until exit so its allocations are named.
void KeepGlDriverLoaded() {
    std::vector<std::string> drivers;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            std::string name = info->dlpi_name ? info->dlpi_name : "";
            if (name.find("/dri/") != std::string::npos ||
                name.find("libgallium") != std::string::npos)
                static_cast<std::vector<std::string>*>(out)->push_back(name);
            return 0;
        },
        &drivers);
    for (const std::string& name : drivers)
        if (void* handle = dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE))
            dlclose(handle);
}
#else
void KeepGlDriverLoaded() {}
#endif
}  // namespace

struct AppHost::Window {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool sawTouch = false;
    bool mouseDown = false;
    std::map<SDL_FingerID, int> fingers;  // SDL finger -> our small finger id
    std::chrono::steady_clock::time_point frameStart;
    std::chrono::steady_clock::time_point nextFrame;
    bool firstFrame = true;
    std::map<int, SDL_GameController*> pads;  // by joystick instance id
    unsigned keyFingerSources = 0;            // bits of what holds the key finger down
    Vec2 keyFingerAt{};
    bool fullscreen = false;
};

namespace {
// What may hold the key finger down; each lets go on its own.
enum KeyFingerSource : unsigned { kSpaceKey = 1, kUpKey = 2, kPadButton = 4 };
bool IsWalkKey(SDL_Keycode sym) {
    return sym == SDLK_SPACE || sym == SDLK_UP;
}
}  // namespace

AppHost::AppHost(World& world, HostOptions options) : world_(world), options_(std::move(options)) {}

AppHost::~AppHost() {
    Close();
}

// With a window this is the drawable size in pixels, which on a high-density display is larger
// than the window size SDL takes and reports. Without one it is the size from the options.
Vec2 AppHost::ScreenSize() const {
    if (window_ && window_->window) {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window_->window, &w, &h);
        return {static_cast<float>(w), static_cast<float>(h)};
    }
    return {static_cast<float>(options_.width), static_cast<float>(options_.height)};
}

void AppHost::SetWindowSize(int width, int height) {
    // Kept in the options too, so a size set before Open, or in a headless run, still counts.
    options_.width = width;
    options_.height = height;
    if (window_ && window_->window) SDL_SetWindowSize(window_->window, width, height);
}

bool AppHost::Open() {
    if (open_) return true;
    RegisterRenderComponents();
    Input& input = world_.GetSystem<Input>();
    input.SetDebugKeys(options_.debugPanel);
    if (options_.headless) {
        renderer_ = CreateNullRenderBackend();
        input.SetScreenSize(ScreenSize());
        open_ = true;
        return true;
    }

    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::Error(*this,
                   std::string("Cannot start the video system: ") + SDL_GetError() + kHeadlessHint);
        return false;
    }
    // SDL falls back to a driver that shows nothing when the display cannot be reached; a
    // window there is one no player sees.
    if (!ReachedADisplay()) {
        const char* display = SDL_getenv("DISPLAY");
        Log::Error(*this, std::string("Cannot reach the display ") +
                              (display && *display ? display : "(none)") + ": no window can open." +
                              kHeadlessHint);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    // Touches and the mouse stay apart: the host decides which one is finger 0.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    window_ = std::make_unique<Window>();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, kGlEs ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        kGlEs ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options_.resizable) flags |= SDL_WINDOW_RESIZABLE;
    // One window with the plain pixel format: anti-aliasing, when wanted, is the renderer's
    // own multisampled framebuffer, so the window is never made twice to find out.
    // In a browser too: its canvas must not be multisampled, as the renderer blits into it (the
    // frame budget's smaller 3D pass) and WebGL refuses a blit into a multisampled target.
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
    window_->window =
        SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         options_.width, options_.height, flags);
    if (window_->window) window_->context = SDL_GL_CreateContext(window_->window);
    if (!window_->window || !window_->context) {
        Log::Error(*this, std::string("Cannot open an OpenGL 3.3 window: ") + SDL_GetError() +
                              kHeadlessHint);
        if (window_->window) SDL_DestroyWindow(window_->window);
        window_.reset();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    SDL_GL_MakeCurrent(window_->window, window_->context);
    SetWindowIcon(window_->window);
    KeepGlDriverLoaded();
    if (!kGlEs) SDL_GL_SetSwapInterval(world_.vSyncCount > 0 ? 1 : 0);  // browsers pace
    if (std::string error; !LoadGlFunctions(error)) {
        Log::Error(*this, "Cannot load OpenGL: " + error + "." + kHeadlessHint);
        Close();
        return false;
    }
    renderer_ = CreateGlRenderBackend();
    if (!renderer_) {
        Close();
        return false;
    }
    const bool software = renderer_->IsSoftware();
    if (auto* gl = dynamic_cast<GlRenderer*>(renderer_.get())) {
        // Four samples cost a software rasteriser four times the frame.
        gl->SetMultisampling(options_.msaaSamples >= 0 ? options_.msaaSamples : software ? 0 : 4);
        const bool screenshot = !options_.screenshotPath.empty();
        gl->Budget().Choose(screenshot ? FrameBudget::Choice{false, 1.0f} : options_.frameBudget);
        if (!screenshot) AddFrameBudgetOption(*gl);
    }
    auto& quality = world_.GetSystem<QualitySettings>();
    if (software && quality.Changes() == 0) {
        quality.SetQualityLevel(kSoftwareQualityLevel);
        Log::Info(*this, "Software renderer: quality level " + quality.NameOf(quality.Level()));
    }
    if (options_.debugPanel) {
        panel_ = std::make_unique<DebugOptionsPanel>();
        if (!panel_->Init(window_->window, window_->context)) panel_.reset();
    }
    // Pads are a nicety: a machine without the subsystem still plays by touch and keys. Pads
    // already plugged in arrive as added events, like those plugged in later.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        Log::Info(*this, std::string("No game controllers: ") + SDL_GetError());
    if (options_.fullscreen) SetFullscreen(true);
    float ddpi = 0;
    int display = SDL_GetWindowDisplayIndex(window_->window);
    if (display >= 0 && SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) == 0 && ddpi > 0)
        input.SetDpi(ddpi);
    input.SetScreenSize(ScreenSize());
    open_ = true;
    return true;
}

// The debug panel's entry: "auto", "off" or a scale from 0.5 to 1, as --frame-budget takes.
void AppHost::AddFrameBudgetOption(GlRenderer& gl) {
    FrameBudget& budget = gl.Budget();
    DebugOptionsRegistry::Instance().AddString(
        "Rendering", "FrameBudget",
        [&budget] {
            return budget.Pinned() ? (budget.Scale() >= 1 ? std::string("off")
                                                          : fmt::format("{:g}", budget.Scale()))
                                   : std::string("auto");
        },
        [&budget](const std::string& text) {
            const auto choice = FrameBudget::Parse(text);
            if (!choice)
                throw std::invalid_argument(
                    "FrameBudget takes auto, off or a scale from 0.5 to 1, "
                    "not \"" +
                    text + "\"");
            budget.Choose(*choice);
        },
        this);
}

void AppHost::Close() {
    DebugOptionsRegistry::Instance().RemoveOwner(this);
    if (panel_) {
        panel_->Shutdown();
        panel_.reset();
    }
    renderer_.reset();
    if (window_) {
        for (auto& [id, pad] : window_->pads) SDL_GameControllerClose(pad);
        if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        if (window_->context) SDL_GL_DeleteContext(window_->context);
        if (window_->window) SDL_DestroyWindow(window_->window);
        window_.reset();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
    open_ = false;
}

void AppHost::PumpEvents() {
    Input& input = world_.GetSystem<Input>();
    Window& w = *window_;
    int winW = 1, winH = 1;
    SDL_GetWindowSize(w.window, &winW, &winH);
    Vec2 pixels = ScreenSize();
    float sx = pixels.x / static_cast<float>(std::max(winW, 1));
    float sy = pixels.y / static_cast<float>(std::max(winH, 1));
    auto mousePos = [&](int x, int y) {
        return Vec2{static_cast<float>(x) * sx, pixels.y - static_cast<float>(y) * sy};
    };
    auto fingerPos = [&](float x, float y) { return Vec2{x * pixels.x, (1 - y) * pixels.y}; };
    auto freeFinger = [&] {
        for (int id = 0;; ++id) {
            bool used = false;
            for (auto& [sdl, ours] : w.fingers) used |= ours == id;
            if (!used) return id;
        }
    };

    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        bool panelTook = panel_ && panel_->ProcessEvent(&e);
        switch (e.type) {
            case SDL_QUIT:
                world_.Quit();
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        world_.SendApplicationFocus(true);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        world_.SendApplicationFocus(false);
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_HIDDEN:
                        world_.SendApplicationPause(true);
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_SHOWN:
                        world_.SendApplicationPause(false);
                        break;
                    case SDL_WINDOWEVENT_CLOSE:
                        world_.Quit();
                        break;
                    default:
                        break;
                }
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                world_.SendApplicationPause(true);
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                world_.SendApplicationPause(false);
                break;
            case SDL_KEYDOWN:
                // A repeat may follow a release the window system made up for it: a held key
                // stays held, but nothing else presses twice.
                if (e.key.repeat) {
                    if (!panelTook && IsWalkKey(e.key.keysym.sym)) HandleKey(e.key, true);
                    break;
                }
                if (e.key.keysym.sym == SDLK_F1 && panel_) panel_->Toggle();
                if (panelTook) break;
                if (!HandleKey(e.key, true)) input.KeyDown(SDL_GetKeyName(e.key.keysym.sym));
                break;
            case SDL_KEYUP:
                HandleKey(e.key, false);  // a key let go over the panel still lifts its finger
                break;
            case SDL_CONTROLLERDEVICEADDED:
            case SDL_CONTROLLERDEVICEREMOVED:
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
                if (!panelTook || e.type != SDL_CONTROLLERBUTTONDOWN) HandlePad(e);
                break;
            case SDL_FINGERDOWN: {
                w.sawTouch = true;
                if (w.mouseDown) {  // a touch screen wins over a mouse held at the same time
                    input.FingerUp(0, input.IsFingerDown(0) ? input.GetTouch(0).position : Vec2{});
                    w.mouseDown = false;
                }
                int id = freeFinger();
                w.fingers[e.tfinger.fingerId] = id;
                if (w.fingers.size() == 3 && panel_) panel_->Toggle();
                if (!panelTook) input.FingerDown(id, fingerPos(e.tfinger.x, e.tfinger.y));
                break;
            }
            case SDL_FINGERMOTION: {
                auto it = w.fingers.find(e.tfinger.fingerId);
                if (it != w.fingers.end() && input.IsFingerDown(it->second))
                    input.FingerMove(it->second, fingerPos(e.tfinger.x, e.tfinger.y));
                break;
            }
            case SDL_FINGERUP: {
                auto it = w.fingers.find(e.tfinger.fingerId);
                if (it == w.fingers.end()) break;
                if (input.IsFingerDown(it->second))
                    input.FingerUp(it->second, fingerPos(e.tfinger.x, e.tfinger.y));
                w.fingers.erase(it);
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
                if (w.sawTouch || e.button.which == SDL_TOUCH_MOUSEID) break;
                if (e.button.button != SDL_BUTTON_LEFT || panelTook) break;
                w.mouseDown = true;
                input.FingerDown(0, mousePos(e.button.x, e.button.y));
                break;
            case SDL_MOUSEMOTION:
                if (w.mouseDown && e.motion.which != SDL_TOUCH_MOUSEID)
                    input.FingerMove(0, mousePos(e.motion.x, e.motion.y));
                break;
            case SDL_MOUSEBUTTONUP:
                // Delivered even over the panel so a held finger never sticks.
                if (e.button.button != SDL_BUTTON_LEFT || !w.mouseDown) break;
                w.mouseDown = false;
                input.FingerUp(0, mousePos(e.button.x, e.button.y));
                break;
            default:
                break;
        }
    }
    PressHeldKeyFinger();
    input.SetScreenSize(ScreenSize());
}

// Keys a desktop player expects: Space or Up held walks as a held finger, Escape goes back,
// Enter presses the screen's main button, F11 or Alt+Enter toggle full screen. True when the key
// was one of these (it then reaches the game as nothing else).
bool AppHost::HandleKey(const SDL_KeyboardEvent& key, bool down) {
    const SDL_Keycode sym = key.keysym.sym;
    if (IsWalkKey(sym)) {
        HoldKeyFinger(sym == SDLK_SPACE ? kSpaceKey : kUpKey, down);
        return true;
    }
    if (!down) return false;
    const bool alt = (key.keysym.mod & KMOD_ALT) != 0;
    if (sym == SDLK_F11 || ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && alt)) {
        SetFullscreen(!window_->fullscreen);
        return true;
    }
    auto* ui = world_.FindSystem<UiSystem>();
    if (sym == SDLK_ESCAPE) return ui && ui->PressShortcut(world_, "back");
    if (sym == SDLK_RETURN || sym == SDLK_KP_ENTER) return ui && ui->PressShortcut(world_, "main");
    return false;
}

// A game controller, plugged in before the start or while playing: A is the finger, Start the
// screen's main button, B or Back goes back.
void AppHost::HandlePad(const SDL_Event& e) {
    Window& w = *window_;
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED:
            if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
                const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
                if (w.pads.contains(id))
                    SDL_GameControllerClose(pad);  // SDL opens pads again on a re-scan
                else
                    w.pads[id] = pad;
                Log::Info(*this, std::string("Game controller: ") +
                                     (SDL_GameControllerName(pad) ? SDL_GameControllerName(pad)
                                                                  : "unnamed"));
            }
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (auto it = w.pads.find(e.cdevice.which); it != w.pads.end()) {
                SDL_GameControllerClose(it->second);
                w.pads.erase(it);
                HoldKeyFinger(kPadButton, false);  // a pad pulled out mid-step lets go
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
            auto* ui = world_.FindSystem<UiSystem>();
            switch (e.cbutton.button) {
                case SDL_CONTROLLER_BUTTON_A:
                    HoldKeyFinger(kPadButton, down);
                    break;
                case SDL_CONTROLLER_BUTTON_START:
                    if (down && ui) ui->PressShortcut(world_, "main");
                    break;
                case SDL_CONTROLLER_BUTTON_B:
                case SDL_CONTROLLER_BUTTON_BACK:
                    if (down && ui) ui->PressShortcut(world_, "back");
                    break;
                default:
                    break;
            }
            break;
        }
        default:
            break;
    }
}

// The key finger goes down where the walking area is, as a finger held there would, and lifts
// when the last of its holders lets go. Held while nothing walks (a menu, the loading screen), it
// waits and goes down once an area is there, as a finger kept on the screen would count.
void AppHost::HoldKeyFinger(int source, bool down) {
    Window& w = *window_;
    const unsigned before = w.keyFingerSources;
    w.keyFingerSources = down ? before | unsigned(source) : before & ~unsigned(source);
    Input& input = world_.GetSystem<Input>();
    if (!w.keyFingerSources && input.IsFingerDown(Input::kKeyFinger))
        input.FingerUp(Input::kKeyFinger, w.keyFingerAt);
    PressHeldKeyFinger();
}

void AppHost::PressHeldKeyFinger() {
    Window& w = *window_;
    Input& input = world_.GetSystem<Input>();
    if (!w.keyFingerSources || input.IsFingerDown(Input::kKeyFinger)) return;
    if (auto spot = input.KeyFingerSpot(world_.time().frameCount)) {
        w.keyFingerAt = *spot;
        input.FingerDown(Input::kKeyFinger, w.keyFingerAt);
    }
}

void AppHost::SetFullscreen(bool on) {
    if (!window_ || !window_->window) return;
    if (SDL_SetWindowFullscreen(window_->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Warning(*this, std::string("Cannot change full screen: ") + SDL_GetError());
        return;
    }
    window_->fullscreen = on;
    if (options_.onFullscreenChanged) options_.onFullscreenChanged(on);
}

void AppHost::Pace() {
    Window& w = *window_;
    auto now = std::chrono::steady_clock::now();
    int rate = world_.targetFrameRate;
    if (rate <= 0 || world_.vSyncCount > 0) {
        // With vertical sync the swap already waits, and with no rate there is no limit. Moving
        // the deadline along keeps it from being stale if pacing is switched on later.
        w.nextFrame = now;
        return;
    }
    auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(1.0 / rate));
    // Counted from the last deadline, not from now, so a frame that ran a little late is made up
    // by a shorter wait. At 50 frames a second the period is 20 ms: with a deadline of 120,
    // arriving at 135 keeps it and skips the sleep, while arriving at 150 is more than a period
    // late and resets it to 150.
    w.nextFrame += period;
    // After a long stall, start counting again rather than racing to catch up.
    if (w.nextFrame < now - period) w.nextFrame = now;
    if (w.nextFrame > now) std::this_thread::sleep_until(w.nextFrame);
}

bool AppHost::Step(const std::function<void()>& perFrame) {
    if (!open_ && !Open()) return false;
    const auto stepStart = std::chrono::steady_clock::now();
    Input& input = world_.GetSystem<Input>();
    float dt = options_.fixedDeltaTime;
    const bool fixed = options_.fixedStep || !options_.screenshotPath.empty();
    if (window_) {
        PumpEvents();
        auto now = std::chrono::steady_clock::now();
        if (window_->firstFrame) {
            window_->firstFrame = false;
            window_->nextFrame = now;
            dt = fixed || world_.targetFrameRate <= 0 ? options_.fixedDeltaTime
                                                      : 1.0f / world_.targetFrameRate;
        } else if (!fixed) {
            dt = std::chrono::duration<float>(now - window_->frameStart).count();
        }
        window_->frameStart = now;
    }
    if (perFrame) perFrame();
    world_.Tick(dt);

    ++frames_;
    int limit = options_.frames;
    if (limit <= 0 && !options_.screenshotPath.empty() && !options_.headless)
        limit = kDefaultScreenshotFrames;
    bool last = world_.QuitRequested() || (limit > 0 && frames_ >= limit);
    // Content the game cannot run with: a window shows why until it is closed, a headless run
    // has nobody to show it to and stops.
    if (const auto& fatal = FatalError::Of(world_)) {
        failed_ = true;
        if (!window_) last = true;
        if (panel_) panel_->ShowErrorScreen(*fatal);
    }
    if (panel_)
        if (auto* notice = world_.FindSystem<PlayerNotice>()) panel_->ShowNotice(notice->Text());

    // Nothing is shown headless, so the scene is not gathered nor the UI's quads built.
    if (!options_.headless || options_.drawHeadless) {
        const DrawList* ui = nullptr;
        if (auto* uiSystem = world_.FindSystem<UiSystem>()) ui = &uiSystem->BuildDrawList();
        renderer_->Render(world_, ScreenSize(), ui);
    }
    if (window_) {
        if (panel_) panel_->Draw();
        if (last && !options_.screenshotPath.empty()) SaveScreenshot(options_.screenshotPath);
        SDL_GL_SwapWindow(window_->window);
        // The whole frame without the pacing sleep, as the frame budget judges it.
        if (auto* gl = dynamic_cast<GlRenderer*>(renderer_.get()))
            gl->Budget().NoteFrame(std::chrono::duration<double, std::milli>(
                                       std::chrono::steady_clock::now() - stepStart)
                                       .count());
    }
    input.EndFrame();
    if (window_ && !last && !fixed && !kGlEs) Pace();  // a browser calls each frame in time
    return !last;
}

bool AppHost::SaveScreenshot(const std::string& path) {
    // The null renderer has no pixels to read. The same test covers a host that is not open, so a
    // picture has to be taken before Close.
    if (!renderer_ || renderer_->IsNull()) {
        Log::Error(*this, "Screenshots need a window; none written to " + path);
        return false;
    }
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!renderer_->ReadPixels(rgba, w, h)) return false;
    if (!WritePng(path, rgba, w, h)) return false;
    Log::Info(*this, "Screenshot written to " + path);
    return true;
}

int AppHost::Run(const std::function<void()>& perFrame) {
    // Opened here rather than left to Step, whose false would look like a normal end and give exit
    // code 0 instead of 1.
    if (!Open()) return 1;
    if (options_.headless && !options_.screenshotPath.empty())
        Log::Warning(*this, "Headless runs draw nothing; no screenshot will be written");
    while (Step(perFrame)) {
    }
    Close();
    return failed_ ? 1 : 0;
}

int RunHost(World& world, const HostOptions& options, std::function<void()> perFrame) {
    AppHost host(world, options);
    return host.Run(perFrame);
}

#if defined(__EMSCRIPTEN__)
namespace {
// The browser calls once per display frame. Headless runs (tests, benchmarks) go flat out in
// slices of a display frame's length, so the page stays responsive.
struct BrowserLoop {
    HostedRun run;
    std::unique_ptr<AppHost> host;
};

void BrowserFrame(void* arg) {
    auto* loop = static_cast<BrowserLoop*>(arg);
    AppHost& host = *loop->host;
    const auto sliceEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(16);
    bool more = true;
    do {
        more = host.Step(loop->run.perFrame);
    } while (more && host.IsHeadless() && std::chrono::steady_clock::now() < sliceEnd);
    if (more) return;
    emscripten_cancel_main_loop();
    const int code = host.Failed() ? 1 : 0;
    host.Close();
    loop->host.reset();
    const int exitCode = loop->run.finish ? loop->run.finish(code) : code;
    Log::Info("AppHost", fmt::format("The game has ended (exit status {})", exitCode));
    emscripten_run_script(
        fmt::format("if (Module.onGameEnd) Module.onGameEnd({})", exitCode).c_str());
    delete loop;  // the world goes with it
}
}  // namespace

int RunHosted(HostedRun run, const HostOptions& options) {
    auto loop = std::make_unique<BrowserLoop>();
    loop->run = std::move(run);
    loop->host = std::make_unique<AppHost>(*loop->run.world, options);
    if (!loop->host->Open()) return 1;
    // The page's loop owns it from here; the last frame lets it go.
    emscripten_set_main_loop_arg(BrowserFrame, loop.release(), 0, 0);
    return kRunGoesOn;
}

bool DisplayAvailable() {
    return true;
}
#else
int RunHosted(HostedRun run, const HostOptions& options) {
    const int code = RunHost(*run.world, options, run.perFrame);
    return run.finish ? run.finish(code) : code;
}

bool DisplayAvailable() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* value = std::getenv(name); value && *value) return true;
    return false;
}
#endif

}  // namespace platform
