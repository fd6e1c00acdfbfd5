# The program's icon: one drawing, packaging/icons/vextor.svg, rendered by
# vextor-iconrender (Qt SVG, built in packaging/) at the sizes of the hicolor icon theme.
set(VEXTOR_ICON_SVG ${CMAKE_CURRENT_LIST_DIR}/icons/vextor.svg)
set(VEXTOR_ICON_SIZES 16 22 24 32 48 64 128 256)

# vextor_program_icon(TARGET): renders the sizes into TARGET's build folder and puts them
# into its resources as :/vextor/icons/SIZE.png. The packages install the same files.
function(vextor_program_icon target)
    set(dir ${CMAKE_CURRENT_BINARY_DIR}/icons)
    set(pngs)
    foreach(size IN LISTS VEXTOR_ICON_SIZES)
        list(APPEND pngs ${dir}/${size}.png)
    endforeach()
    add_custom_command(OUTPUT ${pngs}
        COMMAND vextor-iconrender ${VEXTOR_ICON_SVG} ${dir} ${VEXTOR_ICON_SIZES}
        DEPENDS vextor-iconrender ${VEXTOR_ICON_SVG}
        COMMENT "Rendering the program's icon"
        VERBATIM)
    qt_add_resources(${target} programicon PREFIX /vextor/icons BASE ${dir} FILES ${pngs})
    set_property(GLOBAL PROPERTY VEXTOR_ICON_DIR ${dir})
endfunction()
