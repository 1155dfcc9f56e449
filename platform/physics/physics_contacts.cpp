// Delivery of contacts and triggers after a step, on the main thread.

#include <algorithm>

#include "platform/physics/collision.h"
#include "platform/physics/physics_world_impl.h"

namespace platform::physics_detail {

namespace {

using Phase = ContactEvent::Phase;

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
            if (!(c->Callbacks() & kCallContacts) || !c->IsActiveAndEnabled()) continue;
            fn(*c);
            if (go->IsDestroyed()) break;
        }
    }
}

// Fills c (reused from call to call, so its contact list keeps its storage).
void MakeCollision(Collision& c, Collider* self, Collider* other, Rigidbody* otherBody,
                   const ContactRecord* rec, bool selfIsA, Vec3 velSelf, Vec3 velOther) {
    c.thisCollider = self;
    c.collider = other;
    c.rigidbody = otherBody;
    c.gameObject = otherBody ? &otherBody->gameObject() : &other->gameObject();
    c.transform = &c.gameObject->transform();
    c.relativeVelocity = velSelf - velOther;
    c.impulse = {};
    c.contacts.clear();
    if (rec) {
        float sign = selfIsA ? 1.0f : -1.0f;
        c.impulse = rec->impulse * sign;
        for (auto& p : rec->points)
            c.contacts.push_back({p.point, p.normal * sign, p.distance, self, other});
    }
}

}  // namespace

void WorldImpl::Dispatch(World&) {
    // Merge this step's records with the pairs touching after the last step (both by key).
    // The lists are members so that their storage carries over from step to step.
    std::vector<ContactEvent>& events = events_;
    std::vector<KnownPair>& next = nextKnown_;
    std::vector<KnownPair>& exited = exited_;
    events.clear();
    next.clear();
    exited.clear();
    auto velocityOf = [](Body* b) {
        return b && b->kind == Body::Kind::Rigid ? b->preVelocity : Vec3{};
    };
    size_t i = 0, j = 0;
    const size_t count = currentCount;
    while (i < count || j < known.size()) {
        if (j == known.size() || (i < count && current[i].key < known[j].key)) {
            const ContactRecord& r = current[i++];
            if (!r.touching) continue;
            next.push_back({r.key, r.a, r.b, r.bodyA->rb, r.bodyB->rb, r.trigger, r.listens});
            if (r.listens)
                events.push_back({Phase::Enter, next.size() - 1, r.trigger ? nullptr : &r,
                                  velocityOf(r.bodyA), velocityOf(r.bodyB)});
        } else if (i == count || known[j].key < current[i].key) {
            KnownPair& k = known[j++];
            if (!k.listens) continue;
            exited.push_back(std::move(k));
            events.push_back({Phase::Exit, exited.size() - 1, nullptr, {}, {}});
        } else {
            const ContactRecord& r = current[i++];
            next.push_back(std::move(known[j++]));
            next.back().listens = r.listens;
            if (r.awake && r.listens)
                events.push_back({Phase::Stay, next.size() - 1, r.trigger ? nullptr : &r,
                                  velocityOf(r.bodyA), velocityOf(r.bodyB)});
        }
    }
    known.swap(next);
    next.clear();
    if (events.empty()) return;

    // Callbacks may destroy anything: every party is checked through its reference.
    for (ContactEvent& e : events) {
        const KnownPair& k = e.phase == Phase::Exit ? exited[e.pair] : known[e.pair];
        Collider* a = k.a.Get();
        Collider* b = k.b.Get();
        if (!a || !b) continue;
        Rigidbody* rbA = k.rbA.Get();
        Rigidbody* rbB = k.rbB.Get();
        bool trigger = k.trigger;
        if (trigger) {
            auto send = [&](Collider* self, Rigidbody* body, Collider* other) {
                if (!self->listens_) return;
                ForReceivers(self, body, [&](Component& c) {
                    if (other->IsDestroyed()) return;
                    if (e.phase == Phase::Enter)
                        GuardedCall(c, "OnTriggerEnter", [&] { c.OnTriggerEnter(*other); });
                    else if (e.phase == Phase::Stay)
                        GuardedCall(c, "OnTriggerStay", [&] { c.OnTriggerStay(*other); });
                    else
                        GuardedCall(c, "OnTriggerExit", [&] { c.OnTriggerExit(*other); });
                });
            };
            send(a, rbA, b);
            if (!a->IsDestroyed() && !b->IsDestroyed()) send(b, rbB, a);
            continue;
        }
        auto send = [&](Collider* self, Rigidbody* body, Collider* other, Rigidbody* otherBody,
                        bool selfIsA) {
            if (!self->listens_) return;
            Collision& col = collision_;
            MakeCollision(col, self, other, otherBody, e.record, selfIsA, selfIsA ? e.velA : e.velB,
                          selfIsA ? e.velB : e.velA);
            ForReceivers(self, body, [&](Component& c) {
                if (e.phase == Phase::Enter)
                    GuardedCall(c, "OnCollisionEnter", [&] { c.OnCollisionEnter(col); });
                else if (e.phase == Phase::Stay)
                    GuardedCall(c, "OnCollisionStay", [&] { c.OnCollisionStay(col); });
                else
                    GuardedCall(c, "OnCollisionExit", [&] { c.OnCollisionExit(col); });
            });
        };
        send(a, rbA, b, rbB, true);
        if (!a->IsDestroyed() && !b->IsDestroyed()) send(b, rbB, a, rbA, false);
    }
    exited.clear();  // lets go of the references
}

}  // namespace platform::physics_detail
