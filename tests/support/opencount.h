#pragma once
// Counts the opens (open(2), openat(2) and their 64-bit names, as the system
// sees them) a piece of work makes: a program that calls opensDuring() stands
// in for those calls, which then count while the work runs, on any thread.

#include <functional>

namespace QuorTest {

long opensDuring(const std::function<void()> &run);

} // namespace QuorTest
