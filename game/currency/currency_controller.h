#pragma once
// The coin balance as the flow and the screens reach it. Placeholder until coins land: no coins.

#include "platform/core/object.h"

namespace stumbrix {

class ICurrencyController {
public:
    virtual ~ICurrencyController() = default;
    virtual int Currency() const = 0;
};

class AbstractCurrencyController : public platform::Component, public ICurrencyController {};

class CurrencyController : public AbstractCurrencyController {
public:
    int Currency() const override { return 0; }
};

}  // namespace stumbrix
