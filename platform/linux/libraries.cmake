# pkg-config modules the Linux backends link; one line per module.
pkg_check_modules(VELQA_XCB REQUIRED IMPORTED_TARGET
    xcb
    xcb-shm
    xcb-randr
    xcb-xfixes
    xcb-res
    xcb-xinput
    xcb-xtest
    xcb-damage
    xcb-shape
    xcb-keysyms
    xcb-icccm
    xcb-ewmh
    xcb-composite
    xcb-xkb
    glib-2.0
)
# Headers only: accessibility loads libatspi on its first query (accessibility_linux.cpp).
pkg_check_modules(VELQA_ATSPI REQUIRED atspi-2)
# Headers only: speech loads the library when it is first used (speech_linux.cpp).
pkg_check_modules(VELQA_ESPEAK REQUIRED espeak-ng)
set(VELQA_PLATFORM_LINUX_INCLUDES ${VELQA_ESPEAK_INCLUDE_DIRS} ${VELQA_ATSPI_INCLUDE_DIRS})
find_package(OpenSSL REQUIRED)
# Word breaking with the system's dictionaries (word_breaks_linux.cpp).
pkg_check_modules(VELQA_ICU REQUIRED IMPORTED_TARGET icu-uc)
set(VELQA_PLATFORM_LINUX_LIBS PkgConfig::VELQA_XCB PkgConfig::VELQA_ICU OpenSSL::Crypto)
