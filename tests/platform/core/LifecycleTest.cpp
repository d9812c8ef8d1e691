/*
 * Checks the order in which the engine calls component steps and what happens to objects on
 * activation, destruction, cloning and scene loads. Recorder components append their steps to one
 * shared journal, which tests compare with an expected list. Scenes are registered before they are
 * loaded by name, and a harness then advances the frames. Other tests watch object references,
 * captured log lines or singleton instances instead.
 */
#include "platform/core/Prefabs.h"
#include "platform/core/Singleton.h"
#include "support/EngineHarness.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace updraft;
using updraft::test::EngineHarness;
using updraft::test::LogCapture;

namespace {

// Records every lifecycle step it receives as "<name>.<step>".
struct Recorder : Component {
    // Null until addRecorder sets it, so a step that arrives before then leaves no entry.
    std::vector<std::string>* journal = nullptr;
    std::string label;
    void note(const char* step) {
        if (journal) journal->push_back(label + "." + step);
    }
    void awake() override { note("awake"); }
    void onEnable() override { note("onEnable"); }
    void start() override { note("start"); }
    void fixedUpdate() override { note("fixedUpdate"); }
    void update() override { note("update"); }
    void lateUpdate() override { note("lateUpdate"); }
    void onDisable() override { note("onDisable"); }
    void onDestroy() override { note("onDestroy"); }
};

// Lives at file scope so that scene builders can reach it without a capture and components can
// still write to it while the harness is torn down.
std::vector<std::string> journal;

// The journal and label are filled in after addComponent returns. Inside a build, awake runs later
// and sees both.
Recorder& addRecorder(GameObject& object, std::string label) {
    auto& r = object.addComponent<Recorder>();
    r.journal = &journal;
    r.label = std::move(label);
    return r;
}

std::vector<std::string> stepsOf(const std::string& label) {
    std::vector<std::string> out;
    for (auto& entry : journal)
        if (entry.rfind(label + ".", 0) == 0) out.push_back(entry.substr(label.size() + 1));
    return out;
}

class Lifecycle : public ::testing::Test {
protected:
    // Removes entries left by an earlier test, including those written as its engine shut down.
    void SetUp() override { journal.clear(); }
};

TEST_F(Lifecycle, sceneBuildAwakesEverythingBeforeAnyStartAndStartsBeforeFirstUpdate) {
    SceneManager::registerScene("LifecycleScene", [](Scene&) {
        auto& a = GameObject::create("A");
        auto& ra = addRecorder(a, "a");
        ra.label = "a"; // fields set after addComponent are in place when awake runs
        addRecorder(GameObject::create("B"), "b");
        journal.push_back("built");
    });
    // The constructor loads the named scene, so the scene has to be registered before this line.
    EngineHarness h("LifecycleScene");
    // "built" comes first because awake is held back until the builder returns. After that each
    // object gets awake and onEnable together before the next object's turn.
    std::vector<std::string> expectedBuild = {"built", "a.awake", "a.onEnable", "b.awake", "b.onEnable"};
    EXPECT_EQ(journal, expectedBuild);

    h.step();
    // Skips the five build entries checked above.
    std::vector<std::string> firstFrame(journal.begin() + 5, journal.end());
    // Frame 1 of 1/60 s has no fixed step yet (0.0167 < 0.02).
    std::vector<std::string> expectedFrame = {"a.start",  "b.start",      "a.update",
                                              "b.update", "a.lateUpdate", "b.lateUpdate"};
    EXPECT_EQ(firstFrame, expectedFrame);
}

TEST_F(Lifecycle, fixedStepsFollowGameTimeInWholeTicks) {
    EngineHarness h;
    addRecorder(h.object("A"), "a");
    h.step(600); // ten seconds of 1/60 s frames: exactly 500 steps of 0.02 s
    auto steps = stepsOf("a");
    // A result of 499 or 501 would show that rounding drift from adding 1/60 s 600 times had
    // leaked into the tick count.
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "fixedUpdate"), 500);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "update"), 600);
}

