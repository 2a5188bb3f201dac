/*
 * Turns a JSON document into scene objects in two phases, and writes an object tree back into the
 * same form. createObjects, or repeated createObjectsStep calls, makes the objects and components,
 * records them by id in ids_ and queues their field values in pending_. applyFields must run after
 * that, so that a reference can name an object that stands later in the file. A template entry
 * becomes a nested document with its own id map, sharing one LoadCache with the document that
 * includes it.
 */
#include "engine/assets/SceneDocument.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ContentWarnings.h"
#include "engine/core/CoreAccess.h"
#include "engine/core/Transform.h"
#include "engine/platform/FileSystem.h"
#include "engine/reflect/Json.h"
#include "engine/reflect/TypeRegistry.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <unordered_map>

namespace engine {

// FNV-1a over the salt, a '#' and the decimal digits of the id, so the same salt and id give the
// same number in each run. The '#' keeps the two parts apart: salt "a1" with id 2 hashes "a1#2",
// while salt "a" with id 12 hashes "a#12".
std::int32_t stableIdFor(const std::string& salt, std::int64_t localId) {
    std::uint32_t h = 2166136261u;
    auto mix = [&](unsigned char c) {
        h ^= c;
        h *= 16777619u;
    };
    for (unsigned char c : salt) mix(c);
    mix('#');
    for (unsigned char c : std::to_string(localId)) mix(c);
    // Clearing the top bit keeps the result from being negative, and 0 is moved to 1 below, so the
    // range is 1 to 2147483647.
    std::int32_t id = static_cast<std::int32_t>(h & 0x7fffffffu);
    return id == 0 ? 1 : id;
}

namespace {

std::string objectLabel(const std::string& name, std::int64_t id) {
    return fmt::format("object '{0}' (id {1})", name, id);
}

// Resolves the references met while one document's fields are read. It keeps a reference to that
// document's id map and a pointer to the shared asset cache, so it must not outlive either.
class LocalContext : public ReadContext {
public:
    using AssetCache = std::unordered_map<std::string, Object*>;
    LocalContext(const std::map<std::int64_t, Object*>& ids, bool clone, AssetCache* assets)
        : ids_(ids), clone_(clone), assets_(assets) {}
    // Where the fields being read belong (the file, the object and component), for warnings;
    // put into words only when there is one.
    const std::string* file = nullptr;
    // Must be set whenever `file` is: warning() dereferences it without a test.
    const std::string* objectName = nullptr;
    std::int64_t objectId = 0;
    std::string_view kind;
    void warning(std::string_view field, const std::string& text) override {
        // A clone's document is written by the engine itself: nothing in it is the author's.
        if (clone_ || !file) return;
        ContentWarnings::report(*file, fmt::format("{0}, component '{1}'", objectLabel(*objectName, objectId), kind),
                                kind, field, text);
    }
    // Found assets are cached, failed lookups are not, so a path that gave nullptr is looked up
    // again at its next use.
    Object* resolveAsset(const std::string& path) override {
        if (!assets_) return ReadContext::resolveAsset(path);
        if (auto it = assets_->find(path); it != assets_->end()) return it->second;
        Object* found = ReadContext::resolveAsset(path);
        if (found) assets_->emplace(path, found);
        return found;
    }
    // The map holds this document's ids alone. Ids used inside a template are unknown to the file
    // that includes it; there, the entry's own id stands for the template's root.
    Object* resolveLocal(std::int64_t id) override {
        auto it = ids_.find(id);
        return it == ids_.end() ? nullptr : it->second;
    }
    Object* resolveInstanceId(InstanceId id) override {
        if (clone_) return Object::findById(id);  // a clone of objects of this run
        throw FieldError(
            "\"instanceID\" names an object of one run and cannot be used in content; refer to objects "
            "of the file with {\"$ref\": id} and to assets with {\"$asset\": path}");
    }

private:
    const std::map<std::int64_t, Object*>& ids_;
    bool clone_;
    AssetCache* assets_;
};

// `what` is the key named in the error text. A wrong length or a non-number throws, and the
// doubles are narrowed to float.
Vector3 readVector3(const Value& v, const char* what) {
    if (!v.isArray() || v.size() != 3)
        throw std::runtime_error(fmt::format("'{0}' must be an array of 3 numbers", what));
    Vector3 out;
    for (int i = 0; i < 3; ++i) {
        const Value& e = v.asArray()[i];
        if (!e.isNumber()) throw std::runtime_error(fmt::format("'{0}' must be an array of 3 numbers", what));
        out[i] = static_cast<float>(e.asDouble());
    }
    return out;
}

// The array length picks the form: four numbers are a quaternion, three are Euler angles.
Quaternion readRotation(const Value& v) {
    if (v.isArray() && v.size() == 4) {
        float f[4];
        for (int i = 0; i < 4; ++i) {
            const Value& e = v.asArray()[i];
            if (!e.isNumber())
                throw std::runtime_error("'rotation' must be 3 Euler angles or a quaternion [x, y, z, w]");
            f[i] = static_cast<float>(e.asDouble());
        }
        // The file's order is x, y, z, w but the constructor takes w first, hence f[3] in front.
        // Normalising accepts values that are not of unit length: [0, 0, 0, 2] becomes [0, 0, 0,
        // 1].
        return glm::normalize(Quaternion(f[3], f[0], f[1], f[2]));
    }
    if (v.isArray() && v.size() == 3) return math::euler(readVector3(v, "rotation"));
    throw std::runtime_error("'rotation' must be 3 Euler angles or a quaternion [x, y, z, w]");
}

}  // namespace

SceneDocument::SceneDocument(Value doc, std::string path)
    : SceneDocument(std::make_shared<const Value>(std::move(doc)), std::move(path)) {}

// Checks the outer shape up front: "objects" is an array of objects with unique integer ids. Later
// code reads e["id"].asInt() without a test because of this. The parsed value is shared, so
// several instances of one template can read the same copy. idSalt_ is initialised from path_, so
// path_ must stay declared before it in the class.
SceneDocument::SceneDocument(std::shared_ptr<const Value> doc, std::string path)
    : doc_(std::move(doc)), path_(std::move(path)), idSalt_(path_) {
    if (!doc_->isObject()) fail("document", "expected an object with an \"objects\" array");
    const Value* objects = doc_->find("objects");
    if (!objects || !objects->isArray()) fail("document", "expected an \"objects\" array");
    std::set<std::int64_t> seen;
    for (size_t i = 0; i < objects->size(); ++i) {
        const Value& e = objects->asArray()[i];
        if (!e.isObject()) fail(fmt::format("entry {0}", i), "expected an object");
        const Value* id = e.find("id");
        if (!id || !id->isInt()) fail(fmt::format("entry {0}", i), "\"id\" must be an integer");
        if (!seen.insert(id->asInt()).second)
            fail(fmt::format("entry {0}", i), fmt::format("duplicate id {0}", id->asInt()));
    }
}

// The clone flag makes field reading accept "instanceID" references and drop content warnings.
// `label` takes the place of a file path in error texts.
SceneDocument SceneDocument::forClone(Value doc, std::string label) {
    SceneDocument d(std::move(doc), std::move(label));
    d.clone_ = true;
    return d;
}

// created_ receives every plain object as it is made, children included, so this list is not
// limited to parentless objects. Objects made by templates come from the nested documents. Both
// lists grow during the build, so the answer also covers a build that threw halfway.
std::vector<SceneObject*> SceneDocument::createdRoots() const {
    std::vector<SceneObject*> out = created_;
    for (auto& n : nested_) {
        auto more = n->createdRoots();
        out.insert(out.end(), more.begin(), more.end());
    }
    return out;
}

// The normalised path is used for reading, for error texts and as the first id salt, so different
// spellings of one path give the same stable ids.
SceneDocument SceneDocument::fromFile(const std::string& assetPath) {
    const std::string norm = AssetDatabase::normalise(assetPath);
    if (norm.empty())
        throw std::runtime_error(fmt::format("{0}: not a path inside the assets folder", assetPath));
    return SceneDocument(readDocument(norm), norm);
}

// Returns the parsed file without building anything. A read error is rethrown with the path in
// front, so the message tells which file failed, even for a template deep inside a scene.
std::shared_ptr<const Value> SceneDocument::readDocument(const std::string& norm) {
    AssetDatabase& db = AssetDatabase::current();
    const auto file = db.fileOf(norm);
    std::error_code ec;
    if (!std::filesystem::exists(file, ec))
        throw std::runtime_error(fmt::format("{0}: file not found", norm));
    std::string text;
    try {
        text = FileSystem::readText(file);
    } catch (const std::exception& e) {
        throw std::runtime_error(fmt::format("{0}: {1}", norm, e.what()));
    }
    return std::make_shared<const Value>(json::parse(text, norm));
}

// Does not return: callers go on to use the value they have just tested, relying on the throw.
void SceneDocument::fail(const std::string& where, const std::string& what) const {
    throw std::runtime_error(fmt::format("{0}: {1}: {2}", path_, where, what));
}

// Links parents after all entries exist, so a child may stand before its parent in the file.
// `roots` first holds one object per entry; the filter for parentless ones therefore has to follow
// linkParents.
std::vector<SceneObject*> SceneDocument::createObjects(Scene& into, bool stableIds) {
    std::vector<SceneObject*> roots;
    std::map<std::int64_t, SceneObject*> withParent;
    for (const Value& e : (*doc_)["objects"].asArray()) createEntry(e, into, stableIds, roots, withParent);
    linkParents(into);
    std::vector<SceneObject*> out;
    for (SceneObject* r : roots)
        if (!r->parent()) out.push_back(r);
    return out;
}

// Does the creation in slices, keeping its place in stepNext_ between calls, and returns the
// progress. With 10 entries and maxEntries 4 the calls return 0.4, 0.8 and then 1, the last after
// linking the parents. A maxEntries of 0 counts as 1, so each call advances. A template entry
// counts as one, however many objects it makes. Stop calling at 1: another call would run
// linkParents again.
float SceneDocument::createObjectsStep(Scene& into, bool stableIds, size_t maxEntries) {
    const auto& entries = (*doc_)["objects"].asArray();
    std::map<std::int64_t, SceneObject*> withParent;
    const size_t end = std::min(entries.size(), stepNext_ + std::max<size_t>(maxEntries, 1));
    for (; stepNext_ < end; ++stepNext_)
        createEntry(entries[stepNext_], into, stableIds, stepRoots_, withParent);
    if (stepNext_ < entries.size()) return static_cast<float>(stepNext_) / static_cast<float>(entries.size());
    linkParents(into);
    return 1.0f;
}

void SceneDocument::linkParents(Scene& into) {
    // The parent links: checked as a whole first (linear in the number of objects, however deep
    // the chains), then made in file order, so children keep the file's order.
    std::map<std::int64_t, std::int64_t> parentOf;
    // An entry whose "parent" is missing or null stays out of parentOf and so remains a root of
    // this document.
    for (const Value& e : (*doc_)["objects"].asArray()) {
        const Value* p = e.find("parent");
        if (!p || p->isNull()) continue;
        const std::int64_t id = e["id"].asInt();
        SceneObject* child = static_cast<SceneObject*>(ids_.at(id));
        if (!p->isInt()) fail(objectLabel(child->name(), id), "\"parent\" must be an object id");
        // Components share the id map with objects, so a known id may still be a component; the
        // dynamic_cast turns that away.
        auto it = ids_.find(p->asInt());
        if (it == ids_.end() || !dynamic_cast<SceneObject*>(it->second))
            fail(objectLabel(child->name(), id),
                 fmt::format("parent {0} is not an object of this file", p->asInt()));
        if (p->asInt() == id) fail(objectLabel(child->name(), id), "an object cannot be its own parent");
        parentOf[id] = p->asInt();
    }
    // Example: 3 has parent 2, and 2 has parent 1, a root. The walk from 2 marks it -1, reaches 1
    // and stores depth 0, then sets 2 to depth 1. The walk from 3 stops at 2, takes over its depth
    // 1 and gives 3 depth 2. Stopping at known depths is what keeps the work linear.
    std::map<std::int64_t, int> depth;  // known depths; -1 while a chain is being followed
    std::vector<std::int64_t> chain;
    for (const auto& [start, firstParent] : parentOf) {
        chain.clear();
        std::int64_t at = start;
        int base = 0;
        while (true) {
            auto known = depth.find(at);
            if (known != depth.end()) {
                // Finished walks have replaced their -1 marks with real depths, so a -1 found here
                // belongs to the current walk: the chain has come back to itself.
                if (known->second < 0) {
                    SceneObject* o = static_cast<SceneObject*>(ids_.at(start));
                    fail(objectLabel(o->name(), start), "the parent links form a cycle");
                }
                base = known->second;
                break;
            }
            auto up = parentOf.find(at);
            if (up == parentOf.end()) {
                depth[at] = 0;
                break;
            }
            depth[at] = -1;
            chain.push_back(at);
            at = up->second;
        }
        // Runs backwards because the last object in the chain is the nearest to the root and each
        // depth builds on the one above it.
        for (size_t i = chain.size(); i-- > 0;) {
            depth[chain[i]] = ++base;
            // A root has depth 0, so an object exactly kMaxDepth links below it is still accepted.
            // Levels inside a template are not counted here, since its own document checks them.
            if (base > kMaxDepth) {
                SceneObject* o = static_cast<SceneObject*>(ids_.at(chain[i]));
                fail(objectLabel(o->name(), chain[i]),
                     fmt::format("the object is nested deeper than {0} levels", kMaxDepth));
            }
        }
    }
    for (const Value& e : (*doc_)["objects"].asArray()) {
        const std::int64_t id = e["id"].asInt();
        auto p = parentOf.find(id);
        if (p == parentOf.end()) continue;
        CoreAccess::linkWhileBuilding(*static_cast<SceneObject*>(ids_.at(id)),
                                      *static_cast<SceneObject*>(ids_.at(p->second)));
    }
    // Runs once after the last link rather than per link, and is skipped when no entry has a
    // parent.
    if (!parentOf.empty()) CoreAccess::dropLinkedRoots(into);
}

// Makes the object of one entry, either from a template or empty, then lays the entry's tag,
// layer, active state, placement and components over it. Component and transform fields are only
// queued, because the objects they refer to may not exist yet.
void SceneDocument::createEntry(const Value& e, Scene& into, bool stableIds, std::vector<SceneObject*>& roots,
                                std::map<std::int64_t, SceneObject*>& /*withParent*/) {
    const std::int64_t id = e["id"].asInt();
    std::string name = "GameObject";
    if (const Value* n = e.find("name")) {
        if (!n->isString()) fail(fmt::format("object id {0}", id), "\"name\" must be a text");
        name = n->asString();
    }
    // Put into words only for an error.
    auto label = [&] { return objectLabel(name, id); };
    SceneObject* obj = nullptr;
    try {
        if (const Value* t = e.find("template")) {
            if (!t->isString()) fail(label(), "\"template\" must be a path");
            AssetDatabase& db = AssetDatabase::current();
            const std::string includePath = AssetDatabase::normalise(t->asString());
            if (includePath.empty())
                fail(label(),
                     fmt::format("template '{0}' is not a path inside the assets folder", t->asString()));
            // Caught and passed to fail so that an include loop or too deep nesting is reported
            // with this file and object as well as the chain.
            try {
                db.beginInclude(includePath);
            } catch (const std::exception& ex) {
                fail(label(), ex.what());
            }
            // Declared after beginInclude has succeeded, so its destructor pairs with that call on
            // every way out, including the throws below. The include stays open while the nested
            // document builds, which is how inner templates see the whole chain.
            struct EndInclude {
                AssetDatabase& db;
                ~EndInclude() { db.endInclude(); }
            } endInclude{db};
            // Made at the first template and handed down to nested documents, so a template used
            // by many entries, at whatever level, is read and parsed once for this load.
            if (!cache_) cache_ = std::make_shared<LoadCache>();
            auto cached = cache_->templates.find(includePath);
            if (cached == cache_->templates.end())
                cached = cache_->templates.emplace(includePath, readDocument(includePath)).first;
            // Kept by this document from the start, so a failed build can undo what it made.
            nested_.push_back(std::unique_ptr<SceneDocument>(new SceneDocument(cached->second, includePath)));
            SceneDocument* nested = nested_.back().get();
            nested->cache_ = cache_;
            // Set before createObjects, which hashes it into stable ids. Each instance gets a salt
            // of its own: entry 7 of "scenes/a" using "templates/b" has "scenes/a#7>templates/b",
            // so two copies of one template do not share their salt.
            nested->idSalt_ = idSalt_ + '#' + std::to_string(id) + '>' + nested->path_;
            auto nestedRoots = nested->createObjects(into, stableIds);
            // The single root stands for this entry: its id, placement and parent link are those
            // of the whole instance.
            if (nestedRoots.size() != 1)
                fail(label(), fmt::format("template '{0}' must have exactly one root", t->asString()));
            obj = nestedRoots[0];
            // Without a "name" the template root keeps its own name instead of the default set
            // above.
            if (e.find("name")) obj->setName(name);
            if (const Value* f = e.find("fields")) {
                if (!f->isObject())
                    fail(label(), "\"fields\" of a template instance must map component types to fields");
                // Overrides are keyed by type name and go to the first component of that type; a
                // second one of the same type cannot be reached this way. A type the template
                // lacks is an error, not a new component.
                for (const auto& [typeName, fields] : f->members()) {
                    Component* target = nullptr;
                    for (auto& c : obj->components())
                        if (c->typeName() == typeName) {
                            target = c.get();
                            break;
                        }
                    if (!target) fail(label(), fmt::format("the template has no component '{0}'", typeName));
                    pending_.push_back({target, &fields, obj->name(), id, -1, typeName});
                }
            }
        } else {
            obj = &into.createObject(name);
            created_.push_back(obj);
        }
        if (const Value* tag = e.find("tag")) {
            if (!tag->isString()) fail(label(), "\"tag\" must be a text");
            obj->setTag(tag->asString());
        }
        if (const Value* layer = e.find("layer")) {
            if (!layer->isInt() || layer->asInt() < 0 || layer->asInt() > 31)
                fail(label(), "\"layer\" must be a layer number 0..31");
            obj->setLayer(static_cast<int>(layer->asInt()));
        }
        if (const Value* active = e.find("active")) {
            if (!active->isBool()) fail(label(), "\"active\" must be true or false");
            obj->setActive(active->asBool());
        }
        if (const Value* tr = e.find("transform")) {
            if (!tr->isObject()) fail(label(), "\"transform\" must be an object");
            const Value* type = tr->find("type");
            if (type) {
                if (!type->isString()) fail(label(), "\"transform\".\"type\" must be a type name");
                const TypeInfo* info = TypeRegistry::instance().find(type->asString());
                const TypeInfo* base = TypeRegistry::instance().find<Transform>();
                if (!info || !base || !info->isA(*base) || !info->canCreate())
                    fail(label(), fmt::format("unknown transform type '{0}'", type->asString()));
                // Skipped when the object already has this type, as a template root may. The swap
                // comes before the queued fields and `t` below, which take the address of the
                // transform the object has from then on.
                if (obj->transform().typeName() != type->asString()) {
                    std::unique_ptr<Object> made = info->create();
                    // The isA check above is what makes the static_cast valid; release() passes
                    // ownership straight to the new pointer.
                    obj->swapTransform(std::unique_ptr<Transform>(static_cast<Transform*>(made.release())),
                                       info->hooks());
                }
            }
            if (const Value* f = tr->find("fields"))
                pending_.push_back(
                    {&obj->transform(), f, name, id, -1, std::string(obj->transform().typeName())});
        }
        // These are local values, set before linkParents runs, so they end up relative to the
        // parent. A key that is absent leaves that part as it was, which for a template instance
        // is the template's own placement.
        Transform& t = obj->transform();
        try {
            if (const Value* p = e.find("position")) t.setLocalPosition(readVector3(*p, "position"));
            if (const Value* r = e.find("rotation")) t.setLocalRotation(readRotation(*r));
            if (const Value* s = e.find("scale")) t.setLocalScale(readVector3(*s, "scale"));
        } catch (const std::exception& ex) {
            fail(label(), ex.what());
        }
        if (const Value* comps = e.find("components")) {
            if (!comps->isArray()) fail(label(), "\"components\" must be an array");
            for (const Value& c : comps->asArray()) {
                if (!c.isObject()) fail(label(), "a component entry must be an object");
                const Value* type = c.find("type");
                if (!type || !type->isString()) fail(label(), "a component needs a \"type\"");
                Component* comp = nullptr;
                try {
                    comp = &addComponentByName(*obj, type->asString());
                } catch (const std::exception& ex) {
                    fail(label(), ex.what());
                }
                // -1 stands for a component without an id: it stays out of ids_, so no "$ref" can
                // name it, and it gets no stable id.
                std::int64_t cid = -1;
                if (const Value* ci = c.find("id")) {
                    if (!ci->isInt())
                        fail(label(),
                             fmt::format("component '{0}': \"id\" must be an integer", type->asString()));
                    cid = ci->asInt();
                    if (ids_.count(cid))
                        fail(label(), fmt::format("component '{0}': duplicate id {1}", type->asString(), cid));
                    ids_[cid] = comp;
                    if (stableIds) CoreAccess::deferStableId(into, *comp, stableIdFor(idSalt_, cid));
                }
                if (const Value* en = c.find("enabled")) {
                    if (!en->isBool())
                        fail(label(), fmt::format("component '{0}': \"enabled\" must be true or false",
                                                type->asString()));
                    comp->setEnabled(en->asBool());
                }
                if (const Value* f = c.find("fields")) {
                    if (!f->isObject())
                        fail(label(),
                             fmt::format("component '{0}': \"fields\" must be an object", type->asString()));
                    // `f` points into doc_, which this document holds, so the field values need no
                    // copy while they wait for applyFields.
                    pending_.push_back({comp, f, name, id, cid, type->asString()});
                }
            }
        }
    } catch (const std::runtime_error&) {
        throw;
    }
    // Checked after the components are in the map, so an object id that equals a component id,
    // even one of its own components, is caught. The constructor compared object ids with each
    // other only.
    if (ids_.count(id)) fail(label(), fmt::format("duplicate id {0}", id));
    ids_[id] = obj;
    if (stableIds) CoreAccess::deferStableId(into, *obj, stableIdFor(idSalt_, id));
    roots.push_back(obj);
}

// Call it once all objects are made. The queue is cleared after the last entry succeeds, so a
// second call then has nothing to apply.
void SceneDocument::applyFields() {
    // Templates go first so that the "fields" of an instance, queued in this document, are written
    // over the template's own values.
    for (auto& n : nested_) n->applyFields();
    // Documents of a load with templates share what their references resolved to.
    LocalContext ctx(ids_, clone_, cache_ ? &cache_->assets : nullptr);
    ctx.file = &path_;
    for (const Pending& p : pending_) {
        ctx.objectName = &p.objectName;
        ctx.objectId = p.objectId;
        ctx.kind = p.typeName;
        try {
            readFields(*p.component, *p.fields, ctx);
        } catch (const std::exception& ex) {
            fail(fmt::format("{0}, component '{1}'", objectLabel(p.objectName, p.objectId), p.typeName),
                 ex.what());
        }
    }
    pending_.clear();
}

namespace {
class TreeContext : public WriteContext {
public:
    std::map<const Object*, std::int64_t> ids;
    // nullopt tells the field writer that the object lies outside the tree being written.
    std::optional<std::int64_t> localIdOf(const Object* obj) override {
        auto it = ids.find(obj);
        if (it == ids.end()) return std::nullopt;
        return it->second;
    }
};
}  // namespace

// Writes the tree under `root` in the form the reading code above takes. An unregistered component
// type throws, so no document is returned with a component silently left out.
Value SceneDocument::write(const SceneObject& root) {
    TreeContext ctx;
    std::vector<const SceneObject*> order;
    root.visit([&](const SceneObject& o) {
        order.push_back(&o);
        return true;
    });
    // All ids are given out before any field is written, so a field can refer to an object that
    // comes later. A root with one component and a single child gets 1 for the root, 2 for the
    // component and 3 for the child. Transforms get no id, as they are written inside their
    // object's entry.
    std::int64_t next = 1;
    for (const SceneObject* o : order) {
        ctx.ids[o] = next++;
        for (auto& c : o->components())
            if (c.get() != &o->transform()) ctx.ids[c.get()] = next++;
    }
    Value objects = Value::array();
    for (const SceneObject* o : order) {
        Value e = Value::object();
        e.set("id", Value(static_cast<long long>(ctx.ids[o])));
        e.set("name", Value(o->name()));
        e.set("tag", Value(o->tag()));
        e.set("layer", Value(o->layer()));
        e.set("active", Value(o->activeSelf()));
        // The root's own parent is outside the document, so the key is left off and reading yields
        // a parentless root.
        if (o != &root && o->parent()) e.set("parent", Value(static_cast<long long>(ctx.ids[o->parent()])));
        const Transform& t = o->transform();
        if (t.typeName() != "Transform") {
            Value tr = Value::object();
            tr.set("type", Value(std::string(t.typeName())));
            tr.set("fields", writeFields(t, ctx));
            e.set("transform", tr);
        }
        // A context without ids is enough here, since vectors and rotations hold no references.
        WriteContext plain;
        e.set("position", FieldCodec<Vector3>::write(t.localPosition(), plain));
        e.set("rotation", FieldCodec<Quaternion>::write(t.localRotation(), plain));
        e.set("scale", FieldCodec<Vector3>::write(t.localScale(), plain));
        Value comps = Value::array();
        for (auto& c : o->components()) {
            // A destroyed component has used up an id but is not written. The gap is accepted when
            // reading, where ids must be unique but not consecutive, and looking up that id
            // locally gives nullptr.
            if (c.get() == &o->transform() || c->isDestroyed()) continue;
            if (!TypeRegistry::instance().typeOf(*c))
                throw std::runtime_error(
                    fmt::format("[engine::instantiate] component type '{0}' on '{1}' is not registered",
                                c->typeName(), o->name()));
            Value ce = Value::object();
            ce.set("type", Value(std::string(c->typeName())));
            ce.set("id", Value(static_cast<long long>(ctx.ids[c.get()])));
            ce.set("enabled", Value(c->enabled()));
            ce.set("fields", writeFields(*c, ctx));
            comps.push(std::move(ce));
        }
        e.set("components", std::move(comps));
        objects.push(std::move(e));
    }
    Value doc = Value::object();
    doc.set("objects", std::move(objects));
    return doc;
}

}  // namespace engine
