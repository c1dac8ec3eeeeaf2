# GoogleTest built for the target from Debian's source tree, and one ctest entry per
# test executable (a Wine process start is expensive: no per-case discovery). Each entry
# runs its program in a Wine prefix and wineserver of its own (scripts/run-test.sh), so
# that ctest can run them side by side.
enable_testing()

set(GTEST_SOURCE_DIR /usr/src/googletest/googletest CACHE PATH "GoogleTest source tree")
add_subdirectory(${GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# znt_add_test(<name> SOURCES <files...> LIBS <libraries...>)
function(znt_add_test name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} gtest gtest_main)
    add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -E env BUILD_DIR=${CMAKE_BINARY_DIR}
        sh ${CMAKE_SOURCE_DIR}/scripts/run-test.sh $<TARGET_FILE:${name}>)
endfunction()
