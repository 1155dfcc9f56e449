/*
 * Turns a JSON manifest into named sounds and plays them through a replaceable backend.
 * LoadManifest fills entries_ with the checked settings, and Reload builds sounds_ from them with
 * clip ids that mean something only to the current backend. A backend swap therefore needs a
 * Reload and resets the voices of grabbed instances. Instances find their sound by name at each
 * use, so they outlive a reload.
 */
#include "platform/audio/sound_bank.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/audio/mixer_audio_backend.h"
#include "platform/core/checked_number.h"
#include "platform/core/content_file.h"
#include "platform/core/content_folder.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"

namespace platform {

namespace {

std::string DefaultManifest() {
    if (World::HasCurrent() && !World::Current().scenes().ContentRoot().empty())
        return World::Current().scenes().ContentRoot() + "/sounds/sounds.json";
    return ContentFolder() + "/sounds/sounds.json";
}

// File names in the manifest stay inside the sounds folder.
bool SafeFileName(const std::string& name) {
    // Compares whole path parts: "steps/a..b.wav" passes, while "steps/../b.wav", a leading slash
    // or any backslash is refused.
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos) return false;
    for (const auto& part : std::filesystem::path(name))
        if (part == "..") return false;
    return true;
}

}  // namespace

// Starting with an open null backend means other methods can use backend_ without a null check.
SoundBank::SoundBank() : backend_(std::make_unique<NullAudioBackend>()) {
    backend_->Open();
}

SoundBank::~SoundBank() {
    instances_.clear();
    if (backend_) {
        backend_->StopAll();
        backend_->Close();
    }
}

// The new backend must not be null. Voice ids of the old one mean nothing in it, so grabbed
// instances forget theirs, and forcedBackend_ keeps Initialize from replacing it with the mixer.
void SoundBank::SetBackend(std::unique_ptr<AudioBackend> backend) {
    if (backend_) {
        backend_->StopAll();
        backend_->Close();
    }
    for (auto& inst : instances_) inst->voice_ = -1;
    backend_ = std::move(backend);
    forcedBackend_ = true;
    if (!backend_->IsOpen()) backend_->Open();
    Reload();
}

bool SoundBank::LoadManifest(const std::string& path) {
    manifestPath_ = path.empty() ? DefaultManifest() : path;
    baseDir_ = std::filesystem::path(manifestPath_).parent_path().string();
    entries_.clear();
    // Set before reading, so a failed load also counts and Initialize does not try the default
    // manifest again.
    loaded_ = true;
    std::string error;
    auto text = ReadBoundedFile(manifestPath_, content_limits::kJsonFileBytes, error);
    if (!text) {
        Log::Error(*this, "No sound manifest " + manifestPath_ + " (" + error + ")");
        Reload();
        return false;
    }
    // A failed parse becomes a null document, which the shape check below rejects; error then
    // holds the parser's reason, and stays empty when only the shape is wrong.
    nlohmann::json doc = ParseJsonOrError(*text, manifestPath_, error).value_or(nullptr);
    if (!doc.is_object() || !doc.contains("sounds") || !doc["sounds"].is_object()) {
        Log::Error(*this, "Broken sound manifest " + manifestPath_ +
                              ": expected {\"sounds\": {name: {...}}}" +
                              (error.empty() ? "" : " (" + error + ")"));
        Reload();
        return false;
    }
    for (auto& item : doc["sounds"].items()) {
        // Not a structured binding: clang 14 (the fuzz build) cannot capture one in a lambda.
        const std::string& name = item.key();
        auto& node = item.value();
        Entry e;
        // The short form "Click": "click.wav" names one file and keeps the defaults for the rest.
        if (node.is_string()) {
            e.files.push_back(node.get<std::string>());
        } else if (node.is_object()) {
            auto files = node.value("files", nlohmann::json::array());
            if (node.contains("file") && node["file"].is_string()) files.push_back(node["file"]);
            for (auto& f : files)
                if (f.is_string()) e.files.push_back(f.get<std::string>());
            // The parser turns out-of-range numbers into null, which fails is_number, so the
            // default volume of 1 stays. Others are clamped: 1.5 becomes 1.
            if (node.contains("volume") && node["volume"].is_number())
                e.volume = std::clamp(node["volume"].get<float>(), 0.0f, 1.0f);
            if (node.contains("loop") && node["loop"].is_boolean())
                e.loop = node["loop"].get<bool>();
            if (node.contains("minInterval") && node["minInterval"].is_number())
                e.minInterval = std::max(0.0, node["minInterval"].get<double>());
            if (node.contains("pitchVariants") && node["pitchVariants"].is_array())
                for (auto& p : node["pitchVariants"])
                    if (p.is_number() && p.get<float>() > 0) e.pitches.push_back(p.get<float>());
        }
        // Only the refused names go; a sound with three files and one bad name keeps the other
        // two.
        std::erase_if(e.files, [&](const std::string& f) {
            if (SafeFileName(f)) return false;
            Log::Error(*this, "Sound \"" + name + "\": file name \"" + f + "\" is not allowed");
            return true;
        });
        if (e.files.empty()) {
            Log::Error(*this, "Sound \"" + name + "\" names no file and is left out");
            continue;
        }
        // Reload loads each file once per pitch, so an empty list would load nothing.
        if (e.pitches.empty()) e.pitches.push_back(1);
        entries_[name] = std::move(e);
    }
    Reload();
    return true;
}

