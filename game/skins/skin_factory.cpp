/*
 * Turns a skin record into a scene object and makes its mesh move with the player.
 * SkinFactory::Create registers the record's template, instantiates it and returns the
 * SkinFollowController found at its root. The binding comes later, in Start, which looks up the
 * player, has the ragdoll built and passes the player's transform to BindTo. Calling BindTo by
 * hand before that sets bound_, and Start then does nothing.
 */
#include "game/skins/skin_factory.h"

#include "game/player/player_controller.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/world.h"
#include "platform/di/container.h"
#include "platform/ragdoll/ragdoll_character.h"
#include "platform/render/skinned_mesh_renderer.h"

namespace stumbrix {

platform::Transform* SkinFollowController::FindNamesake(platform::Transform& node,
                                                        const std::string& name) {
    // A destroyed object never matches, but its children are still searched.
    if (node.gameObject().Name() == name && !node.gameObject().IsDestroyed()) return &node;
    for (platform::Transform* child : node.Children())
        if (platform::Transform* found = FindNamesake(*child, name)) return found;
    return nullptr;
}

int SkinFollowController::BindTo(platform::Transform& root) {
    auto* mesh = gameObject().GetComponentInChildren<platform::SkinnedMeshRenderer>(true);
    if (!mesh) {
        platform::Log::Error(*this, "\"" + gameObject().Name() + "\" has no skinned mesh");
        return 0;
    }
    std::vector<platform::Transform*> bones;
    int found = 0;
    for (platform::Transform* bone : mesh->Bones()) {
        platform::Transform* match = bone ? FindNamesake(root, bone->gameObject().Name()) : nullptr;
        if (match) ++found;
        // A bone without a match is pushed as null to keep the list's positions, because skin
        // weights refer to bones by index. With three bones and no namesake for the second, the
        // list is match, null, match and the result is 2.
        bones.push_back(match);
    }
    mesh->SetBones(bones);
    // Set even when no bone matched; only a missing mesh leaves it false.
    bound_ = true;
    return found;
}

void SkinFollowController::Start() {
    if (bound_) return;
    // Fetched only now: the skin object may be made before the player exists.
    auto* player = container_ ? container_->TryResolve<PlayerController>() : nullptr;
    if (!player) {
        platform::Log::Warning(
            *this, "no player to follow; \"" + gameObject().Name() + "\" stays where it was made");
        return;
    }
    // The ragdoll's bones exist once it is built; building is idempotent.
    if (auto* character = player->GetComponent<platform::RagdollCharacter>()) character->Build();
    BindTo(player->transform());
}

SkinFollowController* SkinFactory::Create(const SkinRecord& skin, platform::Transform* parent) {
    if (!skin || !skin->skinTemplate.is_object()) {
        platform::Log::Error("SkinFactory", "no skin template to build");
        return nullptr;
    }
    platform::World& world = container_ ? container_->GetWorld() : platform::World::Current();
    std::string templateName = "skins/" + skin->name;
    world.scenes().RegisterTemplate(templateName, skin->skinTemplate);
    platform::GameObject* made = nullptr;
    try {
        made = container_ ? container_->Instantiate(templateName, parent)
                          : world.scenes().Instantiate(templateName, parent);
    } catch (const std::exception& e) {
        platform::Log::Error("SkinFactory", "skin \"" + skin->name + "\": " + e.what());
        return nullptr;
    }
    auto* follow = made ? made->GetComponent<SkinFollowController>() : nullptr;
    // The caller receives only the controller, so an object without one would stay in the world
    // with nobody holding it.
    if (!follow && made) {
        platform::Log::Error("SkinFactory",
                             "skin \"" + skin->name + "\" has no SkinFollowController at its root");
        world.Destroy(made);
    }
    return follow;
}

}  // namespace stumbrix
