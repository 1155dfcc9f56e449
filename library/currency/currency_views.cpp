/*
 * Turns an earned amount into flying images and counts them in on arrival. The earn view spawns a
 * batch of coins, each coin flies to the coin target and hands its value to the receiver there,
 * and the receiver raises a target number that the counter's Update then climbs to step by step. A
 * creation stamp ties the two ends together: setting the counter directly makes coins launched
 * earlier worthless, since the new amount already holds them. The rewarded button feeds the same
 * path by launching batches through the earn view it finds in the container.
 */
#include "library/currency/currency_views.h"

#include <algorithm>
#include <cmath>

#include "library/feedback/feedback_controller.h"
#include "platform/audio/sound_bank.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/world.h"
#include "platform/di/container.h"
#include "platform/render/camera.h"
#include "platform/tween/tween_engine.h"
#include "platform/tween/tween_promise.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace corvane::currency {

using platform::Promise;
using platform::Vec2;
using platform::Vec3;

namespace {

platform::TweenEngine& Tweens(platform::World& world) {
    return world.GetSystem<platform::TweenEngine>();
}

// Screen pixels per canvas unit for this object's root canvas, or 1 when it has no rect or canvas.
float CanvasScaleOf(platform::GameObject& go) {
    auto* rect = go.GetComponent<platform::RectTransform>();
    auto* canvas = rect ? rect->RootCanvas() : nullptr;
    return canvas ? canvas->ScaleFactor() : 1.0f;
}

}  // namespace

// ---- Flying coin ----

UiCoinModel::UiCoinModel(platform::GameObject& image, Vec2 spawnScreenPoint, ICoinTarget* target,
                         const CurrencySettings& settings, float canvasScale)
    : image_(&image), coinTarget_(target), settings_(settings), canvasScale_(canvasScale) {
    // The interface itself has no lifetime, so the token is taken from the object behind it. A
    // target that is not a platform::Object leaves the token empty and is treated as gone, so its
    // coins deliver nothing.
    if (auto* object = dynamic_cast<const platform::Object*>(target))
        targetAlive_ = object->LifeToken();
    auto* receiver = Target() ? target->CurrencyReceiver() : nullptr;
    // Taken at launch, not at arrival, so the receiver can tell whether it was set directly while
    // the coin was in the air.
    stamp_ = receiver ? receiver->CurrencyCreationStamp() : 0;
    platform::Transform& t = image.transform();
    t.SetPosition({spawnScreenPoint.x, spawnScreenPoint.y, 0});
    // Must be read before the scale is zeroed: the flight grows the image back to this size.
    defaultScale_ = t.LocalScale();
    t.SetLocalScale({0, 0, 0});
    float angle = static_cast<float>(image.world().random().Range(-30, 30));
    t.SetLocalRotation(platform::Quat::Euler({0, 0, angle}));
}

ICoinTarget* UiCoinModel::Target() const {
    auto alive = targetAlive_.lock();
    return alive && *alive ? coinTarget_ : nullptr;
}

void UiCoinModel::PlayAsMultiple() {
    platform::GameObject* image = image_.Get();
    // With no image left to fly, the coin is delivered at once, so its value is not lost and the
    // earn view's count still goes down.
    if (!image) return Arrive(true);
    auto& random = image->world().random();
    platform::Transform& t = image->transform();
    Vec3 start = t.Position();
    // The scatter is in canvas units while positions are in screen pixels: at canvas scale 2, a
    // random 100 moves the coin 200 pixels.
    Vec3 burst = start + Vec3{static_cast<float>(random.Range(-MaxOffset, MaxOffset)),
                              static_cast<float>(random.Range(-MaxOffset, MaxOffset)), 0} *
                             canvasScale_;
    auto& engine = Tweens(image->world());
    auto sequence = engine.Sequence();
    // A separate random delay for each coin keeps the batch from moving as one block.
    sequence->AppendInterval(random.Range(0.0f, 0.1f));
    sequence->Append(engine.Move(t, burst, 0.1f));
    AppendFlight(sequence);
}

