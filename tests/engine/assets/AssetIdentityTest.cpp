// Identity of authored and run-time objects across reloads and launches, the template cache, and
// the asset links when several runtimes exist.
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/Instantiate.h"
#include "engine/assets/Resources.h"
#include "engine/assets/SceneDocument.h"
#include "engine/assets/Scenes.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/reflect/Json.h"
#include "engine/reflect/TypeRegistry.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace engine;
using testing_support::TempDir;

namespace asset_identity {

// Carries one plain field and one reference of each kind, to a scene object and to an asset. The
// names given to the builder are the keys the JSON texts below use, so both must change together.
struct IdProbe : Component {
    int value = 0;
    Ref<SceneObject> target;
    Ref<Object> asset;
    static void reflect(TypeBuilder<IdProbe>& t) {
        t.field("value", &IdProbe::value).field("target", &IdProbe::target).field("asset", &IdProbe::asset);
    }
};
ENGINE_TYPE(IdProbe, engine::Component)

struct IdSettings : Asset {
    int level = 0;
    static void reflect(TypeBuilder<IdSettings>& t) { t.field("level", &IdSettings::level); }
};
ENGINE_TYPE(IdSettings, engine::Asset)

const char* kLevel = R"({"objects":[
  {"id":1,"name":"Tuft","components":[{"type":"IdProbe","id":2}]},
  {"id":3,"name":"Piece","parent":1,"components":[{"type":"IdProbe","id":4}]}
]})";

// The member order matters: rt is declared after the two directories and so is destroyed before
// them, which keeps the files in place for as long as the runtime lives.
class AssetIdentityTest : public ::testing::Test {
protected:
    AssetIdentityTest() {
        // The one entry gives the level build index 0, which the tests pass to Scenes::load.
        assets.write("build.json", R"({"scenes":["scenes/Level"]})");
        assets.write("scenes/Level.json", kLevel);
        assets.write("data/IdSettings.json", R"({"type":"IdSettings","fields":{"level":3}})");
        assets.write("templates/Good.json",
                     R"({"objects":[{"id":1,"name":"Good","components":[{"type":"IdProbe","fields":{"value":5}}]}]})");
        // The value is a text where IdProbe has an int, so reading the field fails after the
        // object has been begun.
        assets.write("templates/Broken.json",
                     R"({"objects":[{"id":1,"name":"Broken","components":[{"type":"IdProbe","fields":{"value":"five"}}]}]})");
        rt = makeRuntime();
    }
    // Points each runtime at the same two directories. A second call can therefore stand for the
    // next launch or for a runtime living beside the first. The caller owns the result; rt is left
    // alone.
    std::unique_ptr<Runtime> makeRuntime() {
        RuntimeOptions o;
        o.assetsDir = assets.path();
        o.dataDir = data.path();
        return std::make_unique<Runtime>(o);
    }
    // The authored identifiers of the level's objects and components, by object name.
    std::vector<InstanceId> levelIds() const {
        // The order is Tuft, its IdProbe, Piece, its IdProbe. If either object is missing the list
        // comes back empty, which the size check of 4 in the caller catches before the ids are
        // compared.
        std::vector<InstanceId> out;
        for (const char* name : {"Tuft", "Piece"}) {
            SceneObject* o = rt->find(name);
            if (!o) return {};
            out.push_back(o->instanceId());
            out.push_back(o->getComponent<IdProbe>()->instanceId());
        }
        return out;
    }
    TempDir assets, data;
    std::unique_ptr<Runtime> rt;
};

