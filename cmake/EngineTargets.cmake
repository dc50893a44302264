# The engine and game libraries, the shell and the test executables compile in unity batches of this many
# sources (0: one by one). Under the sanitizers most of a unit's time goes to the standard library's templates it
# instantiates and instruments, which a batch does once: the engine builds in about half the time. Helpers in a
# source's anonymous namespace (and its static functions, constants and macros) must therefore have names of their
# own within its target, whichever batch a new file shifts them into: tools/check-unity-names.py, which
# tools/test.sh runs once it has configured, fails naming both sources when two share one. A source given
# compile options or definitions of its own leaves the batches and compiles alone (its cmake line says so).
set(ENGINE_UNITY_BATCH 8 CACHE STRING "Sources per unity source (0: no unity build)")
function(engine_unity_build target)
    if(ENGINE_UNITY_BATCH GREATER 0)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ENGINE_UNITY_BATCH})
        # A type in a source's anonymous namespace is fine; in a unity source the source counts as a header (GCC
        # warns, clang has no such warning).
        target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    endif()
endfunction()

# engine_add_library(<folder> [DEPS <targets>...])
# One static library per engine folder, named engine_<folder> with the alias
# engine::<folder>. Sources are every .cpp below the folder, so adding a class
# needs no edit here. DEPS are linked PUBLIC: the folders this one builds on.
function(engine_add_library folder)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    add_library(engine_${folder} STATIC ${sources})
    engine_unity_build(engine_${folder})
    add_library(engine::${folder} ALIAS engine_${folder})
    target_include_directories(engine_${folder} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(engine_${folder} PUBLIC ${ARG_DEPS})
endfunction()

# With this on, every test runs in a process of its own (one ctest entry per
# test, as `ctest -R Suite.Name` needs). Off, an executable's tests run in a
# few shards: a sanitized process costs about two CPU-seconds to start and to
# check for leaks, more than most tests take.
option(ENGINE_TEST_PROCESS_PER_TEST "Run every test in a process of its own" OFF)

# engine_add_test(<name> LIBS <targets>... [SHARDS <n>] [SHARD_COST <n>] [TIMEOUT <seconds>]
#                 [ALONE <gtest filter>] [ALONE_COST <n>] [FIRST <gtest filter>])
# One GoogleTest executable per test folder, from every *.test.cpp in it.
# Files named *Threads.test.cpp hold the cross-thread tests; they are labelled
# "threads", and with ENGINE_THREAD_TESTS_ONLY they are the only ones built.
# The tests run as SHARDS ctest entries (default 2), <name>/<i>, each a
# GoogleTest shard; the tests matching ALONE (the long plays and generators)
# get an entry each instead, named after the test. ctest starts the entries
# of the highest cost first (SHARD_COST, default 10; ALONE_COST, default
# 1000), so that the long ones do not trail alone at the end of a run. The tests
# matching FIRST (a part of ALONE: the few that take minutes) get ten times
# ALONE_COST, so that they start before all the others.
function(engine_add_test name)
    cmake_parse_arguments(ARG "" "TIMEOUT;SHARDS;SHARD_COST;ALONE;ALONE_COST;FIRST" "LIBS" ${ARGN})
    if(ENGINE_THREAD_TESTS_ONLY)
        file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Threads.test.cpp)
    else()
        file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.test.cpp)
    endif()
    if(NOT sources)
        return()
    endif()
    add_executable(${name} ${sources})
    engine_unity_build(${name})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} test_support GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${name} PRIVATE ENGINE_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    add_dependencies(all_tests ${name})
    set(label unit)
    if(ENGINE_THREAD_TESTS_ONLY)
        set(label threads)
    endif()
    # A TIMEOUT (seconds) replaces ctest's default for every test of the executable.
    set(timeout)
    if(ARG_TIMEOUT)
        set(timeout TIMEOUT ${ARG_TIMEOUT})
    endif()

    if(ENGINE_TEST_PROCESS_PER_TEST)
        gtest_discover_tests(${name}
            WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
            PROPERTIES LABELS ${label} ${timeout}
            DISCOVERY_TIMEOUT 60)
        return()
    endif()

    set(shard_filter)
    if(ARG_ALONE)
        if(NOT ARG_ALONE_COST)
            set(ARG_ALONE_COST 1000)
        endif()
        set(alone_filter ${ARG_ALONE})
        if(ARG_FIRST)
            math(EXPR first_cost "${ARG_ALONE_COST} * 10")
            gtest_discover_tests(${name}
                TEST_FILTER ${ARG_FIRST}
                WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
                PROPERTIES LABELS ${label} ${timeout} COST ${first_cost}
                DISCOVERY_TIMEOUT 60)
            set(alone_filter ${ARG_ALONE}-${ARG_FIRST})
        endif()
        gtest_discover_tests(${name}
            TEST_FILTER ${alone_filter}
            WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
            PROPERTIES LABELS ${label} ${timeout} COST ${ARG_ALONE_COST}
            DISCOVERY_TIMEOUT 60)
        set(shard_filter --gtest_filter=-${ARG_ALONE})
    endif()
    if(NOT ARG_SHARDS)
        set(ARG_SHARDS 2)
    endif()
    math(EXPR last "${ARG_SHARDS} - 1")
    foreach(shard RANGE ${last})
        add_test(NAME ${name}/${shard} COMMAND ${name} ${shard_filter}
            WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
        # A shard holds many tests: its time limit is the executable's, or ten minutes.
        set(shard_timeout 600)
        if(ARG_TIMEOUT)
            set(shard_timeout ${ARG_TIMEOUT})
        endif()
        if(NOT ARG_SHARD_COST)
            set(ARG_SHARD_COST 10)
        endif()
        set_tests_properties(${name}/${shard} PROPERTIES
            LABELS ${label}
            COST ${ARG_SHARD_COST}
            TIMEOUT ${shard_timeout}
            ENVIRONMENT "GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${shard}")
    endforeach()
endfunction()
