/*
 * Runs the scene loader, resource lookup and content checks against small JSON files in a
 * temporary folder and looks at the objects, log lines and errors that come out. Every test starts
 * from the fixture's two scenes, settings asset and template, and then adds or overwrites files as
 * it needs. A scene load is only a request until the runtime is ticked, so the tests ask, tick and
 * then look. Probe components record their awake and start calls through a global pointer to the
 * fixture's log. Broken scenes give an operation that is done but has no scene, with the message
 * going to the runtime's onLoadError.
 */
#include "engine/assets/ContentCheck.h"
#include "engine/assets/ContentWarnings.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Scenes.h"
#include "engine/core/Runtime.h"
#include "engine/reflect/TypeRegistry.h"
#include "tests/support/TestSupport.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <sys/stat.h>

using namespace engine;
using testing_support::TempDir;

namespace loading_test {

// Points at the log of the running fixture and is null outside one, which is why Probe tests it
// before writing.
std::vector<std::string>* g_log = nullptr;

// Has one field for each kind of value the loader must fill: a plain integer, a reference to an
// object and a reference to a component.
struct Probe : Component {
    int value = 0;
    Ref<SceneObject> other;
    Ref<Probe> peer;
    // The strings are the keys looked up under "fields" in the scene text; a key not listed here
    // is warned about and its value ignored.
    static void reflect(TypeBuilder<Probe>& t) {
        t.field("value", &Probe::value).field("other", &Probe::other).field("peer", &Probe::peer);
    }
    void awake() override {
        if (g_log) g_log->push_back(sceneObject().name() + ".awake");
    }
    void start() override {
        if (g_log) g_log->push_back(sceneObject().name() + ".start");
    }
};
// The scene texts name this type as plain "Probe", without the namespace.
ENGINE_TYPE(Probe, engine::Component)

struct Settings : Asset {
    int level = 0;
    static void reflect(TypeBuilder<Settings>& t) { t.field("level", &Settings::level); }
};
ENGINE_TYPE(Settings, engine::Asset)

const char* kSceneA = R"({"objects":[
  {"id":1,"name":"A","components":[{"type":"Probe","id":2,"fields":{"value":7,"other":{"$ref":3},"peer":{"$ref":3}}}]},
  {"id":3,"name":"B","parent":1,"tag":"Player","layer":14,"position":[1,2,3],"components":[{"type":"Probe","id":4}]},
  {"id":5,"name":"Off","active":false,"components":[{"type":"Probe"}]}
]})";
// Uses id 1 again although scene A has it too: ids have to be unique only within one file, and the
// additive test has both scenes loaded at once.
const char* kSceneB = R"({"objects":[{"id":1,"name":"C","components":[{"type":"Probe"}]}]})";

// Builds a fresh asset folder and runtime for each test, so files overwritten by one test are not
// seen by the next.
class SceneLoadingTest : public ::testing::Test {
protected:
    SceneLoadingTest() {
        // The list order gives the indexes: load(0) is A and load(1) is B. One path has the
        // extension and the other does not, so both spellings are covered.
        assets.write("build.json", R"({"scenes":["scenes/A","scenes/B.json"]})");
        assets.write("scenes/A.json", kSceneA);
        assets.write("scenes/B.json", kSceneB);
        assets.write("data/Settings.json", R"({"type":"Settings","fields":{"level":3}})");
        // The value 9 is what an instance shows when it overrides nothing, which the template
        // instance test relies on.
        assets.write(
            "templates/T.json",
            R"({"objects":[{"id":1,"name":"T","components":[{"type":"Probe","fields":{"value":9}}]}]})");
        RuntimeOptions o;
        o.assetsDir = assets.path();
        o.dataDir = data.path();
        // The files are written before the runtime is made, so it starts with a complete folder.
        rt = std::make_unique<Runtime>(o);
        g_log = &log;
    }
    ~SceneLoadingTest() override {
        // The runtime has to go first, by hand: members are destroyed in reverse order, so the
        // log, declared after it, would otherwise die while the runtime and its components still
        // existed.
        rt.reset();
        g_log = nullptr;
    }
    TempDir assets, data;
    std::unique_ptr<Runtime> rt;
    std::vector<std::string> log;
};

