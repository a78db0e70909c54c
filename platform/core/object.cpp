#include "platform/core/object.h"

#include <string_view>

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace platform {

namespace {

// A <source-name> at s[i] (its length, then the name); i moves past it.
bool SourceName(std::string_view s, size_t& i, std::string_view& name) {
    size_t j = i, length = 0;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9') {
        length = length * 10 + size_t(s[j++] - '0');
        if (length > s.size()) return false;
    }
    if (j == i || length == 0 || length > s.size() - j) return false;
    name = s.substr(j, length);
    i = j + length;
    return true;
}

// A class's name, plain ("5Thing") or nested ("N5scene5ThingE"), up to its first template
// arguments; `last` is its last name before them. i moves past what was read.
bool ClassName(std::string_view s, size_t& i, std::string_view& last) {
    if (i < s.size() && s[i] == 'N') {
        ++i;
        if (s.substr(i, 2) == "St") i += 2;  // std::
        while (i < s.size() && s[i] != 'E' && s[i] != 'I')
            if (!SourceName(s, i, last)) return false;
        if (i == s.size() || last.empty()) return false;
        if (s[i] == 'E') ++i;
        return true;
    }
    if (s.substr(i, 2) == "St") i += 2;  // std::
    return SourceName(s, i, last);
}

// The end of a local name: nothing, or a discriminator ("_3", "__12_").
bool AtEnd(std::string_view s, size_t i) {
    if (i == s.size()) return true;
    if (s[i] != '_') return false;
    if (i + 2 == s.size()) return s[i + 1] >= '0' && s[i + 1] <= '9';
    if (s[i + 1] != '_' || s.back() != '_' || i + 3 >= s.size()) return false;
    for (size_t j = i + 2; j + 1 < s.size(); ++j)
        if (s[j] < '0' || s[j] > '9') return false;
    return true;
}

}  // namespace

// What the demangled name "a::b::Thing<...>" shortens to, read straight from the mangled
// name of a class type (the forms typeid gives for classes: plain, nested, in an anonymous
// namespace, a template, local to a function). Anything else stays as it is.
std::string ShortTypeNameOf(std::string_view mangled) {
    const std::string whole(mangled);
    std::string_view last;
    size_t i = 0;
    if (!mangled.empty() && mangled[0] == 'Z') {
        // Local to a function: "Z" <the function> "E" <the class> [<discriminator>]. The
        // function's own name and parameters are skipped: the class is the rest that reads whole.
        for (size_t e = mangled.find('E'); e != std::string_view::npos; e = mangled.find('E', e + 1)) {
            size_t j = e + 1;
            std::string_view name;
            if (ClassName(mangled, j, name) && AtEnd(mangled, j)) return std::string(name);
        }
        return whole;
    }
    if (!ClassName(mangled, i, last) || (i < mangled.size() && mangled[i] != 'I')) return whole;
    return std::string(last);
}

std::string ShortTypeName(const std::type_info& type) { return ShortTypeNameOf(type.name()); }

namespace clone_detail {
std::vector<Pending>*& CurrentPending() {
    thread_local std::vector<Pending>* pending = nullptr;
    return pending;
}
// Needs a current list, which ~Ref checks for. The entry is nulled, not erased, so that the remap
// loop in CloneTree skips a ref that died during the copy, such as a temporary.
void Forget(void* ref) {
    auto& pending = *CurrentPending();
    for (auto& p : pending)
        if (p.ref == ref) p.ref = nullptr;
}
}  // namespace clone_detail

// An object outside the copied subtree maps to itself, so references leading out of the subtree
// keep their target.
GameObject* CloneMap::Remap(GameObject* old) const {
    auto it = objects_.find(old);
    return it == objects_.end() ? old : it->second;
}

Component::~Component() = default;

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (auto* e = Engine::CurrentOrNull(); e && rt_.object && rt_.object->IsLive())
        e->ComponentEnabledChanged(this, enabled);
}

bool Component::IsActiveAndEnabled() const {
    return enabled_ && !rt_.destroyed && rt_.object && rt_.object->ActiveInHierarchy();
}

void Component::StartTask(Task task) {
    if (rt_.destroyed || !rt_.object || !rt_.object->IsLive() || !rt_.object->ActiveInHierarchy()) {
        log::Warning("Frame task not started: the object is inactive: " +
                     (rt_.object ? rt_.object->Name() : TypeName()));
        return;
    }
    Engine& e = Engine::Current();
    // Set before Start, which runs the task's first stretch at once: a StopAllTasks call made
    // there would otherwise return early.
    rt_.hadTasks = true;
    e.Tasks().Start(this, std::move(task), e.GetTime().time, e.GetTime().frameCount);
}

void Component::StopAllTasks() {
    if (auto* e = Engine::CurrentOrNull(); e && rt_.hadTasks) e->Tasks().StopAll(this);
}

GameObject::GameObject(std::string name) : name_(std::move(name)) {}

