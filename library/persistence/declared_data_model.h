#pragma once
// The shared behaviour of the game's declared data models. A model lists its variables once
// (type, name, typed default, backing field, change event) and gets:
//   - load at Awake: each variable, in definition order, read with its fallback into its field,
//     its change event fired; then it registers with the debug clear-all and subscribes Save to
//     SaveDataSignal and Clear to ClearDataSignal;
//   - Save(): every variable written in definition order (a bool as 1 or 0), then a commit;
//   - Clear(): every entry of the store deleted (all models' and subsystems'), then every
//     variable re-read as at load, which now yields its fallback; no commit;
//   - saves on application pause and resume, quit and destruction.
// Stored form: key = prefix + name; Int an integer entry, Float a float entry, String a text
// entry, Bool an integer entry that reads true only when it equals 1.
//
// Dependencies are injected: the SignalHub, and a platform::PreferenceStore when one is bound
// (else the default store).

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "library/events/event.h"
#include "library/persistence/persistence_types.h"
#include "platform/core/object.h"
#include "platform/di/signal_hub.h"

namespace platform {
class PreferenceStore;
}
namespace platform::di {
class Container;
}

namespace corvane {

class DeclaredDataModel : public platform::Component, public IDataModel {
public:
    using Value = std::variant<int, float, bool, std::string>;

    // What one variable is, for tools such as the debug options.
    struct VariableInfo {
        Types type;
        std::string name;
        std::string key;
        std::string
            debugOptionName;  // prefix + "_" + name: "_Currency", "Ultimate_CurrentSkinName"
    };

    void Save();
    void Clear() override;

    const std::string& StoreKeyPrefix() const { return prefix_; }
    std::vector<VariableInfo> Variables() const;
    // The definition these variables make (defaults as text).
    PersistenceDataModel Definition() const;
    // Reads or writes a variable by name through its property (a write fires its change event).
    // Unknown names and mismatched types throw std::invalid_argument.
    Value GetValue(const std::string& name) const;
    void SetValue(const std::string& name, const Value& value);

    void Inject(platform::di::Container& container) override;
    void Awake() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    platform::PreferenceStore& Store() const;

protected:
    explicit DeclaredDataModel(std::string storeKeyPrefix) : prefix_(std::move(storeKeyPrefix)) {}

    // Declares the next variable. `loadFallback` replaces the default as the fallback at load
    // only (Clear still uses the default).
    template <class T>
    void Define(std::string name, T defaultValue, T& field, Event<T>& change,
                std::optional<T> loadFallback = std::nullopt) {
        Entry e;
        e.type = TypeOf<T>();
        e.name = std::move(name);
        e.key = prefix_ + e.name;
        e.defaultValue = defaultValue;
        if (loadFallback) e.loadFallback = *loadFallback;
        e.get = [&field] { return Value(field); };
        e.set = [&field, &change](const Value& v) { Assign(field, change, std::get<T>(v)); };
        entries_.push_back(std::move(e));
    }

    // Every property write goes through here: store, then fire (also for an unchanged value).
    template <class T>
    static void Assign(T& field, Event<T>& change, T value) {
        field = std::move(value);
        change.Raise(field);
    }

private:
    struct Entry {
        Types type;
        std::string name;
        std::string key;
        Value defaultValue;
        std::optional<Value> loadFallback;
        std::function<Value()> get;
        std::function<void(const Value&)> set;
    };

    template <class T>
    static constexpr Types TypeOf() {
        if constexpr (std::is_same_v<T, int>)
            return Types::Int;
        else if constexpr (std::is_same_v<T, float>)
            return Types::Float;
        else if constexpr (std::is_same_v<T, bool>)
            return Types::Bool;
        else {
            static_assert(std::is_same_v<T, std::string>, "int, float, bool or std::string");
            return Types::String;
        }
    }

    void Load(bool atCreation);
    Value Read(const Entry& entry, const Value& fallback) const;
    void Write(const Entry& entry) const;
    const Entry& Find(const std::string& name) const;
    void Subscribe();
    void Unsubscribe();

    std::string prefix_;
    std::vector<Entry> entries_;
    platform::di::SignalHub* signalBus_ = nullptr;
    platform::PreferenceStore* store_ = nullptr;
    std::vector<platform::di::SubscriptionToken> tokens_;
    std::optional<Event<>::Id> clearHandler_;
    bool loaded_ = false;
};

}  // namespace corvane
