#include "tools/level_report/level_run.h"

#include <fmt/format.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>

#include "game/autoplay/autoplayer.h"
#include "game/autoplay/touch_recording.h"
#include "game/flow/game_boot.h"
#include "game/levels/game_levels.h"
#include "game/levels/level_controller.h"
#include "game/player/player_controller.h"
#include "game/player/player_signals.h"
#include "game/props/collider_relay.h"
#include "platform/audio/sound_bank.h"
#include "platform/core/content_folder.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/world.h"
#include "platform/di/container.h"
#include "platform/di/signal_hub.h"
#include "platform/physics/collider.h"
#include "platform/sdk/sdk_config.h"
#include "platform/store/preference_store.h"
#include "platform/window/app_host.h"

namespace level_report {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr uint64_t kSeed = 20261222;  // the executable's own default
constexpr double kFrame = 1.0 / 60.0;

// Components that make an object under the level root scenery rather than a prop.
const std::set<std::string> kPlainComponents = {"MeshRenderer",    "BoxCollider",  "SphereCollider",
                                                "CapsuleCollider", "MeshCollider", "Rigidbody",
                                                "SpriteRenderer",  "FootstepView", "WaterView",
                                                "SunkenProps",     "FinishView"};

const json* LevelRootOf(const json& scene) {
    if (!scene.is_object() || !scene.contains("objects") || !scene["objects"].is_array())
        return nullptr;
    for (const auto& o : scene["objects"])
        if (o.is_object() && o.value("name", "") == "Level") return &o;
    return nullptr;
}

// A group of props (a pit full of balls) is one prop; the Scenery group is looked at, not met.
bool IsProp(const json& o) {
    if (o.value("name", "") == "Scenery") return false;
    if (o.value("template", "").rfind("props/", 0) == 0) return true;
    for (const auto& c : o.value("components", json::array()))
        if (!kPlainComponents.count(c.value("type", ""))) return true;
    if (o.contains("children") && o["children"].is_array())
        for (const auto& child : o["children"])
            if (child.is_object() && IsProp(child)) return true;
    return false;
}

// A copy of the content whose one level scene has the given objects taken out. A plain copy:
// the game reads no content through a link that leads out of its folder.
fs::path ContentWithout(const fs::path& root, const fs::path& data, int level,
                        const std::vector<std::string>& remove) {
    const auto scenes = stumbrix::GameLevelScenePaths(root.string());
    const fs::path scene = scenes.at(static_cast<size_t>(level - 1));
    fs::path copy = data / "content";
    fs::copy(fs::canonical(root), copy, fs::copy_options::recursive);
    // The asset archives sit beside the content folder.
    fs::path beside = fs::absolute(root).lexically_normal();
    if (beside.filename().empty()) beside = beside.parent_path();
    if (fs::exists(beside.parent_path() / "assets"))
        fs::copy(fs::canonical(beside.parent_path() / "assets"), data / "assets",
                 fs::copy_options::recursive);
    json doc = json::parse(std::ifstream(root / scene));
    for (auto& o : doc["objects"])
        if (o.value("name", "") == "Level" && o.contains("children")) {
            auto& children = o["children"];
            json kept = json::array();
            for (auto& c : children)
                if (std::find(remove.begin(), remove.end(), c.value("name", "")) == remove.end())
                    kept.push_back(c);
            children = kept;
        }
    std::ofstream(copy / scene) << doc.dump(1);
    return copy;
}

// A store where a returning player stands at the level on the main screen; a first launch
// starts the level at once, as the recordings were made.
bool PrepareStore(const fs::path& data, int level, bool firstLaunch) {
    if (!stumbrix::StoreStartLevel(data / platform::PreferenceStore::kFileName, level))
        return false;
    if (firstLaunch) return true;
    platform::PreferenceStore store(data / platform::PreferenceStore::kFileName);
    store.SetInt("IsFirstLaunch", 0);
    return store.Save();
}

// The walking touches of a recording, as seconds after `controlFrame` (the first frame the
// level could be played); touches that ended before it pressed buttons on the way in.
std::vector<std::pair<double, double>> WalkingPresses(const std::string& recording,
                                                      int64_t controlFrame) {
    std::vector<std::pair<double, double>> presses;
    std::ifstream in(recording);
    std::string line;
    std::optional<int64_t> down;
    auto close = [&](double up) {
        double start = static_cast<double>(std::max(*down, controlFrame) - controlFrame) * kFrame;
        if (up > start) presses.emplace_back(start, up);
        down.reset();
    };
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        json e = json::parse(line, nullptr, false);
        if (!e.is_object() || !e.contains("event") || e.value("finger", 0) != 0) continue;
        int64_t frame = e.value("frame", int64_t{0});
        std::string kind = e.value("event", "");
        if (kind == "down" && !down) down = frame;
        if (kind == "up" && down) {
            if (frame > controlFrame)
                close(static_cast<double>(frame - controlFrame) * kFrame);
            else
                down.reset();
        }
    }
    if (down) close(std::numeric_limits<double>::infinity());
    // The last release only ends the recording (it was let go as the level ended, or just
    // before the finish while the body walked on): the walk holds on to the end.
    if (!presses.empty()) presses.back().second = std::numeric_limits<double>::infinity();
    return presses;
}

