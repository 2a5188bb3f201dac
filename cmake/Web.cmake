# The browser build (Emscripten). The header-only libraries come from Debian's folders, linked one by
# one into the build folder so that no host header but theirs is on the include path; fmt is used
# header-only; Bullet comes from the build folder's copy built with emcc (scripts/web-build.sh).
set(_web_inc ${CMAKE_BINARY_DIR}/web-include)
file(MAKE_DIRECTORY ${_web_inc})
foreach(_h fmt nlohmann glm CLI)
  if(NOT EXISTS ${_web_inc}/${_h})
    file(CREATE_LINK /usr/include/${_h} ${_web_inc}/${_h} SYMBOLIC)
  endif()
endforeach()
foreach(_h stb_image.h stb_image_write.h stb_truetype.h stb_vorbis.h)
  if(NOT EXISTS ${_web_inc}/${_h})
    file(CREATE_LINK /usr/include/stb/${_h} ${_web_inc}/${_h} SYMBOLIC)
  endif()
endforeach()

add_library(fmt::fmt INTERFACE IMPORTED GLOBAL)
target_compile_definitions(fmt::fmt INTERFACE FMT_HEADER_ONLY)
target_include_directories(fmt::fmt SYSTEM INTERFACE ${_web_inc})
foreach(_t nlohmann_json::nlohmann_json glm::glm CLI11::CLI11)
  add_library(${_t} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${_t} SYSTEM INTERFACE ${_web_inc})
endforeach()

set(TRIMLANDS_WEB_DEPS ${CMAKE_SOURCE_DIR}/build/web-deps/bullet-install CACHE PATH "Bullet built with emcc")
add_library(PkgConfig::BULLET INTERFACE IMPORTED GLOBAL)
target_include_directories(PkgConfig::BULLET SYSTEM INTERFACE ${TRIMLANDS_WEB_DEPS}/include)
target_link_libraries(PkgConfig::BULLET INTERFACE ${TRIMLANDS_WEB_DEPS}/lib/libBulletDynamics.a
  ${TRIMLANDS_WEB_DEPS}/lib/libBulletCollision.a ${TRIMLANDS_WEB_DEPS}/lib/libLinearMath.a)
add_library(PkgConfig::STB INTERFACE IMPORTED GLOBAL)
target_include_directories(PkgConfig::STB SYSTEM INTERFACE ${_web_inc})
# Emscripten's OpenAL (Web Audio) comes with its system libraries.
add_library(PkgConfig::OPENAL INTERFACE IMPORTED GLOBAL)
target_link_options(PkgConfig::OPENAL INTERFACE -lopenal)
