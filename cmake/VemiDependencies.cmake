# Third-party libraries, each behind one vemi:: interface target so a layer
# names what it uses in one word.  Every library found here is a Debian
# package installed by scripts/setup.sh.
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)

find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets PrintSupport Svg OpenGL Test)
add_library(vemi::qt INTERFACE IMPORTED)
target_link_libraries(vemi::qt INTERFACE Qt6::Core Qt6::Gui Qt6::Widgets Qt6::PrintSupport Qt6::Svg Qt6::OpenGL)
# The embedded web engine of report pages: linked only by platform/web.
find_package(Qt6 REQUIRED COMPONENTS WebEngineWidgets)
add_library(vemi::webengine INTERFACE IMPORTED)
target_link_libraries(vemi::webengine INTERFACE Qt6::WebEngineWidgets)

find_package(Boost 1.74 REQUIRED COMPONENTS date_time)
add_library(vemi::boost INTERFACE IMPORTED)
target_link_libraries(vemi::boost INTERFACE Boost::headers Boost::date_time)

# Debian's dcmtk.pc names private requirements (sndfile, libtiff) that have no
# development package installed, and its CMake package file checks for files
# the packages do not ship; the libraries themselves are found directly.
find_path(DCMTK_INCLUDE_DIR dcmtk/config/osconfig.h REQUIRED)
add_library(vemi::dcmtk INTERFACE IMPORTED)
target_include_directories(vemi::dcmtk INTERFACE ${DCMTK_INCLUDE_DIR})
foreach(lib dcmpstat dcmnet dcmtls dcmsr dcmjpls dcmtkcharls dcmjpeg ijg8 ijg12 ijg16 dcmimage dcmimgle dcmdata oflog ofstd)
  find_library(DCMTK_${lib}_LIBRARY NAMES ${lib} REQUIRED)
  target_link_libraries(vemi::dcmtk INTERFACE ${DCMTK_${lib}_LIBRARY})
endforeach()
find_package(ZLIB REQUIRED)
target_link_libraries(vemi::dcmtk INTERFACE ZLIB::ZLIB Threads::Threads)

pkg_check_modules(OPENJP2 REQUIRED IMPORTED_TARGET libopenjp2)
add_library(vemi::openjp2 INTERFACE IMPORTED)
target_link_libraries(vemi::openjp2 INTERFACE PkgConfig::OPENJP2)

pkg_check_modules(PUGIXML REQUIRED IMPORTED_TARGET pugixml)
add_library(vemi::pugixml INTERFACE IMPORTED)
target_link_libraries(vemi::pugixml INTERFACE PkgConfig::PUGIXML)

find_package(OpenSSL 3 REQUIRED)
add_library(vemi::openssl INTERFACE IMPORTED)
target_link_libraries(vemi::openssl INTERFACE OpenSSL::SSL OpenSSL::Crypto)

pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil libswscale libswresample)
add_library(vemi::ffmpeg INTERFACE IMPORTED)
target_link_libraries(vemi::ffmpeg INTERFACE PkgConfig::FFMPEG)

pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
add_library(vemi::sdl2 INTERFACE IMPORTED)
target_link_libraries(vemi::sdl2 INTERFACE PkgConfig::SDL2)
