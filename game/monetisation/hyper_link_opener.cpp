/*
 * Hooks a click listener onto the Text beside it at Start; an object without one is left alone.
 */
#include "game/monetisation/hyper_link_opener.h"

#include "platform/sdk/url_opener.h"
#include "platform/ui/text.h"

namespace stumbrix {

void HyperLinkOpener::Start() {
    auto* text = gameObject().GetComponent<platform::Text>();
    if (!text) return;
    text->onLinkClicked.AddListener([](const std::string& url) { platform::OpenUrl(url); });
}

}  // namespace stumbrix
