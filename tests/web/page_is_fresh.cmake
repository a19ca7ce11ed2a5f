# tests/web/page_is_fresh.cmake
# Fails, saying what to do, when dist/dezuruvi.html, the page kept in the
# repository for those who download it, is not the page these sources
# build.
#   cmake -DBUILT=build/web/dezuruvi.html -DKEPT=dist/dezuruvi.html -P page_is_fresh.cmake
if(NOT EXISTS ${BUILT})
  message(FATAL_ERROR "The page is not built: cmake --build <build folder> --target page")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${BUILT} ${KEPT} RESULT_VARIABLE differ)
if(differ)
  if(EXISTS ${KEPT})
    file(SIZE ${KEPT} kept_size)
  else()
    set(kept_size "no")
  endif()
  file(SIZE ${BUILT} built_size)
  message(FATAL_ERROR "dist/dezuruvi.html (${kept_size} bytes) is not the page these sources build "
    "(${BUILT}, ${built_size} bytes). Write it with cmake --build <build folder> --target dist "
    "and commit it with the change. It is built with Debian 12's Emscripten (apt-get install "
    "emscripten), as CI builds it; another version makes other bytes.")
endif()
message(STATUS "dist/dezuruvi.html is the page these sources build")
