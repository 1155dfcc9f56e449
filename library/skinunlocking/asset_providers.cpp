/*
 * Opens an archive over several frames and serves its entries as bytes, names or skin records.
 * Load() builds a promise chain first and then starts the routine that settles it; the chain runs
 * the OnLoaded() hook, where an ordered provider reads its order record. Index lookups go through
 * the virtual GetAllAssetNames(), so in an ordered provider they follow that record instead of the
 * archive. Reading assets needs a finished Load(), while names can be asked for earlier and are
 * then an empty list.
 */
#include "library/skinunlocking/asset_providers.h"

#include <filesystem>
#include <stdexcept>

#include "library/screens/screen_waits.h"
#include "library/utilities/collections.h"
#include "platform/assets/asset_archive.h"
#include "platform/core/log.h"

namespace corvane::skins {

using platform::Log;
using platform::Promise;

Promise<> AbstractAssetProvider::Load() {
    if (isLoaded) return Promise<>::Resolved();
    if (loadingFinishedPromise) return *loadingFinishedPromise;
    loadingPromise = Promise<>();
    platform::Ref<AbstractAssetProvider> self(this);
    // Cleared only on success: a failed chain stays, so later callers get the same failure.
    loadingFinishedPromise = loadingPromise
                                 ->Then([self] {
                                     if (!self) return Promise<>::Resolved();
                                     return self->OnLoaded();
                                 })
                                 .Then([self] {
                                     if (!self) return;
                                     self->loadingPromise.reset();
                                     self->loadingFinishedPromise.reset();
                                 });
    // Copied before the routine starts: the success handler resets loadingFinishedPromise, so the
    // member may be empty by the time of the return.
    Promise<> result = *loadingFinishedPromise;
    StartLoadRoutine();
    return result;
}

void AbstractAssetProvider::StartLoadRoutine() {
    std::shared_ptr<platform::ArchiveRequest> request;
    std::string path =
        (std::filesystem::path(platform::ShippedFilesFolder()) / AssetBundlePath()).string();
    try {
        request = platform::OpenArchiveAsync(path);
    } catch (const std::exception& e) {
        // A failure to start opening goes through the promise, so Load() callers meet it as a
        // rejection like a failure found later.
        loadingPromise->Reject(e.what());
        return;
    }
    platform::Ref<AbstractAssetProvider> self(this);
    // Both waits run on this component and stay pending if it goes away. The request is held by
    // the lambdas, which keeps it alive between frames.
    screens::WaitFrames(1, this)
        .Then([self, request] {
            return screens::WaitUntil([request] { return request->IsDone(); }, self.Get());
        })
        .Then([self, request, path] {
            if (!self || !self->loadingPromise) return;
            // A copy, because resolving runs the chain whose last handler resets the
            // loadingPromise member.
            Promise<> pending = *self->loadingPromise;
            if (!request->Archive()) {
                Log::Error(*self.Get(), path + " could not be opened: " + request->Error());
                pending.Reject("AssetBundle " + self->AssetBundlePath() + " was not loaded");
                return;
            }
            self->assetBundle = request->Archive();
            // Set before Resolve(): the OnLoaded() of an ordered provider calls LoadAssetBytes(),
            // which throws while isLoaded is false.
            self->isLoaded = true;
            Log::Info(*self.Get(), "Loaded AssetBundle " + path);
            pending.Resolve();
        })
        .Done();
}

void AbstractAssetProvider::Unload() {
    if (!isLoaded) return;
    Log::Info(*this, "Unloaded AssetBundle " + assetBundle->Path());
    // Records already read keep their own copies of what they took from the archive.
    assetBundle.reset();
    isLoaded = false;
    OnUnloaded();
}

std::vector<std::string> AbstractAssetProvider::GetAllAssetNames() const {
    return assetBundle ? assetBundle->FileNames() : std::vector<std::string>{};
}

Promise<std::optional<std::string>> AbstractAssetProvider::LoadAssetBytes(const std::string& name) {
    if (!isLoaded) throw std::logic_error("Not loaded");
    std::string unreadable;
    // Read() gives no bytes both for a missing entry and for an unreadable one; Has() then tells
    // the two apart for the log. Either way the promise resolves with an empty optional and does
    // not reject, so callers must test it.
    std::optional<std::string> bytes = assetBundle->Read(name, &unreadable);
    if (!bytes && assetBundle->Has(name)) {
        // There, but not to be read (damaged, or larger than an entry may be).
        Log::Error(*this, "Requested asset " + name + " cannot be read: " + unreadable);
    } else if (!bytes) {
        Log::Error(*this, "Requested asset " + name + " not found.");
        for (const std::string& each : GetAllAssetNames()) Log::Error(*this, each);
    }
    Log::Info(*this, "Loaded asset " + (bytes ? name : std::string("(none)")));
    return Promise<std::optional<std::string>>::Resolved(std::move(bytes));
}

std::string AbstractAssetProvider::NameAtIndexClamped(int index) const {
    auto names = GetAllAssetNames();
    // GetClamped returns a reference into the local list, and the by-value return type copies the
    // string before the list dies. With 3 names, index 5 gives names[2] and -4 gives names[0].
    return Collections::GetClamped(names, index);
}

std::string AbstractAssetProvider::NameAtIndexLooped(int index) const {
    auto names = GetAllAssetNames();
    // With 3 names, index 7 gives names[7 % 3], which is names[1]; -1 and -2 both give names[2].
    return Collections::GetLooped(names, index);
}

std::vector<std::string> AbstractOrderedAssetProvider::GetAllAssetNames() const {
    std::vector<std::string> out;
    if (orderModel)
        for (const WeakReference& ref : orderModel->names) out.push_back(ref.path);
    return out;
}

Promise<> AbstractOrderedAssetProvider::OnLoaded() {
    // Unload() leaves orderModel in place, so a later Load() keeps the catalogue already parsed.
    if (orderModel) return Promise<>::Resolved();
    platform::Ref<AbstractOrderedAssetProvider> self(this);
    return LoadAssetBytes(OrderAssetName()).Then([self](const std::optional<std::string>& bytes) {
        // A missing or malformed order record does not fail the load: the provider counts as
        // loaded with a Count() of 0.
        if (!self || !bytes) return;
        std::string error;
        self->orderModel = AbstractAssetOrderModel::Parse(*bytes, error);
        if (!self->orderModel)
            Log::Error(*self.Get(), self->AssetBundlePath() + ": " + self->OrderAssetName() + ": " +
                                        error + "; the catalogue is empty");
    });
}

Promise<SkinRecord> DefaultSkinAssetProvider::LoadAsset(const std::string& name) {
    platform::Ref<DefaultSkinAssetProvider> self(this);
    return LoadAssetBytes(name).Then([self, name](const std::optional<std::string>& bytes) {
        if (!self || !bytes || !self->assetBundle) return SkinRecord();
        std::shared_ptr<BaseSkinModel> record = self->NewRecord();
        std::string error;
        bool ok = record->Read(*self->assetBundle, name, *bytes, error);
        // Read() can succeed and still report an error, as for a missing image, so the text is
        // logged separately and `ok` alone decides whether the record is handed out.
        if (!error.empty())
            Log::Error(*self.Get(), self->AssetBundlePath() + ": " + name + ": " + error);
        return ok ? SkinRecord(record) : SkinRecord();
    });
}

Promise<SkinRecord> DefaultSkinAssetProvider::LoadAssetAtIndexClamped(int index) {
    // An empty catalogue throws std::out_of_range from this call itself; it does not come back as
    // a rejected promise.
    return LoadAsset(NameAtIndexClamped(index));
}

Promise<SkinRecord> DefaultSkinAssetProvider::LoadAssetAtIndexLooped(int index) {
    return LoadAsset(NameAtIndexLooped(index));
}

}  // namespace corvane::skins
