// Base of scene objects and behaviours, and the weak reference the game holds them by.
//
// A Ref<T> never dangles: once the object it names has been removed (destroyed at the end of a
// frame, or with its scene) the Ref reads as empty. Game code stores Refs, never raw pointers,
// for anything that may outlive the current call.
#pragma once

#include <cassert>
#include <cstddef>
#include <memory>
#include <type_traits>

namespace platform {

class Object {
public:
    Object() : life_(std::make_shared<char>(0)) {}
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // True from the destroy request on; the object itself goes at the end of the frame.
    bool destroyRequested() const { return destroyRequested_; }
    std::weak_ptr<void> lifeToken() const { return life_; }

protected:
    friend class World;
    bool destroyRequested_ = false;

private:
    std::shared_ptr<char> life_;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p) {
        if (p) life_ = static_cast<const Object*>(p)->lifeToken();
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : ptr_(o.rawUnchecked()), life_(o.lifeWeak()) {}

    // The object, or nullptr once it no longer exists.
    T* get() const { return life_.expired() ? nullptr : ptr_; }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const {
        T* p = get();
        assert(p && "Ref used after its object was removed");
        return p;
    }
    T& operator*() const { return *operator->(); }
    operator T*() const { return get(); }

    void reset() {
        ptr_ = nullptr;
        life_.reset();
    }

    // For conversions between Ref types only.
    T* rawUnchecked() const { return ptr_; }
    const std::weak_ptr<void>& lifeWeak() const { return life_; }

private:
    T* ptr_ = nullptr;
    std::weak_ptr<void> life_;
};

template <class A, class B>
bool operator==(const Ref<A>& a, const Ref<B>& b) {
    return a.get() == b.get();
}

}  // namespace platform
