/*
 * Drives a Runtime by hand, without window or clock: tests build objects, advance time with Frame,
 * RunFrames or RunUntil, and look at what hooks, sequences and queries left behind. Much of it is
 * about when things happen, such as creation inside a build, start in the first frame, and
 * destruction and scene changes at frame boundaries. Components append to vectors owned by the
 * test, which must be declared before the Runtime wherever teardown can still write to them.
 * Remaining tests cover poses, messages, random streams, listed kinds, the data directory and
 * layer names.
 */
#include "platform/runtime/runtime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace Kestrel::Engine {
namespace {

// Shorter than the 0.02 s physics step, so one such frame need not contain a step. Tests that need
// exactly one pass 0.02 instead.
constexpr float kFrame = 1.0f / 60.0f;

// Records every hook it meets, tagged with its name.
class Recorder : public Component {
public:
    explicit Recorder(std::vector<std::string>* log, std::string tag = "r") : log_(log), tag_(std::move(tag)) {}
    // Hooks that repeat are counted here and kept out of the log, so log.back() stays the latest
    // lifecycle event however many frames have run.
    int frames = 0, steps = 0, afterFrames = 0;

protected:
    void OnCreate() override { Log("create"); }
    void OnEnable() override { Log("enable"); }
    void OnStart() override { Log("start"); }
    void OnPhysicsStep() override { ++steps; }
    void OnFrame() override { ++frames; }
    void OnAfterFrame() override { ++afterFrames; }
    void OnDisable() override { Log("disable"); }
    void OnDestroy() override { Log("destroy"); }
    void OnApplicationPause(bool p) override { Log(p ? "pause" : "resume"); }
    void OnApplicationQuit() override { Log("quit"); }

private:
    // The log is borrowed, and entries read tag, colon, hook, so several recorders can share one
    // log and still be told apart.
    void Log(const char* what) { log_->push_back(tag_ + ":" + what); }
    std::vector<std::string>* log_;
    std::string tag_;
};

TEST(Runtime, LifecycleRunsInOrderAndDestructionWaitsForTheEndOfTheFrame) {
    std::vector<std::string> log;  // outlives the runtime, which logs as it tears down
    Runtime rt;
    GameObject& obj = rt.CreateObject("thing");
    Recorder& rec = obj.AddComponent<Recorder>(&log);
    EXPECT_EQ(log, (std::vector<std::string>{"r:create", "r:enable"}));

    rt.Frame(0.02f);  // exactly one physics step
    EXPECT_EQ(log.back(), "r:start");
    EXPECT_EQ(rec.frames, 1);
    EXPECT_EQ(rec.steps, 1);
    EXPECT_EQ(rec.afterFrames, 1);

    // Disabling stops the frame hook at once: the count stays at 1 through the next frame.
    // Enabling again logs only enable, as create and start have already run.
    rec.set_enabled(false);
    rt.Frame(kFrame);
    EXPECT_EQ(rec.frames, 1);
    rec.set_enabled(true);
    EXPECT_EQ(log.back(), "r:enable");

    // The references are taken while both are alive, to show later that they notice the deaths of
    // the component and of its object.
    Ref<Recorder> ref(rec);
    Ref<GameObject> objRef(obj);
    rt.Destroy(obj);
    EXPECT_TRUE(ref.IsAlive()) << "destruction is deferred to the end of the frame";
    rt.Frame(kFrame);
    EXPECT_FALSE(ref.IsAlive());
    EXPECT_FALSE(objRef.IsAlive());
    // Using a dead reference throws, so a stale one is caught instead of reaching freed memory.
    EXPECT_THROW(ref->enabled(), DeadReferenceError);
    EXPECT_EQ(log[log.size() - 2], "r:disable");
    EXPECT_EQ(log.back(), "r:destroy");
}

// A pass leaves out the components that lack its hook; those that have it keep their turn in
// creation order however the others come and go around them.
TEST(Runtime, EachPassReachesTheComponentsWithItsHookInCreationOrder) {
    std::vector<std::string> order;
    // Three kinds with different hooks: one for frames, one for physics steps and one with
    // neither, so that a pass has something to leave out.
    struct Framed : Component {
        std::vector<std::string>* order = nullptr;
        std::string tag;
        void OnFrame() override { order->push_back(tag); }
    };
    struct Stepped : Component {
        std::vector<std::string>* order = nullptr;
        void OnPhysicsStep() override { order->push_back("step"); }
    };
    struct Plain : Component {};
    Runtime rt;
    std::vector<Component*> plains;
    // The tag and order are filled in after AddComponent returns, which works because OnFrame is
    // not called before the next Frame.
    auto framed = [&](const char* tag) {
        auto& f = rt.CreateObject(tag).AddComponent<Framed>();
        f.order = &order;
        f.tag = tag;
        return &f;
    };
    Framed* a = framed("a");
    for (int i = 0; i < 3; ++i) plains.push_back(&rt.CreateObject("plain").AddComponent<Plain>());
    Stepped& s = rt.CreateObject("stepped").AddComponent<Stepped>();
    s.order = &order;
    Framed* b = framed("b");
    // A frame of 0.02 s holds one physics step, and physics runs before the frame hooks, hence
    // step first although its object was created between a and b.
    rt.Frame(0.02f);
    EXPECT_EQ(order, (std::vector<std::string>{"step", "a", "b"}));

    // Holes and returns around them, over several frames.
    for (int round = 0; round < 3; ++round) {
        order.clear();
        // One component without a hook and one with it drop out together, leaving gaps both before
        // and among those that are still called.
        plains[1]->set_enabled(false);
        a->set_enabled(false);
        rt.Frame(0.02f);
        EXPECT_EQ(order, (std::vector<std::string>{"step", "b"}));
        order.clear();
        a->set_enabled(true);
        plains[1]->set_enabled(true);
        // Made anew in each round and so younger than a and b, it must come last even though a was
        // just enabled again.
        Framed* c = framed("c");
        rt.Frame(0.02f);
        EXPECT_EQ(order, (std::vector<std::string>{"step", "a", "b", "c"}));
        rt.Destroy(c->gameObject());
        // This frame carries out the destruction of c before the next round. Having no length, it
        // adds no physics time, so the 0.02 s frames keep giving one step each; whatever it
        // records is cleared at the top of the loop.
        rt.Frame(0.0f);
    }
    (void)b;
}

TEST(Runtime, InactiveObjectsDeferCreationAndDeactivationReachesChildren) {
    std::vector<std::string> log;  // outlives the runtime, which logs as it tears down
    Runtime rt;
    GameObject& parent = rt.CreateObject("parent");
    GameObject& child = rt.CreateObject("child");
    // The parent is made inactive next, and the child takes that over through this link although
    // its own flag stays on.
    child.transform().SetParent(&parent.transform());
    parent.SetActive(false);
    child.AddComponent<Recorder>(&log, "c");
    EXPECT_TRUE(log.empty()) << "a component on an inactive object is created when it first becomes active";
    parent.SetActive(true);
    EXPECT_EQ(log, (std::vector<std::string>{"c:create", "c:enable"}));
    // The component is only disabled this time, not destroyed, and the second activation would not
    // create it again.
    parent.SetActive(false);
    EXPECT_EQ(log.back(), "c:disable");
    // The two answers differ on purpose: activeSelf is the object's own flag, while
    // activeInHierarchy also needs its ancestors to be active.
    EXPECT_FALSE(child.activeInHierarchy());
    EXPECT_TRUE(child.activeSelf());
}

TEST(Runtime, BuildHoldsHooksBackUntilReferencesAreSet) {
    Runtime rt;
    struct Needy : Component {
        Ref<GameObject> other;
        bool sawOther = false;
        void OnCreate() override { sawOther = other.IsAlive(); }
    };
    Needy* needy = nullptr;
    // Outside a build, AddComponent runs OnCreate before it returns, which is too early to see a
    // field assigned afterwards. Inside one, the hooks wait until the function has finished, so
    // objects can refer to others made later in the same function.
    rt.Build([&] {
        GameObject& a = rt.CreateObject("a");
        needy = &a.AddComponent<Needy>();
        needy->other = rt.CreateObject("b");
    });
    EXPECT_TRUE(needy->sawOther);
}

TEST(Runtime, ACopyMadeInOnCreateIsCreatedBeforeTheRestOfTheBuild) {
    // A pool that fills itself when created: its copies are complete when Instantiate returns, and
    // objects built after the pool in the same scene are created after it, in their order.
    std::vector<std::string> order;
    // OnCreate uses the order pointer without a check, so it must be set before the hook runs. The
    // build guarantees that for pool and after, and Instantiate does so for the copy.
    struct Named : Component {
        std::vector<std::string>* order = nullptr;
        std::string name;
        void OnCreate() override { order->push_back(name); }
    };
    struct Pool : Named {
        void OnCreate() override {
            order->push_back(name);
            Template copy = [this](Scene& s) -> GameObject& {
                GameObject& o = s.CreateObject("copy");
                Named& n = o.AddComponent<Named>();
                n.order = order;
                n.name = "copy";
                return o;
            };
            // This runs inside a hook of the outer build. The copy's own OnCreate has to finish
            // before the call returns, without also setting off the hook of after, which is still
            // waiting.
            GameObject& c = runtime().Instantiate(copy);
            // If the copy was created in time, its entry is the last one at this moment; otherwise
            // the last is still pool, and copy late is recorded.
            order->push_back(c.GetComponent<Named>() && !order->empty() && order->back() == "copy" ? "copy ready" : "copy late");
        }
    };
    Runtime rt;
    rt.Build([&] {
        Pool& pool = rt.CreateObject("pool").AddComponent<Pool>();
        pool.order = &order;
        pool.name = "pool";
        Named& after = rt.CreateObject("after").AddComponent<Named>();
        after.order = &order;
        after.name = "after";
    });
    EXPECT_EQ(order, (std::vector<std::string>{"pool", "copy", "copy ready", "after"}));
}

TEST(Runtime, FrameTimeIsCappedAndScaled) {
    std::vector<std::string> log;  // outlives the runtime, which logs as it tears down
    Runtime rt;
    Recorder& rec = rt.CreateObject("r").AddComponent<Recorder>(&log);
    rt.Frame(5.0f);  // a stall: capped to a third of a second
    EXPECT_FLOAT_EQ(rt.time().deltaTime, 1.0f / 3.0f);
    // 0.3333 / 0.02 is 16.67, so 16 whole steps fit and the remainder is too short for another.
    EXPECT_EQ(rec.steps, 16);  // 0.333 s of 0.02 s steps

    // A scale of zero stops game time and physics but not the frame hooks: one frame before the
    // pause and 30 during it make 31.
    rt.time().timeScale = 0.0f;
    double before = rt.time().time;
    rt.RunFrames(30);
    EXPECT_EQ(rt.time().deltaTime, 0.0f);
    EXPECT_EQ(rt.time().time, before);
    EXPECT_EQ(rec.steps, 16) << "no physics while paused";
    EXPECT_EQ(rec.frames, 31) << "frames still run while paused";
}

TEST(Runtime, HierarchyComposesPosesInTheGameFrame) {
    Runtime rt;
    GameObject& car = rt.CreateObject("car");
    GameObject& wheel = rt.CreateObject("wheel");
    wheel.transform().SetParent(&car.transform());
    wheel.transform().set_localPosition({1, 0, 2});
    car.transform().set_position({10, 0, 0});
    // The yaw turns +z into +x and +x into -z, so the wheel's local (1, 0, 2) becomes (2, 0, -1),
    // and adding the car's (10, 0, 0) gives (12, 0, -1).
    car.transform().set_rotation(Euler(0, 90, 0));  // yaw right: forward becomes +x
    Vec3 p = wheel.transform().position();
    EXPECT_NEAR(p.x, 12.0f, 1e-5f);
    EXPECT_NEAR(p.z, -1.0f, 1e-5f);
    Vec3 f = wheel.transform().forward();
    EXPECT_NEAR(f.x, 1.0f, 1e-6f);
    // Going back through the car's pose must return the wheel's local z of 2.
    EXPECT_NEAR(car.transform().InverseTransformPoint(p).z, 2.0f, 1e-5f);

    wheel.transform().SetParent(nullptr);  // world pose kept
    EXPECT_NEAR(wheel.transform().position().x, 12.0f, 1e-5f);
}

TEST(Runtime, WorldPosesFollowEveryChangeAboveThem) {
    // World poses are cached: each kind of change above a transform must reach it.
    Runtime rt;
    Transform& a = rt.CreateObject("a").transform();
    Transform& b = rt.CreateObject("b").transform();
    Transform& c = rt.CreateObject("c").transform();
    b.SetParent(&a);
    c.SetParent(&b);
    // Read once before anything moves, so that a world pose is already cached when the changes
    // start.
    c.set_localPosition({0, 0, 1});
    EXPECT_EQ(c.position(), Vec3(0, 0, 1));
    a.set_position({5, 0, 0});
    EXPECT_EQ(c.position(), Vec3(5, 0, 1));
    // The scale acts on what lies below b: c's offset of 1 along z becomes 2, while b itself stays
    // at x = 5.
    b.set_localScale({2, 2, 2});
    EXPECT_EQ(c.position(), Vec3(5, 0, 2));
    // The offset (0, 0, 2) turns into (2, 0, 0), so c ends at x = 5 + 2 = 7.
    a.set_rotation(Euler(0, 90, 0));
    EXPECT_NEAR(c.position().x, 7.0f, 1e-5f);
    EXPECT_NEAR(c.forward().x, 1.0f, 1e-6f);
    Transform& d = rt.CreateObject("d").transform();
    d.set_position({0, 100, 0});
    // With the last argument false, b keeps its local pose and takes on d's place: c moves to y =
    // 100, loses a's shift and yaw, and keeps z = 2 from b's scale.
    b.SetParent(&d, /*worldPositionStays=*/false);
    EXPECT_NEAR(c.position().y, 100.0f, 1e-5f);
    EXPECT_NEAR(c.position().z, 2.0f, 1e-5f);
    // The new parent's changes must arrive as well, so the caching has to follow the new link and
    // not the old one.
    d.set_localPosition({0, 50, 0});
    EXPECT_NEAR(c.position().y, 50.0f, 1e-5f);
}

TEST(Runtime, FindsComponentsOnChildrenAncestorsAndInTheScene) {
    Runtime rt;
    struct A : Component {};
    struct B : Component {};
    GameObject& root = rt.CreateObject("root");
    GameObject& mid = rt.CreateObject("mid");
    GameObject& leaf = rt.CreateObject("leaf");
    mid.transform().SetParent(&root.transform());
    leaf.transform().SetParent(&mid.transform());
    A& a = root.AddComponent<A>();
    B& b = leaf.AddComponent<B>();
    EXPECT_EQ(leaf.GetComponentInParent<A>(), &a);
    EXPECT_EQ(root.GetComponentInChildren<B>(), &b);
    EXPECT_EQ(root.GetComponent<B>(), nullptr);
    // Switching off the middle object hides the leaf's component from ordinary searches, though
    // the leaf itself was not touched. Passing true includes inactive objects.
    mid.SetActive(false);
    EXPECT_EQ(root.GetComponentInChildren<B>(), nullptr);
    EXPECT_EQ(root.GetComponentInChildren<B>(true), &b);
    EXPECT_EQ(rt.FindObjectsOfType<B>().size(), 0u);
    EXPECT_EQ(rt.FindObjectOfType<A>(), &a);
}

// ---------------------------------------------------------------- messages

class GearListener : public Component {
public:
    // Messages are matched by the name registered here and not by the method's own name.
    // Registering in the constructor means the component can receive as soon as it has been added.
    GearListener() {
        HandleMessage("OnGearChanged", &GearListener::OnGearChanged);
        HandleMessage("OnRoadJointBump", &GearListener::OnRoadJointBump);
    }
    std::vector<int> gears;
    int bumps = 0;
    void OnGearChanged(int g) { gears.push_back(g); }
    void OnRoadJointBump() { ++bumps; }
};

TEST(Runtime, MessagesReachOwnObjectOrAncestorsAndReportMissingReceivers) {
    Runtime rt;
    // Errors are still collected in errors() for the checks below; only the printing is turned
    // off.
    rt.printErrors = false;
    GameObject& car = rt.CreateObject("car");
    GameObject& wheel = rt.CreateObject("wheel");
    wheel.transform().SetParent(&car.transform());
    GearListener& listener = car.AddComponent<GearListener>();

    // SendMessage looks at the object it is called on and no further: the car's 3 arrives, the
    // wheel's 4 does not reach the parent. The option keeps the unheard message from counting as
    // an error.
    car.SendMessage("OnGearChanged", std::any(3), SendMessageOptions::DontRequireReceiver);
    wheel.SendMessage("OnGearChanged", std::any(4), SendMessageOptions::DontRequireReceiver);
    EXPECT_EQ(listener.gears, (std::vector<int>{3}));
    EXPECT_TRUE(rt.errors().empty());

    wheel.SendMessageUpwards("OnRoadJointBump");
    EXPECT_EQ(listener.bumps, 1);
    EXPECT_TRUE(rt.errors().empty());

    wheel.SendMessage("OnRoadJointBump");  // required, and nobody on the wheel itself
    ASSERT_EQ(rt.errors().size(), 1u);
    EXPECT_NE(rt.errors()[0].find("OnRoadJointBump"), std::string::npos);
}

// ---------------------------------------------------------------- sequences

class Sequencer : public Component {
public:
    std::vector<std::string> marks;
    double startTime = 0;

