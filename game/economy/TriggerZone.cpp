#include "game/economy/TriggerZone.h"

#include "engine/core/Component.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "game/cameras/CloseUpFraming.h"
#include "game/harvest/HairCut.h"

#include <algorithm>

namespace TriggerZone {

using engine::Vector3;

namespace {

engine::SceneObject* child(engine::SceneObject& parent, const char* name) {
    engine::Transform* t = parent.transform().find(name);
    return t ? &t->sceneObject() : nullptr;
}

engine::SceneObject& makeChild(engine::SceneObject& parent, const char* name) {
    if (engine::SceneObject* c = child(parent, name)) return *c;
    engine::SceneObject& c = parent.scene()->createObject(name);
    c.transform().setParent(&parent.transform(), false);
    return c;
}

}  // namespace

engine::Bounds fit(engine::Component& controller, const std::vector<engine::SceneObject*>& markers) {
    engine::SceneObject& root = controller.sceneObject();
    std::vector<engine::SceneObject*> skip = markers;
    if (engine::SceneObject* pad = child(root, kPadName)) skip.push_back(pad);
    const engine::Bounds drawn = CloseUpFraming::drawnBounds(root, skip);
    if (drawn.extents == Vector3(0)) return drawn;  // nothing drawn: the authored zone stays as it is
    engine::Transform& t = root.transform();
    // In the building's own axes (buildings stand upright, unrotated or turned about the vertical).
    const Vector3 lo = t.inverseTransformPoint(drawn.min()), hi = t.inverseTransformPoint(drawn.max());
    const Vector3 mn = glm::min(lo, hi), mx = glm::max(lo, hi);
    const Vector3 size = mx - mn, mid = (mn + mx) * 0.5f;

    if (auto* box = root.getComponent<engine::BoxCollider>(); box && box->isTrigger()) {
        // Never smaller than authored: an authored zone that already reaches further stays.
        const float bottom = std::min(mn.y, 0.0f) - 0.5f, top = mx.y + kHeadroom;
        const Vector3 authored = box->size();
        box->setSize(glm::max(authored, Vector3(size.x + 2 * kMargin, top - bottom, size.z + 2 * kMargin)));
        if (authored.x < size.x + 2 * kMargin || authored.z < size.z + 2 * kMargin)
            box->setCenter({mid.x, (top + bottom) * 0.5f, mid.z});
    }

    engine::SceneObject& wall = makeChild(root, kWallName);
    wall.setLayer(kWallLayer);
    auto* stop = wall.getComponent<engine::BoxCollider>();
    if (!stop) stop = &wall.addComponent<engine::BoxCollider>();
    stop->setSize(glm::max(size, Vector3(0.1f)));
    stop->setCenter(mid);

    // The zone on the ground: an authored marker is stretched to it, otherwise a pad is laid.
    const Vector3 zone(size.x + 2 * kMargin, 1, size.z + 2 * kMargin);
    bool marked = false;
    for (engine::SceneObject* m : markers) {
        if (!m) continue;
        engine::Transform& mt = m->transform();
        mt.setLocalPosition({mid.x, mt.localPosition().y, mid.z});
        mt.setLocalScale({zone.x, mt.localScale().y, zone.z});
        marked = true;
    }
    if (!marked) {
        const bool made = child(root, kPadName) == nullptr;
        engine::SceneObject& pad = makeChild(root, kPadName);
        pad.transform().setLocalPosition({mid.x, 0.04f, mid.z});
        pad.transform().setLocalScale({zone.x, 0.04f, zone.z});
        if (made) {
            pad.addComponent<engine::MeshFilter>().setSharedMesh(&engine::Mesh::primitive("cube"));
            auto& r = pad.addComponent<engine::MeshRenderer>();
            // The building's own material, lightened to a warm sand so that the pad reads as ground.
            if (auto* walls = root.getComponentInChildren<engine::MeshRenderer>(); walls && walls != &r)
                r.setSharedMaterial(walls->sharedMaterial());
            r.material().setColor(engine::Color(1.0f, 0.86f, 0.45f, 1.0f));
        }
    }
    // Hair growing under the walls would stand inside the building, out of the vehicle's reach.
    const engine::Bounds under(drawn.center, drawn.size() + Vector3(0.3f, 0, 0.3f));
    for (HairCut* tuft : engine::Runtime::current().findObjectsOfType<HairCut>(true)) {
        const Vector3 p = tuft->transform().position();
        if (p.x > under.min().x && p.x < under.max().x && p.z > under.min().z && p.z < under.max().z)
            tuft->sceneObject().setActive(false);
    }
    return drawn;
}

}  // namespace TriggerZone
