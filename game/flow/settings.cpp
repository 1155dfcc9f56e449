/*
 * Turns a JSON settings document into a Settings value by laying its fields over a copy of a base.
 * TryLoadSettings reads the file and refuses anything but a non-empty object; SettingsFromJson
 * then takes the known fields one after another through a Reader, whose typed methods share Field
 * for lookup, error catching and logging. A bad field costs only that field, while an unreadable
 * file costs the whole load, which LoadSettings answers by logging and handing back the base. Keys
 * that no line asks for are passed over without a message.
 */
#include "game/flow/settings.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/core/content_folder.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"

namespace stumbrix {

namespace {

using nlohmann::json;

// Where a number may lie; outside it the field keeps its default.
struct Range {
    // Both ends belong to the range. They are doubles so that ints and floats go through one check
    // before they are narrowed to their own type.
    double lo, hi;
};
// Durations and delays, in seconds: a minute already is far beyond any authored wait, and a
// longer one would hold the player on a screen that seems to hang.
constexpr Range kSeconds{0, 60};
// For weights and shares of progress: 0 and 1 pass, 1.01 is refused.
constexpr Range kFraction{0, 1};
// Lengths, speeds, offsets: anything a level could use, nothing absurd.
constexpr Range kAnyNumber{-1e5, 1e5};
// The upper end lies well within an int, so a number that passes can be fetched with get<int>()
// without overflow; -1 and 3000000000 are both refused.
constexpr Range kCount{0, 1e6};

// Reads one field at a time; a bad value is logged with the file and the field, and the field
// keeps what it had.
class Reader {
public:
    // Both arguments are kept by reference, so the document and the file name must outlive the
    // reader.
    Reader(const json& doc, const std::string& file) : doc_(doc), file_(file) {}

    // Hands the field's JSON value, the target and an empty error text to parse, which returns
    // true once the target is set. The target is the live setting, so a parser must not change it
    // before the last check that can fail; that is why the list parsers fill a local first.
    template <class T, class F>
    void Field(const char* name, T& target, F&& parse) {
        auto it = doc_.find(name);
        // A missing field is normal and stays silent; the target still holds the base's value.
        if (it == doc_.end()) return;
        std::string error;
        // An exception thrown while parsing ends in the same logged message as a plain refusal, so
        // one malformed value cannot stop the fields after it from being read.
        try {
            if (parse(*it, target, error)) return;
        } catch (const std::exception& e) {
            error = e.what();
        }
        // A parser that merely met the wrong JSON type leaves the error empty, and the message
        // then says "wrong kind".
        platform::Log::Error("Settings",
                             fmt::format("Bad value for \"{}\" in {}: {}; the default "
                                         "is kept",
                                         name, file_, error.empty() ? "wrong kind" : error));
    }

