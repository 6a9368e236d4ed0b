#pragma once
// A subscription to a runtime signal: dropping it (or `reset()`) ends it; it may outlive its signal.

#include "platform/observe/observable.hpp"

namespace brindlery::platform::runtime {

using Subscription = observe::Subscription;

}  // namespace brindlery::platform::runtime
