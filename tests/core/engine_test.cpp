#include <cxxabi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "app/singleton_behaviour.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/headless/test_host.h"

using namespace platform;

namespace {

std::vector<std::string>* g_calls = nullptr;

class Recorder : public Behaviour<Recorder> {
public:
    std::string id;
    explicit Recorder(std::string i = "") : id(std::move(i)) {}
    void Note(const char* what) {
        if (g_calls) g_calls->push_back(id + "." + what);
    }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
};

class TaskRunner : public Behaviour<TaskRunner> {
public:
    int stage = 0;
    double resumedAt = -1;
    uint64_t resumedFrame = 0;
    Task Wait(double seconds) {
        stage = 1;
        co_await WaitSeconds(seconds);
        stage = 2;
        resumedAt = CurrentTime().time;
        resumedFrame = CurrentTime().frameCount;
    }
    Task Inner() {
        co_await NextFrame();
        co_await NextFrame();
        stage = 10;
    }
    Task Outer() {
        stage = 1;
        co_await Inner();
        stage = 20;
    }
    int hops = 0;
    std::string caught;
    Task Quick() {
        ++hops;
        co_return;
    }
    Task Many(int count) {
        for (int i = 0; i < count; ++i) co_await Quick();
        stage = 30;
    }
    Task Throws() {
        co_await NextFrame();
        throw std::runtime_error("inner failed");
    }
    Task Catches() {
        try {
            co_await Throws();
        } catch (const std::exception& e) {
            caught = e.what();
        }
    }
};

struct Fixture : ::testing::Test {
    std::vector<std::string> calls;
    headless::TestHost host;
    void SetUp() override {
        g_calls = &calls;
        log::SetQuiet(true);
    }
    void TearDown() override { g_calls = nullptr; }
};

TEST_F(Fixture, LifecycleOfANewSceneAndOfAnObjectActivatedLater) {
    GameObject* late = nullptr;
    host.Engine().RegisterScene("S", [&](Scene& s) {
        s.CreateObject("a")->AddComponent<Recorder>("a");
        GameObject* b = s.CreateObject("b");
        b->AddComponent<Recorder>("b");
        late = s.CreateObject("late", b);
        late->AddComponent<Recorder>("late");
        late->SetActive(false);
    });
    host.Load("S");
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));
    calls.clear();
    host.Step();
    EXPECT_EQ(calls,
              (std::vector<std::string>{"a.Start", "b.Start", "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}));
    calls.clear();
    late->SetActive(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"late.Awake", "late.OnEnable"}));
    calls.clear();
    host.Step();
    EXPECT_EQ(calls, (std::vector<std::string>{"late.Start", "a.Update", "b.Update", "late.Update", "a.LateUpdate",
                                               "b.LateUpdate", "late.LateUpdate"}));
    calls.clear();
    // Deactivating a parent disables the subtree; activating again does not awake again.
    late->Parent()->SetActive(false);
    EXPECT_EQ(calls, (std::vector<std::string>{"b.OnDisable", "late.OnDisable"}));
    calls.clear();
    late->Parent()->SetActive(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"b.OnEnable", "late.OnEnable"}));
}

TEST_F(Fixture, RequestedDestructionWaitsForTheEndOfTheFrameImmediateDoesNot) {
    GameObject* board = nullptr;
    host.Engine().RegisterScene("S", [&](Scene& s) {
        board = s.CreateObject("board");
        for (int i = 0; i < 3; ++i) s.CreateObject("dot", board)->AddComponent<Recorder>("d" + std::to_string(i));
    });
    host.Load("S");
    host.Step();
    calls.clear();
    int count = board->ChildCount();
    for (int i = 0; i < count; ++i) host.Engine().Destroy(board->Child(i));
    EXPECT_EQ(board->ChildCount(), 3);  // the loop saw every child
    host.Step();
    EXPECT_EQ(board->ChildCount(), 0);
    EXPECT_EQ(calls.back(), "d2.OnDestroy");

    GameObject* now = host.Engine().CreateObject("now");
    now->AddComponent<Recorder>("n");
    calls.clear();
    host.Engine().DestroyImmediate(now);
    EXPECT_EQ(calls, (std::vector<std::string>{"n.OnDisable", "n.OnDestroy"}));
    EXPECT_EQ(host.Engine().ActiveScene()->Find("now"), nullptr);
}

