# Warning and sanitizer flags applied to every target of the project.
add_compile_options(-Wall -Wextra -Wshadow -Woverloaded-virtual -Wsuggest-override)

if(ENGINE_SANITIZE STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
elseif(ENGINE_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(NOT ENGINE_SANITIZE STREQUAL "")
    message(FATAL_ERROR "ENGINE_SANITIZE must be empty, address or thread")
endif()
