#pragma once

#include <string>

namespace brindlery::platform::crypto {

enum class CryptoIssue {
    randomUnavailable,  // the system's secure random source failed
    digestFailed,
};

std::string message(CryptoIssue issue);

}  // namespace brindlery::platform::crypto
