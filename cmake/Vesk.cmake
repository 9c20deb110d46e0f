# Shared build settings: warnings, sanitizers and the one-library-per-subsystem rule.

set(VESK_WARNINGS -Wall -Wextra -Wpedantic)
if(DEFINED ENV{CI})
  list(APPEND VESK_WARNINGS -Werror)
endif()

if(VESK_SANITIZE)
  add_compile_options(-fsanitize=${VESK_SANITIZE} -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=${VESK_SANITIZE})
endif()

function(vesk_warnings target)
  target_compile_options(${target} PRIVATE ${VESK_WARNINGS})
endfunction()

# vesk_subsystem(name [FOLDERS folders...] [DEPENDS targets...]): a static library vesk_<name>
# from every .cpp of the calling directory (not its subdirectories) and of each folder named
# (relative to it); headers are included as "<subsystem>/<file>.h" from the repository root.
function(vesk_subsystem name)
  cmake_parse_arguments(ARG "" "" "FOLDERS;DEPENDS" ${ARGN})
  set(patterns ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(folder ${ARG_FOLDERS})
    list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${patterns})
  if(sources)
    add_library(vesk_${name} STATIC ${sources})
    target_include_directories(vesk_${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(vesk_${name} PUBLIC ${ARG_DEPENDS} Threads::Threads)
    vesk_warnings(vesk_${name})
  else()
    add_library(vesk_${name} INTERFACE)
    target_include_directories(vesk_${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(vesk_${name} INTERFACE ${ARG_DEPENDS} Threads::Threads)
  endif()
endfunction()