TEST_F(SceneLoadingTest, SingleLoadHappensAtEndOfFrameAndAwakesAllBeforeAnyStart) {
    auto op = Scenes::load(0);
    // The request alone changes nothing: no scene is counted until the tick below.
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(Scenes::sceneCount(), 0);
    rt->tick(1.0f / 60);
    ASSERT_TRUE(op->isDone());
    EXPECT_EQ(Scenes::activeScene()->name(), "A");
    // The first tick only awakes and the second starts. "Off" also carries a Probe, but its object
    // is inactive, so it appears in neither list.
    EXPECT_EQ(log, (std::vector<std::string>{"A.awake", "B.awake"}));
    rt->tick(1.0f / 60);
    EXPECT_EQ(log, (std::vector<std::string>{"A.awake", "B.awake", "A.start", "B.start"}));

    SceneObject* a = rt->find("A");
    ASSERT_NE(a, nullptr);
    auto* p = a->getComponent<Probe>();
    EXPECT_EQ(p->value, 7);
    // A refers to id 3, which comes later in the file, so this holds only if references are
    // resolved after the objects have been made.
    ASSERT_TRUE(p->other);
    EXPECT_EQ(p->other->name(), "B");
    EXPECT_EQ(p->peer.get(), p->other->getComponent<Probe>());  // an object id where a component is expected
    EXPECT_EQ(p->other->tag(), "Player");
    EXPECT_EQ(p->other->layer(), 14);
    EXPECT_EQ(p->other->transform().localPosition(), Vector3(1, 2, 3));
    EXPECT_EQ(p->other->parent(), a);
}

TEST_F(SceneLoadingTest, AuthoredObjectsKeepTheirIdentifierAcrossLoads) {
    Scenes::load(0);
    rt->tick(0.016f);
    const InstanceId first = rt->find("B")->instanceId();
    EXPECT_GT(first, 0);
    // Loading B in between removes the first copy of the object, so the last check compares two
    // separate loads and not one surviving object.
    Scenes::load(1);
    rt->tick(0.016f);
    Scenes::load(0);
    rt->tick(0.016f);
    EXPECT_EQ(rt->find("B")->instanceId(), first);
}

TEST_F(SceneLoadingTest, SingleLoadReplacesScenesButPersistentObjectsSurvive) {
    Scenes::load("A");
    rt->tick(0.016f);
    SceneObject* a = rt->find("A");
    a->setPersistent();
    // Taken before the second load, so the check afterwards asks the reference and not the raw
    // pointer whether the object still exists.
    Ref<SceneObject> keep(a);
    Scenes::load("B");
    rt->tick(0.016f);
    EXPECT_TRUE(keep);
    EXPECT_NE(rt->find("B"), nullptr);  // B is a child of A: it moved with it
    EXPECT_NE(rt->find("C"), nullptr);
    // Objects that outlive their scene do not keep it counted: A and B are still found, yet only
    // scene B is left.
    EXPECT_EQ(Scenes::sceneCount(), 1);
}

TEST_F(SceneLoadingTest, AdditiveLoadKeepsTheActiveSceneAndUnloadRemovesOne) {
    Scenes::load(0);
    rt->tick(0.016f);
    Scenes::load(1, LoadSceneMode::Additive);
    rt->tick(0.016f);
    EXPECT_EQ(Scenes::sceneCount(), 2);
    EXPECT_EQ(Scenes::activeScene()->name(), "A");
    // Unloading is a request as well, finished by the next tick.
    auto op = Scenes::unloadAsync("B");
    rt->tick(0.016f);
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(Scenes::sceneCount(), 1);
    EXPECT_EQ(rt->find("C"), nullptr);
}

