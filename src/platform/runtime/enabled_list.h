// The enabled components of one kind, as the runtime keeps them for the services that visit a
// kind every frame (the renderer's cameras, lights and mesh renderers): a kind lists itself with
// Component::ListWhileEnabled, and Runtime::Enabled<Kind>() gives this view of the list.
#pragma once

#include <cstddef>
#include <vector>

namespace Kestrel::Engine {

class Component;

// A read-only view in creation order. It stays valid while the set does not change (enabling,
// disabling or destroying a component of the kind changes it). A component destroyed during this
// frame is still listed until the frame's end: check IsDestroying() where that matters.
template <class T>
class EnabledList {
public:
    class iterator {
    public:
        explicit iterator(std::vector<Component*>::const_iterator at) : at_(at) {}
        T* operator*() const { return static_cast<T*>(*at_); }
        iterator& operator++() {
            ++at_;
            return *this;
        }
        bool operator==(const iterator& other) const { return at_ == other.at_; }

    private:
        std::vector<Component*>::const_iterator at_;
    };

    explicit EnabledList(const std::vector<Component*>& list) : list_(&list) {}
    iterator begin() const { return iterator(list_->begin()); }
    iterator end() const { return iterator(list_->end()); }
    std::size_t size() const { return list_->size(); }
    bool empty() const { return list_->empty(); }

private:
    const std::vector<Component*>* list_;
};

}  // namespace Kestrel::Engine