// Counts the character's contacts with each prop: bone contacts through the character's own
// signal, and entries into a prop's triggers (a wind zone pushes without touching) through a
// relay on trigger objects that already hear contacts, so nothing the physics keeps changes.
class ContactCounter {
public:
    explicit ContactCounter(std::map<std::string, int>& counts) : counts_(counts) {}

    void Watch(stumbrix::LevelController& level) {
        if (watching_) {
            NoteSpawned();
            return;
        }
        auto* player = level.GetPlayerController();
        auto* container = player ? player->GetContainer() : nullptr;
        if (!container) return;
        watching_ = true;
        root_ = &level.transform();
        // Props break and go: only their names and where they stood are kept.
        for (auto* child : root_->Children()) {
            authored_[&child->gameObject()] = child->gameObject().Name();
            if (counts_.count(child->gameObject().Name()))
                placed_.emplace_back(child->gameObject().Name(), child->Position());
        }
        auto& hub = container->Signals();
        hub.Subscribe<stumbrix::BoneCollideSignal>(level,
                                                   [this](const stumbrix::BoneCollideSignal& s) {
                                                       if (s.Collision && s.Collision->gameObject)
                                                           Count(*s.Collision->gameObject);
                                                   });
        for (auto* child : root_->Children())
            for (auto* collider :
                 child->gameObject().GetComponentsInChildren<platform::Collider>(true)) {
                auto& owner = collider->gameObject();
                if (!collider->IsTrigger() || !HearsContacts(owner)) continue;
                auto* relay = owner.AddComponent<stumbrix::ColliderRelay>();
                std::string prop = child->gameObject().Name();
                relay->Trigger.Add([this, prop](platform::Collider& other, bool entered) {
                    if (!entered || other.gameObject().Layer() != 9) return;
                    if (auto it = counts_.find(prop); it != counts_.end()) ++it->second;
                });
            }
    }

private:
    static bool HearsContacts(const platform::GameObject& go) {
        for (const auto& c : go.Components())
            if (c->Callbacks() & platform::kCallContacts) return true;
        return false;
    }
    // A thrown ball or a falling treat counts for the prop nearest to where it appeared.
    void NoteSpawned() {
        for (auto* child : root_->Children()) {
            auto* go = &child->gameObject();
            if (authored_.count(go)) continue;
            std::string nearest;
            float best = std::numeric_limits<float>::max();
            for (const auto& [name, at] : placed_) {
                float d = (at - child->Position()).Length();
                if (d < best) best = d, nearest = name;
            }
            authored_[go] = nearest;
        }
    }
    // The prop is the touched object or its nearest ancestor seen under the root: gum that
    // sticks to the body hangs from a bone by the time the bone hears the contact.
    void Count(const platform::GameObject& touched) {
        for (const platform::Transform* t = &touched.transform(); t && t != root_;
             t = t->Parent()) {
            auto it = authored_.find(&t->gameObject());
            if (it == authored_.end()) continue;
            if (auto c = counts_.find(it->second); c != counts_.end()) ++c->second;
            return;
        }
    }

    std::map<std::string, int>& counts_;
    bool watching_ = false;
    const platform::Transform* root_ = nullptr;
    // Every object seen under the root, with the prop it counts for (spawned ones included).
    std::map<const platform::GameObject*, std::string> authored_;
    std::vector<std::pair<std::string, platform::Vec3>> placed_;
};