TEST_F(SceneLoadingTest, AsyncLoadReportsProgressAndHoldsBackActivation) {
    auto op = Scenes::loadAsync(1);
    // Set before the first tick, or the scene could become active before the test holds it back.
    op->setAllowSceneActivation(false);
    // Starts below any possible progress, so the first comparison also passes at 0.
    float last = -1;
    for (int i = 0; i < 6; ++i) {
        rt->tick(0.016f);
        EXPECT_GE(op->progress(), last);
        last = op->progress();
    }
    EXPECT_FALSE(op->isDone());
    // A held load stops at 0.9 however many ticks follow; the last tenth is reached only with
    // activation.
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_EQ(rt->find("C"), nullptr);
    bool completed = false;
    // Registered while the load is still held, so the single tick after the release must both
    // finish it and call back.
    op->onCompleted([&](AsyncOperation&) { completed = true; });
    op->setAllowSceneActivation(true);
    rt->tick(0.016f);
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(completed);
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_NE(rt->find("C"), nullptr);
}

TEST_F(SceneLoadingTest, ALargeSceneLoadsOverSeveralFramesWithRisingProgress) {
    // 600 objects, each the child of the one before, the last pointing back at the first.
    std::string text = R"({"objects":[)";
    for (int i = 1; i <= 600; ++i) {
        if (i > 1) text += ",";
        // Doubled braces are fmt's escape for literal ones. For i = 2 the entry is
        // {"id":2,"name":"O2","parent":1,"components":[{"type":"Probe","fields":{"value":2}}]};
        // object 1 has no parent, and only object 600 gets the "other" reference.
        text += fmt::format(
            R"({{"id":{0},"name":"O{0}"{1},"components":[{{"type":"Probe","fields":{{"value":{0}{2}}}}}]}})",
            i, i > 1 ? fmt::format(R"(,"parent":{0})", i - 1) : "", i == 600 ? R"(,"other":{"$ref":1})" : "");
    }
    text += "]}";
    // The last argument lets the load spread over frames; the calls in other tests that leave it
    // out are done after one tick.
    auto op = Scenes::loadFromText(text, "scenes/Large", LoadSceneMode::Single, true);
    std::vector<float> seen;
    // The limit of 50 makes a load that never ends fail at the assertion below instead of hanging
    // the test.
    while (!op->isDone() && seen.size() < 50) {
        rt->tick(0.016f);
        seen.push_back(op->progress());
    }
    ASSERT_TRUE(op->isDone());
    // Read, five slices of objects, fields: seven frames, each further than the last.
    EXPECT_EQ(seen.size(), 7u);
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_GT(seen[i], seen[i - 1]);
    EXPECT_FLOAT_EQ(seen.back(), 1.0f);
    SceneObject* last = rt->find("O600");
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->parent()->name(), "O599");
    EXPECT_EQ(last->getComponent<loading_test::Probe>()->other.get(), rt->find("O1"));
}

TEST_F(SceneLoadingTest, SceneLoadedListenersHearEveryLoad) {
    std::vector<std::string> loaded;
    // Records names in the order heard, so the comparison below checks both that each load is
    // announced once and that an additive one is announced too.
    rt->addSceneLoadedListener([&](Scene& s, LoadSceneMode) { loaded.push_back(s.name()); });
    Scenes::load(0);
    rt->tick(0.016f);
    Scenes::load(1, LoadSceneMode::Additive);
    rt->tick(0.016f);
    EXPECT_EQ(loaded, (std::vector<std::string>{"A", "B"}));
}

TEST_F(SceneLoadingTest, DataAssetsAndTemplatesLoadOnceByPath) {
    auto* s = Resources::load<Settings>("data/Settings");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->level, 3);
    // The same pointer comes back with and without the extension, so both spellings must lead to
    // one cached asset.
    EXPECT_EQ(Resources::load<Settings>("data/Settings.json"), s);
    SceneObject* t = Resources::loadTemplate("templates/T");
    ASSERT_NE(t, nullptr);
    // The loaded template is a pattern to copy from and stays inactive.
    EXPECT_FALSE(t->activeInHierarchy());
    EXPECT_EQ(Resources::load("data/Missing"), nullptr);
    // Capturing starts after the missing file was asked for, so the one error counted belongs to
    // the path that leaves the asset folder. Both give null.
    LogCapture capture;
    EXPECT_EQ(Resources::load("../outside"), nullptr);
    EXPECT_EQ(capture.texts(LogLevel::Error).size(), 1u);
}