TEST_F(Lifecycle, timeScaleZeroStopsFixedStepsButNotUpdates) {
    EngineHarness h;
    addRecorder(h.object("A"), "a");
    Time::setTimeScale(0);
    h.step(120);
    auto steps = stepsOf("a");
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "fixedUpdate"), 0);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "update"), 120);
    // Game time must be exactly 0, while 120 frames of 1/60 s still add 2 s of real time.
    EXPECT_DOUBLE_EQ(Time::time(), 0.0);
    EXPECT_NEAR(Time::realtimeSinceStartup(), 2.0, 1e-9);
}

TEST_F(Lifecycle, inactiveObjectsAndDisabledComponentsGetNoSteps) {
    EngineHarness h;
    h.engine().beginBuild(); // as a scene builder does: awake once the values are set
    auto& inactive = h.object("Inactive");
    // Switched off while the build is still open, so this object has never been active when
    // endBuild runs the pending awakes.
    inactive.setActive(false);
    addRecorder(inactive, "inactive");
    auto& disabled = addRecorder(h.object("Disabled"), "disabled");
    auto& parent = h.object("Parent");
    addRecorder(h.object("Child", &parent.transform()), "child");
    h.engine().endBuild();
    // The build has ended, so awake and onEnable have already run and switching off adds
    // onDisable. No step has run yet, which is why start is absent from both lists.
    disabled.setEnabled(false);
    // Switching off the parent also disables the child's components, though the child itself was
    // not touched.
    parent.setActive(false);
    h.step(10);
    EXPECT_TRUE(stepsOf("inactive").empty()) << "awake waits for the first activation";
    EXPECT_EQ(stepsOf("disabled"), (std::vector<std::string>{"awake", "onEnable", "onDisable"}));
    EXPECT_EQ(stepsOf("child"), (std::vector<std::string>{"awake", "onEnable", "onDisable"}));

    journal.clear();
    inactive.setActive(true);
    h.step();
    auto steps = stepsOf("inactive");
    // Checks the first three by position but searches for update, because a fixed step can come
    // between. This is frame 11: time goes from 0.167 s to 0.183 s and passes the tick at 0.18 s.
    ASSERT_GE(steps.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(steps.begin(), steps.begin() + 3),
              (std::vector<std::string>{"awake", "onEnable", "start"}));
    EXPECT_NE(std::find(steps.begin(), steps.end(), "update"), steps.end());
}

TEST_F(Lifecycle, destroyTakesEffectAtTheEndOfTheFrame) {
    EngineHarness h;
    auto& victim = h.object("Victim");
    auto& child = h.object("Child", &victim.transform());
    addRecorder(victim, "victim");
    addRecorder(child, "child");
    // A Ref turns false once its object is gone, so it can be tested after the destroy where a
    // plain reference would dangle.
    Ref<GameObject> victimRef = victim;
    Ref<GameObject> childRef = child;
    h.step();
    // Drops the steps of the first frame, leaving what follows the destroy request.
    journal.clear();
    destroy(victim);
    EXPECT_TRUE(victimRef) << "still there until the frame ends";
    EXPECT_EQ(h.engine().find("Victim"), nullptr) << "but no longer found";
    h.step();
    EXPECT_FALSE(victimRef);
    // The child was never destroyed by name: it goes with its parent.
    EXPECT_FALSE(childRef);
    // No steps after the destroy request; disable then destroy, parent first.
    EXPECT_EQ(journal,
              (std::vector<std::string>{"victim.onDisable", "child.onDisable", "victim.onDestroy", "child.onDestroy"}));
}

TEST_F(Lifecycle, aThrowingStepIsLoggedWithNamesAndTheFrameGoesOn) {
    struct Thrower : Component {
        void update() override { throw std::out_of_range("index 7 outside the list"); }
    };
    EngineHarness h;
    LogCapture log;
    h.object("Faulty").addComponent<Thrower>();
    // Created after the faulty object, so its update comes later in the same frame and shows that
    // the exception did not cut the frame short.
    addRecorder(h.object("After"), "after");
    h.step(2);
    // Two frames give two messages, so a component that throws is not switched off and is called
    // again.
    EXPECT_EQ(log.count("Thrower on \"Faulty\": update failed: index 7 outside the list"), 2u);
    auto steps = stepsOf("after");
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "update"), 2);
}