TEST_F(AssetIdentityTest, ReloadingTheSceneThatIsLoadedKeepsItsAuthoredIds) {
    Scenes::load(0);
    rt->tick(0.016f);
    const auto first = levelIds();
    ASSERT_EQ(first.size(), 4u);
    for (InstanceId id : first) EXPECT_GT(id, 0);
    // A retry: the same scene again, synchronously and then built over several frames while the
    // old copy still runs (it keeps its ids until it is replaced).
    Scenes::load(0);
    rt->tick(0.016f);
    EXPECT_EQ(levelIds(), first);
    SceneObject* old = rt->find("Tuft");
    auto op = Scenes::loadAsync(0);
    rt->tick(0.016f);
    // After one frame the asynchronous load is still under way, so Tuft's id has to lead to the
    // running copy and not to the one being built.
    EXPECT_EQ(Object::findById(first[0]), old);
    // The cap of five more frames turns a load that never finishes into a failed assertion instead
    // of an endless loop.
    for (int i = 0; i < 5 && !op->isDone(); ++i) rt->tick(0.016f);
    ASSERT_TRUE(op->isDone());
    EXPECT_EQ(levelIds(), first);
    // The old pointer serves just for comparing addresses here. Its object has been replaced, so
    // it must not be dereferenced.
    EXPECT_NE(Object::findById(first[0]), old);
    EXPECT_EQ(Object::findById(first[0]), rt->find("Tuft"));
}

TEST_F(AssetIdentityTest, SavedIdsResolveAtTheNextLaunchOnlyForAuthoredObjects) {
    Scenes::load(0);
    rt->tick(0.016f);
    SceneObject& made = rt->createObject("made at run time");
    IdProbe& holder = made.addComponent<IdProbe>();
    holder.target.reset(rt->find("Piece"));
    // The text is a snapshot, taken before target is pointed elsewhere two lines on. One holder
    // can thus supply both the authored and the run-time case.
    const std::string savedAuthored = json::write(writeFields(holder));
    holder.target.reset(&made);
    const std::string savedRunTime = json::write(writeFields(holder));
    // Makes sure the run-time reference really was written. Without this, the empty target after
    // reading could come from a text that held no reference at all.
    ASSERT_NE(savedRunTime.find("instanceID"), std::string::npos);

    // The next launch makes the same objects in the same order: the run-time id is taken again.
    rt.reset();
    // The old runtime is reset first so that the two do not overlap. Assigning alone would
    // construct the new one while the old one was still alive.
    rt = makeRuntime();
    Scenes::load(0);
    rt->tick(0.016f);
    SceneObject& again = rt->createObject("made at run time");
    IdProbe& reader = again.addComponent<IdProbe>();
    readFields(reader, json::parse(savedAuthored));
    EXPECT_EQ(reader.target.get(), rt->find("Piece"));
    readFields(reader, json::parse(savedRunTime));
    // The previous read left target on Piece, so an empty target also shows that a refused
    // reference clears the field instead of keeping its former value.
    EXPECT_FALSE(reader.target);
    // Within the run as well: a file never binds a run-time object.
    IdProbe& sameRun = rt->createObject("other").addComponent<IdProbe>();
    sameRun.target.reset(&again);
    // Here the written value is handed over directly, and its object is alive in this same
    // runtime. The reference is refused all the same, so the rule lies in reading fields, not in
    // whether the id can be found.
    readFields(reader, writeFields(sameRun));
    EXPECT_FALSE(reader.target);
    // A clone made in the run keeps references to run-time objects outside it.
    IdProbe& clone = instantiate(sameRun);
    EXPECT_EQ(clone.target.get(), &again);
}

TEST_F(AssetIdentityTest, ContentCannotNameObjectsByRunTimeId) {
    std::vector<std::string> errors;
    rt->onLoadError = [&](const std::string& e) { errors.push_back(e); };
    Scenes::loadFromText(
        R"({"objects":[{"id":1,"name":"X","components":[{"type":"IdProbe","fields":{"target":{"instanceID":-3}}}]}]})",
        "scenes/Hostile");
    rt->tick(0.016f);
    // A failed load is reported once through the handler and does not throw out of tick.
    ASSERT_EQ(errors.size(), 1u);
    for (const char* part : {"scenes/Hostile", "'target'", "instanceID"})
        EXPECT_NE(errors[0].find(part), std::string::npos) << errors[0];
    // The object entry itself is valid; one bad field is enough to keep the whole scene out.
    EXPECT_EQ(rt->find("X"), nullptr);
}

