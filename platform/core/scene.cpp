/*
 * Creates a scene's objects and finds them by name; the scene owns roots and templates through
 * unique_ptr, so the plain pointers handed out stay valid when the lists grow.
 */
#include "platform/core/scene.h"

namespace platform {

GameObject* Scene::CreateObject(std::string name, GameObject* parent) {
    // The child takes its scene and live state from the parent, not from this scene.
    if (parent) return parent->CreateChild(std::move(name));
    auto obj = std::make_unique<GameObject>(std::move(name));
    GameObject* raw = obj.get();
    raw->scene_ = this;
    roots_.push_back(std::move(obj));
    return raw;
}

GameObject* Scene::CreateTemplate(std::string name) {
    auto obj = std::make_unique<GameObject>(std::move(name));
    GameObject* raw = obj.get();
    raw->template_ = true;
    raw->scene_ = this;
    templates_.push_back(std::move(obj));
    return raw;
}

namespace {
GameObject* FindIn(GameObject* g, const std::string& name) {
    if (g->Name() == name) return g;
    for (int i = 0; i < g->ChildCount(); ++i)
        if (auto* f = FindIn(g->Child(i), name)) return f;
    return nullptr;
}
}  // namespace

// Searches roots only, so templates are not found, while inactive objects are.
GameObject* Scene::Find(const std::string& name) const {
    for (auto& r : roots_)
        if (auto* f = FindIn(r.get(), name)) return f;
    return nullptr;
}

}  // namespace platform