TEST_F(Lifecycle, sceneLoadKeepsExactlyWhatWasMarkedToSurvive) {
    SceneManager::registerScene("First", [](Scene&) {
        auto& keeper = GameObject::create("Keeper");
        GameObject::create("KeeperChild", &keeper.transform());
        // Marks the parent alone. KeeperChild has to survive through it, while Local is dropped at
        // the next load.
        dontDestroyOnLoad(keeper);
        GameObject::create("Local");
    });
    SceneManager::registerScene("Second", [](Scene&) { GameObject::create("SecondLocal"); });
    EngineHarness h("First");
    // Taken before the load, so they tell whether these very objects survived and not others of
    // the same name.
    Ref<GameObject> keeper = h.engine().find("Keeper");
    Ref<GameObject> local = h.engine().find("Local");
    ASSERT_TRUE(keeper && local);
    h.loadScene("Second");
    EXPECT_TRUE(keeper);
    EXPECT_NE(h.engine().find("KeeperChild"), nullptr);
    EXPECT_FALSE(local);
    EXPECT_NE(h.engine().find("SecondLocal"), nullptr);
    EXPECT_EQ(h.engine().activeScene().name(), "Second");
    h.loadScene("First");
    EXPECT_EQ(h.engine().find("SecondLocal"), nullptr);
}

TEST_F(Lifecycle, componentsThatNeverStartedGoCleanlyWithTheirObjectOrAlone) {
    // Inactive objects' components wait to start; a scene load or a destroy must take them off
    // that list before freeing them (the sanitizer build catches a stale entry).
    SceneManager::registerScene("Waiting", [](Scene&) {
        auto& sleeping = GameObject::create("Sleeping");
        addRecorder(sleeping, "sleeping");
        addRecorder(GameObject::create("SleepingChild", &sleeping.transform()), "child");
        sleeping.setActive(false);
    });
    EngineHarness h("Waiting");
    h.step(2);
    Recorder& lone = addRecorder(h.object("Lone"), "lone");
    // Deactivated before a frame could start it, so the component is still waiting when it is
    // destroyed. The destroy names the component, not its object.
    lone.gameObject().setActive(false);
    destroy(lone);
    h.step(1);
    // The first load unloads components that waited through frames, the second unloads ones made a
    // moment ago.
    h.loadScene("Waiting");
    h.loadScene("Waiting");
    h.step(2);
    EXPECT_TRUE(stepsOf("sleeping").empty() || stepsOf("sleeping").front() == "awake");
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "sleeping.start"), 0) << "inactive objects never start";
}

TEST_F(Lifecycle, loadInTheBackgroundCompletesAFrameLater) {
    SceneManager::registerScene("Target", [](Scene&) { GameObject::create("TargetObject"); });
    EngineHarness h;
    auto load = SceneManager::loadSceneAsync("Target");
    h.step();
    // After one frame the request is still pending and the old scene stays active. The switch and
    // isDone arrive together in the second.
    EXPECT_FALSE(load->isDone);
    EXPECT_EQ(h.engine().activeScene().name(), "TestScene");
    h.step();
    EXPECT_TRUE(load->isDone);
    EXPECT_EQ(h.engine().activeScene().name(), "Target");
}

TEST_F(Lifecycle, unknownSceneIsLoggedAndIgnored) {
    EngineHarness h;
    LogCapture log;
    // The name was never registered. The request must leave the current scene running and report
    // the name.
    SceneManager::loadScene("NoSuchScene");
    h.step();
    EXPECT_TRUE(log.contains("scene \"NoSuchScene\" is not registered"));
    EXPECT_EQ(h.engine().activeScene().name(), "TestScene");
}

