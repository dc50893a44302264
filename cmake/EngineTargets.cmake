# engine_add_library(<folder> [DEPS <targets>...])
# One static library per engine folder, named engine_<folder> with the alias
# engine::<folder>. Sources are every .cpp below the folder, so adding a class
# needs no edit here. DEPS are linked PUBLIC: the folders this one builds on.
function(engine_add_library folder)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    add_library(engine_${folder} STATIC ${sources})
    add_library(engine::${folder} ALIAS engine_${folder})
    target_include_directories(engine_${folder} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(engine_${folder} PUBLIC ${ARG_DEPS})
endfunction()

# engine_add_test(<name> LIBS <targets>...)
# One GoogleTest executable per test folder, from every *.test.cpp in it.
# Files named *Threads.test.cpp hold the cross-thread tests; they are labelled
# "threads", and with ENGINE_THREAD_TESTS_ONLY they are the only ones built.
function(engine_add_test name)
    cmake_parse_arguments(ARG "" "TIMEOUT" "LIBS" ${ARGN})
    if(ENGINE_THREAD_TESTS_ONLY)
        file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Threads.test.cpp)
    else()
        file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.test.cpp)
    endif()
    if(NOT sources)
        return()
    endif()
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} test_support GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${name} PRIVATE ENGINE_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    set(label unit)
    if(ENGINE_THREAD_TESTS_ONLY)
        set(label threads)
    endif()
    # A TIMEOUT (seconds) replaces ctest's default for every test of the executable.
    set(timeout)
    if(ARG_TIMEOUT)
        set(timeout TIMEOUT ${ARG_TIMEOUT})
    endif()
    gtest_discover_tests(${name}
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        PROPERTIES LABELS ${label} ${timeout}
        DISCOVERY_TIMEOUT 60)
    add_dependencies(all_tests ${name})
endfunction()
