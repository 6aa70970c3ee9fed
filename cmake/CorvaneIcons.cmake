# The monochrome icons come from the system's Bootstrap Icons package and are
# copied beside the program at build time; none of them lives in our tree.
set(CORVANE_BOOTSTRAP_ICONS_DIR "/usr/share/bootstrap-icons/svg" CACHE PATH
    "Folder of the Bootstrap Icons SVG files (Debian package bootstrap-icons)")

set(CORVANE_ICON_STEMS
    bell bell-fill star star-fill gear-wide-connected sun moon-stars dash-lg
    arrows-angle-expand x-lg arrow-counterclockwise calendar3 play-fill flag-fill
    trophy-fill pause-fill lightning-charge-fill trash3)

if(NOT IS_DIRECTORY "${CORVANE_BOOTSTRAP_ICONS_DIR}")
    message(FATAL_ERROR
        "Bootstrap Icons not found in ${CORVANE_BOOTSTRAP_ICONS_DIR}. "
        "Install the package (apt-get install bootstrap-icons) or set CORVANE_BOOTSTRAP_ICONS_DIR.")
endif()

set(_corvane_icon_outputs)
foreach(stem IN LISTS CORVANE_ICON_STEMS)
    set(_src "${CORVANE_BOOTSTRAP_ICONS_DIR}/${stem}.svg")
    if(NOT EXISTS "${_src}")
        message(FATAL_ERROR
            "Icon ${stem}.svg is missing from ${CORVANE_BOOTSTRAP_ICONS_DIR}; "
            "the bootstrap-icons package there is incomplete or too old.")
    endif()
    set(_dst "${CORVANE_ASSETS_DIR}/icons/${stem}.svg")
    add_custom_command(OUTPUT "${_dst}"
        COMMAND ${CMAKE_COMMAND} -E make_directory "${CORVANE_ASSETS_DIR}/icons"
        COMMAND ${CMAKE_COMMAND} -E copy_if_different "${_src}" "${_dst}"
        DEPENDS "${_src}"
        COMMENT "Copying icon ${stem}.svg"
        VERBATIM)
    list(APPEND _corvane_icon_outputs "${_dst}")
endforeach()

add_custom_target(corvane_icons ALL DEPENDS ${_corvane_icon_outputs})
