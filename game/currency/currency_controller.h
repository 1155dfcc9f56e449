#pragma once
// The coin balance, kept in the data model's "Currency", and the pickups that add to it. A
// balance set from outside (the debug panel, cleared data) shows on the counter at once; the
// controller's own changes reach it as their coins arrive.

#include "library/currency/currency.h"
#include "library/events/event_subscription.h"

namespace corvane {
class DataModel;
}

namespace stumbrix {

using corvane::currency::AbstractCurrencyController;
using corvane::currency::ICurrencyController;

class CurrencyController : public AbstractCurrencyController {
public:
    void Inject(platform::di::Container& container) override;
    void OnDestroy() override;
    int Currency() const override;
    // Tells the flow a coin came, so the win sequence leaves time for its flight.
    void AwardBonusCurrency(platform::Vec3 position) override;

protected:
    void SetCurrency(int value) override;

private:
    corvane::DataModel* dataModel_ = nullptr;
    corvane::EventSubscription<int> balanceChange_;
    bool settingOwn_ = false;
};

}  // namespace stumbrix
