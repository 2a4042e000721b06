#include "opencount.h"

#include "nextcall.h"

#include <atomic>
#include <cstdarg>
#include <fcntl.h>
#include <sys/types.h>

namespace {

std::atomic_bool counting{false};
std::atomic<long> opens{0};

mode_t modeOf(int flags, va_list arguments)
{
    // A mode is passed only with these flags, and reading an absent one is undefined. O_TMPFILE
    // includes the O_DIRECTORY bit, so the whole mask is compared: a plain O_DIRECTORY open must
    // not match.
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? mode_t(va_arg(arguments, int)) : 0;
}

int counted(int result)
{
    // Failed opens count too: the result is not looked at.
    if (counting.load(std::memory_order_relaxed))
        opens.fetch_add(1, std::memory_order_relaxed);
    return result;
}

} // namespace

namespace QuorTest {

long opensDuring(const std::function<void()> &run)
{
    opens = 0;
    counting = true;
    run();
    counting = false;
    return opens.load();
}

} // namespace QuorTest

extern "C" int open(const char *path, int flags, ...)
{
    // Looked up on the first call, as an open may come before this file's globals are initialised.
    static const auto next = QuorTest::nextCall<int (*)(const char *, int, ...)>("open");
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    return counted(next(path, flags, mode));
}

extern "C" int open64(const char *path, int flags, ...)
{
    static const auto next = QuorTest::nextCall<int (*)(const char *, int, ...)>("open64");
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    return counted(next(path, flags, mode));
}

extern "C" int openat(int folder, const char *path, int flags, ...)
{
    static const auto next = QuorTest::nextCall<int (*)(int, const char *, int, ...)>("openat");
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    return counted(next(folder, path, flags, mode));
}

extern "C" int openat64(int folder, const char *path, int flags, ...)
{
    static const auto next = QuorTest::nextCall<int (*)(int, const char *, int, ...)>("openat64");
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    return counted(next(folder, path, flags, mode));
}
