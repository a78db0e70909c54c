#pragma once
// Scene objects and components.
//
// Lifecycle of a component (every call below is made by the engine, never by game code):
//   Awake      once, when the component is live and its object first becomes active in hierarchy
//              (for a scene load: every component of the new scene is awoken, in hierarchy order,
//              before any of them starts; each Awake is followed at once by that component's
//              OnEnable when it is enabled)
//   OnEnable   each time it becomes active and enabled
//   Start      once, at the start of the first frame in which it is active and enabled, before
//              any Update of that frame
//   Update     every frame, in the order the components became live
//   (frame tasks resume here, after every Update, in the order they were started)
//   LateUpdate every frame, after the tasks
//   OnDisable  each time it stops being active and enabled (deactivation, disabling, destruction);
//              the component's frame tasks stop when its object becomes inactive
//   OnDestroy  once, when its object is destroyed (requested: at the end of the frame; at once:
//              before the call returns), after its OnDisable
// Components of an inactive object are not awoken until the object is first activated.
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/core/task.h"

namespace platform {

class GameObject;
class Scene;
class Engine;

// Old-to-new mapping of a deep copy, so that references inside the copied subtree follow it.
class CloneMap {
public:
    GameObject* Remap(GameObject* old) const;
    template <class T>
    T* Remap(T* old) const {
        auto it = components_.find(old);
        return it == components_.end() ? old : static_cast<T*>(it->second);
    }

private:
    friend class GameObject;
    std::unordered_map<const GameObject*, GameObject*> objects_;
    std::unordered_map<const void*, void*> components_;
};

// A class's own name without its namespaces and template arguments ("Thing" for
// scene::Thing<int>), as log lines name classes.
std::string ShortTypeName(const std::type_info& type);
std::string ShortTypeNameOf(std::string_view mangled);

class Component {
public:
    Component() = default;
    virtual ~Component();

    GameObject* gameObject() const { return rt_.object; }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;
    bool IsDestroyed() const { return rt_.destroyed; }
    std::string TypeName() const { return ShortTypeName(typeid(*this)); }

    // Frame tasks owned by this component.
    void StartTask(Task task);
    void StopAllTasks();

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // Deep copies (template copies). Components made with Behaviour<> get these from their copy
    // constructor. References held as Ref<> fields to objects or components inside the copied
    // subtree follow the copy by themselves; plain pointers are left as they are.
    virtual std::unique_ptr<Component> Clone() const = 0;

private:
    friend class GameObject;
    friend class Engine;
    // Engine bookkeeping; a copy starts fresh.
    struct Runtime {
        GameObject* object = nullptr;
        bool awoken = false;
        bool started = false;
        bool enabledCalled = false;
        bool destroyed = false;
        bool hadTasks = false;  // spares the scheduler a search for components that never had one
        int liveIndex = -1;
        Runtime() = default;
        Runtime(const Runtime&) {}
        Runtime& operator=(const Runtime&) { return *this; }
    } rt_;
    bool enabled_ = true;
};

template <class Derived, class Base = Component>
class Behaviour : public Base {
public:
    using Base::Base;
    std::unique_ptr<Component> Clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

class GameObject {
public:
    explicit GameObject(std::string name = "GameObject");
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    Vec3 LocalPosition() const { return localPosition_; }
    void SetLocalPosition(Vec3 p) { localPosition_ = p; }
    Vec3 WorldPosition() const;  // no rotation or scale: offsets add up
    Vec3 WorldToLocal(Vec3 world) const { return world - WorldPosition(); }

    GameObject* Parent() const { return parent_; }
    int ChildCount() const { return int(children_.size()); }
    GameObject* Child(int i) const { return children_[size_t(i)].get(); }
    GameObject* CreateChild(std::string name);
    bool IsDestroyed() const { return destroyed_; }
    bool IsLive() const { return live_; }
    bool IsTemplate() const { return template_; }
    Scene* GetScene() const { return scene_; }
    GameObject* Root();

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed()) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_ && live_) return;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed()) out.push_back(t);
        for (auto& child : children_) child->GetComponentsInChildren(out, includeInactive);
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        std::vector<T*> all;
        GetComponentsInChildren(all, includeInactive);
        return all.empty() ? nullptr : all.front();
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    // A deep copy (components and children), not yet attached anywhere and not live.
    std::unique_ptr<GameObject> CloneTree(CloneMap& map) const;

private:
    friend class Engine;
    friend class Scene;
    void Attach(std::unique_ptr<Component> c);
    GameObject* AdoptChild(std::unique_ptr<GameObject> child);
    std::unique_ptr<GameObject> ReleaseChild(GameObject* child);
    void CloneInto(GameObject& copy, CloneMap& map) const;
    void RefreshActive(bool parentActive);
    void SetLive(Scene* scene, bool live);

    std::string name_;
    std::string tag_ = "Untagged";
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyed_ = false;
    bool live_ = false;
    bool template_ = false;
    bool dontDestroy_ = false;
    Vec3 localPosition_;
    GameObject* parent_ = nullptr;
    Scene* scene_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
void Ref<T>::RemapThis(void* self, const CloneMap& map) {
    auto* ref = static_cast<Ref<T>*>(self);
    if (!ref->p_) return;
    if constexpr (std::is_same_v<T, GameObject>) {
        ref->p_ = map.Remap(ref->p_);
    } else if constexpr (std::is_base_of_v<Component, T>) {
        ref->p_ = static_cast<T*>(map.Remap(static_cast<Component*>(ref->p_)));
    } else {
        // An interface that a component implements: the copy is found through the component.
        if (auto* c = dynamic_cast<Component*>(ref->p_))
            if (Component* moved = map.Remap(c); moved != c) ref->p_ = dynamic_cast<T*>(moved);
    }
}

}  // namespace platform
