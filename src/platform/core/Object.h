#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace updraft {

// Base of every engine object that game code may hold across frames (game objects,
// components). Each object owns a slot with a generation; a Ref built from it can tell
// when the object is gone, even after its memory has been reused.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    uint32_t slotIndex() const { return slot; }
    uint32_t slotGeneration() const { return generation; }
    // True while an object with this slot and generation exists.
    static bool isAlive(uint32_t slot, uint32_t generation);

private:
    uint32_t slot;
    uint32_t generation;
};

// A handle to an engine object that reads as null once the object is destroyed (at the end
// of the frame in which destroy was asked for). Use it for anything kept across frames or
// scene loads instead of a raw pointer.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : ptr(object) {
        if (object) {
            slot = object->slotIndex();
            generation = object->slotGeneration();
        }
    }
    Ref(T& object) : Ref(&object) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(other.get()) {}

    T* get() const { return ptr && Object::isAlive(slot, generation) ? ptr : nullptr; }
    explicit operator bool() const { return get() != nullptr; }
    // Checked access: a dead reference throws, which the engine reports for the step that met it.
    T* operator->() const { return &checked(); }
    T& operator*() const { return checked(); }
    bool operator==(const Ref& other) const { return get() == other.get(); }
    bool operator==(const T* other) const { return get() == other; }

private:
    T& checked() const {
        T* object = get();
        if (!object) throw std::logic_error("reference to a destroyed or unset object");
        return *object;
    }

    T* ptr = nullptr;
    uint32_t slot = 0;
    uint32_t generation = 0;
};

} // namespace updraft
