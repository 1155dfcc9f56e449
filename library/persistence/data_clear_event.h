#pragma once
// The debug options' clear-all: wipes the whole preference store, then tells everything that
// keeps stored values to reload its defaults (the data models, level management).

#include "library/events/event.h"

namespace platform {
class PreferenceStore;
}

namespace corvane {

class DataClearEvent {
public:
    // Raised after all stored data was deleted and committed. The debug options' Clear event.
    static Event<>& Clear();

    // Deletes every entry of the store and commits; raises Clear(); logs "All data cleared.".
    static void ClearAllData(platform::PreferenceStore& store);
};

}  // namespace corvane
