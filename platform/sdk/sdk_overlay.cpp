/*
 * Builds the SDK's banner, cross-promo tile and full-screen dialogs once as a tree of UI objects,
 * then shows, hides and relabels them from the SDK's state. The constructor makes the tree with a
 * few small helpers and connects the buttons; a press calls the SDK or flips one of its flags,
 * without touching the dialog's objects. The next Sync reads that state back and switches the
 * panels to match, so the SDK alone decides what is open. ButtonRect uses the same button table to
 * tell where a label can be pressed.
 */
#include "platform/sdk/sdk_overlay.h"

#include <cmath>

#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/core/world.h"
#include "platform/sdk/publisher_sdk.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/sprite.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"

namespace platform {

namespace {

// The test-ad look: dark panels, one loud yellow so nobody takes them for the game.
constexpr Color kShade{0.04f, 0.04f, 0.07f, 0.9f};
constexpr Color kCard{0.13f, 0.13f, 0.18f, 1};
constexpr Color kLight{0.97f, 0.97f, 0.98f, 1};
constexpr Color kYellow{1.0f, 0.82f, 0.1f, 1};
constexpr Color kInk{0.1f, 0.1f, 0.14f, 1};
constexpr Color kGrey{0.55f, 0.57f, 0.63f, 1};
constexpr Color kGreen{0.2f, 0.72f, 0.38f, 1};
constexpr Color kBlue{0.22f, 0.5f, 0.95f, 1};

// ButtonRect indexes this with the SdkDialog value cast to int, so the order must follow that
// enum, and a new dialog needs its entry here. Each text must also equal the dialog name given to
// AddButton, or the lookup finds no buttons.
const char* kDialogKeys[] = {"",        "interstitial", "rewarded", "consent",
                             "privacy", "rating",       "abtest"};

// Tests the object's own flag, not whether its parents are active, and leaves it alone when
// nothing would change, so Sync can ask for the same state every frame.
void SetActive(GameObject* go, bool active) {
    if (go && go->ActiveSelf() != active) go->SetActive(active);
}

}  // namespace

SdkOverlay::SdkOverlay(PublisherSdk& sdk, World& world) : sdk_(sdk), world_(world) {
    root_ = world_.CreateObject("Publisher SDK");
    // Keeps the tree across scene loads. The pointers taken below are set once here and are not
    // looked up again.
    world_.scenes().DontDestroyOnLoad(root_);
    RectOf(*root_);
    root_->AddComponent<Canvas>()->sortOrder = 1000;
    auto* scaler = root_->AddComponent<CanvasScaler>();
    // The sizes below are meant for this reference: a card 860 wide leaves 110 on either side of
    // 1080.
    scaler->referenceResolution = {1080, 1920};
    scaler->matchWidthOrHeight = 0;

    // The banner: a strip along the bottom that the game's layout keeps clear.
    banner_ = Panel("Banner", {0, 0}, {1, 0}, kCard);
    TestAdTag(banner_, {-400, 0});
    Label(banner_, "Text", "Banner ad", 44, {60, 0}, {600, 100}, kLight);

    crossPromo_ = world_.CreateObject("Cross Promo", &root_->transform());
    {
        auto& rt = RectOf(*crossPromo_);
        rt.SetAnchors({1, 0}, {1, 0});
        // With the pivot in the middle of the right edge, Sync can give the gap to the screen's
        // side as a plain x offset, and the tile stays centred on its height.
        rt.SetPivot({1, 0.5f});
        rt.SetSizeDelta({200, 200});
        auto* image = crossPromo_->AddComponent<Image>();
        image->sprite = Sprites::RoundedRect(36);
        image->type = Image::Type::Sliced;
        image->color = kCard;
        TestAdTag(crossPromo_, {0, 52});
        Label(crossPromo_, "Text", "More\ngames", 36, {0, -32}, {190, 100}, kLight);
        auto* button = crossPromo_->AddComponent<Button>();
        // This listener and those at the end of the constructor capture this, so the overlay must
        // stay at its address for as long as the buttons can fire.
        button->onClick.AddListener([this] { sdk_.Track("cross_promo_click", {}); });
    }

    interstitial_ = Panel("Interstitial", {0, 0}, {1, 1}, kShade);
    {
        GameObject* card = Card(interstitial_, {860, 1100}, kCard);
        TestAdTag(card, {0, 400});
        Label(card, "Title", "Interstitial", 84, {0, 180}, {800, 140}, kLight, true);
        Label(card, "Body", "This is a test ad of the publisher SDK.", 42, {0, 20}, {760, 140},
              kGrey);
        interstitialCountdown_ = Label(card, "Countdown", "", 48, {0, -180}, {760, 90}, kYellow);
        AddButton(card, "interstitial", "Close", {0, -400}, {420, 130}, kLight);
    }

    rewarded_ = Panel("Rewarded", {0, 0}, {1, 1}, kShade);
    {
        GameObject* card = Card(rewarded_, {860, 1100}, kCard);
        TestAdTag(card, {0, 400});
        Label(card, "Title", "Rewarded video", 80, {0, 220}, {800, 140}, kLight, true);
        rewardedTitle_ = Label(card, "Placement", "", 40, {0, 110}, {760, 80}, kGrey);
        rewardedCountdown_ = Label(card, "Countdown", "", 56, {0, -60}, {760, 120}, kYellow);
        // Skip and Close share one place and size. Sync keeps exactly one of them active: Skip
        // while the video plays, Close afterwards.
        AddButton(card, "rewarded", "Skip", {0, -400}, {420, 130}, kGrey);
        AddButton(card, "rewarded", "Close", {0, -400}, {420, 130}, kGreen);
    }

    consent_ = Panel("Consent Banner", {0, 0}, {1, 1}, {0, 0, 0, 0.45f});
    {
        GameObject* sheet = world_.CreateObject("Sheet", &consent_->transform());
        auto& rt = RectOf(*sheet);
        rt.SetAnchors({0, 0}, {1, 0});
        rt.SetPivot({0.5f, 0});
        // The anchors span the full width, so a width of 0 adds nothing to it; with the pivot on
        // the bottom edge, the 620 of height grows upwards.
        rt.SetSizeDelta({0, 620});
        sheet->AddComponent<Image>()->color = kLight;
        TestAdTag(sheet, {-390, 240});
        Label(sheet, "Title", "Your privacy", 64, {0, 160}, {960, 100}, kInk, true);
        Label(sheet, "Body",
              "We and our partners use data to show ads that fit you and to measure the game. "
              "You can change this at any time in the settings.",
              36, {0, 10}, {960, 190}, kInk);
        AddButton(sheet, "consent", "Accept", {230, -200}, {420, 120}, kBlue);
        AddButton(sheet, "consent", "Options", {-230, -200}, {420, 120}, kGrey);
    }

    privacy_ = Panel("Privacy Settings", {0, 0}, {1, 1}, kShade);
    {
        GameObject* card = Card(privacy_, {900, 900}, kLight);
        TestAdTag(card, {0, 340});
        Label(card, "Title", "Privacy settings", 64, {0, 220}, {840, 100}, kInk, true);
        Label(card, "Body", "Ads that fit your interests use data about how you play.", 36, {0, 90},
              {800, 120}, kInk);
        // Kept in a member as well as in the table, because Sync rewrites its caption with the
        // current setting.
        personalisedAds_ =
            AddButton(card, "privacy", "Personalised ads", {0, -70}, {700, 120}, kBlue);
        AddButton(card, "privacy", "Close", {0, -300}, {420, 120}, kGrey);
    }

    rating_ = Panel("Rating Prompt", {0, 0}, {1, 1}, kShade);
    {
        GameObject* card = Card(rating_, {860, 760}, kLight);
        TestAdTag(card, {0, 270});
        Label(card, "Title", "Enjoying the game?", 62, {0, 150}, {800, 100}, kInk, true);
        Label(card, "Body", "A rating helps others find it.", 38, {0, 40}, {760, 90}, kInk);
        AddButton(card, "rating", "Rate", {0, -110}, {520, 120}, kBlue);
        AddButton(card, "rating", "Not now", {0, -260}, {520, 110}, kGrey);
    }

    abTest_ = Panel("AB Test Window", {0, 0}, {1, 1}, kShade);
    {
        GameObject* card = Card(abTest_, {860, 700}, kLight);
        TestAdTag(card, {0, 240});
        Label(card, "Title", "A/B test", 62, {0, 130}, {800, 100}, kInk, true);
        abTestCohort_ = Label(card, "Cohort", "", 40, {0, 20}, {760, 90}, kInk);
        AddButton(card, "abtest", "Close", {0, -200}, {420, 120}, kGrey);
    }

    // The names must match the AddButton calls above letter for letter: operator[] would add a
    // null entry for an unknown label, and the arrow would then follow it.
    buttons_["interstitial"]["Close"]->onClick.AddListener([this] { sdk_.CloseInterstitial(); });
    buttons_["rewarded"]["Skip"]->onClick.AddListener([this] { sdk_.SkipRewarded(); });
    buttons_["rewarded"]["Close"]->onClick.AddListener([this] { sdk_.CloseRewarded(); });
    buttons_["consent"]["Accept"]->onClick.AddListener(
        [this] { sdk_.AnswerConsent(PublisherSdk::Consent::Accepted); });
    // Gives no consent answer; it only raises the flag, and OpenDialog settles which dialog the
    // next Sync shows.
    buttons_["consent"]["Options"]->onClick.AddListener([this] { sdk_.privacyOpen_ = true; });
    personalisedAds_->onClick.AddListener(
        [this] { sdk_.personalisedAds_ = !sdk_.personalisedAds_; });
    buttons_["privacy"]["Close"]->onClick.AddListener([this] { sdk_.ClosePrivacySettings(); });
    buttons_["rating"]["Rate"]->onClick.AddListener([this] { sdk_.AnswerRating(true); });
    buttons_["rating"]["Not now"]->onClick.AddListener([this] { sdk_.AnswerRating(false); });
    buttons_["abtest"]["Close"]->onClick.AddListener([this] { sdk_.CloseAbTestDebugWindow(); });
    // Has to come last, as it uses the panels, texts and buttons made above. It also puts the
    // cross-promo tile in its right state, which unlike the panels was not switched off when made.
    // The SDK must therefore be able to answer Now and OpenDialog before the overlay is built.
    Sync();
}

// With a size of zero beyond its anchors the panel fills exactly the area between them: {0, 0} to
// {1, 1} is the whole screen, while the banner's {0, 0} to {1, 0} has no height until Sync raises
// the upper anchor. Starts inactive.
GameObject* SdkOverlay::Panel(const std::string& name, Vec2 anchorMin, Vec2 anchorMax,
                              Color colour) {
    GameObject* go = world_.CreateObject(name, &root_->transform());
    auto& rt = RectOf(*go);
    rt.SetAnchors(anchorMin, anchorMax);
    rt.SetSizeDelta({0, 0});
    go->AddComponent<Image>()->color = colour;
    go->SetActive(false);
    return go;
}

GameObject* SdkOverlay::Card(GameObject* panel, Vec2 size, Color colour) {
    GameObject* go = world_.CreateObject("Card", &panel->transform());
    RectOf(*go).SetSizeDelta(size);
    auto* image = go->AddComponent<Image>();
    image->sprite = Sprites::RoundedRect(48);
    image->type = Image::Type::Sliced;
    image->color = colour;
    return go;
}

Text* SdkOverlay::Label(GameObject* parent, const std::string& name, const std::string& text,
                        float size, Vec2 position, Vec2 box, Color colour, bool bold) {
    GameObject* go = world_.CreateObject(name, &parent->transform());
    auto& rt = RectOf(*go);
    rt.SetSizeDelta(box);
    rt.SetAnchoredPosition(position);
    auto* label = go->AddComponent<Text>();
    label->SetText(text);
    label->fontSize = size;
    label->color = colour;
    label->raycastTarget = false;
    // The cohort and the offer name come from outside this class; they are drawn as written, with
    // no markup read from them.
    label->richText = false;
    if (bold) label->fontName = Font::kBoldName;
    return label;
}

// Files the button under its dialog and first caption, which is how the constructor and ButtonRect
// find it. A second button with the same pair would replace the first in the table, so captions
// must differ within a dialog.
Button* SdkOverlay::AddButton(GameObject* parent, const std::string& dialog,
                              const std::string& label, Vec2 position, Vec2 size, Color colour) {
    GameObject* go = world_.CreateObject(label + " Button", &parent->transform());
    auto& rt = RectOf(*go);
    rt.SetSizeDelta(size);
    rt.SetAnchoredPosition(position);
    auto* image = go->AddComponent<Image>();
    image->sprite = Sprites::RoundedRect(40);
    image->type = Image::Type::Sliced;
    image->color = colour;
    // Compares with these two constants exactly; another pale fill has to be added here, or it
    // gets pale text.
    bool darkText = colour == kLight || colour == kYellow;
    Label(go, "Label", label, size.y * 0.36f, {0, 0}, size, darkText ? kInk : kLight, true);
    auto* button = go->AddComponent<Button>();
    buttons_[dialog][label] = button;
    return button;
}

void SdkOverlay::TestAdTag(GameObject* parent, Vec2 position) {
    GameObject* go = world_.CreateObject("Test Ad Tag", &parent->transform());
    auto& rt = RectOf(*go);
    rt.SetSizeDelta({200, 64});
    rt.SetAnchoredPosition(position);
    auto* image = go->AddComponent<Image>();
    image->sprite = Sprites::RoundedRect(20);
    image->type = Image::Type::Sliced;
    image->color = kYellow;
    // The tag sits on top of the cross-promo button too, and must not take presses meant for it.
    image->raycastTarget = false;
    Label(go, "Label", "TEST AD", 34, {0, 0}, {200, 64}, kInk, true);
}

void SdkOverlay::Sync() {
    if (!root_ || root_->IsDestroyed()) return;
    double now = sdk_.Now();
    // Read once, so all panels are judged by the same value and at most one dialog is active. The
    // banner does not depend on it.
    SdkDialog open = sdk_.OpenDialog();

    float banner = sdk_.BannerHeightFraction();
    SetActive(banner_, banner > 0);
    // Placed again only when its height or anything the layout reads changed: each frame it
    // would walk up to the canvas twice to land where it already is.
    const Vec2 screen = world_.GetSystem<UiSystem>().ScreenSize();
    if (banner > 0 && (banner != bannerPlaced_ || screen != bannerScreen_ ||
                       ui_layout::Epoch() != bannerEpoch_)) {
        // The lower anchor stays at 0, so the fraction is the strip's height: 0.1 covers the
        // lowest tenth of the canvas.
        RectOf(*banner_).SetAnchorMax({1, banner});
        bannerPlaced_ = banner;
        bannerScreen_ = screen;
        // Read after the anchor is set, so that a new epoch caused by that very call is not taken
        // as a reason to place the banner again next frame.
        bannerEpoch_ = ui_layout::Epoch();
    }
    SetActive(crossPromo_, sdk_.IsCrossPromoShown() && open == SdkDialog::None);
    if (crossPromo_->ActiveSelf()) {
        auto& rt = RectOf(*crossPromo_);
        float height = world_.GetSystem<UiSystem>().ScreenSize().y;
        float y = sdk_.crossPromoY_.value_or(height * 0.62f);
        // Turns a height in screen units into a fraction: 960 on a screen 1920 high gives 0.5.
        // Without a set position it comes to 0.62, which also stands in when the screen has no
        // height, avoiding a division by zero. Equal anchors keep the tile at its fixed size.
        rt.SetAnchors({1, height > 0 ? y / height : 0.62f}, {1, height > 0 ? y / height : 0.62f});
        rt.SetAnchoredPosition({-16, 0});
    }

    SetActive(interstitial_, open == SdkDialog::Interstitial);
    if (open == SdkDialog::Interstitial) {
        double left = sdk_.interstitialEndsAt_ - now;
        // Rounded up, so 2.4 seconds left reads as 3 and the count does not show 0 while time
        // remains. The text and the Close button switch at the same moment, when nothing is left.
        interstitialCountdown_->SetText(left > 0 ? fmt::format("Close in {}", std::ceil(left))
                                                 : "You can close the ad now");
        SetActive(&buttons_["interstitial"]["Close"]->gameObject(), left <= 0);
    }

    SetActive(rewarded_, open == SdkDialog::Rewarded);
    if (open == SdkDialog::Rewarded) {
        using Phase = PublisherSdk::RvPhase;
        rewardedTitle_->SetText(sdk_.rvOffer_.empty() ? "Rewarded video" : sdk_.rvOffer_);
        double left = sdk_.rvEndsAt_ - now;
        Phase phase = sdk_.rvPhase_;
        // The phase decides here, not the clock; any phase other than Playing and Rewarded reads
        // as skipped.
        rewardedCountdown_->SetText(phase == Phase::Playing
                                        ? fmt::format("Reward in {}", std::ceil(left))
                                    : phase == Phase::Rewarded ? "Reward granted"
                                                               : "Skipped: no reward");
        SetActive(&buttons_["rewarded"]["Skip"]->gameObject(), phase == Phase::Playing);
        SetActive(&buttons_["rewarded"]["Close"]->gameObject(), phase != Phase::Playing);
    }

    SetActive(consent_, open == SdkDialog::ConsentBanner);
    SetActive(privacy_, open == SdkDialog::PrivacySettings);
    if (open == SdkDialog::PrivacySettings)
        if (auto* text = personalisedAds_->gameObject().GetComponentInChildren<Text>())
            text->SetText(std::string("Personalised ads: ") +
                          (sdk_.personalisedAds_ ? "on" : "off"));
    SetActive(rating_, open == SdkDialog::RatingPrompt);
    SetActive(abTest_, open == SdkDialog::AbTestWindow);
    if (open == SdkDialog::AbTestWindow)
        abTestCohort_->SetText(
            "Cohort: " + (sdk_.config_.cohort.empty() ? std::string("none") : sdk_.config_.cohort));
}

// Searches the open dialog alone, so "Close", which several dialogs have, means the one on show.
// The dialog is asked of the SDK now, but the active flags date from the last Sync: a dialog
// opened since then gives no rectangle until Sync has run. The cross-promo button is not in the
// table and cannot be found here.
std::optional<ScreenRect> SdkOverlay::ButtonRect(const std::string& label) const {
    SdkDialog open = sdk_.OpenDialog();
    if (open == SdkDialog::None) return std::nullopt;
    auto dialog = buttons_.find(kDialogKeys[static_cast<int>(open)]);
    if (dialog == buttons_.end()) return std::nullopt;
    // "Personalised ads" reads "Personalised ads: on"; the key is the label it was made with.
    auto it = dialog->second.find(label);
    if (it == dialog->second.end()) return std::nullopt;
    Button* button = it->second;
    // Rules out buttons that exist but cannot be pressed yet, such as the interstitial's Close
    // during its countdown.
    if (!button->gameObject().ActiveInHierarchy() || !button->IsInteractable()) return std::nullopt;
    return world_.GetSystem<UiSystem>().ScreenRectOf(button->gameObject());
}

}  // namespace platform
