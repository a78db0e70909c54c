#include "platform/core/engine.h"

#include <algorithm>

#include "platform/core/log.h"

namespace platform {
namespace {
Engine* g_current = nullptr;
}

Engine::Engine() : persistent_(std::make_unique<Scene>("DontDestroyOnLoad", -1)), previous_(g_current) {
    g_current = this;
}

Engine::~Engine() {
    tasks_.Clear();
    // Scenes go first while the engine is still current, so that destructors may reach it.
    if (active_)
        for (auto& root : active_->roots_) DestroyTree(root.get());
    for (auto& root : persistent_->roots_) DestroyTree(root.get());
    active_.reset();
    persistent_.reset();
    graveyard_.clear();
    oldScenes_.clear();
    g_current = previous_;
}

Engine& Engine::Current() { return *g_current; }
Engine* Engine::CurrentOrNull() { return g_current; }

void Engine::RegisterScene(std::string name, SceneBuilder builder) {
    for (auto& e : sceneList_)
        if (e.name == name) {
            e.builder = std::move(builder);
            return;
        }
    sceneList_.push_back({std::move(name), std::move(builder)});
}

std::string Engine::BaseName(const std::string& nameOrPath) {
    // A scene may be named by a path ("Scenes/01_Home.scene"): its file name without extension.
    std::string s = nameOrPath;
    if (auto slash = s.find_last_of('/'); slash != std::string::npos) s = s.substr(slash + 1);
    if (auto dot = s.find_last_of('.'); dot != std::string::npos && dot > 0) s = s.substr(0, dot);
    return s;
}

int Engine::BuildIndexOf(const std::string& nameOrPath) const {
    std::string name = BaseName(nameOrPath);
    for (size_t i = 0; i < sceneList_.size(); ++i)
        if (sceneList_[i].name == nameOrPath || sceneList_[i].name == name) return int(i);
    return -1;
}

bool Engine::LoadSceneNow(const std::string& nameOrPath) {
    if (BuildIndexOf(nameOrPath) < 0) {
        log::Error("Scene not in the scene list: " + nameOrPath);
        return false;
    }
    DoLoad(nameOrPath);
    return true;
}

bool Engine::LoadScene(const std::string& nameOrPath) {
    if (BuildIndexOf(nameOrPath) < 0) {
        log::Error("Scene not in the scene list: " + nameOrPath);
        return false;
    }
    pendingLoad_ = nameOrPath;
    return true;
}

std::shared_ptr<AsyncOperation> Engine::LoadSceneAsync(const std::string& nameOrPath) {
    if (BuildIndexOf(nameOrPath) < 0) {
        log::Error("Scene not in the scene list: " + nameOrPath);
        return nullptr;
    }
    auto op = std::make_shared<AsyncOperation>();
    op->sceneName = nameOrPath;
    op->requestedFrame = time_.frameCount;
    // A newer request replaces one in flight; both are done when the newer scene is in.
    if (asyncLoad_) superseded_.push_back(asyncLoad_);
    asyncLoad_ = op;
    return op;
}

void Engine::DoLoad(const std::string& nameOrPath) {
    int index = BuildIndexOf(nameOrPath);
    auto scene = std::make_unique<Scene>(sceneList_[size_t(index)].name, index);
    if (sceneList_[size_t(index)].builder) sceneList_[size_t(index)].builder(*scene);

    if (active_) {
        // Everything of the old scene goes, except what was marked to survive.
        for (auto& root : active_->roots_) DestroyTree(root.get());
        for (auto& root : active_->roots_)
            if (root) graveyard_.push_back(std::move(root));
        active_->roots_.clear();
        oldScenes_.push_back(std::move(active_));
    }
    active_ = std::move(scene);
    std::vector<GameObject*> roots;
    for (auto& root : active_->roots_) {
        root->SetLive(active_.get(), true);
        root->RefreshActive(true);
        roots.push_back(root.get());
    }
    for (GameObject* root : roots)
        if (!root->IsDestroyed()) Awaken(root);
}

GameObject* Engine::CreateObject(std::string name, GameObject* parent) {
    if (parent) return parent->CreateChild(std::move(name));
    GameObject* g = active_->CreateObject(std::move(name));
    g->SetLive(active_.get(), true);
    Awaken(g);
    return g;
}

GameObject* Engine::Instantiate(const GameObject& original, GameObject* parent) {
    CloneMap map;
    auto copy = original.CloneTree(map);
    copy->template_ = false;
    GameObject* raw = nullptr;
    if (parent) {
        raw = parent->AdoptChild(std::move(copy));
    } else {
        raw = copy.get();
        active_->roots_.push_back(std::move(copy));
        raw->RefreshActive(true);
        raw->SetLive(active_.get(), true);
    }
    std::vector<GameObject*> stack{raw};
    while (!stack.empty()) {  // copies of template children are no templates either
        GameObject* g = stack.back();
        stack.pop_back();
        g->template_ = false;
        for (auto& c : g->children_) stack.push_back(c.get());
    }
    if (raw->IsLive() && raw->ActiveInHierarchy()) Awaken(raw);
    return raw;
}

void Engine::Awaken(GameObject* object) {
    if (!object->live_ || object->destroyed_ || !object->activeInHierarchy_) return;
    for (size_t i = 0; i < object->components_.size(); ++i) {
        if (object->destroyed_) return;
        Component* c = object->components_[i].get();
        if (c->rt_.destroyed) continue;
        if (!c->rt_.awoken) {
            c->rt_.awoken = true;
            c->rt_.liveIndex = int(live_.size());
            live_.push_back(c);
            pendingStart_.push_back(c);
            c->Awake();
            if (object->destroyed_) return;
        }
        if (c->enabled_ && !c->rt_.enabledCalled && !c->rt_.destroyed && object->activeInHierarchy_) {
            c->rt_.enabledCalled = true;
            c->OnEnable();
        }
    }
    for (size_t i = 0; i < object->children_.size(); ++i) {
        if (object->destroyed_) return;
        Awaken(object->children_[i].get());
    }
}

void Engine::Deactivate(GameObject* object) {
    for (auto& c : object->components_) {
        if (c->rt_.enabledCalled) {
            c->rt_.enabledCalled = false;
            c->OnDisable();
        }
        if (c->rt_.hadTasks) tasks_.StopAll(c.get());
    }
    for (size_t i = 0; i < object->children_.size(); ++i)
        if (object->children_[i]->activeInHierarchy_) Deactivate(object->children_[i].get());
}

void Engine::ComponentAttached(Component* c) {
    GameObject* g = c->rt_.object;
    c->rt_.awoken = true;
    c->rt_.liveIndex = int(live_.size());
    live_.push_back(c);
    pendingStart_.push_back(c);
    c->Awake();
    if (!g->destroyed_ && !c->rt_.destroyed && c->enabled_ && g->activeInHierarchy_) {
        c->rt_.enabledCalled = true;
        c->OnEnable();
    }
}

void Engine::ComponentEnabledChanged(Component* c, bool enabled) {
    GameObject* g = c->rt_.object;
    if (!g->activeInHierarchy_ || c->rt_.destroyed || !c->rt_.awoken) return;
    if (enabled && !c->rt_.enabledCalled) {
        c->rt_.enabledCalled = true;
        c->OnEnable();
    } else if (!enabled && c->rt_.enabledCalled) {
        c->rt_.enabledCalled = false;
        c->OnDisable();
    }
}

void Engine::Unregister(Component* c) {
    if (c->rt_.liveIndex >= 0 && size_t(c->rt_.liveIndex) < live_.size() && live_[size_t(c->rt_.liveIndex)] == c) {
        live_[size_t(c->rt_.liveIndex)] = nullptr;
        liveDirty_ = true;
    }
    c->rt_.liveIndex = -1;
}

void Engine::DestroyTree(GameObject* object) {
    if (!object || object->destroyed_) return;
    object->destroyed_ = true;
    for (auto& c : object->components_) {
        if (c->rt_.enabledCalled) {
            c->rt_.enabledCalled = false;
            c->OnDisable();
        }
    }
    for (auto& c : object->components_) {
        if (c->rt_.hadTasks) tasks_.StopAll(c.get());
        if (c->rt_.awoken && !c->rt_.destroyed) {
            c->rt_.destroyed = true;
            c->OnDestroy();
        }
        c->rt_.destroyed = true;
        Unregister(c.get());
    }
    for (size_t i = 0; i < object->children_.size(); ++i) DestroyTree(object->children_[i].get());
}

std::unique_ptr<GameObject> Engine::Release(GameObject* object) {
    if (object->parent_) return object->parent_->ReleaseChild(object);
    for (Scene* s : {active_.get(), persistent_.get()}) {
        if (!s) continue;
        for (auto it = s->roots_.begin(); it != s->roots_.end(); ++it)
            if (it->get() == object) {
                auto owned = std::move(*it);
                s->roots_.erase(it);
                return owned;
            }
    }
    return nullptr;
}

void Engine::Destroy(GameObject* object) {
    if (object && !object->destroyed_) pendingDestroy_.push_back(object);
}

void Engine::DestroyImmediate(GameObject* object) {
    if (!object || object->destroyed_) return;
    DestroyTree(object);
    if (auto owned = Release(object)) graveyard_.push_back(std::move(owned));
}

void Engine::DontDestroyOnLoad(GameObject* object) {
    if (!object || object->destroyed_) return;
    GameObject* root = object->Root();
    if (root->dontDestroy_) return;
    auto owned = Release(root);
    if (!owned) return;
    root->dontDestroy_ = true;
    root->SetLive(persistent_.get(), true);
    persistent_->roots_.push_back(std::move(owned));
}

void Engine::AddHook(Hook when, std::function<void()> fn) {
    (when == Hook::BeforeUpdate ? beforeUpdate_ : afterLateUpdate_).push_back(std::move(fn));
}

void Engine::Tick(double unscaledSeconds) {
    Engine* saved = g_current;
    g_current = this;
    time_.frameCount++;
    time_.unscaledDeltaTime = float(unscaledSeconds);
    time_.deltaTime = float(unscaledSeconds * time_.timeScale);
    time_.unscaledTime += unscaledSeconds;
    time_.time += unscaledSeconds * time_.timeScale;

    if (!pendingLoad_.empty()) {
        std::string name = std::exchange(pendingLoad_, {});
        DoLoad(name);
    }
    if (asyncLoad_ && asyncLoad_->requestedFrame < time_.frameCount) {
        auto op = std::exchange(asyncLoad_, {});
        DoLoad(op->sceneName);
        op->isDone = true;
        for (auto& old : superseded_) old->isDone = true;
        superseded_.clear();
    }

    // Start: components keep waiting while they are inactive or disabled.
    std::vector<Component*> starting;
    starting.swap(pendingStart_);
    for (Component* c : starting) {
        if (c->rt_.destroyed || c->rt_.started) continue;
        if (c->IsActiveAndEnabled()) {
            c->rt_.started = true;
            c->Start();
        } else {
            pendingStart_.push_back(c);
        }
    }

    for (auto& hook : beforeUpdate_) hook();

    const size_t n = live_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = live_[i];
        if (c && c->rt_.started && c->rt_.enabledCalled) c->Update();
    }
    tasks_.Step(time_.time, time_.frameCount);
    const size_t m = live_.size();
    for (size_t i = 0; i < m; ++i) {
        Component* c = live_[i];
        if (c && c->rt_.started && c->rt_.enabledCalled) c->LateUpdate();
    }
    for (auto& hook : afterLateUpdate_) hook();

    EndOfFrame();
    g_current = saved;
}

void Engine::EndOfFrame() {
    // Destruction requested during the frame; objects requested by a destroyed one's OnDestroy
    // are handled in the same pass.
    for (size_t i = 0; i < pendingDestroy_.size(); ++i) {
        GameObject* g = pendingDestroy_[i];
        if (!g->destroyed_) DestroyImmediate(g);
    }
    pendingDestroy_.clear();
    if (liveDirty_) {
        live_.erase(std::remove(live_.begin(), live_.end(), nullptr), live_.end());
        for (size_t i = 0; i < live_.size(); ++i) live_[i]->rt_.liveIndex = int(i);
        liveDirty_ = false;
    }
    pendingStart_.erase(
        std::remove_if(pendingStart_.begin(), pendingStart_.end(), [](Component* c) { return c->rt_.destroyed; }),
        pendingStart_.end());
    graveyard_.clear();
    oldScenes_.clear();
}

}  // namespace platform