// Pairs a faulty scene text with a part of the message it must produce; the tests search for that
// part, so more text may stand around it.
struct BadCase {
    const char* text;
    const char* message;
};

TEST_F(SceneLoadingTest, BadContentNamesFileObjectAndField) {
    // Each case breaks one thing, from a field's type to the JSON itself. Entries without a usable
    // identity are named by position counted from 0, so "entry 1" is the second object.
    const BadCase cases[] = {
        {R"({"objects":[{"id":1,"name":"X","components":[{"type":"Probe","fields":{"value":"seven"}}]}]})",
         "bad.json: object 'X' (id 1), component 'Probe': field 'value': expected an integer, found a text"},
        {R"({"objects":[{"id":1,"name":"X","components":[{"type":"Nope"}]}]})",
         "bad.json: object 'X' (id 1): unknown component type 'Nope'"},
        {R"({"objects":[{"id":1,"name":"X","components":[{"type":"Probe","fields":{"other":{"$ref":9}}}]}]})",
         "bad.json: object 'X' (id 1), component 'Probe': field 'other': reference to a missing object (id "
         "9)"},
        {R"({"objects":[{"id":1,"name":"X","parent":5}]})",
         "bad.json: object 'X' (id 1): parent 5 is not an object of this file"},
        {R"({"objects":[{"id":1},{"id":1}]})", "bad.json: entry 1: duplicate id 1"},
        {R"({"objects":[{"id":1,"template":"templates/Missing"}]})", "templates/Missing: file not found"},
        {R"({"objects":)", "bad.json: malformed JSON"},
    };
    for (const BadCase& c : cases) {
        LogCapture capture;
        std::string reported;
        // Set anew for each case, because the callback holds a reference to that round's own
        // string.
        rt->onLoadError = [&](const std::string& m) { reported = m; };
        auto op = Scenes::loadFromText(c.text, "bad.json");
        rt->tick(0.016f);
        EXPECT_TRUE(op->isDone());
        // A failed load still counts as done, so a caller has to look at the scene to tell failure
        // from success.
        EXPECT_EQ(op->scene(), nullptr);
        EXPECT_NE(reported.find(c.message), std::string::npos) << reported;
    }
}

// Mistakes that still load: a field the component or asset does not have, a "$ref" to a component
// where an object is meant. Each is warned about once per file and field, however many instances
// a template has, with the file, object, component and field; checkContent lists them. A UTF-8
// byte-order mark in front of a file is no mistake.
TEST_F(SceneLoadingTest, ContentMistakesThatLoadAreWarnedOncePerFileAndField) {
    // The byte-order mark has its own literal because a raw string would keep the escapes as plain
    // characters.
    assets.write("templates/W.json",
                 "\xEF\xBB\xBF" R"({"objects":[{"id":1,"name":"W","components":[{"type":"Probe","fields":)"
                 R"({"value":1,"noSuchField":3}}]}]})");
    assets.write("data/Odd.json", R"({"type":"Settings","fields":{"level":1,"levle":2}})");
    // W is used twice but may warn only once. In X, "other" names component 6 and falls back to
    // its object Y, while "peer" wants a component and is correct with the same id.
    const char* scene = R"({"objects":[
      {"id":1,"template":"templates/W"},{"id":2,"template":"templates/W"},
      {"id":3,"name":"X","components":[{"type":"Probe","id":4,"fields":{"other":{"$ref":6},"peer":{"$ref":6}}}]},
      {"id":5,"name":"Y","components":[{"type":"Probe","id":6,"fields":{"other":{"$ref":5}}}]}]})";
    // Has to exist before the load, since the template's warning comes while the scene is being
    // built.
    LogCapture capture;
    auto op = Scenes::loadFromText(scene, "scenes/W.json");
    rt->tick(0.016f);
    ASSERT_TRUE(op->isDone());
    ASSERT_NE(op->scene(), nullptr) << op->error();
    ASSERT_NE(Resources::load<Settings>("data/Odd"), nullptr);
    EXPECT_EQ(Resources::load<Settings>("data/Odd")->level, 1);
    const std::vector<std::string> expected = {
        "[Content] templates/W: object 'W' (id 1), component 'Probe', field 'noSuchField': Probe has no field "
        "'noSuchField'; the value is ignored",
        "[Content] scenes/W.json: object 'X' (id 3), component 'Probe', field 'other': \"$ref\" names a Probe where "
        "a SceneObject is expected; its object 'Y' is used",
        "[Content] data/Odd: asset 'Settings', field 'levle': Settings has no field 'levle'; the value is ignored",
    };
    // The order matters too: the template's mistake is met first, then the scene's reference, then
    // the asset loaded afterwards.
    EXPECT_EQ(capture.texts(LogLevel::Warning), expected);
    EXPECT_EQ(ContentWarnings::all(), expected);
    EXPECT_TRUE(capture.texts(LogLevel::Error).empty());
    // The whole folder: the two files of the fixture above that are read by path, again once each.
    const auto problems = checkContent();
    // The scene's warning is still expected here although its text was never written to the
    // folder, so the result also keeps what earlier loads recorded.
    EXPECT_EQ(problems, expected);
}

