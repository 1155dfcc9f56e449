// Flying coins, the counter and the rewarded count-down in a bare world with a canvas, a
// camera and the tween engine: the stamp rule, large amounts, no camera, counting steps.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/currency/currency_views.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/world.h"
#include "platform/di/container.h"
#include "platform/render/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace {

using namespace corvane::currency;

// Wires the path of a coin: the earn view flies it to the default target, and the target passes
// the amount to the counter.
class CurrencyViewsTest : public ::testing::Test {
protected:
    CurrencyViewsTest() : container(world) {
        world.MakeCurrent();
        // The settings below refer to this template by the same name, so the two strings must
        // match.
        world.scenes().RegisterTemplate(
            "coin", {{"name", "Coin"}, {"components", {{{"type", "RectTransform"}}}}});
        settings.currencyUiTemplate = "coin";
        container.Bind<CurrencySettings>().FromValue(settings).AsSingle();
        auto* canvas = world.CreateObject("UI");
        canvas->AddComponent<platform::RectTransform>();
        canvas->AddComponent<platform::Canvas>();
        auto* counterObject = world.CreateObject("Counter", &canvas->transform());
        counterObject->AddComponent<platform::RectTransform>();
        counter = counterObject->AddComponent<CurrencyView>();
        target = counterObject->AddComponent<DefaultCoinTarget>();
        target->currencyView = counter;
        auto* flight = world.CreateObject("Flight", &canvas->transform());
        flight->AddComponent<platform::RectTransform>();
        earn = flight->AddComponent<CurrencyEarnView>();
        earn->defaultCoinTarget = target;
        // Injection comes after the settings are bound and the counter and flight objects hang
        // under the canvas.
        container.InjectObject(*canvas);
        world.Tick(1.0f / 60);
        // Gives each test a known starting amount of 0.
        counter->SetAmount(0);
    }
    // Called only by the tests that want coins to fly; without a camera Play hands the amount over
    // at once.
    void AddCamera() {
        auto* go = world.CreateObject("Camera");
        go->SetTag("MainCamera");
        go->AddComponent<platform::Camera>();
        go->transform().SetPosition({0, 2, -6});
    }
    void Run(float seconds) {
        for (int i = 0; i < seconds * 60; ++i) world.Tick(1.0f / 60);
    }
    // Flying coins are children of the flight object, so its child count is the number still in
    // the air.
    int Images() const { return earn->transform().ChildCount(); }

    CurrencySettings settings;
    // The container is constructed from world, so world must stay declared above it; it is then
    // also destroyed after the container.
    platform::World world;
    platform::di::Container container;
    CurrencyView* counter = nullptr;
    DefaultCoinTarget* target = nullptr;
    CurrencyEarnView* earn = nullptr;
};

TEST_F(CurrencyViewsTest, OneCoinFliesAloneAndTheCounterCountsItOnArrival) {
    AddCamera();
    earn->Play(1, {0, 0, 4});
    EXPECT_EQ(Images(), 1);
    EXPECT_TRUE(earn->IsBusy());
    EXPECT_EQ(counter->TargetAmount(), 0) << "nothing counts before the coin arrives";
    Run(1.5f);
    EXPECT_FALSE(earn->IsBusy());
    EXPECT_EQ(Images(), 0);
    EXPECT_EQ(counter->TargetAmount(), 1);
    EXPECT_EQ(counter->ShowAmount(), 1);
}

TEST_F(CurrencyViewsTest, ALargeAmountRidesOnTheFirstOfFiftyCoins) {
    AddCamera();
    earn->Play(120, {0, 0, 4});
    // 120 is above the cap, so 50 images fly, yet the whole 120 must arrive.
    EXPECT_EQ(Images(), CurrencyEarnView::MaxCoins);
    EXPECT_EQ(earn->AnimatingCoins(), 50);
    Run(2.0f);
    EXPECT_EQ(counter->TargetAmount(), 120);
    // Counting up: fifties while the gap is above 100, then one by one.
    EXPECT_LT(counter->ShowAmount(), 120);
    // The target amount jumps when coins land but the shown number climbs towards it, so it needs
    // this extra time.
    Run(6.0f);
    EXPECT_EQ(counter->ShowAmount(), 120);
}

TEST_F(CurrencyViewsTest, ADirectSetWhileCoinsFlyIsNotCountedTwice) {
    AddCamera();
    earn->Play(5, {0, 0, 4});
    // The coins were launched before this set and carry an older stamp, so their arrival adds
    // nothing: the counter stays at 40 instead of reaching 45.
    counter->SetAmount(40);  // the balance, which already holds the five in flight
    Run(2.0f);
    EXPECT_EQ(counter->TargetAmount(), 40);
    EXPECT_EQ(counter->ShowAmount(), 40);
    // A quantity made after the set counts.
    counter->Receive(SimpleCurrencyModel(2, counter->CurrencyCreationStamp()));
    // This quantity carries the counter's current stamp, so it is added: 40 + 2 = 42.
    EXPECT_EQ(counter->TargetAmount(), 42);
}

TEST_F(CurrencyViewsTest, WithoutAWorldCameraTheAmountArrivesAtOnceWithAWarning) {
    std::vector<std::string> warnings;
    // The sink writes to the local vector, so it is removed before the vector goes out of scope.
    int sink = platform::Log::AddSink([&](platform::LogLevel level, const std::string& line) {
        if (level == platform::LogLevel::Warning) warnings.push_back(line);
    });
    earn->Play(3, {0, 0, 4});
    platform::Log::RemoveSink(sink);
    EXPECT_EQ(Images(), 0);
    // No frame has run since Play, so the amount was delivered inside the call.
    EXPECT_EQ(counter->TargetAmount(), 3);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("Camera.current is null."), std::string::npos);
}

// Records what the button launches instead of flying it.
class LaunchRecorder : public ICurrencyEarnView {
public:
    bool IsBusy() const override { return false; }
    ICoinTarget* CoinTarget() const override { return nullptr; }
    void SetCoinTarget(ICoinTarget*) override {}
    void ResetCoinTargetToDefault() override {}
    // The button is expected to launch from a screen position, so only this method records; a
    // launch through Play would leave the list empty and fail the test.
    void PlayFromScreenPosition(int value, platform::Vec3) override { launched.push_back(value); }
    void Play(int, platform::Vec3) override {}
    std::vector<int> launched;
};

TEST_F(CurrencyViewsTest, TheRewardedCountDownLaunchesEveryCoinInBatchesOfTen) {
    LaunchRecorder recorder;
    // Must be bound before InjectObject, which gives the button its earn view.
    container.Bind<ICurrencyEarnView>().FromInstance(recorder);
    auto* go = world.CreateObject("Missing Coins");
    auto* button = go->AddComponent<CurrencyRvButton>();
    container.InjectObject(*go);
    button->SetOutputCurrency(25);
    bool done = false;
    button->PlayReduceCoinsToZero(25).Then([&] { done = true; }).Done();
    // One step of 0.25 per frame at most: the hundred steps take about a hundred frames.
    Run(1.0f);
    // 60 frames cover at most 60 of the hundred steps; after 120 frames the count must be
    // finished.
    EXPECT_FALSE(done);
    Run(1.0f);
    EXPECT_TRUE(done);
    // Two full batches and the remainder add up to the 25 coins: 10 + 10 + 5.
    EXPECT_EQ(recorder.launched, (std::vector<int>{10, 10, 5}));
}

}  // namespace
