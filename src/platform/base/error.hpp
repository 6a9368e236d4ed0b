#pragma once
// Failures of the system's operations.
//
// Each subsystem declares a closed error enumeration and, in the same namespace, a function
// `std::string message(E)` that gives the French sentence shown to the user for each case.
// Operations that can fail throw `Error<E>`; screens catch it, show `what()` and keep their state.
// A sentence that ends with a platform error's description carries that description as `detail`,
// appended directly after the fixed text.

#include <exception>
#include <string>
#include <utility>

namespace brindlery {

template <class E>
class Error : public std::exception {
public:
    explicit Error(E code, std::string detail = {})
        : code_(code), detail_(std::move(detail)), text_(message(code) + detail_) {}

    E code() const noexcept { return code_; }
    const std::string& detail() const noexcept { return detail_; }
    const char* what() const noexcept override { return text_.c_str(); }

private:
    E code_;
    std::string detail_;
    std::string text_;
};

}  // namespace brindlery
