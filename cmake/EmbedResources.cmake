# velt_embed_resources(<name> BASE_DIR <dir> FILES <relative paths...>)
#
# Compiles the files into an object library <name>. At start-up each file is registered with the
# platform's package file table under its path relative to BASE_DIR, so that "ms-appx:///<path>"
# resolves to it. An object library is used so that the registration cannot be dropped by the
# linker the way an unreferenced member of a static archive would be.
function(velt_embed_resources name)
    cmake_parse_arguments(ARG "" "BASE_DIR" "FILES" ${ARGN})
    set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/${name})
    set(sources)
    set(index 0)
    foreach(rel IN LISTS ARG_FILES)
        set(in ${ARG_BASE_DIR}/${rel})
        set(out ${out_dir}/resource_${index}.cpp)
        add_custom_command(
            OUTPUT ${out}
            COMMAND ${CMAKE_COMMAND} -DINPUT=${in} -DOUTPUT=${out} -DPACKAGE_PATH=${rel}
                    -P ${PROJECT_SOURCE_DIR}/cmake/EmbedFile.cmake
            DEPENDS ${in} ${PROJECT_SOURCE_DIR}/cmake/EmbedFile.cmake
            COMMENT "Embedding ${rel}"
            VERBATIM)
        list(APPEND sources ${out})
        math(EXPR index "${index} + 1")
    endforeach()
    add_library(${name} OBJECT ${sources})
    target_link_libraries(${name} PRIVATE velt_platform)
endfunction()
