#pragma once
// The coin balance, kept in the data model's "Currency", and the pickups that add to it.

#include "library/currency/currency.h"

namespace corvane {
class DataModel;
}

namespace stumbrix {

using corvane::currency::AbstractCurrencyController;
using corvane::currency::ICurrencyController;

class CurrencyController : public AbstractCurrencyController {
public:
    void Inject(platform::di::Container& container) override;
    int Currency() const override;
    // Tells the flow a coin came, so the win sequence leaves time for its flight.
    void AwardBonusCurrency(platform::Vec3 position) override;

protected:
    void SetCurrency(int value) override;

private:
    corvane::DataModel* dataModel_ = nullptr;
};

}  // namespace stumbrix
