#pragma once
// Contact records handed to Component::OnCollisionEnter/Stay/Exit.
//
// A Collision is built for the receiver: `collider`, `rigidbody`, `gameObject` and `transform`
// name the OTHER party; `thisCollider` is the receiver's own collider. Contact normals point
// from the other party towards the receiver. Pointers are valid for the duration of the call.

#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"

namespace platform {

class Rigidbody;

struct ContactPoint {
    Vec3 point;
    Vec3 normal;           // towards the receiver
    float separation = 0;  // negative while penetrating
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

struct Collision {
    std::vector<ContactPoint> contacts;
    // Velocity of the receiver relative to the other party just before the step.
    Vec3 relativeVelocity;
    // Total impulse that resolved this contact during the step (N·s), pointing at the receiver.
    Vec3 impulse;

    Collider* collider = nullptr;      // the other collider
    Rigidbody* rigidbody = nullptr;    // the other collider's body, or null for a static one
    GameObject* gameObject = nullptr;  // the other body's object (the collider's when static)
    Transform* transform = nullptr;
    Collider* thisCollider = nullptr;

    int ContactCount() const { return static_cast<int>(contacts.size()); }
    const ContactPoint& GetContact(int i) const { return contacts.at(static_cast<size_t>(i)); }
};

}  // namespace platform
