# Helpers that keep the layer rules of the project.

# The folders below the window, each built as the library kalvet_<folder>:
# plain C++ and POSIX, no Qt. One list for the link check and the include check.
set(KALVET_QT_FREE_LAYERS base config link engine lorawan services sim tab_logic labels)

function(kalvet_check_no_qt_layers)
    set(targets "")
    foreach(layer IN LISTS ARGN)
        list(APPEND targets kalvet_${layer})
    endforeach()
    kalvet_check_no_qt(${targets})
endfunction()

# Fails the configure step when one of the given targets links Qt, directly or
# through any library it links.
function(kalvet_check_no_qt)
    foreach(target IN LISTS ARGN)
        set(seen "")
        set(queue ${target})
        while(queue)
            list(POP_FRONT queue current)
            if(current IN_LIST seen)
                continue()
            endif()
            list(APPEND seen ${current})
            if(current MATCHES "^Qt[0-9]*::|^Qt[0-9]*[A-Z]|libQt")
                message(FATAL_ERROR "${target} links Qt (${current}); only ui/ and app/ may use Qt")
            endif()
            if(TARGET ${current})
                get_target_property(libs ${current} LINK_LIBRARIES)
                get_target_property(ilibs ${current} INTERFACE_LINK_LIBRARIES)
                foreach(lib IN LISTS libs ilibs)
                    if(lib AND NOT lib MATCHES "-NOTFOUND$")
                        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
                        list(APPEND queue ${lib})
                    endif()
                endforeach()
            endif()
        endwhile()
    endforeach()
endfunction()
