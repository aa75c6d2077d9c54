# collect_sources(PURE_VAR WIN32_VAR dir...): splits the .cpp files of each folder and its subfolders
# into pure logic and the files (named *Win32.cpp) that only build for the 32-bit Windows target.
function(collect_sources pure_var win32_var)
  set(pure "")
  set(win32 "")
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE files CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${dir}/*.cpp")
    foreach(f IN LISTS files)
      if(f MATCHES "Win32\\.cpp$")
        list(APPEND win32 "${f}")
      else()
        list(APPEND pure "${f}")
      endif()
    endforeach()
  endforeach()
  set(${pure_var} "${pure}" PARENT_SCOPE)
  set(${win32_var} "${win32}" PARENT_SCOPE)
endfunction()

# collect_folder_sources(VAR dir): the pure and target-only sources of one folder, for the
# per-module builds.
function(collect_folder_sources var dir)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${dir}/*.cpp")
  set(${var} "${files}" PARENT_SCOPE)
endfunction()
