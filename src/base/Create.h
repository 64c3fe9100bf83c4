#pragma once
// The program's creation convention: an object is built in storage the
// caller already holds, or on the heap; creation yields nullptr only when
// memory is exhausted. Heap objects are released with Destroy; objects built
// in the caller's storage only need their destructor run (Dispose).
#include <new>
#include <utility>

template <class T, class... Args>
T* CreateIn(void* storage, Args&&... args) {
    void* place = storage != nullptr ? storage : ::operator new(sizeof(T), std::nothrow);
    if (place == nullptr) return nullptr;
#if __cpp_exceptions
    // The program raises nothing itself, but a run can end inside a
    // constructor (a processor fault, an exit); the heap storage goes then.
    try {
        return new (place) T(std::forward<Args>(args)...);
    } catch (...) {
        if (storage == nullptr) ::operator delete(place);
        throw;
    }
#else
    // Built without exceptions (DOS), a run that ends inside a constructor
    // ends the process, and DOS takes the memory back.
    return new (place) T(std::forward<Args>(args)...);
#endif
}

template <class T, class... Args>
T* Create(Args&&... args) {
    return CreateIn<T>(nullptr, std::forward<Args>(args)...);
}

template <class T>
void Destroy(T* object) {
    if (object == nullptr) return;
    object->~T();
    ::operator delete(object);
}

template <class T>
void Dispose(T* object) {
    if (object != nullptr) object->~T();
}
