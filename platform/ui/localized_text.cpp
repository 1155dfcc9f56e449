/*
 * Looks the key up in the Localization system and hands a found value to the sibling Text; without
 * a Text, a key or a value nothing changes.
 */
#include "platform/ui/localized_text.h"

#include "platform/core/fields.h"
#include "platform/core/world.h"
#include "platform/localization/localization.h"
#include "platform/ui/text.h"

namespace platform {

void LocalizedText::Refresh() {
    auto* text = GetComponent<Text>();
    if (!text || key.empty()) return;
    if (auto value = world().GetSystem<Localization>().Get(key)) text->SetText(*value);
}

void LocalizedText::Describe(Fields<LocalizedText> f) {
    f.Field("key", &LocalizedText::key).Note("a key of the language tables");
}

}  // namespace platform
