# Every component is built twice from the same sources: for the firmware (static PIE, no red zone, no
# exceptions) and for the host test process (sanitizers). The link decides which runtime it gets.

find_package(PkgConfig REQUIRED)
pkg_check_modules(KIT REQUIRED cairo freetype2 libpng zlib liblzma)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(SETUP_PYTHON /usr/bin/python3)  # Debian's, which sees python3-pil and python3-fonttools

set(SETUP_WARNINGS -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers -Werror)
set(SETUP_FIRMWARE_FLAGS -O2 -g -fPIE -fvisibility=hidden -mno-red-zone -fno-exceptions -fno-rtti
    -fno-threadsafe-statics -fno-stack-protector -fno-asynchronous-unwind-tables -fno-strict-aliasing
    -ffunction-sections -fdata-sections -fno-plt)
set(SETUP_HOST_FLAGS -g -fno-exceptions -fno-rtti)
if(SETUP_SANITIZE)
  list(APPEND SETUP_HOST_FLAGS -O1 -fsanitize=address,undefined -fno-sanitize-recover=undefined
       -fno-omit-frame-pointer)
  set(SETUP_HOST_LINK -fsanitize=address,undefined)
else()
  list(APPEND SETUP_HOST_FLAGS -O2)
  set(SETUP_HOST_LINK)
endif()
# Fuzzing (Clang): every host library carries libFuzzer's coverage hooks; tests/fuzz links the fuzzers.
if(SETUP_FUZZ)
  list(APPEND SETUP_HOST_FLAGS -fsanitize=fuzzer-no-link)
endif()

# setup_component(NAME [DRIVER] [DEPENDS other...] [EXCLUDE regex])
# Builds every .cpp/.c/.S under the current folder into NAME_fw (objects) and NAME_host (static library).
# DRIVER adds the component to setup.efi. Sources in a "host/" folder go only to the host build, sources in a
# "firmware/" folder only to the firmware build.
function(setup_component name)
  cmake_parse_arguments(ARG "DRIVER" "" "DEPENDS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c
       ${CMAKE_CURRENT_SOURCE_DIR}/*.S)
  foreach(pattern ${ARG_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "${pattern}")
  endforeach()
  set(fw_sources ${sources})
  set(host_sources ${sources})
  list(FILTER fw_sources EXCLUDE REGEX "/host/")
  list(FILTER host_sources EXCLUDE REGEX "/firmware/")

  if(SETUP_FIRMWARE AND fw_sources)
    add_library(${name}_fw OBJECT ${fw_sources})
    target_compile_options(${name}_fw PRIVATE $<$<COMPILE_LANGUAGE:CXX,C>:${SETUP_FIRMWARE_FLAGS} ${SETUP_WARNINGS}>)
    target_include_directories(${name}_fw PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated ${KIT_INCLUDE_DIRS})
    if(ARG_DRIVER)
      set_property(GLOBAL APPEND PROPERTY SETUP_DRIVER_COMPONENTS ${name}_fw)
    endif()
  endif()
  if(TARGET ${name}_fw)
    add_dependencies(${name}_fw strings_hii)
  endif()
  if(host_sources)
    add_library(${name}_host STATIC ${host_sources})
    target_compile_options(${name}_host PRIVATE ${SETUP_HOST_FLAGS} ${SETUP_WARNINGS})
    target_include_directories(${name}_host PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated
                               ${KIT_INCLUDE_DIRS})
    target_link_options(${name}_host PUBLIC ${SETUP_HOST_LINK})
    add_dependencies(${name}_host strings_hii)
    foreach(dep ${ARG_DEPENDS})
      target_link_libraries(${name}_host PUBLIC ${dep}_host)
    endforeach()
  else()
    add_library(${name}_host INTERFACE)
    target_include_directories(${name}_host INTERFACE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
  endif()
endfunction()

# The static archives that firmware images link: Debian's own, musl's pure functions, libgcc.
set(SETUP_FIRMWARE_ARCHIVES)
foreach(lib cairo pixman-1 freetype png16 z lzma brotlidec brotlicommon sodium stdc++ gcc)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=lib${lib}.a OUTPUT_VARIABLE path
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  list(APPEND SETUP_FIRMWARE_ARCHIVES ${path})
endforeach()
list(APPEND SETUP_FIRMWARE_ARCHIVES /usr/lib/x86_64-linux-musl/libc.a)

# setup_firmware_image(NAME TYPE driver|application OBJECTS targets... [RESOURCE file] [ELF_OUT var])
# Links the objects with the firmware runtime into NAME.elf and converts it to firmware/NAME.efi.
function(setup_firmware_image name)
  cmake_parse_arguments(ARG "" "TYPE;RESOURCE" "OBJECTS;DEPENDS" ${ARGN})
  if(ARG_TYPE STREQUAL "driver")
    set(target efi-bsdrv-x86_64)
  else()
    set(target efi-app-x86_64)
  endif()
  set(out ${CMAKE_BINARY_DIR}/firmware)
  if(ARG_RESOURCE)
    add_library(${name}_resource OBJECT ${CMAKE_SOURCE_DIR}/platform/runtime/resource.S)
    target_compile_definitions(${name}_resource PRIVATE RESOURCE_FILE="${ARG_RESOURCE}")
    set_source_files_properties(${CMAKE_SOURCE_DIR}/platform/runtime/resource.S PROPERTIES OBJECT_DEPENDS
                                ${ARG_RESOURCE})
    list(APPEND ARG_OBJECTS ${name}_resource)
  else()
    list(APPEND ARG_OBJECTS platform_no_resource)
  endif()
  set(objects)
  foreach(t ${ARG_OBJECTS})
    list(APPEND objects $<TARGET_OBJECTS:${t}>)
  endforeach()
  add_custom_command(
    OUTPUT ${out}/${name}.efi ${out}/${name}.elf
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
    COMMAND ${CMAKE_SOURCE_DIR}/tools/link-efi.sh ${target} ${out}/${name} ${objects} --archives
            ${SETUP_FIRMWARE_ARCHIVES}
    DEPENDS ${ARG_OBJECTS} ${objects} ${ARG_DEPENDS} ${CMAKE_SOURCE_DIR}/tools/link-efi.sh
            ${CMAKE_SOURCE_DIR}/platform/runtime/firmware/image.lds
    COMMAND_EXPAND_LISTS
    COMMENT "Linking firmware image ${name}.efi")
  add_custom_target(${name}_efi ALL DEPENDS ${out}/${name}.efi)
endfunction()