TEST_F(SceneLoadingTest, TemplatesThatIncludeThemselvesAreReportedWithTheChain) {
    // Makes a file whose second object, a child of the first, is an instance of the other
    // template.
    auto includes = [](const char* name, const char* other) {
        return fmt::format(
            R"({{"objects":[{{"id":1,"name":"{0}"}},{{"id":2,"parent":1,"template":"{1}"}}]}})", name, other);
    };
    assets.write("templates/Self.json", includes("Self", "templates/Self"));
    assets.write("templates/A.json", includes("A", "templates/B"));
    // Spelt differently on purpose: the cycle must still be found, and the chain reported as plain
    // "templates/A", so paths are brought to one form before they are compared.
    assets.write("templates/B.json", includes("B", "./templates/A.json"));
    // A chain deeper than any level needs, without a cycle.
    for (int i = 0; i < 40; ++i)
        assets.write(fmt::format("templates/D{0}.json", i),
                     includes("D", fmt::format("templates/D{0}", i + 1).c_str()));
    // Ends the chain: D0 to D39 each include the next one, which makes 41 files in a row, past the
    // limit of 32.
    assets.write("templates/D40.json", R"({"objects":[{"id":1,"name":"End"}]})");
    const BadCase cases[] = {
        {R"({"objects":[{"id":1,"name":"X","template":"templates/Self"}]})",
         "templates/Self: the template contains itself (templates/Self -> templates/Self)"},
        {R"({"objects":[{"id":1,"name":"X","template":"templates/A"}]})",
         "templates/A: the template contains itself (templates/A -> templates/B -> templates/A)"},
        {R"({"objects":[{"id":1,"name":"X","template":"templates/D0"}]})",
         "templates are nested more than 32 deep"},
    };
    for (const BadCase& c : cases) {
        std::string reported;
        rt->onLoadError = [&](const std::string& m) { reported = m; };
        LogCapture capture;
        auto op = Scenes::loadFromText(c.text, "bad.json");
        rt->tick(0.016f);
        EXPECT_EQ(op->scene(), nullptr);
        EXPECT_NE(reported.find(c.message), std::string::npos) << reported;
    }
    // The same files reached through the asset database.
    EXPECT_THROW(
        {
            try {
                (void)Resources::loadTemplate("templates/A");
            } catch (const std::runtime_error& e) {
                EXPECT_NE(std::string(e.what()).find("templates/A -> templates/B -> templates/A"),
                          std::string::npos)
                    << e.what();
                // Thrown on after its text has been checked, because EXPECT_THROW passes only if
                // the exception leaves the block.
                throw;
            }
        },
        std::runtime_error);
    // A template included twice side by side is no cycle.
    assets.write("templates/Pair.json",
                 R"({"objects":[{"id":1,"name":"P"},{"id":2,"parent":1,"template":"templates/T"},)"
                 R"({"id":3,"parent":1,"template":"templates/T"}]})");
    // T occurs twice here but never inside itself, so the check must look at the chain being
    // opened and not at every template seen so far.
    EXPECT_NE(Resources::loadTemplate("templates/Pair"), nullptr);
}

