#pragma once
// The visible side of coins: flying coin images, the counter that counts them in, its coin
// target, and the rewarded button that pours an amount out as coins. Every tween here runs on
// real time, so coins keep flying while the game is paused or slowed.
//
// Scene fields:
//   {"type": "CurrencyView", "text": "path", "coinImage": "path"}
//   {"type": "DefaultCoinTarget", "currencyView": "path"}   (defaults to a view on its object)
//   {"type": "CurrencyEarnView", "defaultCoinTarget": "path"}
//   {"type": "CurrencyRvButton", "text": "path", "outputText": "path", "multiplier": "path",
//    "outputCurrency": 100}

#include <functional>
#include <memory>
#include <vector>

#include "library/currency/currency.h"
#include "library/feedback/feedback_object.h"
#include "platform/async/promise.h"
#include "platform/tween/sequence.h"

namespace platform {
class Text;
class Button;
class Camera;
class RectTransform;
}  // namespace platform

namespace corvane::currency {

// One flying coin image.
class UiCoinModel final : public ICurrency, public std::enable_shared_from_this<UiCoinModel> {
public:
    static constexpr int MaxOffset = 150;  // scatter radius, canvas units

    UiCoinModel(platform::GameObject& image, platform::Vec2 spawnScreenPoint, ICoinTarget* target,
                const CurrencySettings& settings, float canvasScale);
    int Value() const override { return value_; }
    void SetValue(int value) { value_ = value; }
    int CurrencyCreationStamp() const override { return stamp_; }

    void PlayAsMultiple();
    void PlayAsSingle();
    std::function<void()> Finish;

private:
    void AppendFlight(const platform::SequencePtr& sequence);
    void Arrive(bool heard);
    // Null once the target's object is gone.
    ICoinTarget* Target() const;

    platform::Ref<platform::GameObject> image_;
    ICoinTarget* coinTarget_ = nullptr;
    std::weak_ptr<bool> targetAlive_;
    CurrencySettings settings_;
    float canvasScale_ = 1;
    platform::Vec3 defaultScale_;
    int value_ = 1;
    int stamp_ = 0;
};

class CurrencyEarnView : public platform::Component, public ICurrencyEarnView {
public:
    static constexpr int MaxCoins = 50;

    void Inject(platform::di::Container& container) override;

    bool IsBusy() const override { return animatingCoins_ > 0; }
    // The default target until a screen redirects the coins.
    ICoinTarget* CoinTarget() const override {
        return coinTarget_ ? coinTarget_ : defaultCoinTarget;
    }
    void SetCoinTarget(ICoinTarget* target) override { coinTarget_ = target; }
    void ResetCoinTargetToDefault() override { coinTarget_ = nullptr; }
    void PlayFromScreenPosition(int value, platform::Vec3 position) override;
    void Play(int value, platform::Vec3 impactPosition) override;
    int AnimatingCoins() const { return animatingCoins_; }

    ICoinTarget* defaultCoinTarget = nullptr;  // authored
    CurrencySettings currencySettings;         // from the container when bound

private:
    void Spawn(int value, platform::Vec2 screenPoint);

    ICoinTarget* coinTarget_ = nullptr;
    int animatingCoins_ = 0;
    platform::Ref<platform::Camera> lastCamera_;
};

// Counts its number up towards a target in steps: big gaps in fifties, small ones one by one,
// each step a pulse and a light haptic.
class AbstractCounterView : public platform::Component, public feedback::IFeedbackObject {
public:
    void Inject(platform::di::Container& container) override;
    void Update() override;

    virtual int FeedbackId() const { return -1; }
    virtual void SetAmount(int value);
    int ShowAmount() const { return showAmount_; }
    int TargetAmount() const { return targetAmount_; }
    void SetTargetAmount(int value) { targetAmount_ = value; }
    bool IsAnimating() const { return isAnimating_; }

    platform::Text* text = nullptr;  // authored

protected:
    virtual std::vector<platform::Promise<>> OnIncrease(float animationDuration);
    void RefreshText();
    int showAmount_ = 0;
    int targetAmount_ = 0;

private:
    bool isAnimating_ = false;
    platform::di::Container* container_ = nullptr;
};

class CurrencyCounterView : public AbstractCounterView {
public:
    void Awake() override;
    void OnEnable() override;

    platform::Transform* coinImage = nullptr;  // authored

protected:
    std::vector<platform::Promise<>> OnIncrease(float animationDuration) override;

private:
    platform::Vec3 coinDefaultScale_{1, 1, 1};
    bool captured_ = false;
};

class CurrencyView : public CurrencyCounterView, public ICurrencyReceivable {
public:
    void SetAmount(int value) override;
    int CurrencyCreationStamp() const override { return currencyCreationStamp_; }
    void Receive(const ICurrency& currency) override;

private:
    int currencyCreationStamp_ = 0;
};

class DefaultCoinTarget : public platform::Component, public ICoinTarget {
public:
    void Awake() override;
    platform::Transform* TargetTransform() const override;
    ICurrencyReceivable* CurrencyReceiver() const override { return currencyView; }

    CurrencyView* currencyView = nullptr;  // authored
};

// A button offering an amount of coins for a rewarded video; once granted, its number counts
// down to zero while the coins pour out of it in batches of ten.
class AbstractCurrencyRvButton : public platform::Component {
public:
    void Inject(platform::di::Container& container) override;
    void Update() override;

    virtual float CurrencyReduceInterval() const = 0;
    virtual float CurrencyReduceTotalDuration() const = 0;

    std::string Text() const;
    void SetText(const std::string& value);
    int OutputCurrency() const { return outputCurrency; }
    void SetOutputCurrency(int value);
    platform::Button* Button();
    platform::Promise<> PlayReduceCoinsToZero() { return PlayReduceCoinsToZero(outputCurrency); }
    platform::Promise<> PlayReduceCoinsToZero(int addCurrency);
    bool IsCountingDown() const { return countdown_.active; }

    int outputCurrency = 0;                // authored
    platform::Text* text = nullptr;        // caption, authored
    platform::Text* outputText = nullptr;  // amount, authored

private:
    void Launch(int coins);
    void StepCountdown();

    struct Countdown {
        bool active = false;
        float step = 0, counter = 0, batch = 0, launched = 0, sinceStep = 0;
        int addCurrency = 0;
        platform::Promise<> promise;
    } countdown_;
    platform::Button* button_ = nullptr;
    platform::di::Container* container_ = nullptr;
};

class CurrencyRvButton : public AbstractCurrencyRvButton {
public:
    float CurrencyReduceInterval() const override { return 0.01f; }
    float CurrencyReduceTotalDuration() const override { return 1.0f; }
    void SetMultiplier(int value);

    platform::Text* multiplier = nullptr;  // authored
};

// Registers the scene-file names above; idempotent.
void RegisterCurrencyComponents();

}  // namespace corvane::currency
