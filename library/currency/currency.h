#pragma once
// Coins on their way to a counter, the counters that receive them, and the controller base
// that owns a balance. The balance itself lives wherever a derived controller keeps it.

#include <string>

#include "platform/core/math.h"
#include "platform/core/object.h"

namespace platform::di {
class SignalHub;
}

namespace corvane::currency {

class CurrencyView;

// A quantity of coins headed for one receiver. The stamp is the receiver's stamp when the
// quantity was made: a receiver set directly since then already counts it.
class ICurrency {
public:
    virtual ~ICurrency() = default;
    virtual int Value() const = 0;
    virtual int CurrencyCreationStamp() const = 0;
};

struct SimpleCurrencyModel final : ICurrency {
    int value = 0;
    int currencyCreationStamp = 0;
    SimpleCurrencyModel(int v, int stamp) : value(v), currencyCreationStamp(stamp) {}
    int Value() const override { return value; }
    int CurrencyCreationStamp() const override { return currencyCreationStamp; }
};

class ICurrencyReceivable {
public:
    virtual ~ICurrencyReceivable() = default;
    virtual int CurrencyCreationStamp() const = 0;
    virtual void Receive(const ICurrency& currency) = 0;
};

// Where flying coins go: a place on screen and who counts them there.
class ICoinTarget {
public:
    virtual ~ICoinTarget() = default;
    virtual platform::Transform* TargetTransform() const = 0;
    virtual ICurrencyReceivable* CurrencyReceiver() const = 0;
};

struct CurrencySettings {
    std::string currencyUiTemplate;  // template of one flying coin image
    platform::Vec2 spawnOffset;      // canvas units added to every spawn point
    float rotateOutDuration = 0.5f;
    float scaleDuration = 0.3f;
    float moveDuration = 0.5f;
    std::string arrivalSound;  // played as each flying coin reaches the counter; empty = none
};

class ICurrencyEarnView {
public:
    virtual ~ICurrencyEarnView() = default;
    virtual bool IsBusy() const = 0;
    virtual ICoinTarget* CoinTarget() const = 0;
    virtual void SetCoinTarget(ICoinTarget* target) = 0;
    virtual void ResetCoinTargetToDefault() = 0;
    // From the world position of a UI object.
    virtual void PlayFromScreenPosition(int value, platform::Vec3 position) = 0;
    // From a world position in the level.
    virtual void Play(int value, platform::Vec3 impactPosition) = 0;
};

class ICurrencyController {
public:
    virtual ~ICurrencyController() = default;
    virtual int Currency() const = 0;
    virtual void AwardBonusCurrency(platform::Vec3 position) = 0;
    virtual void AddCurrency(int amount, bool updateView) = 0;
    // No floor: a skin's cost may take the balance below zero.
    virtual void RemoveCurrency(int amount, bool updateView) = 0;
};

class AbstractCurrencyController : public platform::Component, public ICurrencyController {
public:
    void Inject(platform::di::Container& container) override;
    void Start() override;

    void AwardBonusCurrency(platform::Vec3 position) override;
    void AddCurrency(int amount, bool updateView) override;
    void RemoveCurrency(int amount, bool updateView) override;

protected:
    virtual void SetCurrency(int value) = 0;
    // The screen views live in the game scene, which may be wired after this controller.
    ICurrencyEarnView* EarnView() const;
    CurrencyView* View() const;
    platform::di::SignalHub* SignalBus() const { return signalBus_; }

private:
    platform::di::Container* container_ = nullptr;
    platform::di::SignalHub* signalBus_ = nullptr;
};

}  // namespace corvane::currency