void UiCoinModel::PlayAsSingle() {
    platform::GameObject* image = image_.Get();
    if (!image) return Arrive(true);
    AppendFlight(Tweens(image->world()).Sequence());
}

// Adds the part both play modes share: grow, wait, fly, deliver. With the default settings that is
// 0.3 + 0.3 + 0.5, or 1.1 seconds. Callers must have checked that the image is alive, as it is
// used here without a test.
void UiCoinModel::AppendFlight(const platform::SequencePtr& sequence) {
    platform::GameObject* image = image_.Get();
    auto& engine = Tweens(image->world());
    platform::Transform& t = image->transform();
    // Straightening is a tween of its own, outside the sequence, so it overlaps the burst and the
    // growing instead of adding to the flight time.
    engine.LocalRotateQuaternion(t, platform::Quat::Identity(), settings_.rotateOutDuration)
        ->SetUpdate(true);
    // The target's place when the flight is built: a counter that moves later is not chased.
    platform::Transform* target = Target() ? coinTarget_->TargetTransform() : nullptr;
    // Without a target the coin flies to where it already is, so the sequence still runs to its
    // end and Finish is still called.
    Vec3 end = target ? target->Position() : t.Position();
    sequence->Append(
        engine.Scale(t, defaultScale_, settings_.scaleDuration)->SetEase(platform::Ease::OutExpo));
    sequence->AppendInterval(settings_.scaleDuration);
    sequence->Append(engine.Move(t, end, settings_.moveDuration)->SetEase(platform::Ease::OutExpo));
    // The sequence keeps the coin alive; a coin whose image dies on the way still delivers.
    std::shared_ptr<UiCoinModel> self = shared_from_this();
    sequence->AppendCallback([self] { self->Arrive(true); });
    // Killed on the way (the scene going away): the coin still counts, unheard.
    sequence->OnKill([self] { self->Arrive(false); });
    sequence->SetUpdate(true);
}

// Delivers the coin at most once. Finish doubles as the mark that it has not arrived yet, so
// whichever of the end callback and the kill comes first does the work and the other returns.
// Finish must therefore be set before playing; without it nothing is delivered.
void UiCoinModel::Arrive(bool heard) {
    if (!Finish) return;
    // Cleared first: destroying the image may kill the flight, which calls back here.
    auto finish = std::move(Finish);
    Finish = nullptr;
    if (auto* receiver = Target() ? coinTarget_->CurrencyReceiver() : nullptr) {
        receiver->Receive(*this);
        if (heard && !settings_.arrivalSound.empty())
            if (platform::GameObject* image = image_.Get())
                image->world().GetSystem<platform::SoundBank>().Play(settings_.arrivalSound);
    }
    if (platform::GameObject* image = image_.Get()) image->world().Destroy(image);
    finish();
}

// ---- Earn view ----

void CurrencyEarnView::Inject(platform::di::Container& container) {
    // A copy, so later changes to the bound settings are not seen here. With nothing bound the
    // template name stays empty, no images are made and coins count at once.
    if (auto* settings = container.TryResolve<CurrencySettings>()) currencySettings = *settings;
}

void CurrencyEarnView::Play(int value, Vec3 impactPosition) {
    platform::Camera* camera = nullptr;
    for (auto* c : world().FindObjectsOfType<platform::Camera>())
        if (c->Enabled() && c->gameObject().ActiveInHierarchy()) {
            camera = c;
            break;
        }
    // With no active camera, the one used last still gives a usable screen point.
    if (!camera) camera = lastCamera_.Get();
    if (!camera) {
        platform::Log::Warning(*this, "Camera.current is null.");
        // No screen point can be worked out, so the whole value is credited without a flight.
        // Using the receiver's current stamp makes sure it is accepted.
        if (auto* receiver = CoinTarget() ? CoinTarget()->CurrencyReceiver() : nullptr)
            receiver->Receive(SimpleCurrencyModel(value, receiver->CurrencyCreationStamp()));
        return;
    }
    lastCamera_ = camera;
    Vec3 screen = camera->WorldToScreenPoint(impactPosition);
    Spawn(value, {screen.x, screen.y});
}

