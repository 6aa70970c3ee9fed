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

if(WIN32)
    # The Windows program has no SVG renderer (Qt Svg is not built for it):
    # a program of the build machine renders each icon into a mask sheet
    # (src/ui/icon_masks.h), and the application's drawing into the
    # executable's icon. It is a project of its own, built for the build
    # machine with the build machine's Qt Svg, never for Windows.
    include(ExternalProject)
    set(_art_dir "${CMAKE_BINARY_DIR}/icon-art")
    set(CORVANE_ICON_ART "${_art_dir}/bin/corvane-icon-art")
    ExternalProject_Add(corvane_icon_art_host
        SOURCE_DIR "${PROJECT_SOURCE_DIR}/tools/icon_art"
        BINARY_DIR "${_art_dir}/build"
        INSTALL_DIR "${_art_dir}"
        CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=<INSTALL_DIR>
        BUILD_BYPRODUCTS "${CORVANE_ICON_ART}"
        BUILD_ALWAYS ON)

    set(_corvane_icon_svgs)
    set(_corvane_icon_outputs)
    foreach(stem IN LISTS CORVANE_ICON_STEMS)
        list(APPEND _corvane_icon_svgs "${CORVANE_BOOTSTRAP_ICONS_DIR}/${stem}.svg")
        list(APPEND _corvane_icon_outputs "${CORVANE_ASSETS_DIR}/icons/${stem}.png")
    endforeach()
    add_custom_command(OUTPUT ${_corvane_icon_outputs}
        COMMAND "${CORVANE_ICON_ART}" masks "${CORVANE_ASSETS_DIR}/icons" ${_corvane_icon_svgs}
        DEPENDS corvane_icon_art_host "${CORVANE_ICON_ART}" ${_corvane_icon_svgs}
        COMMENT "Rendering the icons' mask sheets"
        VERBATIM)

    set(CORVANE_APP_ICO "${CMAKE_BINARY_DIR}/desktop/corvane.ico")
    add_custom_command(OUTPUT "${CORVANE_APP_ICO}"
        COMMAND "${CORVANE_ICON_ART}" ico "${CORVANE_APP_ICO}" "${PROJECT_SOURCE_DIR}/src/desktop/corvane.svg"
        DEPENDS corvane_icon_art_host "${CORVANE_ICON_ART}" "${PROJECT_SOURCE_DIR}/src/desktop/corvane.svg"
        COMMENT "Rendering the executable's icon"
        VERBATIM)
    add_custom_target(corvane_icons ALL DEPENDS ${_corvane_icon_outputs} "${CORVANE_APP_ICO}")
    return()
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