RunResult Play(const RunPlan& plan, const fs::path& data) {
    RunResult result;
    const bool replaying = !plan.replay.empty();
    if (!PrepareStore(data, plan.level, replaying)) {
        result.error = "cannot write the store";
        return result;
    }
    fs::path root = plan.contentRoot;
    if (!plan.removeProps.empty()) root = ContentWithout(root, data, plan.level, plan.removeProps);
    platform::SetContentFolder(root);
    platform::Log::SetFile((data / "stumbrix.log").string());

    platform::World world;
    std::optional<stumbrix::TouchReplayer> replayer;
    uint64_t seed = kSeed;
    if (replaying) {
        replayer.emplace(world, plan.replay);
        if (!replayer->Error().empty()) {
            result.error = replayer->Error();
            return result;
        }
        seed = replayer->Seed().value_or(kSeed);
    }
    world.random().Seed(seed);
    world.GetSystem<platform::SoundBank>().useAudioDevice = false;
    stumbrix::GameOptions options;
    options.dataFolder = data.string();
    options.sdk = platform::SdkConfig{};  // as the executable boots
    auto session = stumbrix::BootGame(world, options);
    if (!session) {
        result.error = "the game did not boot";
        return result;
    }
    std::unique_ptr<stumbrix::Autoplayer> autoplayer;
    if (!replaying) {
        auto strategy = stumbrix::AutoplayStrategy::Parse(plan.strategy);
        if (!strategy) {
            result.error = "unknown strategy " + plan.strategy;
            return result;
        }
        autoplayer = std::make_unique<stumbrix::Autoplayer>(world, *session, *strategy);
    }
    for (const auto& prop :
         LevelProps((fs::path(plan.contentRoot) / stumbrix::GameLevelScenePaths(plan.contentRoot)
                                                      .at(static_cast<size_t>(plan.level - 1)))
                        .string()))
        if (std::find(plan.removeProps.begin(), plan.removeProps.end(), prop) ==
            plan.removeProps.end())
            result.contacts[prop] = 0;
    ContactCounter contacts(result.contacts);

    session->SetLevelFinishedCallback([&](const stumbrix::LevelFinishedInfo& info) {
        if (result.finished) return;
        result.finished = true;
        result.won = info.success;
        result.steps = info.steps;
        result.coins = info.coins;
        world.Quit();
    });
    platform::HostOptions host;
    host.headless = true;
    platform::AppHost app(world, host);
    if (!app.Open()) {
        result.error = "no host";
        return result;
    }
    std::optional<double> controlAt, endAt;
    std::optional<int64_t> controlFrame;
    const double giveUp = 120;  // game seconds before control arrives, at most
    bool going = true;
    while (going) {
        going = app.Step([&] {
            auto* game = session->Controller();
            auto* level = game ? game->CurrentLevel() : nullptr;
            if (level && !level->IsDestroyed()) contacts.Watch(*level);
            const bool playing = session->IsLevelPlaying();
            if (!controlAt && playing) {
                controlAt = world.time().time;
                controlFrame = world.time().frameCount + 1;  // as a recording numbers it
            }
            if (controlAt && !endAt && !playing) {
                endAt = world.time().time;
            }
            if (replayer) replayer->Step();
            if (autoplayer) autoplayer->Step();
            const double now = world.time().time;
            if ((controlAt && now - *controlAt > plan.maxPlaySeconds) ||
                (!controlAt && now > giveUp))
                world.Quit();
        });
    }
    // Seconds from control to the end of play (the finish, or the fall's stagger running out).
    if (controlAt) result.seconds = endAt.value_or(world.time().time) - *controlAt;
    if (!result.finished) {
        if (auto* game = session->Controller(); game && game->CurrentLevel())
            result.steps = game->CurrentLevel()->StepCount();
    }
    if (replaying && controlFrame) result.presses = WalkingPresses(plan.replay, *controlFrame);
    world.Quit();
    return result;
}

}  // namespace

std::vector<std::string> LevelProps(const std::string& sceneFile) {
    std::vector<std::string> props;
    std::ifstream in(sceneFile);
    json scene = json::parse(in, nullptr, false);
    const json* level = scene.is_discarded() ? nullptr : LevelRootOf(scene);
    if (!level) return props;
    if (!level->contains("children")) return props;
    for (const auto& child : (*level)["children"])
        if (child.is_object() && IsProp(child)) props.push_back(child.value("name", ""));
    return props;
}

RunResult RunLevel(const RunPlan& plan) {
    char pattern[] = "/tmp/stumbrix-report-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) {
        RunResult none;
        none.error = "no temporary folder";
        return none;
    }
    fs::path data(made);
    RunResult result;
    try {
        result = Play(plan, data);
    } catch (const std::exception& e) {
        result.error = e.what();
    }
    std::error_code ignored;
    fs::remove_all(data, ignored);
    return result;
}

std::string ToJson(const RunResult& r) {
    json j = {{"finished", r.finished}, {"won", r.won},     {"seconds", r.seconds},
              {"coins", r.coins},       {"steps", r.steps}, {"contacts", r.contacts},
              {"error", r.error}};
    json presses = json::array();
    for (auto [down, up] : r.presses) presses.push_back({down, std::isinf(up) ? -1.0 : up});
    j["presses"] = presses;
    return j.dump();
}

RunResult FromJson(const std::string& line) {
    RunResult r;
    json j = json::parse(line, nullptr, false);
    if (!j.is_object()) {
        r.error = "the run reported nothing";
        return r;
    }
    r.finished = j.value("finished", false);
    r.won = j.value("won", false);
    r.seconds = j.value("seconds", 0.0);
    r.coins = j.value("coins", 0);
    r.steps = j.value("steps", 0);
    r.contacts = j.value("contacts", std::map<std::string, int>{});
    r.error = j.value("error", "");
    for (const auto& p : j.value("presses", json::array())) {
        double up = p.at(1).get<double>();
        r.presses.emplace_back(p.at(0).get<double>(),
                               up < 0 ? std::numeric_limits<double>::infinity() : up);
    }
    return r;
}

}  // namespace level_report