    Sequence Child() {
        marks.push_back("child-begin");
        co_await Wait(0.25f);
        marks.push_back("child-end");
    }
    // Finishes without waiting, so awaiting it should hand control straight back within the same
    // frame.
    Sequence Instant() { co_return; }
    // Goes through each kind of wait in turn and leaves a mark after it, so a test can tell from
    // the marks how far it has come.
    Sequence Main() {
        startTime = runtime().time().time;
        marks.push_back("begin");
        co_await NextFrame();
        marks.push_back("frame");
        co_await NextPhysicsStep();
        marks.push_back("step");
        co_await Wait(0.5f);
        marks.push_back("waited");
        co_await Child();
        for (int i = 0; i < 100000; ++i) co_await Instant();  // long chains must not grow the stack
        marks.push_back("done");
    }
};

TEST(Runtime, SequencesWaitForFramesStepsSecondsAndNestedSequences) {
    Runtime rt;
    Sequencer& s = rt.CreateObject("s").AddComponent<Sequencer>();
    s.StartSequence(s.Main());
    EXPECT_EQ(s.marks, (std::vector<std::string>{"begin"})) << "a sequence runs at once up to its first wait";
    rt.Frame(kFrame);
    EXPECT_EQ(s.marks.back(), "frame");
    // The first frame, 1/60 s, was shorter than a step. With this one the total is about 0.037 s,
    // enough for a single step.
    rt.Frame(0.02f);
    EXPECT_EQ(s.marks.back(), "step");
    double waitStart = rt.time().time;
    // The fourth mark is waited, so the run stops in the frame in which the half second is over.
    // The 100 frames are a limit that turns a hang into a failure.
    ASSERT_TRUE(rt.RunUntil([&] { return s.marks.size() > 3; }, 100));
    // A wait ends in a frame, not between two, so it may run over by up to one frame.
    EXPECT_NEAR(rt.time().time - waitStart, 0.5, kFrame + 1e-6);
    EXPECT_EQ(s.marks[3], "waited");
    EXPECT_EQ(s.marks.back(), "child-begin") << "the nested sequence starts inside the same frame";
    ASSERT_TRUE(rt.RunUntil([&] { return s.marks.back() == "done"; }, 100));
    EXPECT_EQ(rt.runningSequenceCount(), 0u);
}

TEST(Runtime, WaitsMeasureGameTimeAndStandStillWhilePaused) {
    Runtime rt;
    Sequencer& s = rt.CreateObject("s").AddComponent<Sequencer>();
    struct Waiter : Component {
        // Negative until the sequence resumes, since game time does not go below zero here.
        double resumedAt = -1;
        Sequence Go() {
            co_await Wait(1.0f);
            resumedAt = runtime().time().time;
        }
    };
    Waiter& w = s.gameObject().AddComponent<Waiter>();
    w.StartSequence(w.Go());
    // 30 frames of 1/60 s give half of the one second. The 600 paused frames add nothing, and 30
    // more complete it.
    rt.RunFrames(30);
    rt.time().timeScale = 0;
    rt.RunFrames(600);
    EXPECT_LT(w.resumedAt, 0) << "a paused game never reaches the mark";
    rt.time().timeScale = 1;
    rt.RunFrames(30);
    EXPECT_NEAR(w.resumedAt, 1.0, 1e-5) << "exactly 60 frames of game time";
}

TEST(Runtime, SequencesStopWithTheirOwner) {
    Runtime rt;
    Sequencer& s = rt.CreateObject("s").AddComponent<Sequencer>();
    s.StartSequence(s.Main());
    // Deactivating ends the sequence immediately, without waiting for a frame, and activating
    // again does not bring it back: the mark frame is missing after ten frames.
    s.gameObject().SetActive(false);
    EXPECT_EQ(rt.runningSequenceCount(), 0u);
    s.gameObject().SetActive(true);
    rt.RunFrames(10);
    EXPECT_EQ(s.marks, (std::vector<std::string>{"begin"})) << "deactivation stops, it does not pause";

    // Started afresh, because the earlier run is gone. Here the owner is destroyed, which takes
    // effect in the following frame.
    s.StartSequence(s.Main());
    rt.Destroy(s.gameObject());
    rt.Frame(kFrame);
    EXPECT_EQ(rt.runningSequenceCount(), 0u);
}

TEST(Runtime, AnExceptionInASequenceIsReportedAndEndsIt) {
    Runtime rt;
    rt.printErrors = false;
    struct Thrower : Component {
        Sequence Inner() {
            co_await NextFrame();
            throw std::runtime_error("boom");
        }
        // The exception starts in Inner and passes through this wait, so both sequences end, yet
        // it must be reported once and not once for each.
        Sequence Outer() { co_await Inner(); }
    };
    Thrower& t = rt.CreateObject("t").AddComponent<Thrower>();
    t.StartSequence(t.Outer());
    // StartSequence already ran Inner up to its wait, so the throw comes out of a frame and not
    // out of the call above.
    rt.RunFrames(2);
    ASSERT_EQ(rt.errors().size(), 1u);
    EXPECT_NE(rt.errors()[0].find("boom"), std::string::npos);
    EXPECT_EQ(rt.runningSequenceCount(), 0u);
}

// ---------------------------------------------------------------- scenes

TEST(Runtime, ScenesLoadSingleOrAdditiveAndPersistentObjectsSurvive) {
    std::vector<std::string> log;  // outlives the runtime, which logs as it tears down
    Runtime rt;
    // Registering only stores the function under a name; it runs when that scene is loaded, and
    // here it runs twice.
    rt.RegisterScene("A", [&](Scene& s) {
        s.renderSettings.fog = true;
        s.CreateObject("a").AddComponent<Recorder>(&log, "a");
    });
    rt.RegisterScene("B", [&](Scene& s) { s.CreateObject("b"); });

    rt.LoadSceneNow("A");
    // Created while A is the active scene, and so lost with A if it were not marked to persist on
    // the next line.
    GameObject& eternal = rt.CreateObject("eternal");
    rt.DontDestroyOnLoad(eternal);
    EXPECT_TRUE(rt.activeScene()->renderSettings.fog);

    // A load without a mode replaces the loaded scene: A and its recorder are destroyed as B comes
    // in.
    rt.LoadScene("B");
    EXPECT_EQ(rt.activeScene()->name(), "A") << "a synchronous load completes at the next frame";
    rt.Frame(kFrame);
    EXPECT_EQ(rt.activeScene()->name(), "B");
    EXPECT_EQ(rt.GetSceneByName("A"), nullptr);
    EXPECT_EQ(log.back(), "a:destroy");
    EXPECT_TRUE(eternal.IsAlive());
    EXPECT_NE(rt.Find("eternal"), nullptr);

    // An asynchronous load takes two frames here, and isDone tells the caller when the scene can
    // be used.
    auto op = rt.LoadSceneAsync("A", LoadSceneMode::Additive);
    rt.Frame(kFrame);
    EXPECT_FALSE(op->isDone);
    rt.Frame(kFrame);
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(rt.activeScene()->name(), "B") << "an additive load leaves the active scene";
    ASSERT_NE(rt.GetSceneByName("A"), nullptr);
    // A is made active so that unloading it next shows what takes over: B, the scene that remains.
    EXPECT_TRUE(rt.SetActiveScene(rt.GetSceneByName("A")));

    auto unload = rt.UnloadSceneAsync("A");
    rt.Frame(kFrame);
    EXPECT_TRUE(unload->isDone);
    EXPECT_EQ(rt.GetSceneByName("A"), nullptr);
    EXPECT_EQ(rt.activeScene()->name(), "B");
    // An unknown name throws at the call, although a valid load would not happen before the next
    // frame.
    EXPECT_THROW(rt.LoadScene("missing"), std::invalid_argument);
}

TEST(Runtime, TemplatesBuildObjectsWhenCopied) {
    Runtime rt;
    int built = 0;
    // A template is a function and not a stored object, so each Instantiate runs it again and
    // gives a separate object. The counter confirms two runs for two copies.
    Template tmpl = [&](Scene& s) -> GameObject& {
        ++built;
        GameObject& o = s.CreateObject("copy");
        o.AddComponent<GearListener>();
        return o;
    };
    GameObject& a = rt.Instantiate(tmpl, {1, 2, 3}, Quat::Identity());
    GameObject& b = rt.Instantiate(tmpl);
    EXPECT_EQ(built, 2);
    EXPECT_NE(&a, &b);
    EXPECT_EQ(a.transform().position(), Vec3(1, 2, 3));
    EXPECT_NE(a.GetComponent<GearListener>(), nullptr);
}

TEST(Runtime, PauseAndQuitReachEveryLiveComponentOnce) {
    std::vector<std::string> log;  // outlives the runtime, which logs as it tears down
    Runtime rt;
    rt.CreateObject("r").AddComponent<Recorder>(&log);
    rt.Frame(kFrame);
    rt.NotifyPause(true);
    rt.NotifyPause(false);
    rt.NotifyQuit();
    // The repeated quit must be ignored. Had it been passed on, the last three entries would be
    // resume, quit, quit.
    rt.NotifyQuit();
    EXPECT_TRUE(rt.quitRequested());
    std::vector<std::string> tail(log.end() - 3, log.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"r:pause", "r:resume", "r:quit"}));
}

