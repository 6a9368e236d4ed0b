/*
 * Keeps one process-wide bundle behind a mutex, built on first use; `main` returns a copy, so no
 * reference to it escapes the lock.
 */
#include "platform/system/bundle.hpp"

#include <mutex>

namespace brindlery::platform::system {

namespace {
std::mutex& bundleMutex() {
    static std::mutex m;
    return m;
}
Bundle& stored() {
    static Bundle b;
    return b;
}
}  // namespace

Bundle Bundle::main() {
    std::lock_guard lock(bundleMutex());
    return stored();
}

void Bundle::setMain(Bundle bundle) {
    std::lock_guard lock(bundleMutex());
    stored() = std::move(bundle);
}

}  // namespace brindlery::platform::system