TEST_F(Fixture, TemplateCopiesAreDeepAndFollowInnerReferences) {
    struct Marker : Behaviour<Marker> {};
    // Every reference kind a component holds: to an object and a component inside the copied
    // subtree, to an object outside it, and a list; none is fixed up by hand.
    struct Holder : Behaviour<Holder> {
        Ref<GameObject> border;
        Ref<Marker> marker;
        Ref<GameObject> outside;
        std::vector<Ref<GameObject>> corners;
        GameObject* plain = nullptr;
    };
    GameObject* tmpl = nullptr;
    GameObject* outside = nullptr;
    host.Engine().RegisterScene("S", [&](Scene& s) {
        outside = s.CreateObject("outside");
        tmpl = s.CreateTemplate("dot");
        tmpl->SetTag("Dot");
        auto* h = tmpl->AddComponent<Holder>();
        h->border = tmpl->CreateChild("top");
        h->marker = tmpl->Child(0)->AddComponent<Marker>();
        for (int i = 0; i < 3; ++i) h->corners.emplace_back(tmpl->CreateChild("corner"));
        h->outside = outside;
        h->plain = tmpl->Child(1);
    });
    host.Load("S");
    GameObject* copy = host.Engine().Instantiate(*tmpl, outside);
    auto* h = copy->GetComponent<Holder>();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(copy->Tag(), "Dot");
    EXPECT_EQ(h->border, copy->Child(0));
    EXPECT_EQ(h->marker, copy->Child(0)->GetComponent<Marker>());
    ASSERT_EQ(h->corners.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(h->corners[size_t(i)], copy->Child(i + 1));
    EXPECT_EQ(h->outside, outside);
    EXPECT_EQ(h->plain, tmpl->Child(1));  // a plain pointer is not a reference that follows
    EXPECT_TRUE(copy->IsLive());
    EXPECT_FALSE(tmpl->IsLive());

    // A copy of a copy follows the newest one; the original is untouched.
    GameObject* second = host.Engine().Instantiate(*copy, outside);
    EXPECT_EQ(second->GetComponent<Holder>()->border, second->Child(0));
    EXPECT_EQ(tmpl->GetComponent<Holder>()->border, tmpl->Child(0));
}

TEST_F(Fixture, TasksWaitNestAndEndWithTheirOwner) {
    host.Engine().RegisterScene("S", [](Scene& s) {
        s.CreateObject("a")->AddComponent<TaskRunner>();
        s.CreateObject("b")->AddComponent<TaskRunner>();
        s.CreateObject("c")->AddComponent<TaskRunner>();
    });
    host.Engine().RegisterScene("T", [](Scene&) {});
    host.Load("S");
    host.Step();
    auto runners = host.Engine().FindObjectsOfType<TaskRunner>();
    ASSERT_EQ(runners.size(), 3u);
    double start = CurrentTime().time;
    runners[0]->StartTask(runners[0]->Wait(2.1));
    EXPECT_EQ(runners[0]->stage, 1);  // ran at once up to its wait
    runners[1]->StartTask(runners[1]->Outer());
    while (runners[0]->stage != 2) host.Step();
    EXPECT_GE(runners[0]->resumedAt - start, 2.1 - 1e-9);
    EXPECT_LT(runners[0]->resumedAt - start, 2.1 + headless::TestHost::kFrame);
    EXPECT_EQ(runners[1]->stage, 20);

    // StopAllTasks, destruction and a scene change each end the tasks.
    runners[0]->StartTask(runners[0]->Wait(1));
    runners[0]->StopAllTasks();
    runners[1]->StartTask(runners[1]->Wait(1));
    host.Engine().DestroyImmediate(runners[1]->gameObject());
    runners[2]->StartTask(runners[2]->Wait(1));
    EXPECT_EQ(host.Engine().Tasks().Count(), 1);
    auto op = host.Engine().LoadSceneAsync("T");
    EXPECT_FALSE(op->isDone);
    host.Step();
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(host.Engine().ActiveScene()->Name(), "T");
    EXPECT_EQ(host.Engine().Tasks().Count(), 0);
}

// Each hand-over between a task and a nested one must not deepen the stack: a million of them
// in one frame would overflow it otherwise.
TEST_F(Fixture, NestedTasksHandOverWithoutGrowingTheStackAndPassTheirExceptions) {
    host.Engine().RegisterScene("S", [](Scene& s) { s.CreateObject("a")->AddComponent<TaskRunner>(); });
    host.Load("S");
    host.Step();
    auto* r = host.Engine().FindObjectsOfType<TaskRunner>().at(0);
    r->StartTask(r->Many(1000000));
    EXPECT_EQ(r->hops, 1000000);
    EXPECT_EQ(r->stage, 30);
    r->StartTask(r->Catches());
    host.Step();
    host.Step();
    EXPECT_EQ(r->caught, "inner failed");
    EXPECT_EQ(host.Engine().Tasks().Count(), 0);
}

class Solo : public Behaviour<Solo, app::SingletonBehaviour<Solo>> {};

TEST_F(Fixture, DontDestroySurvivesAndASecondSingletonDestroysItselfAtOnce) {
    host.Engine().RegisterScene("Start", [](Scene& s) {
        GameObject* g = s.CreateObject("app");
        g->AddComponent<Solo>();
        g->AddComponent<app::DontDestroy>();
        g->AddComponent<Recorder>("app");
    });
    host.Engine().RegisterScene("Other", [](Scene& s) { s.CreateObject("x"); });
    host.Load("Start");
    host.Step();
    Solo* first = Solo::Instance();
    ASSERT_NE(first, nullptr);
    host.Engine().LoadScene("Other");
    host.Step();
    EXPECT_EQ(Solo::Instance(), first);
    EXPECT_FALSE(first->gameObject()->IsDestroyed());

    log::CaptureSink sink;
    calls.clear();
    host.Engine().LoadScene("Start");
    host.Step();
    EXPECT_TRUE(sink.Contains("An instance of this singleton already exists. Class: Solo"));
    EXPECT_EQ(Solo::Instance(), first);
    EXPECT_EQ(host.Engine().FindObjectsOfType<Solo>().size(), 1u);
    // The copy's other components never ran a single step.
    for (auto& c : calls) EXPECT_EQ(c.rfind("app.", 0), 0u) << c;
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "app.Awake"), 0);
}

}  // namespace

