#include "game/currency/currency_controller.h"

#include "game/flow/signals.h"
#include "library/persistence/data_model.h"
#include "platform/di/container.h"

namespace stumbrix {

void CurrencyController::Inject(platform::di::Container& container) {
    AbstractCurrencyController::Inject(container);
    dataModel_ = &container.Resolve<corvane::DataModel>();
}

int CurrencyController::Currency() const {
    return dataModel_ ? dataModel_->Currency() : 0;
}

void CurrencyController::SetCurrency(int value) {
    if (dataModel_) dataModel_->SetCurrency(value);
}

void CurrencyController::AwardBonusCurrency(platform::Vec3 position) {
    AbstractCurrencyController::AwardBonusCurrency(position);
    if (auto* hub = SignalBus()) hub->TryFire<CurrencyAwardSignal>();
}

}  // namespace stumbrix