void CurrencyEarnView::PlayFromScreenPosition(int value, Vec3 position) {
    // UI objects sit at their screen point already: the canvas draws without a camera.
    Spawn(value, {position.x, position.y});
}

void CurrencyEarnView::Spawn(int value, Vec2 screenPoint) {
    if (value <= 0) return;
    float scale = CanvasScaleOf(gameObject());
    Vec2 spawn = screenPoint + currencySettings.spawnOffset * scale;
    int count = std::clamp(value, 1, MaxCoins);
    std::vector<std::shared_ptr<UiCoinModel>> batch;
    for (int i = 0; i < count; ++i) {
        platform::GameObject* image = nullptr;
        try {
            if (!currencySettings.currencyUiTemplate.empty())
                image =
                    world().scenes().Instantiate(currencySettings.currencyUiTemplate, &transform());
        } catch (const std::exception& e) {
            platform::Log::Error(*this, e.what());
        }
        if (!image) {
            // Without an image the coins still count, at once.
            if (auto* receiver = CoinTarget() ? CoinTarget()->CurrencyReceiver() : nullptr)
                receiver->Receive(
                    SimpleCurrencyModel(value - i, receiver->CurrencyCreationStamp()));
            break;
        }
        auto coin =
            std::make_shared<UiCoinModel>(*image, spawn, CoinTarget(), currencySettings, scale);
        // Up to 50 coins carry 1 each. Above that the first carries the surplus: for 120 it holds
        // 71 and the other 49 hold 1 each, which again makes 120.
        if (value > MaxCoins) coin->SetValue(i == 0 ? value - (MaxCoins - 1) : 1);
        // Coins can outlive the view, so the callback holds a checked reference instead of a bare
        // this.
        platform::Ref<CurrencyEarnView> self(this);
        coin->Finish = [self] {
            if (self) --self.Get()->animatingCoins_;
        };
        ++animatingCoins_;
        batch.push_back(std::move(coin));
    }
    // Flights start after the loop because the choice between burst and single flight needs the
    // final batch size, which a failed image can cut short.
    for (auto& coin : batch) {
        if (batch.size() > 1)
            coin->PlayAsMultiple();
        else
            coin->PlayAsSingle();
    }
}

// ---- Counters ----

void AbstractCounterView::Inject(platform::di::Container& container) {
    container_ = &container;
}

// Jumps with no counting: shown and target numbers become equal, so Update has nothing left to
// climb.
void AbstractCounterView::SetAmount(int value) {
    showAmount_ = targetAmount_ = value;
    RefreshText();
}

void AbstractCounterView::RefreshText() {
    if (text) text->SetText(std::to_string(showAmount_));
}

void AbstractCounterView::Update() {
    // Counts upward only, one step per finished pulse. A target below the shown number changes
    // nothing until SetAmount is called.
    if (showAmount_ >= targetAmount_ || isAnimating_) return;
    isAnimating_ = true;
    int gap = targetAmount_ - showAmount_;
    float pulse = 0.1f;
    // From 0 to 250, three steps of 50 bring the gap down to 100, then 100 single steps follow.
    // Those pulse for 0.05 seconds, the last one for 0.1.
    if (gap > 100) {
        showAmount_ += 50;
    } else {
        showAmount_ += 1;
        pulse = gap == 1 ? 0.1f : 0.05f;
    }
    RefreshText();
    if (auto* feedback =
            container_ ? container_->TryResolve<feedback::FeedbackController>() : nullptr)
        feedback->Feedback(*this, platform::haptics::HapticTypes::LightImpact, FeedbackId());
    platform::Ref<AbstractCounterView> self(this);
    Promise<>::All(OnIncrease(pulse))
        .Then([self] {
            if (self) self.Get()->isAnimating_ = false;
        })
        .Done();
}