TEST_F(Lifecycle, cloneKeepsTheTemplatesActiveStateAndAwakesOnlyActiveCopies) {
    Prefabs::registerPrefab("RecorderTile", [](Transform* parent, std::string_view variant) -> GameObject& {
        auto& tile = GameObject::create("Tile", parent);
        // The variant becomes the label, so the journal tells which template a copy came from.
        addRecorder(tile, std::string(variant));
        return tile;
    });
    EngineHarness h;
    auto& activeTemplate = Prefabs::instantiate("RecorderTile", nullptr, "t1");
    auto& inactiveTemplate = Prefabs::instantiate("RecorderTile", nullptr, "t2");
    // Runs after the template has been awake, so its copy must take over the inactive state and
    // not the history.
    inactiveTemplate.setActive(false);
    // Removes the templates' own steps, so the entries that follow belong to the copies.
    journal.clear();

    auto& activeCopy = Prefabs::clone(activeTemplate);
    auto& inactiveCopy = Prefabs::clone(inactiveTemplate);
    EXPECT_TRUE(activeCopy.activeSelf());
    EXPECT_FALSE(inactiveCopy.activeSelf());
    EXPECT_EQ(inactiveCopy.name(), "Tile (Clone)");
    EXPECT_EQ(journal, (std::vector<std::string>{"t1.awake", "t1.onEnable"}));
    // An object not made from a registered prefab cannot be cloned and gives a logic_error.
    EXPECT_THROW(Prefabs::clone(h.object("HandMade")), std::logic_error);
}

struct Manager : SceneSingleton<Manager> {};

TEST_F(Lifecycle, sceneSingletonIsReplacedAtEveryLoad) {
    SceneManager::registerScene("WithManager", [](Scene&) { GameObject::create("Manager").addComponent<Manager>(); });
    EngineHarness h("WithManager");
    Manager* first = Manager::Instance;
    ASSERT_NE(first, nullptr);
    h.loadScene("TestScene");
    // The scene that held the manager is gone, so the static pointer must be cleared and not left
    // dangling.
    EXPECT_EQ(Manager::Instance, nullptr);
    h.loadScene("WithManager");
    // Comparing with first would prove nothing, because the allocator may hand out the same
    // address again.
    EXPECT_NE(Manager::Instance, nullptr);
}

TEST_F(Lifecycle, applicationFocusReachesActiveComponents) {
    struct FocusWatcher : Component {
        std::vector<bool> seen;
        void onApplicationFocus(bool hasFocus) override { seen.push_back(hasFocus); }
    };
    EngineHarness h;
    auto& watcher = h.object("Watcher").addComponent<FocusWatcher>();
    auto& sleeping = h.object("Sleeping").addComponent<FocusWatcher>();
    sleeping.gameObject().setActive(false);
    h.engine().postApplicationFocus(false);
    // Both changes are posted before one step. They must arrive in order and must not be merged
    // into the last value.
    h.engine().postApplicationFocus(true);
    h.step();
    EXPECT_EQ(watcher.seen, (std::vector<bool>{false, true}));
    EXPECT_TRUE(sleeping.seen.empty());
}

} // namespace

namespace {

struct Service : PersistentSingleton<Service> {
    // Claims the static instance when the component awakes. A second copy finds it taken and gives
    // way.
    void awake() override { claimInstance(); }
};

TEST_F(Lifecycle, persistentSingletonIsMadeOnceAndSurvivesLoads) {
    SceneManager::registerScene("WithService", [](Scene&) { GameObject::create("Stray").addComponent<Service>(); });
    EngineHarness h;
    Service& first = Service::ensure("Service");
    // A second call returns the existing service and makes no new object.
    EXPECT_EQ(&Service::ensure("Service"), &first);
    h.loadScene("WithService"); // a scene that brings its own copy: the copy goes
    h.step();
    // The first service keeps its place, so references to it stay valid across the load.
    EXPECT_EQ(Service::Instance, &first);
    EXPECT_EQ(h.engine().find("Stray"), nullptr);
    EXPECT_TRUE(first.gameObject().survivesSceneLoads());
}

} // namespace
