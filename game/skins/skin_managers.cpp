/*
 * Tracks which skin is worn, which one comes next and how far the player is towards it. The data
 * model holds the worn name, the unlock count, the progress and the next index, while the
 * preference store holds one key per unlocked skin; UnlockSkin keeps the two in step. Levels raise
 * the progress until it is full, then UnlockNextSkin or RejectNextSkin clears it and moves the
 * index to another locked skin. Records load asynchronously, and the worn and next ones are cached
 * along with their running promises. Inject or Wire has to come before other calls, since the
 * model and provider are used unchecked.
 */
#include "game/skins/skin_managers.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "game/currency/currency_controller.h"
#include "game/flow/ab_test_controller.h"
#include "game/monetisation/pellow_mixel_mediator.h"
#include "library/persistence/data_model.h"
#include "library/persistence/skin_data_models.h"
#include "library/utilities/collections.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/di/container.h"
#include "platform/store/preference_store.h"

namespace stumbrix {

using corvane::Collections;
using platform::Log;
using platform::Promise;

namespace {

// Compares without regard to case, so "Pirate" matches "pirate". Passing both end iterators makes
// names of different length unequal, and the casts matter because tolower is undefined for
// negative char values.
bool SameName(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}
}  // namespace

// Names the store entry that marks a skin as unlocked: "Pirate" gives "skin_Pirate". Saved games
// depend on this form, so changing it would make earlier unlocks look locked.
std::string SkinKey(const std::string& skinName) {
    return "skin_" + skinName;
}

// Starts from the built-in defaults and overrides them field by field, so one bad field does not
// cost the others. Problems with the file or a list are logged, not thrown.
DefaultSkinSettings DefaultSkinSettings::Load(const std::string& path) {
    DefaultSkinSettings s;
    nlohmann::json doc;
    std::string unreadable;
    // A failed read leaves doc null, which the object check below then catches, so both kinds of
    // bad file end in the same message path.
    try {
        doc = platform::ReadJsonFile(path);
    } catch (const std::exception& e) {
        unreadable = e.what();  // names the file and why
    }
    auto list = [&](const char* key, std::vector<int>& out) {
        if (!doc.contains(key)) return;
        const auto& v = doc[key];
        std::vector<int> read;
        if (v.is_array())
            for (auto& e : v)
                if (e.is_number_integer()) read.push_back(e.get<int>());
        // One bad element rejects the whole list, since dropping it would shift the later entries
        // to other unlock counts: [3, "x", 5] reads two of three, so the default stays. A value
        // written as 2.0 is not an integer here either.
        if (read.empty() || read.size() != v.size())
            Log::Error("DefaultSkinSettings",
                       path + ": \"" + key + "\" must be a non-empty list of whole numbers");
        else
            out = std::move(read);
    };
    if (!doc.is_object()) {
        Log::Error("DefaultSkinSettings",
                   (unreadable.empty() ? path + ": not a JSON object" : unreadable) +
                       "; using the defaults");
        return s;
    }
    list("unlockSkinLevelAmount", s.unlockSkinLevelAmount);
    list("skinCost", s.skinCost);
    if (doc.contains("showSkinUnlockFromLevel") &&
        doc["showSkinUnlockFromLevel"].is_number_integer())
        s.showSkinUnlockFromLevel = doc["showSkinUnlockFromLevel"].get<int>();
    // A level amount below 1 would unlock at once and divide by zero in the progress.
    for (int& n : s.unlockSkinLevelAmount) n = std::max(1, n);
    return s;
}

// ---- DefaultSkinManager ----

platform::PreferenceStore& DefaultSkinManager::Store() const {
    return store_ ? *store_ : platform::PreferenceStore::Default();
}

// The store is optional, with Store() falling back to the default one; the model, provider and
// settings are required. The settings are copied, so later changes to the container's object are
// not seen here.
void DefaultSkinManager::Inject(platform::di::Container& container) {
    container_ = &container;
    store_ = container.TryResolve<platform::PreferenceStore>();
    hub_ = &container.Signals();
    skinDataModel_ = &container.Resolve<corvane::IDefaultSkinDataModel>();
    skinAssetProvider_ = &container.Resolve<corvane::skins::DefaultSkinAssetProvider>();
    settings_ = container.Resolve<DefaultSkinSettings>();
}

// Sets the collaborators without a container. The model and provider are held by address and must
// outlive the manager. With no container there is no currency either, so CanBuyNextSkin answers
// false and UnlockNextSkin charges nothing; a null hub just means no signals.
void DefaultSkinManager::Wire(corvane::IDefaultSkinDataModel& model,
                              corvane::skins::DefaultSkinAssetProvider& provider,
                              DefaultSkinSettings settings, platform::di::SignalHub* hub) {
    skinDataModel_ = &model;
    skinAssetProvider_ = &provider;
    settings_ = std::move(settings);
    hub_ = hub;
}

int DefaultSkinManager::SkinCount() const {
    return skinAssetProvider_->Count();
}

Promise<> DefaultSkinManager::Load() {
    return skinAssetProvider_->Load();
}

void DefaultSkinManager::Unload() {
    // Walks from the back because erasing shifts the later entries down. The worn and next skins
    // keep their place in the list.
    for (size_t i = loadedSkins_.size(); i-- > 0;)
        if (loadedSkins_[i] != currentSkin_ && loadedSkins_[i] != nextUnlockableSkin_)
            loadedSkins_.erase(loadedSkins_.begin() + static_cast<std::ptrdiff_t>(i));
}

void DefaultSkinManager::Release(SkinRecord& skin) {
    // Records are shared; dropping the manager's hold frees one no list keeps.
    skin.reset();
}

// A loaded record joins loadedSkins_ until Unload drops it. There is no check for duplicates, so
// loading the same index twice adds two entries. The Ref lets the continuations notice that the
// manager has gone.
Promise<SkinRecord> DefaultSkinManager::LoadSkinAtIndex(int index) {
    platform::Ref<DefaultSkinManager> self(this);
    return Load()
        .Then([self, index] {
            if (!self) return Promise<SkinRecord>::Resolved(nullptr);
            return self->skinAssetProvider_->LoadAssetAtIndexClamped(index);
        })
        .Then([self](const SkinRecord& skin) {
            if (self && skin) self->loadedSkins_.push_back(skin);
            return skin;
        });
}

Promise<SkinRecord> DefaultSkinManager::GetCurrentSkin() {
    std::string name = skinDataModel_->CurrentSkinName();
    if (name.empty()) {
        Log::Error(*this, "Current Skin Name is not set.");
        return Promise<SkinRecord>::Resolved(nullptr);
    }
    if (currentSkin_) return Promise<SkinRecord>::Resolved(currentSkin_);
    // Callers that arrive during a load share its promise instead of starting a second one.
    if (currentSkinPromise_) return *currentSkinPromise_;
    platform::Ref<DefaultSkinManager> self(this);
    Promise<SkinRecord> chain =
        Load()
            .Then([self, name] {
                std::string path = self->CatalogueEntry(name);
                // Throwing rejects the promise, so a saved name missing from the catalogue is a
                // failure here, whereas FindSkin answers null.
                if (path.empty()) throw std::runtime_error("no catalogue entry is named " + name);
                return self->skinAssetProvider_->LoadAsset(path);
            })
            .Then([self](const SkinRecord& skin) {
                if (self) {
                    self->currentSkin_ = skin;
                    self->currentSkinPromise_.reset();
                }
                return skin;
            });
    currentSkinPromise_ = chain;
    // A failed chain is forgotten so that the next call tries again.
    chain
        .Catch([self](const std::exception_ptr&) {
            if (self) self->currentSkinPromise_.reset();
        })
        .Done();
    // If the chain settled while it was being built, its own reset ran before the promise was
    // stored, so the stored copy is dropped here.
    if (currentSkinPromise_ && !chain.IsPending()) currentSkinPromise_.reset();
    return chain;
}

// Returns the first path whose display name matches, ignoring case, or an empty string.
// GetCurrentSkin and FindSkin both call it after Load().
std::string DefaultSkinManager::CatalogueEntry(const std::string& name) const {
    for (const std::string& path : skinAssetProvider_->GetAllAssetNames())
        if (SameName(corvane::skins::AssetDisplayName(path), name)) return path;
    return {};
}

Promise<SkinRecord> DefaultSkinManager::FindSkin(const std::string& name) {
    platform::Ref<DefaultSkinManager> self(this);
    return Load().Then([self, name] {
        // An empty path stands for both an unknown name and a manager that has gone, so the load
        // below is reached only with a live manager.
        std::string path = self ? self->CatalogueEntry(name) : std::string();
        if (path.empty()) return Promise<SkinRecord>::Resolved(nullptr);
        return self->skinAssetProvider_->LoadAsset(path);
    });
}

// Follows the pattern of GetCurrentSkin, but picks by the saved index instead of by name. The
// record stays cached until an unlock or a rejection releases it.
Promise<SkinRecord> DefaultSkinManager::GetNextUnlockableSkin() {
    if (nextUnlockableSkin_) return Promise<SkinRecord>::Resolved(nextUnlockableSkin_);
    if (nextUnlockableSkinPromise_) return *nextUnlockableSkinPromise_;
    platform::Ref<DefaultSkinManager> self(this);
    Promise<SkinRecord> chain = Load()
                                    .Then([self] {
                                        return self->skinAssetProvider_->LoadAssetAtIndexLooped(
                                            self->skinDataModel_->UnlockableSkinIndex());
                                    })
                                    .Then([self](const SkinRecord& skin) {
                                        if (self) {
                                            self->nextUnlockableSkin_ = skin;
                                            self->nextUnlockableSkinPromise_.reset();
                                        }
                                        return skin;
                                    });
    nextUnlockableSkinPromise_ = chain;
    chain
        .Catch([self](const std::exception_ptr&) {
            if (self) self->nextUnlockableSkinPromise_.reset();
        })
        .Done();
    // Without this, a chain that settled at once would stay stored, and after the cached skin is
    // released the next call would get the old skin again.
    if (nextUnlockableSkinPromise_ && !chain.IsPending()) nextUnlockableSkinPromise_.reset();
    return chain;
}

bool DefaultSkinManager::TryActivateSkin(const SkinRecord& skin) {
    if (!skin || GetSkinLockStatus(skin).first) return false;
    ActivateSkin(skin);
    return true;
}

std::pair<int, int> DefaultSkinManager::GetUnlockedSkinsAmount() const {
    return {UnlockedSkinsCount(), SkinCount()};
}

bool DefaultSkinManager::IsSkinActive(const SkinRecord& skin) const {
    return skin && skinDataModel_->CurrentSkinName() == skin->name;
}

// Returns whether the skin is locked, then its place in the unlock order. A skin stored with 2
// gives {false, 2}, one without a key gives {true, -1}, a free one {false, 0} without a look at
// the store, and null counts as locked.
std::pair<bool, int> DefaultSkinManager::GetSkinLockStatus(const SkinRecord& skin) const {
    if (!skin) return {true, -1};
    if (skin->isFree) return {false, 0};
    int value = Store().GetInt(SkinKey(skin->name), -1);
    return {value == -1, value};
}

// Looks for the key alone. UnlockSkin writes none for a free skin, so this can answer false where
// GetSkinLockStatus says unlocked.
bool DefaultSkinManager::IsSkinUnlockedByPlayer(const std::string& name) const {
    return Store().HasKey(SkinKey(name));
}

int DefaultSkinManager::UnlockedSkinsCount() const {
    return skinDataModel_->UnlockedSkinsAmount();
}

// The first entry applies with one skin unlocked, and the last one repeats once the list runs out.
// With amounts {3, 5, 7}, two unlocked skins give 5 and nine give 7.
int DefaultSkinManager::CurrentUnlockSkinLevelAmount() const {
    return Collections::GetClamped(settings_.unlockSkinLevelAmount, UnlockedSkinsCount() - 1);
}

// The casts avoid integer division: 2 of 5 levels gives 0.4, not 0. Load keeps the amounts at 1 or
// more; settings passed to Wire must do so themselves.
float DefaultSkinManager::UnlockProgress() const {
    return static_cast<float>(skinDataModel_->UnlockSkinProgression()) /
           static_cast<float>(CurrentUnlockSkinLevelAmount());
}

int DefaultSkinManager::SkinCost() const {
    return Collections::GetClamped(settings_.skinCost, UnlockedSkinsCount() - 1);
}

bool DefaultSkinManager::CanBuyNextSkin() const {
    auto* currency = container_ ? container_->TryResolve<ICurrencyController>() : nullptr;
    return currency && currency->Currency() >= SkinCost();
}

bool DefaultSkinManager::IsSkinUnlockingEnabledForLevel(int levelProgression) const {
    return levelProgression >= settings_.showSkinUnlockFromLevel;
}

// Finds the first index from start whose skin has no unlock key. Past the end it wraps to the
// model's default index, not to 0: with four skins, default 1 and skin 3 unlocked, a search from 3
// goes on to 1. The step limit ends the search when all are unlocked, and the result may then be
// an unlocked skin or the count itself, such as 4 when starting from 0.
int DefaultSkinManager::NextLockedIndex(int start) const {
    std::vector<std::string> names = skinAssetProvider_->GetAllAssetNames();
    int s = start;
    for (size_t step = 0; step < names.size(); ++step) {
        if (s >= static_cast<int>(names.size()) || s < 0)
            s = skinDataModel_->UnlockableSkinIndexDefaultValue();
        if (s >= static_cast<int>(names.size())) break;
        if (!Store().HasKey(
                SkinKey(corvane::skins::AssetDisplayName(names[static_cast<size_t>(s)]))))
            break;
        ++s;
    }
    return s;
}

// Does not check the lock; TryActivateSkin does that. Records are compared by pointer, and wearing
// the same one again skips the save but still fires the signal, so listeners can apply it anew.
void DefaultSkinManager::ActivateSkin(const SkinRecord& skin) {
    if (!skin) return;
    if (skin != currentSkin_) {
        Release(currentSkin_);
        currentSkin_ = skin;
        skinDataModel_->SetCurrentSkinName(skin->name);
    }
    if (hub_) hub_->TryFire(ActivateSkinSignal{currentSkin_});
}

void DefaultSkinManager::UnlockSkin(const SkinRecord& skin, bool fireEvent, bool activateSkin) {
    if (!skin) return;
    if (GetSkinLockStatus(skin).first) {
        // The old count becomes the skin's place in the order: with one skin unlocked, the new one
        // is stored as 1 and the count becomes 2. The signal fires after both are updated, so
        // listeners read the new count. A skin already unlocked changes neither, but can still be
        // activated below.
        int order = skinDataModel_->UnlockedSkinsAmount();
        Store().SetInt(SkinKey(skin->name), order);
        Store().Save();
        skinDataModel_->SetUnlockedSkinsAmount(order + 1);
        if (fireEvent && hub_) hub_->TryFire(UnlockSkinSignal{skin});
    }
    if (activateSkin) TryActivateSkin(skin);
}

Promise<> DefaultSkinManager::UnlockNextSkin(bool deductCost, bool activateSkin) {
    // Charged before the unlock, because SkinCost depends on the unlock count and would otherwise
    // give the following skin's price. At a cost of 500 and a balance of 300, 300 is taken.
    if (deductCost)
        if (auto* currency = container_ ? container_->TryResolve<ICurrencyController>() : nullptr)
            // Never below zero: the sub-screen offers the skin without looking at the balance.
            currency->RemoveCurrency(std::min(SkinCost(), std::max(0, currency->Currency())), true);
    skinDataModel_->SetUnlockSkinProgression(0);
    platform::Ref<DefaultSkinManager> self(this);
    return GetNextUnlockableSkin().Then([self, activateSkin](const SkinRecord& skin) {
        if (!self) return;
        self->UnlockSkin(skin, true, activateSkin);
        // Has to follow UnlockSkin: the search starts at the same index and moves on only because
        // that skin now has its key. Releasing the cached record afterwards makes the next request
        // load from the new index.
        self->skinDataModel_->SetUnlockableSkinIndex(
            self->NextLockedIndex(self->skinDataModel_->UnlockableSkinIndex()));
        self->Release(self->nextUnlockableSkin_);
    });
}

// Starts one past the rejected skin, which stays locked and can come round again after the search
// wraps. If it is the only locked one left within reach, the index returns to it.
Promise<> DefaultSkinManager::RejectNextSkin() {
    skinDataModel_->SetUnlockSkinProgression(0);
    skinDataModel_->SetUnlockableSkinIndex(
        NextLockedIndex(skinDataModel_->UnlockableSkinIndex() + 1));
    Release(nextUnlockableSkin_);
    return Promise<>::Resolved();
}

// Stops at a full bar, so with an amount of 5 the count rests at 5 until the skin is taken or
// rejected.
void DefaultSkinManager::IncrementUnlockProgress() {
    if (UnlockProgress() >= 1.0f) return;
    skinDataModel_->SetUnlockSkinProgression(skinDataModel_->UnlockSkinProgression() + 1);
}

void DefaultSkinManager::ResetUnlockableSkinIndex() {
    skinDataModel_->SetUnlockableSkinIndex(
        NextLockedIndex(skinDataModel_->UnlockableSkinIndexDefaultValue()));
}

// ---- ClassicSkinManager ----

void ClassicSkinManager::Inject(platform::di::Container& container) {
    // The base call comes first because it sets hub_, which the subscription below uses. The count
    // of classic skins presented feeds the odd-or-even test in UnlockNewCharacter.
    DefaultSkinManager::Inject(container);
    dataModel_ = container.TryResolve<corvane::DataModel>();
    hub_->Subscribe<SkinPresentedSignal>(*this, [this](const SkinPresentedSignal& s) {
        if (dataModel_ && s.skinModel && !s.skinModel->IsUltimate())
            dataModel_->SetClassicSkinsPresented(dataModel_->ClassicSkinsPresented() + 1);
    });
}

void ClassicSkinManager::OnDestroy() {}

// The base compares names alone, so the model's flag decides first which kind of skin is worn.
// Without a data model the name settles it, whereas the ultimate manager then answers false.
bool ClassicSkinManager::IsSkinActive(const SkinRecord& skin) const {
    if (dataModel_ && dataModel_->IsCurrentSkinUltimate()) return false;
    return DefaultSkinManager::IsSkinActive(skin);
}

// Needs more than one unlocked skin and a video ready now, plus either the switched rule or the
// test group's setting.
bool ClassicSkinManager::BuyWithRv() const {
    if (UnlockedSkinsCount() <= 1 || !container_) return false;
    auto* mediator = container_->TryResolve<PellowMixelMediator>();
    auto* ab = container_->TryResolve<AbTestController>();
    return mediator && mediator->IsRvAvailable() &&
           (videoRuleSwitched_ || (ab && ab->ShowRvForCommonOutfit()));
}

// ---- UltimateSkinManager ----

void UltimateSkinManager::Inject(platform::di::Container& container) {
    DefaultSkinManager::Inject(container);
    dataModel_ = container.TryResolve<corvane::DataModel>();
}

bool UltimateSkinManager::IsSkinActive(const SkinRecord& skin) const {
    return dataModel_ && dataModel_->IsCurrentSkinUltimate() &&
           DefaultSkinManager::IsSkinActive(skin);
}

// Loads the skin before the base call moves the index past it, and marks it so that
// IsSkinUnlockableWithRv can offer it later. The marker key lacks the "skin_" prefix, so it does
// not count as an unlock.
Promise<> UltimateSkinManager::RejectNextSkin() {
    platform::Ref<UltimateSkinManager> self(this);
    return GetNextUnlockableSkin().Then([self](const SkinRecord& skin) {
        if (!self) return Promise<>::Resolved();
        // Committed with the next save of any model.
        if (skin) self->Store().SetInt(skin->name + UnlockableByRvSuffix, 1);
        return self->DefaultSkinManager::RejectNextSkin();
    });
}

bool UltimateSkinManager::UnlockNewCharacter() const {
    if (!container_) return false;
    auto* ab = container_->TryResolve<AbTestController>();
    auto* classic = container_->TryResolve<IClassicSkinManager>();
    if (!ab || !ab->ShowUltimateCharacters() || !classic || !dataModel_) return false;
    const int l = classic->CurrentUnlockSkinLevelAmount();
    const float p = classic->UnlockProgress();
    // The halfway point, rounded down to a whole level: for l = 5 it is 2/5 = 0.4, so the offer
    // fits at two levels of five and not at three (0.6). The 0.01 margin absorbs rounding and is
    // narrower than one level while l is below 100.
    const float h = std::floor(static_cast<float>(l) * 0.5f) / static_cast<float>(l);
    if (!(h <= p && p <= h + 0.01f)) return false;
    // Passes only on an odd count, so the offer is held back during every second classic skin.
    if (dataModel_->ClassicSkinsPresented() % 2 != 1) return false;
    if (l < 5 || !CanPlayRv()) return false;
    const int u = UnlockedSkinsCount();
    if (u >= SkinCount()) return false;
    return skinDataModel_->UnlockSkinProgression() >=
           Collections::GetClamped(settings_.unlockSkinLevelAmount, u);
}

// Rejects when there is no mediator, but does not ask whether a video is ready; CanPlayRv answers
// that.
Promise<> UltimateSkinManager::PlayRv() {
    auto* mediator = container_ ? container_->TryResolve<PellowMixelMediator>() : nullptr;
    if (!mediator) return Promise<>::Rejected("No rewarded video available");
    return mediator->ShowRv("Unlock Ultimate Character");
}

bool UltimateSkinManager::CanPlayRv() const {
    auto* mediator = container_ ? container_->TryResolve<PellowMixelMediator>() : nullptr;
    return mediator && mediator->IsRvAvailable();
}

// The marker written by RejectNextSkin is tested for presence, not value. The answer also depends
// on a video being ready, so it can change from one call to the next.
bool UltimateSkinManager::IsSkinUnlockableWithRv(const SkinRecord& skin) const {
    return skin && GetSkinLockStatus(skin).first && CanPlayRv() &&
           Store().HasKey(skin->name + UnlockableByRvSuffix);
}

}  // namespace stumbrix