// Loads one clip per file and pitch: two files with three pitches give six. Rebuilding also resets
// lastStart, so the first play after a reload is not held back by minInterval.
void SoundBank::Reload() {
    sounds_.clear();
    for (auto& [name, e] : entries_) {
        Sound s;
        s.volume = e.volume;
        s.loop = e.loop;
        s.minInterval = e.minInterval;
        for (auto& file : e.files) {
            std::string path = baseDir_ + "/" + file;
            for (float pitch : e.pitches) {
                int clip = backend_->LoadClip(path, pitch);
                if (clip < 0) {
                    const std::string& why = backend_->LoadError();
                    Log::Error(*this, "Sound \"" + name + "\": cannot load " + path +
                                          (why.empty() ? "" : " (" + why + ")"));
                    // Skips the file's remaining pitches, so a bad file is logged once; the
                    // sound's other files are still tried.
                    break;
                }
                s.clips.push_back(clip);
            }
        }
        // Leaving out sounds without clips is what lets PickClip assume at least one.
        if (!s.clips.empty()) sounds_[name] = std::move(s);
    }
}

void SoundBank::Initialize() {
    // The cast limits the swap to the null backend, so calling Initialize again keeps an open
    // mixer. If no device opened, the null backend stays and the next call tries again.
    if (!forcedBackend_ && useAudioDevice && dynamic_cast<NullAudioBackend*>(backend_.get())) {
        auto mixer = std::make_unique<MixerAudioBackend>();
        if (mixer->Open()) {
            backend_->StopAll();
            backend_ = std::move(mixer);
            for (auto& inst : instances_) inst->voice_ = -1;
            // Clip ids came from the old backend. When nothing is loaded yet, LoadManifest below
            // does the loading.
            if (loaded_) Reload();
        } else {
            Log::Info(*this, "Sound runs silent: no audio device");
        }
    }
    on_ = true;
    if (!loaded_) LoadManifest();
}

void SoundBank::Shutdown() {
    on_ = false;
}

std::vector<std::string> SoundBank::Names() const {
    std::vector<std::string> out;
    for (auto& [name, s] : sounds_) out.push_back(name);
    std::sort(out.begin(), out.end());
    return out;
}

std::string SoundBank::SoundOfClip(int clip) const {
    for (auto& [name, s] : sounds_)
        if (std::find(s.clips.begin(), s.clips.end(), clip) != s.clips.end()) return name;
    return {};
}

bool SoundBank::WarnUnknown(const std::string& name) {
    // The insert succeeds only the first time a name is seen, which limits the warning to one per
    // name, even across reloads.
    if (warned_.insert(name).second) Log::Warning(*this, "No sound named \"" + name + "\"");
    return false;
}

