// Delivery of contacts and triggers after a step, on the main thread.

#include <algorithm>

#include "platform/physics/collision.h"
#include "platform/physics/physics_world_impl.h"

namespace platform::physics_detail {

namespace {

enum class Phase { Enter, Stay, Exit };

struct Event {
    Phase phase;
    bool trigger;
    Ref<Collider> a, b;
    Ref<Rigidbody> rbA, rbB;
    const ContactRecord* record = nullptr;  // for Enter and Stay of solid contacts
    Vec3 velA{}, velB{};
};

// Runs fn on every live, enabled component of the objects that hear about `self`: the body's
// object, and the collider's own object when it differs.
template <class Fn>
void ForReceivers(Collider* self, Rigidbody* body, Fn&& fn) {
    GameObject* first = body ? &body->gameObject() : &self->gameObject();
    GameObject* second = &self->gameObject() != first ? &self->gameObject() : nullptr;
    for (GameObject* go : {first, second}) {
        if (!go || go->IsDestroyed()) continue;
        const auto& comps = go->Components();
        // Index loop: a callback may add components or destroy things.
        for (size_t i = 0; i < comps.size(); ++i) {
            Component* c = comps[i].get();
            if (c->IsDestroyed() || !c->IsActiveAndEnabled()) continue;
            fn(*c);
            if (go->IsDestroyed()) break;
        }
    }
}

Collision MakeCollision(Collider* self, Collider* other, Rigidbody* otherBody,
                        const ContactRecord* rec, bool selfIsA, Vec3 velSelf, Vec3 velOther) {
    Collision c;
    c.thisCollider = self;
    c.collider = other;
    c.rigidbody = otherBody;
    c.gameObject = otherBody ? &otherBody->gameObject() : &other->gameObject();
    c.transform = &c.gameObject->transform();
    c.relativeVelocity = velSelf - velOther;
    if (rec) {
        float sign = selfIsA ? 1.0f : -1.0f;
        c.impulse = rec->impulse * sign;
        c.contacts.reserve(rec->points.size());
        for (auto& p : rec->points)
            c.contacts.push_back({p.point, p.normal * sign, p.distance, self, other});
    }
    return c;
}

}  // namespace

void WorldImpl::Dispatch(World&) {
    std::vector<Event> events;
    std::vector<KnownPair> next;
    next.reserve(known.size() + 4);
    auto velocityOf = [](Body* b) {
        return b && b->kind == Body::Kind::Rigid ? b->preVelocity : Vec3{};
    };
    size_t i = 0, j = 0;
    auto enterOrKeep = [&](const ContactRecord& r, bool wasKnown) {
        if (!r.touching && !wasKnown) return;
        KnownPair k{r.key, r.a, r.b, r.bodyA->rb, r.bodyB->rb, r.trigger};
        if (!wasKnown || r.awake) {
            Event e{wasKnown ? Phase::Stay : Phase::Enter,
                    r.trigger,
                    k.a,
                    k.b,
                    k.rbA,
                    k.rbB,
                    r.trigger ? nullptr : &r,
                    velocityOf(r.bodyA),
                    velocityOf(r.bodyB)};
            events.push_back(std::move(e));
        }
        next.push_back(std::move(k));
    };
    while (i < current.size() || j < known.size()) {
        if (j == known.size() || (i < current.size() && current[i].key < known[j].key)) {
            enterOrKeep(current[i++], false);
        } else if (i == current.size() || known[j].key < current[i].key) {
            KnownPair& k = known[j++];
            events.push_back({Phase::Exit, k.trigger, k.a, k.b, k.rbA, k.rbB, nullptr, {}, {}});
        } else {
            const ContactRecord& r = current[i++];
            ++j;
            enterOrKeep(r, true);
        }
    }
    known = std::move(next);

    for (Event& e : events) {
        Collider* a = e.a.Get();
        Collider* b = e.b.Get();
        if (!a || !b) continue;
        Rigidbody* rbA = e.rbA.Get();
        Rigidbody* rbB = e.rbB.Get();
        if (e.trigger) {
            auto send = [&](Collider* self, Rigidbody* body, Collider* other) {
                ForReceivers(self, body, [&](Component& c) {
                    if (!other->IsDestroyed()) {
                        if (e.phase == Phase::Enter)
                            c.OnTriggerEnter(*other);
                        else if (e.phase == Phase::Stay)
                            c.OnTriggerStay(*other);
                        else
                            c.OnTriggerExit(*other);
                    }
                });
            };
            send(a, rbA, b);
            if (!a->IsDestroyed() && !b->IsDestroyed()) send(b, rbB, a);
            continue;
        }
        auto send = [&](Collider* self, Rigidbody* body, Collider* other, Rigidbody* otherBody,
                        bool selfIsA) {
            Collision col = MakeCollision(self, other, otherBody, e.record, selfIsA,
                                          selfIsA ? e.velA : e.velB, selfIsA ? e.velB : e.velA);
            ForReceivers(self, body, [&](Component& c) {
                if (e.phase == Phase::Enter)
                    c.OnCollisionEnter(col);
                else if (e.phase == Phase::Stay)
                    c.OnCollisionStay(col);
                else
                    c.OnCollisionExit(col);
            });
        };
        send(a, rbA, b, rbB, true);
        if (!a->IsDestroyed() && !b->IsDestroyed()) send(b, rbB, a, rbA, false);
    }
}

}  // namespace platform::physics_detail