    void Bool(const char* name, bool& v) {
        Field(name, v, [](const json& j, bool& out, std::string&) {
            if (!j.is_boolean()) return false;
            out = j.get<bool>();
            return true;
        });
    }
    // The range is tested on the double before narrowing. Values are refused, not clamped: with
    // kSeconds, 60 passes, while 60.5 is logged and the old value stays.
    void Float(const char* name, float& v, Range range = kAnyNumber) {
        Field(name, v, [range](const json& j, float& out, std::string& error) {
            if (!j.is_number()) return false;
            if (!InRange(j.get<double>(), range, error)) return false;
            out = j.get<float>();
            return true;
        });
    }
    void Int(const char* name, int& v, Range range = kCount) {
        Field(name, v, [range](const json& j, int& out, std::string& error) {
            // The number must be written as a whole one: 3 passes, but 3.0 is a floating-point
            // value to the JSON library and is refused.
            if (!j.is_number_integer()) {
                error = "not a whole number";
                return false;
            }
            if (!InRange(j.get<double>(), range, error)) return false;
            out = j.get<int>();
            return true;
        });
    }
    void String(const char* name, std::string& v) {
        Field(name, v, [](const json& j, std::string& out, std::string&) {
            if (!j.is_string()) return false;
            out = j.get<std::string>();
            return true;
        });
    }
    void Strings(const char* name, std::vector<std::string>& v) {
        Field(name, v, [](const json& j, std::vector<std::string>& out, std::string& error) {
            if (!j.is_array()) return false;
            // All or nothing: ["a", 5] leaves the previous list whole instead of storing a
            // shortened one. An empty array is valid and clears the list.
            std::vector<std::string> r;
            for (auto& e : j) {
                if (!e.is_string()) {
                    error = "an entry is not a text";
                    return false;
                }
                r.push_back(e.get<std::string>());
            }
            out = std::move(r);
            return true;
        });
    }
    void Ints(const char* name, std::vector<int>& v, Range range = kCount) {
        Field(name, v, [range](const json& j, std::vector<int>& out, std::string& error) {
            if (!j.is_array()) return false;
            std::vector<int> r;
            for (auto& e : j) {
                if (!e.is_number_integer()) {
                    error = "an entry is not a whole number";
                    return false;
                }
                // The range holds for each entry, and one entry outside it rejects the list, so
                // the remaining entries never move to other positions.
                if (!InRange(e.get<double>(), range, error)) return false;
                r.push_back(e.get<int>());
            }
            out = std::move(r);
            return true;
        });
    }
    void Vector3(const char* name, platform::Vec3& v) {
        Field(name, v, [](const json& j, platform::Vec3& out, std::string& error) {
            // A shorter or longer array is refused rather than filled up or cut.
            if (!IsNumbers(j, 3)) {
                error = "expected [x, y, z]";
                return false;
            }
            out = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
            return true;
        });
    }
    void Vector2(const char* name, platform::Vec2& v) {
        Field(name, v, [](const json& j, platform::Vec2& out, std::string& error) {
            if (!IsNumbers(j, 2)) {
                error = "expected [x, y]";
                return false;
            }
            out = {j[0].get<float>(), j[1].get<float>()};
            return true;
        });
    }
    // Takes a hex text or an array of three or four numbers. With three, alpha becomes 1, so [1,
    // 0.5, 0] gives an opaque colour. Array numbers are stored as they stand, held only to the
    // general limit on size.
    void Colour(const char* name, platform::Color& v) {
        Field(name, v, [](const json& j, platform::Color& out, std::string& error) {
            if (j.is_string()) {
                if (!platform::Color::ParseHex(j.get<std::string>(), out)) {
                    error = "expected \"#RRGGBB\" or \"#RRGGBBAA\"";
                    return false;
                }
                return true;
            }
            if (IsNumbers(j, 3) || IsNumbers(j, 4)) {
                out = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(),
                       j.size() == 4 ? j[3].get<float>() : 1.0f};
                return true;
            }
            error = "expected a colour";
            return false;
        });
    }
    void Curve(const char* name, ScaledAnimationCurve& v) {
        Field(name, v, [](const json& j, ScaledAnimationCurve& out, std::string& error) {
            // Yields the curve or nothing; the reason goes into the error text that Field logs.
            auto curve = ScaledAnimationCurve::TryFromJson(j, &error);
            if (!curve) return false;
            out = std::move(*curve);
            return true;
        });
    }
    void EngineCurve(const char* name, platform::AnimationCurve& v) {
        Field(name, v, [](const json& j, platform::AnimationCurve& out, std::string& error) {
            auto curve = platform::AnimationCurve::TryFromJson(j, &error);
            if (!curve) return false;
            out = std::move(*curve);
            return true;
        });
    }
    void EaseKind(const char* name, platform::Ease& v) {
        Field(name, v, [](const json& j, platform::Ease& out, std::string& error) {
            if (!j.is_string()) return false;
            auto ease = platform::EaseFromName(j.get<std::string>());
            if (!ease) {
                error = "unknown easing \"" + j.get<std::string>() + "\"";
                return false;
            }
            out = *ease;
            return true;
        });
    }
    void Groups(const char* name, std::vector<platform::BodyPartGroup>& v) {
        Field(name, v,
              [](const json& j, std::vector<platform::BodyPartGroup>& out, std::string& error) {
                  if (!j.is_array()) return false;
                  std::vector<platform::BodyPartGroup> r;
                  for (auto& e : j) {
                      // Stays empty unless the entry is a known name or a whole number from 0 to
                      // 8, so one test below covers every kind of bad entry. A list such as [2, 9]
                      // is refused whole because of the 9.
                      std::optional<platform::BodyPartGroup> g;
                      if (e.is_string()) g = platform::BodyPartGroupFromName(e.get<std::string>());
                      if (e.is_number_integer() && e.get<int>() >= 0 && e.get<int>() <= 8)
                          g = static_cast<platform::BodyPartGroup>(e.get<int>());
                      if (!g) {
                          error = "unknown body-part group " + e.dump();
                          return false;
                      }
                      r.push_back(*g);
                  }
                  out = std::move(r);
                  return true;
              });
    }
    void Camera(const char* name, corvane::camera::CameraModel& v) {
        Field(name, v,
              [file = file_](const json& j, corvane::camera::CameraModel& out, std::string& error) {
                  if (!j.is_object()) return false;
                  // Starting from the current camera lets a document change the offset alone. The
                  // copy is needed because an unknown updateMode is found last and must also
                  // discard the offset, angle and smooth time read before it.
                  corvane::camera::CameraModel m = out;
                  // A bad nested field is logged by this inner reader under its own name, such as
                  // "offset", and does not make the camera as a whole fail.
                  Reader r(j, file);
                  r.Vector3("offset", m.offset);
                  r.Vector3("angle", m.angle);
                  r.Float("smoothTime", m.smoothTime, kSeconds);
                  if (auto it = j.find("updateMode"); it != j.end()) {
                      // The mode may be given by name or by number, 0 for LateTick and 1 for
                      // PhysicsTick; without the field the current mode stays.
                      if (*it == "LateTick" || *it == 0)
                          m.updateMode = corvane::camera::UpdateModes::LateTick;
                      else if (*it == "PhysicsTick" || *it == 1)
                          m.updateMode = corvane::camera::UpdateModes::PhysicsTick;
                      else {
                          error = "unknown updateMode";
                          return false;
                      }
                  }
                  out = m;
                  return true;
              });
    }
    // Writes straight into the target, which works because nothing after the object check makes
    // this parser return false. Each weight is accepted or refused singly, so one bad weight
    // leaves the others in force.
    void Muscles(const char* name, MuscleWeightModel& v) {
        Field(name, v, [file = file_](const json& j, MuscleWeightModel& out, std::string&) {
            if (!j.is_object()) return false;
            Reader r(j, file);
            r.Float("muscleWeight", out.muscleWeight);
            r.Float("pinWeight", out.pinWeight);
            r.Float("mappingWeight", out.mappingWeight);
            r.Float("muscleDamper", out.muscleDamper);
            return true;
        });
    }
    // As with Muscles, the two numbers stand alone: a bad frequency does not undo a good
    // amplitude.
    void Sine(const char* name, corvane::curves::SineModel& v) {
        Field(name, v,
              [file = file_](const json& j, corvane::curves::SineModel& out, std::string&) {
                  if (!j.is_object()) return false;
                  Reader r(j, file);
                  r.Float("amplitude", out.amplitude);
                  r.Float("frequency", out.frequency);
                  return true;
              });
    }

private:
    // The elements j[0] to j[n - 1] may be read as floats only after this has returned true. The
    // limit is symmetric about zero, so its upper end alone serves to check the magnitude.
    static bool IsNumbers(const json& j, size_t n) {
        if (!j.is_array() || j.size() != n) return false;
        return std::all_of(j.begin(), j.end(), [](const json& e) {
            return e.is_number() && std::fabs(e.get<double>()) <= kAnyNumber.hi;
        });
    }
    // Fills the error only on failure, naming the value and both ends: 1.5 against kFraction is
    // reported as lying outside 0 to 1.
    static bool InRange(double value, Range range, std::string& error) {
        if (value >= range.lo && value <= range.hi) return true;
        error = fmt::format("{} is outside {} to {}", value, range.lo, range.hi);
        return false;
    }
    const json& doc_;
    const std::string& file_;
};

}  // namespace