TEST_F(SceneLoadingTest, ContentThatIsNotARegularFileIsRefusedWithoutBlocking) {
    // Opening a FIFO for reading normally waits for a writer, and none ever comes here, so a
    // loader that simply opened it would hang.
    ASSERT_EQ(::mkfifo((assets.path() / "templates/Fifo.json").c_str(), 0644), 0);
    const BadCase cases[] = {
        {R"({"objects":[{"id":1,"template":"templates/Fifo"}]})", "templates/Fifo: [FileSystem::readText]"},
    };
    for (const BadCase& c : cases) {
        std::string reported;
        rt->onLoadError = [&](const std::string& m) { reported = m; };
        LogCapture capture;
        auto op = Scenes::loadFromText(c.text, "bad.json");
        rt->tick(0.016f);
        EXPECT_EQ(op->scene(), nullptr);
        EXPECT_NE(reported.find(c.message), std::string::npos) << reported;
        EXPECT_NE(reported.find("a FIFO"), std::string::npos) << reported;
    }
    // Unlike a missing file, which gives null, a file of the wrong kind throws when asked for
    // directly.
    EXPECT_THROW((void)Resources::load("templates/Fifo"), std::runtime_error);
}

TEST_F(SceneLoadingTest, MalformedBuildListIsReported) {
    assets.write("build.json", R"({"scenes":[3]})");
    RuntimeOptions o;
    o.assetsDir = assets.path();
    Runtime other(o);
    // The number 3 stands where a scene path belongs. The error must come when the list is asked
    // for: the runtime is made outside this check, so a throw from there would fail the test.
    EXPECT_THROW(Scenes::buildList(), std::runtime_error);
}

}  // namespace loading_test

namespace loading_test {

// Instances of one template share its parsed text within a load and change nothing of each
// other; the next load reads the file again.
TEST_F(SceneLoadingTest, TemplateInstancesOfOneLoadEachGetTheirOwnObjectsAndTheNextLoadRereadsTheFile) {
    // Overrides are grouped under the component's type name. The first and third instances set a
    // value and the second sets none; the third also spells the path with its extension.
    assets.write("scenes/A.json", R"({"objects":[
      {"id":1,"template":"templates/T","name":"first","fields":{"Probe":{"value":1}}},
      {"id":2,"template":"templates/T","name":"second"},
      {"id":3,"template":"templates/T.json","name":"third","fields":{"Probe":{"value":3}}}
    ]})");
    Scenes::load(0);
    rt->tick(1.0f / 60);
    std::vector<Probe*> probes;
    for (const char* name : {"first", "second", "third"}) {
        SceneObject* o = rt->find(name);
        ASSERT_NE(o, nullptr) << name;
        probes.push_back(o->getComponent<Probe>());
    }
    EXPECT_EQ(probes[0]->value, 1);
    // Lies between two overridden instances and still has the template's 9, so their values did
    // not leak into the shared text.
    EXPECT_EQ(probes[1]->value, 9);
    EXPECT_EQ(probes[2]->value, 3);
    // Both objects come from id 1 of the same template file, yet each needs an identifier of its
    // own.
    EXPECT_NE(rt->find("first")->instanceId(), rt->find("second")->instanceId());
    assets.write(
        "templates/T.json",
        R"({"objects":[{"id":1,"name":"T","components":[{"type":"Probe","fields":{"value":5}}]}]})");
    Scenes::load(0);
    rt->tick(1.0f / 60);
    ASSERT_NE(rt->find("second"), nullptr);
    // Looked up again because the pointers in probes belong to the scene just replaced. A 9 here
    // would mean that the old text had been kept across loads.
    EXPECT_EQ(rt->find("second")->getComponent<Probe>()->value, 5);
}

}  // namespace loading_test
