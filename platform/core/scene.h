#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/object.h"

namespace platform {

// One scene: its root objects (the hierarchy) and its templates (kept outside the hierarchy and
// never live; copies of them are made with Engine::Instantiate).
class Scene {
public:
    Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return name_; }
    int BuildIndex() const { return buildIndex_; }

    GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
    GameObject* CreateTemplate(std::string name);
    const std::vector<std::unique_ptr<GameObject>>& Roots() const { return roots_; }
    GameObject* Find(const std::string& name) const;  // first object of that name, depth first

private:
    friend class Engine;
    std::string name_;
    int buildIndex_;
    std::vector<std::unique_ptr<GameObject>> roots_;
    std::vector<std::unique_ptr<GameObject>> templates_;
};

using SceneBuilder = std::function<void(Scene&)>;

}  // namespace platform