// A plain search through the list; with an empty list no group counts.
bool Settings::HasBodyPartDeath(platform::BodyPartGroup group) const {
    return std::find(bodyPartDeath.begin(), bodyPartDeath.end(), group) != bodyPartDeath.end();
}

// Pairs each JSON key with the member it fills. Each line touches only its own member, so their
// order has no effect on the result. A new setting needs a line here as well as its member, or the
// document's value for it is ignored.
Settings SettingsFromJson(const nlohmann::json& doc, const Settings& base,
                          const std::string& file) {
    Settings s = base;
    // Without this check each lookup would simply find nothing, and a document of the wrong kind
    // would pass in silence as the base.
    if (!doc.is_object()) {
        platform::Log::Error(
            "Settings",
            fmt::format("The settings document {} is not an object; defaults used", file));
        return s;
    }
    Reader r(doc, file);
    r.Bool("recordMode", s.recordMode);
    r.String("useSkinOverride", s.useSkinOverride);
    r.Camera("cameraModel", s.cameraModel);
    r.Camera("startCameraModel", s.startCameraModel);
    r.Camera("victoryCameraModel", s.victoryCameraModel);
    r.Float("levelStartZoomInDurationDefault", s.levelStartZoomInDurationDefault, kSeconds);
    r.Float("levelStartZoomInDurationShort", s.levelStartZoomInDurationShort, kSeconds);
    // Has its own limits in metres, 0 to 20, since kAnyNumber would also let a negative distance
    // through.
    r.Float("introCameraClearance", s.introCameraClearance, Range{0, 20});
    r.EngineCurve("levelStartZoomCurveDefault", s.levelStartZoomCurveDefault);
    r.EaseKind("levelStartZoomCurveShort", s.levelStartZoomCurveShort);
    r.Float("minimumHipYPosition", s.minimumHipYPosition);
    r.Curve("footY", s.footY);
    r.Curve("footX", s.footX);
    r.Curve("footZ", s.footZ);
    r.Float("footToRootHeight", s.footToRootHeight);
    r.Curve("rootToFootDistance", s.rootToFootDistance);
    r.Float("masterPinWeight", s.masterPinWeight, kFraction);
    r.Float("masterPinWeightEasy", s.masterPinWeightEasy, kFraction);
    r.Float("rootSmoothTime", s.rootSmoothTime, kSeconds);
    r.Muscles("finishMuscleModel", s.finishMuscleModel);
    r.Float("placeFootSpeed", s.placeFootSpeed);
    r.Float("maxStepSize", s.maxStepSize);
    r.Float("maxDistanceBetweenFeet", s.maxDistanceBetweenFeet);
    r.Float("minStepProgressPerTouch", s.minStepProgressPerTouch, kFraction);
    r.Float("maxIkDistanceToFoot", s.maxIkDistanceToFoot);
    r.Curve("hipPinCurve", s.hipPinCurve);
    r.Float("hipPinSmoothTime", s.hipPinSmoothTime, kSeconds);
    r.Float("footAnkleOffset", s.footAnkleOffset);
    r.Float("footRaycastRadius", s.footRaycastRadius);
    r.Vector3("footRaycastOffset", s.footRaycastOffset);
    r.Float("indicatorFadeDuration", s.indicatorFadeDuration, kSeconds);
    r.Vector3("indicatorPositionOffset", s.indicatorPositionOffset);
    r.Float("indicatorMaxDistanceFromFoot", s.indicatorMaxDistanceFromFoot);
    r.Float("delayBeforeSwitchFeetOnHold", s.delayBeforeSwitchFeetOnHold, kSeconds);
    r.Float("minimumStepIntervalDuration", s.minimumStepIntervalDuration, kSeconds);
    r.Float("touchHoldMinimumProgressToSwitchFeet", s.touchHoldMinimumProgressToSwitchFeet,
            kFraction);
    r.Float("staggerTimeoutDuration", s.staggerTimeoutDuration, kSeconds);
    r.Bool("enableBlood", s.enableBlood);
    r.Groups("bodyPartDeath", s.bodyPartDeath);
    r.Colour("finishColor1", s.finishColor1);
    r.Colour("finishColor2", s.finishColor2);
    r.Float("playFinishAnimationDelay", s.playFinishAnimationDelay, kSeconds);
    // Without a range the whole-number fields use kCount, so 0 is allowed and a negative number is
    // refused.
    r.Int("hideAttentionAfterLevelStarts", s.hideAttentionAfterLevelStarts);
    r.String("skinSettings", s.skinSettings);
    r.String("ultimateSkinSettings", s.ultimateSkinSettings);
    r.String("currencySettings", s.currencySettings);
    r.Float("delayAfterCollectCurrency", s.delayAfterCollectCurrency, kSeconds);
    r.Sine("currencySineModel", s.currencySineModel);
    r.Float("currencyRotateSpeed", s.currencyRotateSpeed);
    r.Float("disappearOffsetZ", s.disappearOffsetZ);
    r.Float("footstepDisappearDuration", s.footstepDisappearDuration, kSeconds);
    r.String("soundBank", s.soundBank);
    r.Groups("bodyPartPlayFallSound", s.bodyPartPlayFallSound);
    r.Bool("enableAbTesting", s.enableAbTesting);
    r.Int("showExtendedSkipAfterRetries", s.showExtendedSkipAfterRetries);
    r.Int("showMinimizedSkipAfterRetries", s.showMinimizedSkipAfterRetries);
    r.Int("resetTriesAfterIgnores", s.resetTriesAfterIgnores);
    r.Strings("worlds", s.worlds);
    // Begins at 1 instead of kCount's 0, so no world can have zero levels: [10, 0, 12] is refused
    // whole and the base's list stays.
    r.Ints("levelsPerWorld", s.levelsPerWorld, Range{1, 1e6});
    r.Int("showWorldProgressFromLevel", s.showWorldProgressFromLevel);
    r.Float("showWorldProgressDuration", s.showWorldProgressDuration, kSeconds);
    r.Float("showWorldProgressAnimationDelay", s.showWorldProgressAnimationDelay, kSeconds);
    r.Float("worldProgressFadeOutDuration", s.worldProgressFadeOutDuration, kSeconds);
    r.Float("showObjectiveAfterWorldProgressDelay", s.showObjectiveAfterWorldProgressDelay,
            kSeconds);
    r.Float("worldPropXOffset", s.worldPropXOffset);
    r.Int("propCount", s.propCount);
    r.Float("propZOffset", s.propZOffset);
    r.Vector2("propRandomZ", s.propRandomZ);
    // Keys are matched with exact case, and the four notification keys begin with a capital,
    // unlike the rest.
    r.Bool("IsNotificationEnabled", s.IsNotificationEnabled);
    r.Int("NotificationTimeIntervalInMinutes", s.NotificationTimeIntervalInMinutes);
    r.Int("NotificationRequestAuthorizationLevel", s.NotificationRequestAuthorizationLevel);
    r.Int("NotificationCount", s.NotificationCount);
    r.String("playerControllerTemplate", s.playerControllerTemplate);
    r.Strings("bloodParticles", s.bloodParticles);
    r.Strings("bloodStains", s.bloodStains);
    r.String("ultimateSkinListItemViewTemplate", s.ultimateSkinListItemViewTemplate);
    r.String("attentionIconViewTemplate", s.attentionIconViewTemplate);
    return s;
}

