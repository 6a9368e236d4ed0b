#include <cstdio>
#include <exception>

#include "app/version.hpp"
#include "platform/files/app_folders.hpp"

using brindlery::platform::files::AppFolders;

int main(int argc, char** argv) {
    try {
        AppFolders folders = AppFolders::fromLaunch(argc, argv);
        folders.create();
        std::printf("brindlery %s\n", brindlery::app::kVersion);
        std::printf("Documents : %s\n", folders.documents.c_str());
        std::printf("Application Support : %s\n", folders.applicationSupport.c_str());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "brindlery : %s\n", e.what());
        return 1;
    }
}
