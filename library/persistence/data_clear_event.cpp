/*
 * Wipes and commits the preference store first and raises the event last, so handlers that re-read
 * it find no old values.
 */
#include "library/persistence/data_clear_event.h"

#include "platform/core/log.h"
#include "platform/store/preference_store.h"

namespace corvane {

Event<>& DataClearEvent::Clear() {
    static Event<> event;
    return event;
}

void DataClearEvent::ClearAllData(platform::PreferenceStore& store) {
    store.DeleteAll();
    store.Save();
    Clear().Raise();
    platform::Log::Info("DebugOptions", "All data cleared.");
}

}  // namespace corvane