std::optional<Settings> TryLoadSettings(const std::string& path, std::string& error,
                                        const Settings& base) {
    nlohmann::json doc;
    // Reading reports failure by throwing; catching it here turns that into the error text the
    // caller is promised.
    try {
        doc = platform::ReadJsonFile(path);
    } catch (const std::exception& e) {
        error = fmt::format("The settings cannot be read: {}", e.what());
        return std::nullopt;
    }
    // An empty object is refused here although SettingsFromJson would accept it and return the
    // base unchanged: a file without a single field counts as a failed load.
    if (!doc.is_object() || doc.empty()) {
        error = fmt::format("The settings file {} holds {} instead of the settings object", path,
                            doc.is_object() ? "an empty object" : std::string(doc.type_name()));
        return std::nullopt;
    }
    // From here on the load succeeds; bad fields are only logged, and the caller still gets a
    // value.
    return SettingsFromJson(doc, base, path);
}

// The caller always gets a usable record and learns of a failure only through the log. Use
// TryLoadSettings where a failed load must be told apart from a good one.
Settings LoadSettings(const std::string& path, const Settings& base) {
    std::string error;
    if (auto settings = TryLoadSettings(path, error, base)) return *settings;
    platform::Log::Error("Settings", error + "; defaults used");
    return base;
}

// No base is passed, so a failed load yields the initial values written in the Settings struct.
Settings LoadDefaultSettings() {
    return LoadSettings(
        (std::filesystem::path(platform::ContentFolder()) / "settings/settings.json").string());
}

}  // namespace stumbrix
