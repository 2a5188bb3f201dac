#include "engine/core/Object.h"

#include "engine/core/Runtime.h"
#include "engine/core/TypeNames.h"

#include <fmt/format.h>

#include <typeinfo>
#include <unordered_map>

namespace engine {
namespace {
struct Registry {
    std::unordered_map<InstanceId, Object*> live;
    InstanceId nextRuntimeId = -1;  // objects made at run time count down; authored ids are positive
};
Registry& registry() {
    static Registry r;
    return r;
}
}  // namespace

Object::Object() : liveness_(std::make_shared<detail::Liveness>()) {
    liveness_->target = this;
    auto& r = registry();
    do {
        id_ = r.nextRuntimeId--;
        if (r.nextRuntimeId >= 0) r.nextRuntimeId = -1;
    } while (r.live.count(id_));
    r.live.emplace(id_, this);
}

Object::~Object() {
    auto& r = registry();
    auto it = r.live.find(id_);
    if (it != r.live.end() && it->second == this) r.live.erase(it);
    liveness_->target = nullptr;
}

std::string_view Object::typeName() const { return TypeNames::of(typeid(*this)); }

Object* Object::findById(InstanceId id) {
    auto& r = registry();
    auto it = r.live.find(id);
    return it == r.live.end() || it->second->isDestroyed() ? nullptr : it->second;
}

bool Object::assignStableId(InstanceId id) {
    if (id == id_) return true;
    auto& r = registry();
    auto it = r.live.find(id);
    if (it != r.live.end() && !it->second->isDestroyed()) return false;
    r.live.erase(id_);
    id_ = id;
    r.live[id] = this;
    return true;
}

std::string Object::toString() const { return fmt::format("{0} ({1})", name_, typeName()); }

void Object::markDestroyed() {
    if (isDestroyed()) return;
    onObjectDestroyed();
    liveness_->target = nullptr;
    auto& r = registry();
    auto it = r.live.find(id_);
    if (it != r.live.end() && it->second == this) r.live.erase(it);
}

void destroy(Object* obj, float delaySeconds) {
    if (!obj || obj->isDestroyed()) return;
    if (Runtime* rt = Runtime::currentOrNull()) {
        rt->destroyLater(*obj, delaySeconds);
    } else {
        Log::error("[engine::destroy] no runtime is running");
    }
}

void destroyImmediate(Object* obj) {
    if (!obj || obj->isDestroyed()) return;
    if (Runtime* rt = Runtime::currentOrNull()) {
        rt->destroyNow(*obj);
    } else {
        Log::error("[engine::destroyImmediate] no runtime is running");
    }
}

}  // namespace engine
