// Small helpers for the profile-store tests.
#pragma once
#include <cstddef>
#include <memory>

namespace storetest {

// Records are large: tests keep them on the heap, value-initialised (zeroed).
template <class T>
std::unique_ptr<T> Zeroed() { return std::unique_ptr<T>(new T()); }

inline bool AllZero(const void* data, size_t size) {
    const unsigned char* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i)
        if (p[i]) return false;
    return true;
}

}  // namespace storetest
