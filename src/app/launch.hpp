#pragma once
// The program: `brindlery [--data DIR] [--port N] [--no-browser] [--open URL]`.
//
// Without --open it creates the stores, serves the window on 127.0.0.1, prints the address with its
// token, opens the browser (unless --no-browser, or when there is no display) and runs the main
// queue until SIGINT or SIGTERM. With --open it hands the link to the running program through the
// link socket and exits.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace brindlery::app {

struct LaunchOptions {
    std::uint16_t port = 0;  // 0: a free port
    bool browser = true;
    std::optional<std::string> open;
    bool operator==(const LaunchOptions&) const = default;
};

// Reads the options above; --data is the file layer's and is skipped here. Accepts "--opt value"
// and "--opt=value". Throws AppError.
LaunchOptions parseLaunch(std::span<const std::string_view> arguments);

// The whole program; returns the exit status. Errors are printed in French on stderr.
int runProgram(int argc, char** argv);

}  // namespace brindlery::app
