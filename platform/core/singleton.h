#pragma once
// The base of every scene component of which one instance exists at a time.
#include <string>

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace platform {

template <class T>
class SingletonBehaviour : public Component {
public:
    // The most recently registered instance. It counts as absent once its object is destroyed;
    // the pointer is cleared when the component itself is freed, so it never dangles.
    static T* Instance() { return instance_; }
    static bool HasLiveInstance() {
        return instance_ && !instance_->IsDestroyed() && instance_->gameObject() &&
               !instance_->gameObject()->IsDestroyed();
    }

    void Awake() final {
        if (HasLiveInstance() && instance_ != this) {
            std::string cls = ShortTypeName(typeid(*instance_));
            // At once, so that no later step of any component on this object runs.
            Engine::Current().DestroyImmediate(gameObject());
            log::Error("An instance of this singleton already exists. Class: " + cls);
            return;
        }
        instance_ = static_cast<T*>(this);
        OnAwake();
    }

    ~SingletonBehaviour() override {
        if (instance_ == this) instance_ = nullptr;
    }

protected:
    virtual void OnAwake() {}

private:
    static inline T* instance_ = nullptr;
};

// Keeps its scene object alive across every later scene change.
class DontDestroy : public Behaviour<DontDestroy> {
public:
    void Start() override { Engine::Current().DontDestroyOnLoad(gameObject()); }
};

}  // namespace platform
