# Each folder's sources are found by pattern, so adding a file needs no edit here.

# lumivex_library(NAME DIR [EXCLUDE files...] [LINK libs...]): a static library of
# DIR/*.cpp but the files named in EXCLUDE. The project's root is the one include
# root: headers are included as "image/X.h".
function(lumivex_library name dir)
  cmake_parse_arguments(ARG "" "" "EXCLUDE;LINK" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  foreach(file ${ARG_EXCLUDE})
    list(REMOVE_ITEM sources ${dir}/${file})
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LINK})
endfunction()

# lumivex_tests(DIR [LINK libs...] [ENV vars...]): one GoogleTest program of
# DIR/*_test.cpp (plus tests/common), each case registered with CTest. A
# DIR/main.cpp replaces GoogleTest's main (the GUI tests make their QApplication).
function(lumivex_tests dir)
  cmake_parse_arguments(ARG "" "" "LINK;ENV" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*_test.cpp)
  if(NOT sources)
    return()
  endif()
  foreach(lib ${ARG_LINK})
    if(NOT TARGET ${lib})
      return()
    endif()
  endforeach()
  string(REPLACE "/" "_" tname "test_${dir}")
  set(own_main ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/main.cpp)
  if(EXISTS ${own_main})
    list(APPEND sources ${own_main})
  endif()
  add_executable(${tname} ${sources} ${PROJECT_SOURCE_DIR}/tests/common/TestSupport.cpp)
  target_include_directories(${tname} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${tname} PRIVATE LUMIVEX_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                              LUMIVEX_BINARY_DIR="${PROJECT_BINARY_DIR}")
  target_link_libraries(${tname} PRIVATE ${ARG_LINK} GTest::gtest GTest::gmock)
  if(NOT EXISTS ${own_main})
    target_link_libraries(${tname} PRIVATE GTest::gtest_main)
  endif()
  gtest_discover_tests(${tname} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "${ARG_ENV}")
endfunction()
