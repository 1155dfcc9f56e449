/*
 * Throws bursts of paper pieces and moves them by hand, without a physics engine. Play creates one
 * UI object per piece and records its motion in a list, Update advances that list each frame, and
 * a piece leaves it when its life ends or its object has gone. Bursts share the one list, so a new
 * burst simply adds to it.
 */
#include "game/ui/confetti_view.h"

#include <cmath>

#include "platform/core/world.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/sprite.h"

namespace stumbrix {

namespace {
constexpr float kPi = 3.14159265f;
}

void ConfettiView::Play() {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    auto sprite = platform::Sprites::RoundedRect(4);
    for (int i = 0; i < count; ++i) {
        Piece p;
        p.object = world().CreateObject("Confetti", &transform());
        auto* rt = p.object->AddComponent<platform::RectTransform>();
        rt->SetSizeDelta(pieceSize * (0.7f + 0.6f * unit(random_)));
        p.image = p.object->AddComponent<platform::Image>();
        p.image->raycastTarget = false;
        p.image->SetSprite(sprite);
        // The 0.999 keeps the index in range at the top of the draw: with 3 colours, 1.0 gives
        // 2.997 and so index 2.
        p.colour = colours.empty()
                       ? platform::Color::White()
                       : colours[static_cast<size_t>(unit(random_) * 0.999f *
                                                     static_cast<float>(colours.size()))];
        p.image->SetColor(p.colour);
        // Measured from straight up, which is why sine feeds x and cosine y. A spread of 55 gives
        // -55 to 55 degrees.
        float angle = (unit(random_) * 2 - 1) * spreadDegrees * kPi / 180.0f;
        float v = speed.x + (speed.y - speed.x) * unit(random_);
        p.velocity = {std::sin(angle) * v, std::cos(angle) * v};
        p.life = lifetime * (0.8f + 0.4f * unit(random_));
        p.phase = unit(random_) * 2 * kPi;
        p.flip = 4 + 6 * unit(random_);
        rt->SetAnchoredPosition(p.position);
        pieces_.push_back(p);
    }
}

void ConfettiView::Stop() {
    while (!pieces_.empty()) Remove(pieces_.size() - 1);
}

void ConfettiView::Remove(size_t index) {
    if (pieces_[index].object && !pieces_[index].object->IsDestroyed())
        world().Destroy(pieces_[index].object);
    pieces_.erase(pieces_.begin() + static_cast<std::ptrdiff_t>(index));
}

void ConfettiView::Update() {
    float dt = world().time().deltaTime;
    // Backwards, because Remove shifts only the later pieces, which have been handled already.
    for (size_t i = pieces_.size(); i-- > 0;) {
        Piece& p = pieces_[i];
        p.age += dt;
        if (p.age >= p.life || !p.object || p.object->IsDestroyed()) {
            Remove(i);
            continue;
        }
        p.velocity.y -= gravity * dt;
        // Clamped at zero so that a very long frame stops a piece instead of reversing it.
        p.velocity = p.velocity * std::max(0.0f, 1.0f - drag * dt);
        // Paper sways sideways as it falls.
        p.position = p.position + p.velocity * dt +
                     platform::Vec2{std::sin(p.phase + p.age * 3) * 40 * dt, 0};
        if (auto* rt = p.object->GetComponent<platform::RectTransform>())
            rt->SetAnchoredPosition(p.position);
        // The flip: the piece narrows to its edge and widens again.
        float width = std::fabs(std::cos(p.phase + p.age * p.flip));
        p.object->transform().SetLocalScale({0.15f + 0.85f * width, 1, 1});
        // Stays above 1 until the last 30% of the life, then falls to 0: with a life of 2 seconds
        // the fade starts at 1.4 and is half done at 1.7.
        float left = (p.life - p.age) / (p.life * 0.3f);
        platform::Color c = p.colour;
        c.a *= std::min(1.0f, left);
        p.image->SetColor(c);
    }
}

void ConfettiView::OnDestroy() {
    // Drops the records only; unlike Stop, it does not destroy the piece objects, which were
    // created under this view's transform.
    pieces_.clear();
}

}  // namespace stumbrix
