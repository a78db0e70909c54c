#pragma once
// The frame loop and everything that spans scenes: the scene list, scene changes, destruction,
// template copies, the task scheduler, time and the service registry.
//
// One frame (Tick):
//   1. a scene change requested earlier takes effect (old scene destroyed, new one awoken)
//   2. Start of every component that has not started and is active and enabled
//   3. the before-update hooks (input: keys, touch events)
//   4. Update of every started, active and enabled component
//   5. frame tasks whose wait is over, in the order they were started
//   6. LateUpdate
//   7. the after-late-update hooks
//   8. requested destructions take effect; memory of destroyed objects is released
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/core/task.h"

namespace platform {

struct Time {
    double time = 0;  // scaled seconds since the engine started
    double unscaledTime = 0;
    float deltaTime = 0;  // scaled seconds of the current frame
    float unscaledDeltaTime = 0;
    float timeScale = 1;
    uint64_t frameCount = 0;
};

struct AsyncOperation {
    std::string sceneName;
    bool isDone = false;
    uint64_t requestedFrame = 0;
};

// co_await AwaitLoad(op) in a frame task waits until the asynchronous load has completed.
inline ConditionAwaiter AwaitLoad(std::shared_ptr<AsyncOperation> op) {
    return WaitUntil([op] { return !op || op->isDone; });
}

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();
    static Engine* CurrentOrNull();

    // Scene list, in build order.
    void RegisterScene(std::string name, SceneBuilder builder);
    int SceneCount() const { return int(sceneList_.size()); }
    int BuildIndexOf(const std::string& nameOrPath) const;  // -1 when unknown
    const std::string& SceneNameAt(int index) const { return sceneList_[size_t(index)].name; }
    Scene* ActiveScene() const { return active_.get(); }
    Scene* PersistentScene() const { return persistent_.get(); }

    bool LoadSceneNow(const std::string& nameOrPath);  // at once (start-up, tests)
    bool LoadScene(const std::string& nameOrPath);     // takes effect after this frame
    std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& nameOrPath);
    bool SceneChangePending() const { return !pendingLoad_.empty() || bool(asyncLoad_); }

    // Objects.
    GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
    GameObject* Instantiate(const GameObject& original, GameObject* parent);
    void Destroy(GameObject* object);            // at the end of the frame
    void DestroyImmediate(GameObject* object);   // before this returns
    void DontDestroyOnLoad(GameObject* object);  // a root object survives every scene change

    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (Scene* s : {active_.get(), persistent_.get()})
            if (s)
                for (auto& root : s->roots_) root->GetComponentsInChildren(out, includeInactive);
        return out;
    }
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        auto all = FindObjectsOfType<T>(includeInactive);
        return all.empty() ? nullptr : all.front();
    }

    // Frames.
    void Tick(double unscaledSeconds);
    const Time& GetTime() const { return time_; }
    void SetTimeScale(float scale) { time_.timeScale = scale; }
    TaskScheduler& Tasks() { return tasks_; }
    enum class Hook { BeforeUpdate, AfterLateUpdate };
    void AddHook(Hook when, std::function<void()> fn);

    void RequestQuit() { quit_ = true; }
    bool QuitRequested() const { return quit_; }

    // Services: one instance per type, owned elsewhere.
    template <class T>
    void SetService(T* service) {
        const size_t slot = ServiceSlot<T>();
        if (services_.size() <= slot) services_.resize(slot + 1, nullptr);
        services_[slot] = service;
    }
    template <class T>
    T* Service() const {
        const size_t slot = ServiceSlot<T>();
        return slot < services_.size() ? static_cast<T*>(services_[slot]) : nullptr;
    }

    // Called by GameObject and Component.
    void Awaken(GameObject* object);
    void Deactivate(GameObject* object);
    void ComponentAttached(Component* c);
    void ComponentEnabledChanged(Component* c, bool enabled);

private:
    struct Entry {
        std::string name;
        SceneBuilder builder;
    };
    void DoLoad(const std::string& name);
    void Unregister(Component* c);
    void DestroyTree(GameObject* object);
    void EndOfFrame();
    std::unique_ptr<GameObject> Release(GameObject* object);
    static std::string BaseName(const std::string& nameOrPath);

    std::vector<Entry> sceneList_;
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> persistent_;
    std::string pendingLoad_;
    std::shared_ptr<AsyncOperation> asyncLoad_;
    std::vector<std::shared_ptr<AsyncOperation>> superseded_;
    std::vector<Component*> live_;
    std::vector<Component*> pendingStart_;
    std::vector<GameObject*> pendingDestroy_;
    std::vector<std::unique_ptr<GameObject>> graveyard_;
    std::vector<std::unique_ptr<Scene>> oldScenes_;
    std::vector<std::function<void()>> beforeUpdate_, afterLateUpdate_;
    // One slot per service type, numbered on first use: a lookup is an index, not a hash.
    static size_t NextServiceSlot() {
        static size_t next = 0;
        return next++;
    }
    template <class T>
    static size_t ServiceSlot() {
        static const size_t slot = NextServiceSlot();
        return slot;
    }
    std::vector<void*> services_;
    TaskScheduler tasks_;
    Time time_;
    bool quit_ = false;
    bool liveDirty_ = false;
    Engine* previous_ = nullptr;
};

// Shorthands for the current engine's clock.
inline const Time& CurrentTime() { return Engine::Current().GetTime(); }
inline float DeltaTime() { return CurrentTime().deltaTime; }
inline float UnscaledDeltaTime() { return CurrentTime().unscaledDeltaTime; }

}  // namespace platform
