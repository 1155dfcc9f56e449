/*
 * Moves a model's declared variables between their fields and the preference store. Awake loads
 * the fields, then registers for the debug clear-all and the two data signals; saving writes the
 * fields back and commits. Loading and writing by name go through each entry's setter, so
 * listeners hear both. Destruction saves once more and then drops the registrations, whose
 * handlers hold a bare pointer to the model.
 */
#include "library/persistence/declared_data_model.h"

#include <fmt/format.h>

#include <stdexcept>

#include "library/persistence/data_clear_event.h"
#include "platform/di/container.h"
#include "platform/store/preference_store.h"

namespace corvane {
namespace {

std::string DefaultText(const DeclaredDataModel::Value& value) {
    return std::visit(
        [](const auto& v) -> std::string {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, bool>)
                return v ? "true" : "false";
            else if constexpr (std::is_same_v<V, std::string>)
                return v;
            else
                return fmt::format("{}", v);
        },
        value);
}

}  // namespace

platform::PreferenceStore& DeclaredDataModel::Store() const {
    return store_ ? *store_ : platform::PreferenceStore::Default();
}

// A bound store must be injected before Awake, or the values would be loaded from the default
// store and later saved to the bound one.
void DeclaredDataModel::Inject(platform::di::Container& container) {
    signalBus_ = &container.Signals();
    if (auto* store = container.TryResolve<platform::PreferenceStore>()) store_ = store;
    // Covers injection after Awake, when Awake's own Subscribe found no hub.
    if (loaded_) Subscribe();
}

void DeclaredDataModel::Awake() {
    Load(true);
    loaded_ = true;
    clearHandler_ = DataClearEvent::Clear().Add([this] { Clear(); });
    Subscribe();
}

void DeclaredDataModel::Subscribe() {
    // The token check keeps a second call from subscribing twice, since both Inject and Awake may
    // get here.
    if (!signalBus_ || !tokens_.empty()) return;
    try {
        tokens_.push_back(signalBus_->Subscribe<ClearDataSignal>(*this, [this] { Clear(); }));
        tokens_.push_back(signalBus_->Subscribe<SaveDataSignal>(*this, [this] { Save(); }));
    } catch (const platform::di::SignalError& e) {
        // A hub that refuses the subscription costs only the signals; the model stays loaded.
        platform::Log::Error(*this, e.what());
    }
}

void DeclaredDataModel::Unsubscribe() {
    if (signalBus_)
        for (auto token : tokens_) signalBus_->Unsubscribe(token);
    tokens_.clear();
    if (clearHandler_) DataClearEvent::Clear().Remove(*clearHandler_);
    clearHandler_.reset();
}

void DeclaredDataModel::OnDestroy() {
    // A model that never loaded holds only initial values, and saving those would overwrite the
    // stored ones.
    if (loaded_) Save();
    Unsubscribe();
}

// Paused and resumed alike: either is a moment the player may leave from.
void DeclaredDataModel::OnApplicationPause(bool) {
    Save();
}

void DeclaredDataModel::OnApplicationQuit() {
    Save();
}

DeclaredDataModel::Value DeclaredDataModel::Read(const Entry& entry, const Value& fallback) const {
    auto& store = Store();
    switch (entry.type) {
        case Types::Int:
            return store.GetInt(entry.key, std::get<int>(fallback));
        case Types::Float:
            return store.GetFloat(entry.key, std::get<float>(fallback));
        case Types::Bool:
            // The fallback goes through the same integer form: true is passed as 1 and compares
            // equal to 1, while a stored 2 reads as false.
            return store.GetInt(entry.key, std::get<bool>(fallback) ? 1 : 0) == 1;
        case Types::String:
            return store.GetString(entry.key, std::get<std::string>(fallback));
    }
    throw std::out_of_range("Unknown variable type");
}

void DeclaredDataModel::Write(const Entry& entry) const {
    auto& store = Store();
    Value value = entry.get();
    switch (entry.type) {
        case Types::Int:
            store.SetInt(entry.key, std::get<int>(value));
            break;
        case Types::Float:
            store.SetFloat(entry.key, std::get<float>(value));
            break;
        case Types::Bool:
            store.SetInt(entry.key, std::get<bool>(value) ? 1 : 0);
            break;
        case Types::String:
            store.SetString(entry.key, std::get<std::string>(value));
            break;
    }
}

void DeclaredDataModel::Load(bool atCreation) {
    for (const Entry& entry : entries_) {
        // The load fallback applies only at creation, and only to entries that have one.
        const Value& fallback =
            atCreation && entry.loadFallback ? *entry.loadFallback : entry.defaultValue;
        // The setter fires the change event at once, so a listener can still see old values in
        // variables defined later.
        entry.set(Read(entry, fallback));
    }
}

void DeclaredDataModel::Save() {
    for (const Entry& entry : entries_) Write(entry);
    Store().Save();
}

void DeclaredDataModel::Clear() {
    // This also removes other models' entries; they return to the store when those models next
    // save.
    Store().DeleteAll();
    Load(false);
}

std::vector<DeclaredDataModel::VariableInfo> DeclaredDataModel::Variables() const {
    std::vector<VariableInfo> out;
    // Key and debug name differ by the underscore: prefix "Ultimate" gives
    // "UltimateCurrentSkinName" and "Ultimate_CurrentSkinName".
    for (const Entry& e : entries_) out.push_back({e.type, e.name, e.key, prefix_ + "_" + e.name});
    return out;
}

PersistenceDataModel DeclaredDataModel::Definition() const {
    PersistenceDataModel definition;
    definition.storeKeyPrefix = prefix_;
    for (const Entry& e : entries_)
        definition.variables.push_back({e.type, e.name, DefaultText(e.defaultValue)});
    return definition;
}

const DeclaredDataModel::Entry& DeclaredDataModel::Find(const std::string& name) const {
    for (const Entry& e : entries_)
        if (e.name == name) return e;
    throw std::invalid_argument("No variable named " + name);
}

DeclaredDataModel::Value DeclaredDataModel::GetValue(const std::string& name) const {
    return Find(name).get();
}

void DeclaredDataModel::SetValue(const std::string& name, const Value& value) {
    const Entry& entry = Find(name);
    // Types must match exactly, with no conversion: an int given to a float variable is refused
    // before the setter runs.
    if (value.index() != entry.defaultValue.index())
        throw std::invalid_argument("Wrong value type for " + name);
    entry.set(value);
}

}  // namespace corvane
