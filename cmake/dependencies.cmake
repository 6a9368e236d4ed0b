# Every outside library the tree links, found once here.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(ICU 72 REQUIRED COMPONENTS uc i18n data)
find_package(OpenSSL 3 REQUIRED)
find_package(ZLIB REQUIRED)
find_package(fmt REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(CURL 7.85 REQUIRED)

# Image codecs, and OpenCV core/imgproc (Debian's -dev packages for these two ship no CMake config).
pkg_check_modules(BRINDLERY_IMAGE_CODECS REQUIRED IMPORTED_TARGET
  libpng libjpeg libheif libwebp libwebpdemux libexif)
find_package(GIF REQUIRED)
find_path(OPENCV_INCLUDE_DIR opencv2/imgproc.hpp PATH_SUFFIXES opencv4 REQUIRED)
find_library(OPENCV_CORE_LIBRARY opencv_core REQUIRED)
find_library(OPENCV_IMGPROC_LIBRARY opencv_imgproc REQUIRED)
add_library(brindlery_opencv INTERFACE)
target_include_directories(brindlery_opencv SYSTEM INTERFACE ${OPENCV_INCLUDE_DIR})
target_link_libraries(brindlery_opencv INTERFACE ${OPENCV_IMGPROC_LIBRARY} ${OPENCV_CORE_LIBRARY})

# sd-bus, for the device services reached over D-Bus.
pkg_check_modules(BRINDLERY_SYSTEMD REQUIRED IMPORTED_TARGET libsystemd)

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

# cpp-httplib, built as Debian's shared library (the web shell and the local test servers).
pkg_check_modules(BRINDLERY_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)

# libical, for the calendar folder's .ics files.
pkg_check_modules(BRINDLERY_ICAL REQUIRED IMPORTED_TARGET libical)

# cairo and pango, for the 2D drawing contexts.
pkg_check_modules(BRINDLERY_DRAW REQUIRED IMPORTED_TARGET cairo pangocairo)
