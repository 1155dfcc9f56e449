// The settings panel's toggles over a real store: the stored switches reach the toggles and
// every listener of them, the panel's own operations included.

#include <gtest/gtest.h>

#include "game/ui/views.h"
#include "library/feedback/feedback_controller.h"
#include "library/persistence/data_model.h"
#include "platform/core/world.h"
#include "platform/di/container.h"
#include "platform/store/preference_store.h"
#include "platform/ui/button.h"
#include "store/temp_folder.h"

namespace {

// Builds the settings panel by hand over a preference file the test has already written. The store
// and the world feed a container that supplies the data model and the feedback controller to the
// views. Two toggles hang under one panel object, and each carries its own view. Creating a Panel
// only wires things up: the tests tick the world once before they expect stored values on the
// toggles.
struct Panel {
    explicit Panel(const std::filesystem::path& file) : store(file), container(world) {
        container.Bind<platform::PreferenceStore>().FromInstance(store);
        container.Bind<corvane::DataModel>().AsSingle().NonLazy();
        container.Bind<corvane::feedback::FeedbackController>()
            .FromNewComponentOnNewObject()
            .AsSingle();
        container.Start();
        auto* panel = world.CreateObject("Settings");
        sound = AddToggle(*panel, "Sound");
        vibration = AddToggle(*panel, "Vibration");
        sound->gameObject().AddComponent<stumbrix::SoundToggleView>();
        vibration->gameObject().AddComponent<stumbrix::HapticToggleView>();
        panel->AddComponent<stumbrix::SettingsView>();
        // Another listener bound in the scene, as the click sound is.
        vibration->onValueChanged.AddListener([this](bool on) { heard.push_back(on); });
        // Injection comes last, once the views and the recording listener are attached, so no
        // notification caused by the stored state can slip past the listener.
        container.InjectObject(*panel);
    }
    static platform::Toggle* AddToggle(platform::GameObject& parent, const char* name) {
        auto* go = parent.world().CreateObject(name, &parent.transform());
        return go->AddComponent<platform::Toggle>();
    }
    corvane::feedback::FeedbackController& feedback() {
        return container.Resolve<corvane::feedback::FeedbackController>();
    }

    // Members are built in this order and destroyed in reverse: the container is constructed from
    // the world and bound to the store, so both must outlive it.
    platform::PreferenceStore store;
    platform::World world;
    platform::di::Container container;
    platform::Toggle* sound = nullptr;
    platform::Toggle* vibration = nullptr;
    // One entry per vibration notification, in order; the sound toggle is not recorded.
    std::vector<bool> heard;
};

TEST(SettingsViewTest, TheStoredSwitchesReachEveryListenerOfTheToggles) {
    TempFolder folder;
    {
        // The inner scope closes this store before Panel opens the same file.
        platform::PreferenceStore store(folder / "prefs.sqlite3");
        store.SetInt("IsHapticEnabled", 0);
        store.SetInt("IsSoundEnabled", 0);
        ASSERT_TRUE(store.Save());
    }
    Panel panel(folder / "prefs.sqlite3");
    // Still on although 0 is stored: wiring alone does not apply the switch, the tick below does.
    ASSERT_TRUE(panel.feedback().IsHapticEnabled());
    panel.world.Tick(1.0f / 60.0f);
    EXPECT_FALSE(panel.vibration->IsOn());
    EXPECT_FALSE(panel.sound->IsOn());
    // Exactly one entry: a second notification for the same change would fail here too.
    EXPECT_EQ(panel.heard, std::vector<bool>{false});
    // The panel's vibration operation ran with the stored state.
    EXPECT_FALSE(panel.feedback().IsHapticEnabled());
}

// The stored 1 matches the state the toggle starts in, so the tick must leave the heard list
// empty.
TEST(SettingsViewTest, AStoredStateEqualToTheToggleNotifiesNobody) {
    TempFolder folder;
    {
        platform::PreferenceStore store(folder / "prefs.sqlite3");
        store.SetInt("IsHapticEnabled", 1);
        ASSERT_TRUE(store.Save());
    }
    Panel panel(folder / "prefs.sqlite3");
    panel.world.Tick(1.0f / 60.0f);
    EXPECT_TRUE(panel.vibration->IsOn());
    EXPECT_TRUE(panel.heard.empty());
    // A player's switch still reaches the store.
    panel.vibration->SetIsOn(false);
    EXPECT_FALSE(panel.container.Resolve<corvane::DataModel>().IsHapticEnabled());
}

}  // namespace
