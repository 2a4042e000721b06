#pragma once
// The system's own function of that name, for a test program that stands in
// for a call (to count or watch it) and then makes the real one.

#include <cstring>
#include <dlfcn.h>

namespace QuorTest {

template <typename Function>
Function nextCall(const char *name)
{
    static_assert(sizeof(Function) == sizeof(void *), "a function pointer");
    void *found = ::dlsym(RTLD_NEXT, name);
    Function function;
    std::memcpy(&function, &found, sizeof function);
    return function;
}

} // namespace QuorTest