namespace names {
struct Plain {};
template <class T>
struct Holder {
    struct Inner {};
};
namespace {
struct Hidden {};
}  // namespace
inline const std::type_info& LocalType(int, const Plain&) {
    struct Local {};
    return typeid(Local);
}
inline std::pair<const std::type_info*, const std::type_info*> TwoLocals() {
    const std::type_info* a;
    const std::type_info* b;
    {
        struct Twin {};
        a = &typeid(Twin);
    }
    {
        struct Twin {};
        b = &typeid(Twin);
    }
    return {a, b};
}
}  // namespace names
struct AtTop {};

// The short name is read from the mangled one; the full demangler says what it must be.
TEST(ShortTypeName, AgreesWithTheDemangledName) {
    const std::type_info* types[] = {&typeid(AtTop),
                                     &typeid(names::Plain),
                                     &typeid(names::Hidden),
                                     &typeid(names::Holder<names::Plain>),
                                     &typeid(names::Holder<int>::Inner),
                                     &typeid(std::vector<names::Plain>),
                                     &typeid(Solo),
                                     &names::LocalType(0, names::Plain{}),
                                     names::TwoLocals().first,
                                     names::TwoLocals().second};
    for (const std::type_info* type : types) {
        int status = 0;
        char* full = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
        ASSERT_EQ(status, 0) << type->name();
        std::string expected = full;
        std::free(full);
        expected = expected.substr(0, expected.find('<'));
        if (size_t colon = expected.rfind("::"); colon != std::string::npos) expected = expected.substr(colon + 2);
        EXPECT_EQ(ShortTypeName(*type), expected) << type->name();
    }
    // Not a class's mangled name: given back as it is.
    for (const char* odd : {"", "N", "N5scene", "99Thing", "Z4mainE", "5Thingx"}) EXPECT_EQ(ShortTypeNameOf(odd), odd);
}
