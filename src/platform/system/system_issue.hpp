#pragma once
// Failures of the system services: links going out, links coming in, the link channel.

#include <string>

namespace brindlery::platform::system {

enum class SystemIssue {
    badLink,         // empty, control characters, no scheme
    linkTooLong,
    schemeRefused,   // a scheme this program does not open or receive
    openFailed,      // the opener could not be started
    noRuntimeFolder, // no usable $XDG_RUNTIME_DIR
    channelFailed,   // the link socket could not be set up
    alreadyRunning,  // another instance already listens for links
    notRunning,      // `--open` found no running instance
    linkRefused,     // the running instance refused the link
};

std::string message(SystemIssue issue);

}  // namespace brindlery::platform::system
