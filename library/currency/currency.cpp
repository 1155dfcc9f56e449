/*
 * Changes the balance through the derived class's SetCurrency and, when asked, shows the result on
 * the screen counter. The views are looked up in the container at each use; when the container or
 * a view is missing, the balance still changes and just the display is left out.
 */
#include "library/currency/currency.h"

#include <algorithm>
#include <limits>

#include "library/currency/currency_views.h"
#include "library/utilities/counters.h"
#include "platform/di/container.h"

namespace corvane::currency {

void AbstractCurrencyController::Inject(platform::di::Container& container) {
    container_ = &container;
    signalBus_ = &container.Signals();
}

ICurrencyEarnView* AbstractCurrencyController::EarnView() const {
    return container_ ? container_->TryResolve<ICurrencyEarnView>() : nullptr;
}

CurrencyView* AbstractCurrencyController::View() const {
    return container_ ? container_->TryResolve<CurrencyView>() : nullptr;
}

void AbstractCurrencyController::Start() {
    if (auto* view = View()) view->SetAmount(Currency());
}

void AbstractCurrencyController::AwardBonusCurrency(platform::Vec3 position) {
    // The counter counts the coin when its image arrives, not here.
    if (auto* earn = EarnView()) earn->Play(1, position);
    SetCurrency(SaturatingAdd(Currency(), 1));
}

void AbstractCurrencyController::AddCurrency(int amount, bool updateView) {
    SetCurrency(SaturatingAdd(Currency(), amount));
    // With updateView false the counter stays behind the balance, leaving flying coins to count
    // the amount in. A direct SetAmount would make coins already in the air arrive outdated.
    if (updateView)
        if (auto* view = View()) view->SetAmount(Currency());
}

void AbstractCurrencyController::RemoveCurrency(int amount, bool updateView) {
    // A negated INT_MIN does not exist; taking INT_MAX away saturates just the same.
    SetCurrency(SaturatingAdd(Currency(), -std::max(amount, -std::numeric_limits<int>::max())));
    if (updateView)
        if (auto* view = View()) view->SetAmount(Currency());
}

}  // namespace corvane::currency
