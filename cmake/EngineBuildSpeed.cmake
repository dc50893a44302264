# lld links the sanitized test executables in a fraction of the time GNU ld takes (tools/install-deps.sh
# installs it; without it the default linker is used).
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld ENGINE_HAVE_LLD)
if(ENGINE_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
endif()
# The AddressSanitizer executables are linked at a fixed address: a position-independent one spent a third of
# every start (over a second of CPU for the game) applying its two million relative relocations, and the tests
# start the game and their own executables hundreds of times. The shipped build stays position-independent.
if(ENGINE_SANITIZE STREQUAL "address")
    add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
endif()