std::vector<Promise<>> AbstractCounterView::OnIncrease(float animationDuration) {
    if (!text) return {};
    platform::Transform& t = text->transform();
    // Reading the current scale as the resting one works because isAnimating_ holds back the next
    // step until this pulse is done.
    Vec3 scale = t.LocalScale();
    t.SetLocalScale({1.5f, 1.5f, 1.5f});
    auto tween = Tweens(world()).Scale(t, scale, animationDuration);
    tween->SetEase(platform::Ease::OutBounce)->SetUpdate(true);
    return {platform::WhenDone(tween)};
}

void CurrencyCounterView::Awake() {
    if (coinImage && !captured_) {
        coinDefaultScale_ = coinImage->LocalScale();
        captured_ = true;
    }
}

// Disabling the object may cut a pulse short and leave the coin swollen, so the scale captured in
// Awake is put back.
void CurrencyCounterView::OnEnable() {
    if (coinImage && captured_) coinImage->SetLocalScale(coinDefaultScale_);
}

std::vector<Promise<>> CurrencyCounterView::OnIncrease(float animationDuration) {
    auto promises = AbstractCounterView::OnIncrease(animationDuration);
    if (!coinImage) return promises;
    auto& engine = Tweens(world());
    auto sequence = engine.Sequence();
    // Up and down share the step's time, 0.025 seconds each for a 0.05 pulse, so the coin ends
    // together with the number.
    sequence->Append(engine.Scale(*coinImage, 2.0f, animationDuration / 2));
    sequence->Append(engine.Scale(*coinImage, 1.0f, animationDuration / 2));
    sequence->SetUpdate(true);
    promises.push_back(platform::WhenDone(sequence));
    return promises;
}

void CurrencyView::SetAmount(int value) {
    CurrencyCounterView::SetAmount(value);
    // Outdates every coin launched before this call, as the amount just set is taken to include
    // them.
    ++currencyCreationStamp_;
}

void CurrencyView::Receive(const ICurrency& currency) {
    // A coin stamped 3 is dropped once SetAmount has moved the stamp to 4. Accepted coins raise
    // the target alone; Update brings the shown number after it.
    if (currency.CurrencyCreationStamp() >= currencyCreationStamp_)
        targetAmount_ += currency.Value();
}

void DefaultCoinTarget::Awake() {
    if (!currencyView) currencyView = gameObject().GetComponent<CurrencyView>();
}

platform::Transform* DefaultCoinTarget::TargetTransform() const {
    // The interface method is const but transform() is called on a non-const object, hence the
    // cast.
    return &const_cast<DefaultCoinTarget*>(this)->transform();
}

// ---- Rewarded button ----

void AbstractCurrencyRvButton::Inject(platform::di::Container& container) {
    container_ = &container;
}

std::string AbstractCurrencyRvButton::Text() const {
    return text ? text->GetText() : std::string();
}

void AbstractCurrencyRvButton::SetText(const std::string& value) {
    if (text) text->SetText(value);
}

void AbstractCurrencyRvButton::SetOutputCurrency(int value) {
    outputCurrency = value;
    if (outputText) outputText->SetText(std::to_string(value));
}

platform::Button* AbstractCurrencyRvButton::Button() {
    if (!button_) button_ = gameObject().GetComponent<platform::Button>();
    return button_;
}

Promise<> AbstractCurrencyRvButton::PlayReduceCoinsToZero(int addCurrency) {
    Countdown c;
    c.active = true;
    float interval = CurrencyReduceInterval();
    float total = CurrencyReduceTotalDuration();
    // The step comes from the amount on offer, not from addCurrency: 100 on offer over 1 second at
    // 0.01 gives 100 steps of 1, and an addCurrency of 200 would then take 200 steps.
    c.step = static_cast<float>(outputCurrency) / (total / interval);
    c.counter = static_cast<float>(addCurrency);
    c.addCurrency = addCurrency;
    // A count-down still running is superseded; its waiter is not left hanging.
    if (countdown_.active && countdown_.promise.IsPending()) countdown_.promise.Resolve();
    countdown_ = c;
    if (countdown_.step <= 0) countdown_.step = countdown_.counter;  // nothing on offer: one step
    return countdown_.promise;
}

