// The preference store opening a damaged or hostile file: it reads what it can, moves the file
// aside when it cannot, and still commits afterwards.

#include "fuzz_input.h"
#include "platform/store/preference_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    stx_fuzz::QuietLog();
    auto file = stx_fuzz::WriteInput(data, size, "prefs.sqlite3");
    platform::PreferenceStore store(file);
    store.GetInt("LevelIndex");
    store.GetFloat("AdFreeTime");
    store.GetString("Skin");
    store.SetInt("LevelIndex", 3);
    store.DeleteKey("Skin");
    store.Commit(std::chrono::milliseconds(0));
    return 0;
}
