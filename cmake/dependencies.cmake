# Every outside library the tree links, found once here.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(ICU 72 REQUIRED COMPONENTS uc i18n data)
find_package(OpenSSL 3 REQUIRED)
find_package(ZLIB REQUIRED)
find_package(fmt REQUIRED)
find_package(nlohmann_json 3 REQUIRED)

# Asio is header-only (standalone, without Boost).
add_library(brindlery_asio INTERFACE)
target_compile_definitions(brindlery_asio INTERFACE ASIO_STANDALONE ASIO_NO_DEPRECATED)
target_link_libraries(brindlery_asio INTERFACE Threads::Threads)

if(BRINDLERY_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(BRINDLERY_BENCH)
  find_package(benchmark REQUIRED)
endif()
