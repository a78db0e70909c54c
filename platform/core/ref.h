#pragma once
// A reference from a component to a scene object or another component that follows deep copies
// by itself: a Ref copied while a subtree is being cloned enrols for remapping, so a component
// cannot forget to fix up one of its references by hand.
#include <vector>

namespace platform {

class CloneMap;
class GameObject;

namespace clone_detail {
using RemapFn = void (*)(void* ref, const CloneMap& map);
struct Pending {
    void* ref;
    RemapFn remap;
};
// The refs copied so far by the deep copy that runs on this thread, or null outside one.
std::vector<Pending>*& CurrentPending();
void Forget(void* ref);
}  // namespace clone_detail

template <class T>
class Ref {
public:
    Ref() = default;
    explicit Ref(T* p) : p_(p) {}
    Ref(const Ref& other) : p_(other.p_) { Enrol(); }
    Ref& operator=(const Ref& other) {
        p_ = other.p_;
        return *this;
    }
    Ref& operator=(T* p) {
        p_ = p;
        return *this;
    }
    ~Ref() {
        if (clone_detail::CurrentPending()) clone_detail::Forget(this);
    }

    T* get() const { return p_; }
    operator T*() const { return p_; }  // NOLINT
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }

private:
    void Enrol() {
        if (auto* pending = clone_detail::CurrentPending()) pending->push_back({this, &RemapThis});
    }
    static void RemapThis(void* self, const CloneMap& map);

    T* p_ = nullptr;
};

}  // namespace platform