TEST(Runtime, EachRuntimeDrawsFromItsOwnSeededStream) {
    Runtime a, b;
    a.random().Seed(7);
    const float first = a.random().Value();
    // If the runtimes shared one stream, these draws would be harmless only to a value read before
    // them, so a third runtime with the same seed is compared afterwards.
    for (int i = 0; i < 10; ++i) b.random().Value();  // another game's draws change nothing here
    Runtime c;
    c.random().Seed(7);
    EXPECT_EQ(c.random().Value(), first);
    EXPECT_EQ(Runtime().random().Value(), Random().Value()) << "unseeded, a runtime starts at the default seed";
}

// A kind that lists itself while enabled, as cameras and renderers do.
class Listed : public Component {
public:
    // The kind is fixed by the template argument here in the base constructor, so ListedToo, which
    // runs it as well, goes into the list of Listed and has none of its own.
    Listed() { ListWhileEnabled<Listed>(); }
};
class ListedToo : public Listed {};

TEST(Runtime, KindsThatListThemselvesAreListedWhileEnabledInCreationOrder) {
    Runtime rt;
    // Joins the names of the objects in list order, so membership and order are checked in one
    // comparison.
    auto names = [&] {
        std::string out;
        for (Listed* l : rt.Enabled<Listed>()) out += l->gameObject().name;
        return out;
    };
    EXPECT_TRUE(rt.Enabled<Listed>().empty());
    GameObject& a = rt.CreateObject("a");
    Listed& la = a.AddComponent<Listed>();
    GameObject& b = rt.CreateObject("b");
    b.AddComponent<ListedToo>();  // a subclass stays in its kind's list
    GameObject& c = rt.CreateObject("c");
    c.AddComponent<Listed>();
    EXPECT_EQ(names(), "abc");

    la.set_enabled(false);
    // Leaving the list can come from the component being disabled or from its object being
    // inactive. The two are undone in the opposite order of creation to show that the list is not
    // built by appending.
    b.SetActive(false);
    EXPECT_EQ(names(), "c");
    b.SetActive(true);
    la.set_enabled(true);
    EXPECT_EQ(names(), "abc") << "back in creation order, not in the order re-enabled";

    Listed* held = nullptr;
    rt.Build([&] {
        held = &rt.CreateObject("d").AddComponent<Listed>();
        EXPECT_EQ(names(), "abc") << "a component is listed once created, after its build";
    });
    EXPECT_EQ(names(), "abcd");
    // Destruction is deferred, so c leaves the list in the next frame together with its component.
    rt.Destroy(c);
    EXPECT_EQ(names(), "abcd") << "still listed until the end of the frame";
    rt.Frame(kFrame);
    EXPECT_EQ(names(), "abd");
    EXPECT_TRUE(rt.Enabled<ListedToo>().empty()) << "each list is of the kind that listed itself";
    EXPECT_NE(held, nullptr);
}

