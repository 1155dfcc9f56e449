/*
 * Keeps the balance in the data model and tells the controller's own changes from those made
 * elsewhere. Inject subscribes to the model's change event, and while SetCurrency runs a flag
 * makes that handler return early. Without a model, before Inject or after OnDestroy, the balance
 * reads 0 and writes are dropped.
 */
#include "game/currency/currency_controller.h"

#include "game/flow/signals.h"
#include "library/currency/currency_views.h"
#include "library/persistence/data_model.h"
#include "platform/di/container.h"

namespace stumbrix {

void CurrencyController::Inject(platform::di::Container& container) {
    AbstractCurrencyController::Inject(container);
    dataModel_ = &container.Resolve<corvane::DataModel>();
    balanceChange_ =
        corvane::EventSubscription<int>(*dataModel_, dataModel_->CurrencyChange, [this](int value) {
            if (settingOwn_) return;
            if (auto* view = View()) view->SetAmount(value);
        });
}

void CurrencyController::OnDestroy() {
    // The handler captures this, so the subscription is ended before the model pointer is cleared.
    balanceChange_.Reset();
    dataModel_ = nullptr;
}

int CurrencyController::Currency() const {
    return dataModel_ ? dataModel_->Currency() : 0;
}

void CurrencyController::SetCurrency(int value) {
    if (!dataModel_) return;
    settingOwn_ = true;
    dataModel_->SetCurrency(value);
    settingOwn_ = false;
}

void CurrencyController::AwardBonusCurrency(platform::Vec3 position) {
    AbstractCurrencyController::AwardBonusCurrency(position);
    if (auto* hub = SignalBus()) hub->TryFire<CurrencyAwardSignal>();
}

}  // namespace stumbrix