GameObject::~GameObject() {
    // Children first, so that nothing below refers to a freed parent.
    children_.clear();
    components_.clear();
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    bool was = activeInHierarchy_;
    activeSelf_ = active;
    bool parentActive = parent_ ? parent_->activeInHierarchy_ : true;
    bool now = parentActive && activeSelf_;
    // When the effective state stays the same, as under an inactive parent, or the object is not
    // live, the cached flags are refreshed without involving the engine.
    if (was == now || !live_ || destroyed_) {
        RefreshActive(parentActive);
        return;
    }
    Engine& e = Engine::Current();
    // The two orders mirror each other: the flags already read active when Awaken runs, and
    // activeInHierarchy_ still reads active while Deactivate runs.
    if (now) {
        RefreshActive(parentActive);
        e.Awaken(this);
    } else {
        e.Deactivate(this);
        RefreshActive(parentActive);
    }
}

void GameObject::RefreshActive(bool parentActive) {
    activeInHierarchy_ = parentActive && activeSelf_;
    // Each child combines this with its own activeSelf_, so a child that was switched off itself
    // stays inactive when its parent is activated.
    for (auto& c : children_) c->RefreshActive(activeInHierarchy_);
}

// A local (1, 0, 0) under a root at (10, 2, 0) gives (11, 2, 0).
Vec3 GameObject::WorldPosition() const {
    Vec3 p = localPosition_;
    for (GameObject* q = parent_; q; q = q->parent_) p = p + q->localPosition_;
    return p;
}

GameObject* GameObject::Root() {
    GameObject* g = this;
    while (g->parent_) g = g->parent_;
    return g;
}

GameObject* GameObject::CreateChild(std::string name) {
    auto child = std::make_unique<GameObject>(std::move(name));
    GameObject* raw = AdoptChild(std::move(child));
    if (live_ && raw->activeInHierarchy_) Engine::Current().Awaken(raw);
    return raw;
}

// Links the child and passes on template, active, scene and live state, but awakens nothing;
// CreateChild does that once all of it is set.
GameObject* GameObject::AdoptChild(std::unique_ptr<GameObject> child) {
    GameObject* raw = child.get();
    raw->parent_ = this;
    raw->template_ = template_;
    raw->RefreshActive(activeInHierarchy_);
    children_.push_back(std::move(child));
    raw->SetLive(scene_, live_);
    return raw;
}

std::unique_ptr<GameObject> GameObject::ReleaseChild(GameObject* child) {
    for (auto it = children_.begin(); it != children_.end(); ++it) {
        if (it->get() == child) {
            // Moved out before the erase, which would otherwise destroy the child. A pointer that
            // is not a direct child yields null.
            auto owned = std::move(*it);
            children_.erase(it);
            owned->parent_ = nullptr;
            return owned;
        }
    }
    return nullptr;
}

void GameObject::SetLive(Scene* scene, bool live) {
    scene_ = scene;
    live_ = live;
    for (auto& c : children_) c->SetLive(scene, live);
}

void GameObject::Attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->rt_.object = this;
    components_.push_back(std::move(c));
    if (live_ && activeInHierarchy_) Engine::Current().ComponentAttached(raw);
}

std::unique_ptr<GameObject> GameObject::CloneTree(CloneMap& map) const {
    auto copy = std::make_unique<GameObject>(name_);
    // Refs copied along the way are remapped once the whole subtree exists. A copy inside a
    // component's copy constructor may clone a subtree of its own: keep the outer list aside.
    std::vector<clone_detail::Pending> pending;
    auto*& current = clone_detail::CurrentPending();
    auto* outer = current;
    current = &pending;
    // Puts the outer list back even if a component's copy constructor throws; the thread's pointer
    // would otherwise keep the address of this dead local list.
    struct Restore {
        std::vector<clone_detail::Pending>*& current;
        std::vector<clone_detail::Pending>* outer;
        ~Restore() { current = outer; }
    } restore{current, outer};
    CloneInto(*copy, map);
    current = outer;
    for (const auto& p : pending)
        if (p.ref) p.remap(p.ref, map);
    return copy;
}

void GameObject::CloneInto(GameObject& copy, CloneMap& map) const {
    map.objects_[this] = &copy;
    copy.tag_ = tag_;
    copy.activeSelf_ = activeSelf_;
    // The copy has no parent yet, so its own flag decides; for nested copies the RefreshActive
    // call below then adds the parent's state.
    copy.activeInHierarchy_ = activeSelf_;
    copy.localPosition_ = localPosition_;
    for (auto& c : components_) {
        if (c->IsDestroyed()) continue;
        auto cc = c->Clone();
        // Copying Runtime copies nothing, so the owner has to be set here.
        cc->rt_.object = &copy;
        cc->enabled_ = c->enabled_;
        // Keyed by the Component address. A pointer to another base of the same object may differ,
        // which is why Ref converts to Component before looking it up.
        map.components_[c.get()] = cc.get();
        copy.components_.push_back(std::move(cc));
    }
    for (auto& ch : children_) {
        if (ch->destroyed_) continue;
        auto child = std::make_unique<GameObject>(ch->name_);
        ch->CloneInto(*child, map);
        child->parent_ = &copy;
        child->RefreshActive(copy.activeInHierarchy_);
        copy.children_.push_back(std::move(child));
    }
}

}  // namespace platform
