# CLI11 and nlohmann-json are header-only: a cross build takes Debian's headers of the build
# machine, but only theirs. Each library's include folder is linked into a folder of its own, so
# that the cross compiler never searches the rest of /usr/include (whose headers are Linux's).
set(WAYLOAD_HOST_INCLUDE_DIR /usr/include CACHE PATH "Where the header-only libraries' headers are")
set(WAYLOAD_HOST_HEADERS ${CMAKE_BINARY_DIR}/host-headers)

# Makes the target NAME::NAME of the headers in WAYLOAD_HOST_INCLUDE_DIR/FOLDER.
function(wayload_host_header_library name folder probe)
  if(NOT EXISTS ${WAYLOAD_HOST_INCLUDE_DIR}/${folder}/${probe})
    message(FATAL_ERROR "${WAYLOAD_HOST_INCLUDE_DIR}/${folder}/${probe} is missing: "
                        "install Debian's package of ${name}")
  endif()
  set(only ${WAYLOAD_HOST_HEADERS}/${name})
  file(MAKE_DIRECTORY ${only})
  file(CREATE_LINK ${WAYLOAD_HOST_INCLUDE_DIR}/${folder} ${only}/${folder} SYMBOLIC)
  add_library(${name}::${name} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${name}::${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${only}
                                                    INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${only})
endfunction()

wayload_host_header_library(CLI11 CLI CLI.hpp)
wayload_host_header_library(nlohmann_json nlohmann json.hpp)