TEST_F(AssetIdentityTest, TemplatesAreCachedOnlyWhenCompleteAndCannotBeDestroyed) {
    // The second attempt is the one that tests the cache: had the first failure left its partial
    // template there, this call would return it instead of throwing again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            (void)Resources::loadTemplate("templates/Broken");
            FAIL() << "attempt " << attempt << " handed out a half-built template";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("'value'"), std::string::npos) << e.what();
        }
    }
    SceneObject* good = Resources::loadTemplate("templates/Good");
    ASSERT_NE(good, nullptr);
    LogCapture log;
    // Covers immediate and deferred destruction, on the object and on its component. The tick
    // gives the deferred request its chance to take effect, and each of the two calls must log one
    // refusal.
    destroyImmediate(good);
    destroy(good->getComponent<IdProbe>());
    rt->tick(0.016f);
    EXPECT_EQ(log.countContaining("template prototype owned by the asset database"), 2);
    ASSERT_FALSE(good->isDestroyed());
    EXPECT_EQ(Resources::loadTemplate("templates/Good"), good);
    EXPECT_EQ(instantiate(*good).getComponent<IdProbe>()->value, 5);
}

TEST_F(AssetIdentityTest, AssetLinksFollowTheCurrentRuntimeWhateverOrderRuntimesEnd) {
    (void)AssetDatabase::current();
    auto second = makeRuntime();  // current now
    (void)AssetDatabase::current();
    auto third = makeRuntime();
    IdProbe* p = &third->createObject("p").addComponent<IdProbe>();
    // Three runtimes exist, made in the order rt, second, third. Ending the middle one and then
    // the oldest must leave links resolving through third, the survivor.
    second.reset();
    rt.reset();  // the oldest ends after the one made after it
    readFields(*p, json::parse(R"({"asset":{"$asset":"data/IdSettings"}})"));
    ASSERT_TRUE(p->asset);
    // The unchecked cast relies on the file declaring its type as IdSettings.
    EXPECT_EQ(static_cast<IdSettings*>(p->asset.get())->level, 3);
    third.reset();
}

TEST_F(AssetIdentityTest, ParentChainsDeeperThanTheLimitAreRefusedNamingTheFile) {
    // Builds depth + 1 objects, each the child of the one before. For depth 2 these are n0, n1
    // under 0 and n2 under 1, so the last has exactly depth ancestors.
    auto chain = [](int depth) {
        std::string text = R"({"objects":[{"id":0,"name":"n0"})";
        for (int i = 1; i <= depth; ++i)
            text += ",{\"id\":" + std::to_string(i) + ",\"name\":\"n" + std::to_string(i) +
                    "\",\"parent\":" + std::to_string(i - 1) + "}";
        return text + "]}";
    };
    std::vector<std::string> errors;
    rt->onLoadError = [&](const std::string& e) { errors.push_back(e); };
    // The limit is inclusive: an object with kMaxDepth ancestors still loads, and one more is
    // refused.
    Scenes::loadFromText(chain(SceneDocument::kMaxDepth), "scenes/Deep");
    rt->tick(0.016f);
    EXPECT_TRUE(errors.empty());
    // Looks for the deepest object, since a chain cut short would also leave the error list empty.
    ASSERT_NE(rt->find("n" + std::to_string(SceneDocument::kMaxDepth)), nullptr);
    Scenes::loadFromText(chain(SceneDocument::kMaxDepth + 1), "scenes/TooDeep");
    rt->tick(0.016f);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("scenes/TooDeep"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("deeper than"), std::string::npos) << errors[0];
    // A cycle is named as one, however long.
    Scenes::loadFromText(R"({"objects":[{"id":1,"parent":3},{"id":2,"parent":1},{"id":3,"parent":2}]})",
                         "scenes/Loop");
    rt->tick(0.016f);
    // The list still holds the message for the deep chain, so the cycle's message is the second,
    // at index 1.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[1].find("cycle"), std::string::npos) << errors[1];
}

}  // namespace asset_identity