int SoundBank::PickClip(const Sound& s) {
    if (s.clips.size() == 1) return s.clips[0];
    // The upper bound is inclusive. An empty list would wrap size() - 1 round to a huge value.
    std::uniform_int_distribution<size_t> pick(0, s.clips.size() - 1);
    return s.clips[pick(rng_)];
}

void SoundBank::EarlyUpdate(World& world) {
    // The time is fixed for the frame, so two plays of a sound within one frame are 0 seconds
    // apart.
    now_ = world.time().unscaledTime;
}

void SoundBank::Play(const std::string& name, float volume) {
    if (!on_) return;
    auto it = sounds_.find(name);
    if (it == sounds_.end()) {
        WarnUnknown(name);
        return;
    }
    Sound& s = it->second;
    // With minInterval 0.1 and a start at 5.00, a play at 5.05 is dropped. Drops leave lastStart
    // alone, so one at 5.12 is heard.
    if (s.minInterval > 0 && now_ - s.lastStart < s.minInterval) return;
    s.lastStart = now_;
    // Written as a comparison so that NaN, like a negative volume, becomes 0.
    volume = volume > 0 ? std::min(volume, 1.0f) : 0.0f;
    // The volumes multiply: 0.5 on a sound of 0.6 with master 0.5 gives 0.15. Looping is off
    // whatever the manifest says, as the caller gets no handle to stop it.
    backend_->Play(PickClip(s), volume * s.volume * master_, false);
}

SoundInstance* SoundBank::Grab(const std::string& name) {
    if (!on_) return nullptr;
    auto it = sounds_.find(name);
    if (it == sounds_.end()) {
        WarnUnknown(name);
        return nullptr;
    }
    auto inst = std::make_unique<SoundInstance>();
    inst->bank_ = this;
    inst->name_ = name;
    inst->loop_ = it->second.loop;
    instances_.push_back(std::move(inst));
    // The bank owns the instance. It lives on the heap, so the pointer stays valid while
    // instances_ grows, until Release or the bank's destruction.
    return instances_.back().get();
}

void SoundBank::Release(SoundInstance* instance) {
    auto it = std::find_if(instances_.begin(), instances_.end(),
                           [&](const auto& p) { return p.get() == instance; });
    // A null pointer, or one the bank does not hold, is ignored.
    if (it == instances_.end()) return;
    (*it)->Stop();
    instances_.erase(it);
}

void SoundBank::SetMasterVolume(float volume) {
    master_ = std::clamp(volume, 0.0f, 1.0f);
    // Setting each instance's own volume again recomputes its product with the new master.
    // Fire-and-forget voices keep the volume they started with.
    for (auto& inst : instances_) inst->SetVolume(inst->Volume());
}

void SoundBank::StopAll() {
    backend_->StopAll();
    for (auto& inst : instances_) inst->voice_ = -1;
}

// Restarts the sound if it is still playing. minInterval does not apply here, and a name lost in a
// reload is passed over silently.
void SoundInstance::Play() {
    if (!bank_ || !bank_->on_) return;
    auto it = bank_->sounds_.find(name_);
    if (it == bank_->sounds_.end()) return;
    Stop();
    voice_ = bank_->backend_->Play(bank_->PickClip(it->second),
                                   volume_ * it->second.volume * bank_->master_, loop_);
}

void SoundInstance::Stop() {
    if (bank_ && voice_ >= 0) bank_->backend_->Stop(voice_);
    voice_ = -1;
}

// The volume is kept even with no voice playing, and the next Play uses it.
void SoundInstance::SetVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    if (!bank_ || voice_ < 0) return;
    auto it = bank_->sounds_.find(name_);
    float base = it == bank_->sounds_.end() ? 1.0f : it->second.volume;
    bank_->backend_->SetVolume(voice_, volume_ * base * bank_->master_);
}

bool SoundInstance::IsPlaying() const {
    return bank_ && voice_ >= 0 && bank_->backend_->IsPlaying(voice_);
}

}  // namespace platform
