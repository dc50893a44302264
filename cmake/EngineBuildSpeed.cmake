# lld links the sanitized test executables in a fraction of the time GNU ld takes (tools/install-deps.sh
# installs it; without it the default linker is used).
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld ENGINE_HAVE_LLD)
if(ENGINE_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
endif()