void AbstractCurrencyRvButton::Update() {
    if (!countdown_.active) return;
    countdown_.sinceStep += world().time().unscaledDeltaTime;
    // The small margin lets a frame exactly as long as the interval pass despite float rounding.
    // At most one step is taken per frame.
    if (countdown_.sinceStep + 1e-6f < CurrencyReduceInterval()) return;
    countdown_.sinceStep = 0;
    StepCountdown();
}

// Moves one step's worth from counter to batch and launches whole coins once ten have gathered.
// For 25 coins in steps of 0.25, it launches 10 after step 40, 10 after step 80 and the last 5 at
// step 100, then resolves the promise.
void AbstractCurrencyRvButton::StepCountdown() {
    Countdown& c = countdown_;
    if (c.counter > 0) {
        float next = std::max(c.counter - c.step, 0.0f);
        // Rounded up, so the label reads 0 only when nothing is left.
        if (outputText) outputText->SetText(std::to_string(static_cast<int>(std::ceil(next))));
        c.batch += c.counter - next;
        c.counter = next;
        if (c.batch >= 10) {
            // Only whole coins can fly; the fraction waits in the batch. In steps of 1.5 the batch
            // reaches 10.5, 10 are launched and 0.5 stays.
            int whole = static_cast<int>(std::floor(c.batch));
            Launch(whole);
            c.launched += static_cast<float>(whole);
            c.batch -= static_cast<float>(whole);
        }
        if (c.counter > 0) return;
    }
    if (c.batch > 0) {
        c.launched += c.batch;
        Launch(static_cast<int>(std::floor(c.batch)));
    }
    // Makes up a coin lost to rounding: if the batch ends at 4.9999 instead of 5, 4 are launched
    // above and 1 here.
    int rest = c.addCurrency - static_cast<int>(std::floor(c.launched));
    if (rest > 0) Launch(rest);
    platform::Log::Info(*this, fmt::format("{0}, {1}", c.launched, c.addCurrency));
    // Cleared, and the promise copied, before resolving: a waiter may start a new countdown, which
    // overwrites the record c refers to.
    c.active = false;
    Promise<> promise = c.promise;
    promise.Resolve();
}

void AbstractCurrencyRvButton::Launch(int coins) {
    if (coins <= 0 || !container_) return;
    if (auto* earn = container_->TryResolve<ICurrencyEarnView>())
        earn->PlayFromScreenPosition(coins, transform().Position());
}

void CurrencyRvButton::SetMultiplier(int value) {
    if (multiplier) multiplier->SetText(fmt::format("x{0}", value));
}

void RegisterCurrencyComponents() {
    static bool done = false;
    if (done) return;
    done = true;
    using platform::FieldReader;
    auto& r = platform::ComponentRegistry::Instance();
    r.Register<CurrencyView>("CurrencyView", [](CurrencyView& v, const FieldReader& f) {
        f.ComponentRef("text", v.text);
        // The field is a Transform, so the scene path is read as an object and its transform
        // taken; an absent object leaves the counter without a coin pulse.
        f.ObjectRef("coinImage", [&v](platform::GameObject* go) {
            v.coinImage = go ? &go->transform() : nullptr;
        });
    });
    r.Register<DefaultCoinTarget>("DefaultCoinTarget",
                                  [](DefaultCoinTarget& t, const FieldReader& f) {
                                      f.ComponentRef("currencyView", t.currencyView);
                                  });
    r.Register<CurrencyEarnView>("CurrencyEarnView", [](CurrencyEarnView& v, const FieldReader& f) {
        // The member is an interface pointer, so the concrete component is fetched from the named
        // object.
        f.ObjectRef("defaultCoinTarget", [&v](platform::GameObject* go) {
            v.defaultCoinTarget = go ? go->GetComponent<DefaultCoinTarget>() : nullptr;
        });
    });
    r.Register<CurrencyRvButton>("CurrencyRvButton", [](CurrencyRvButton& b, const FieldReader& f) {
        f.ComponentRef("text", b.text);
        f.ComponentRef("outputText", b.outputText);
        f.ComponentRef("multiplier", b.multiplier);
        b.outputCurrency = f.Int("outputCurrency", 0);
    });
}

}  // namespace corvane::currency
