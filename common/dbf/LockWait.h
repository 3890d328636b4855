#pragma once

#include <chrono>

namespace kelvane::dbf {

// Takes an exclusive flock on `fd`, waiting until `deadline` at the most. The wait is the kernel's: a waiter
// is woken the moment the lock is free, as every other waiter is, instead of looking again now and then
// while quicker programs take the lock in between. False when the deadline passed; throws EngineError
// (errno set) on another failure.
bool lockWithin(int fd, std::chrono::steady_clock::time_point deadline);

} // namespace kelvane::dbf