TEST(Runtime, TheDataDirectoryIsNamedByTheApplicationAndNoneIsKeptUntilItIsGiven) {
    EXPECT_TRUE(Runtime().persistentDataPath.empty());
    // Copied into strings because the pointers from getenv may stop being valid once the
    // environment is changed below.
    const std::string xdg = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    // The environment belongs to the whole process, so these changes would reach later tests if
    // they were not undone at the end.
    setenv("XDG_DATA_HOME", "/data", 1);
    setenv("HOME", "/home/driver", 1);
    // The lookup goes from XDG_DATA_HOME to the usual place under HOME, and with neither set to a
    // directory under the current one.
    EXPECT_EQ(DefaultPersistentDataPath("racer"), "/data/racer");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(DefaultPersistentDataPath("racer"), "/home/driver/.local/share/racer");
    unsetenv("HOME");
    EXPECT_EQ(DefaultPersistentDataPath("racer"), "./racer-data");
    // Both variables are unset by now, so one that was absent at the start needs nothing done.
    if (!xdg.empty()) setenv("XDG_DATA_HOME", xdg.c_str(), 1);
    if (!home.empty()) setenv("HOME", home.c_str(), 1);
}

TEST(Layers, UnknownNamesSelectEveryLayerAsAMask) {
    Layers layers;
    layers.SetName(8, "Road");
    EXPECT_EQ(layers.NameToLayer("Road"), 8);
    // An unknown name gives -1, which is no layer number; read as a mask it has all bits set.
    EXPECT_EQ(layers.NameToLayer("Everything"), -1);
    // GetMask leaves unknown names out: Road sets bit 8, which is 256, and Nope adds nothing.
    EXPECT_EQ(layers.GetMask({"Road", "Nope"}), 1 << 8);
}

}  // namespace
}  // namespace Kestrel::Engine
