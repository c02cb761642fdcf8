# Run as a script (below), it sets its own policies.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    cmake_minimum_required(VERSION 3.20)
endif()

# The product's folders, one layer each, in the order they may include: a
# folder's files include their own folder's and those of the folders its line
# names, all of them on lines above it. Each line: the folder, "widgets" if its
# files are built with Qt Widgets or "core" if none is, then what it may include.
# tests/, bench/ and fuzz/ are no layer: they may include any folder.
set(glcdterm_layers
    "base core"
    "serial core base"
    "terminal core base serial"
    "image core base serial terminal"
    "steps core base serial terminal image"
    "tools/send core base serial terminal image steps"
    "tools/picture core base image"
    "sim core base serial image"
    "terminal/widgets widgets base serial terminal steps"
    "sim/widgets widgets base serial image sim"
    "app widgets base serial terminal image steps terminal/widgets")

# Includes let through against the order, each "file:included file".
set(glcdterm_layer_exceptions
)

# Reads the table into glcdterm_layer_folders and, for each folder F,
# glcdterm_layer_kind_F and glcdterm_layer_uses_F, in the caller's scope;
# refuses a table whose folder names one below it or a core folder that names
# a widget folder. Its own variables begin with _layer_, as a macro's land in
# the caller's scope.
macro(glcdterm_read_layers)
    set(glcdterm_layer_folders)
    foreach(_layer_line IN LISTS glcdterm_layers)
        string(REPLACE " " ";" _layer_words "${_layer_line}")
        list(POP_FRONT _layer_words _layer_folder _layer_kind)
        if(NOT _layer_kind MATCHES "^(core|widgets)$")
            message(FATAL_ERROR "Layer ${_layer_folder}: \"${_layer_kind}\" is neither core nor widgets")
        endif()
        foreach(_layer_used IN LISTS _layer_words)
            if(NOT _layer_used IN_LIST glcdterm_layer_folders)
                message(FATAL_ERROR "Layer ${_layer_folder} may include ${_layer_used}, which is not a layer above it")
            endif()
            if(_layer_kind STREQUAL "core" AND glcdterm_layer_kind_${_layer_used} STREQUAL "widgets")
                message(FATAL_ERROR "Layer ${_layer_folder} has no widget, but may include ${_layer_used}, which has")
            endif()
        endforeach()
        list(APPEND glcdterm_layer_folders ${_layer_folder})
        set(glcdterm_layer_kind_${_layer_folder} ${_layer_kind})
        set(glcdterm_layer_uses_${_layer_folder} ${_layer_words})
    endforeach()
endmacro()

# The includes of the files directly in ROOT/FOLDER that name another folder,
# each "file:included file", paths from ROOT; the exceptions left out.
function(glcdterm_folder_includes root folder out)
    set(found)
    file(GLOB files LIST_DIRECTORIES false "${root}/${folder}/*.cpp" "${root}/${folder}/*.h"
         "${root}/${folder}/*.in")
    foreach(file IN LISTS files)
        file(RELATIVE_PATH name "${root}" "${file}")
        file(STRINGS "${file}" lines REGEX "^#include \"[^\"]+/[^\"]+\"")
        foreach(line IN LISTS lines)
            string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" included "${line}")
            get_filename_component(included_folder "${included}" DIRECTORY)
            if(NOT included_folder STREQUAL folder
               AND NOT "${name}:${included}" IN_LIST glcdterm_layer_exceptions)
                list(APPEND found "${name}:${included}")
            endif()
        endforeach()
    endforeach()
    set(${out} ${found} PARENT_SCOPE)
endfunction()

# Refuses any include of a file in ROOT/FOLDER against the order.
function(glcdterm_check_layer root folder)
    glcdterm_read_layers()
    if(NOT folder IN_LIST glcdterm_layer_folders)
        message(FATAL_ERROR "${folder}/ is no layer: give it a line in cmake/Layers.cmake")
    endif()
    glcdterm_folder_includes("${root}" "${folder}" includes)
    set(refused)
    foreach(include IN LISTS includes)
        string(REPLACE ":" ";" pair "${include}")
        list(GET pair 1 included)
        get_filename_component(included_folder "${included}" DIRECTORY)
        if(NOT included_folder IN_LIST glcdterm_layer_uses_${folder})
            string(APPEND refused "\n  ${include}")
        endif()
    endforeach()
    if(refused)
        list(JOIN glcdterm_layer_uses_${folder} " " uses)
        message(FATAL_ERROR "${folder}/ may include only ${uses}, "
                            "not as these files do (cmake/Layers.cmake):${refused}")
    endif()
endfunction()

# For a folder's CMakeLists.txt: checks the folder's includes, and marks it checked.
function(glcdterm_layer)
    file(RELATIVE_PATH folder "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
    glcdterm_check_layer("${PROJECT_SOURCE_DIR}" "${folder}")
    set_property(GLOBAL APPEND PROPERTY glcdterm_checked_layers ${folder})
endfunction()

# The folders under ROOT that hold sources, within the layers' top folders.
function(glcdterm_source_folders root out)
    glcdterm_read_layers()
    set(tops)
    foreach(folder IN LISTS glcdterm_layer_folders)
        string(REGEX REPLACE "/.*" "" top "${folder}")
        list(APPEND tops "${root}/${top}/*.cpp" "${root}/${top}/*.h" "${root}/${top}/*.in")
    endforeach()
    file(GLOB_RECURSE files LIST_DIRECTORIES false ${tops})
    set(folders)
    foreach(file IN LISTS files)
        file(RELATIVE_PATH name "${root}" "${file}")
        get_filename_component(folder "${name}" DIRECTORY)
        list(APPEND folders ${folder})
    endforeach()
    list(REMOVE_DUPLICATES folders)
    set(${out} ${folders} PARENT_SCOPE)
endfunction()

# For the top CMakeLists.txt, once every folder is added: no folder of sources
# escapes its check.
function(glcdterm_check_every_layer_checked)
    glcdterm_source_folders("${PROJECT_SOURCE_DIR}" folders)
    get_property(checked GLOBAL PROPERTY glcdterm_checked_layers)
    foreach(folder IN LISTS folders)
        if(NOT folder IN_LIST checked)
            message(FATAL_ERROR "${folder}/ holds sources, but no CMakeLists.txt checks its layer")
        endif()
    endforeach()
endfunction()

# The whole tree under ROOT at once, as the configure checks it folder by
# folder, and without a circle: for a test, as an edit re-runs no configure.
function(glcdterm_check_tree root)
    glcdterm_source_folders("${root}" folders)
    foreach(folder IN LISTS folders)
        glcdterm_check_layer("${root}" "${folder}")
    endforeach()
    glcdterm_check_circles("${root}")
endfunction()

# Fails on a circle of includes between the folders under ROOT, read from the
# files alone, whatever the table allows: lists one circle and an include of each step.
function(glcdterm_check_circles root)
    glcdterm_source_folders("${root}" folders)
    set(edges)
    foreach(folder IN LISTS folders)
        glcdterm_folder_includes("${root}" "${folder}" includes)
        foreach(include IN LISTS includes)
            string(REPLACE ":" ";" pair "${include}")
            list(GET pair 1 included)
            get_filename_component(included_folder "${included}" DIRECTORY)
            if(NOT "${folder}>${included_folder}" IN_LIST edges)
                list(APPEND edges "${folder}>${included_folder}")
                set(by_${folder}__${included_folder} "${include}")
            endif()
        endforeach()
    endforeach()
    # Drop, again and again, the folders that include none of those left: a circle stays.
    set(left ${folders})
    set(dropped TRUE)
    while(dropped)
        set(dropped FALSE)
        foreach(folder IN LISTS left)
            set(leaf TRUE)
            foreach(other IN LISTS left)
                if("${folder}>${other}" IN_LIST edges)
                    set(leaf FALSE)
                    break()
                endif()
            endforeach()
            if(leaf)
                list(REMOVE_ITEM left ${folder})
                set(dropped TRUE)
            endif()
        endforeach()
    endwhile()
    if(NOT left)
        return()
    endif()
    # Every folder left includes another one left: walk until a folder comes again.
    list(GET left 0 folder)
    set(walk ${folder})
    while(TRUE)
        foreach(other IN LISTS left)
            if("${folder}>${other}" IN_LIST edges)
                set(next ${other})
                break()
            endif()
        endforeach()
        set(step_${folder} ${next})
        if(next IN_LIST walk)
            break()
        endif()
        list(APPEND walk ${next})
        set(folder ${next})
    endwhile()
    set(start ${next})
    set(circle ${start})
    set(evidence)
    set(at ${start})
    while(TRUE)
        set(next ${step_${at}})
        string(APPEND circle " -> ${next}")
        string(APPEND evidence "\n  ${by_${at}__${next}}")
        set(at ${next})
        if(at STREQUAL start)
            break()
        endif()
    endwhile()
    message(FATAL_ERROR "The folders include each other in a circle: ${circle}${evidence}")
endfunction()

# Fails unless every file of a layer folder in COMPILE_COMMANDS (a build's
# compile_commands.json, with unity builds off) is built as its layer says:
# with the Qt Widgets headers in a widget folder, without them in a core one.
# Files under BUILD_DIR, made by the build, are left out; every layer must be seen.
function(glcdterm_check_widget_folders root compile_commands build_dir)
    glcdterm_read_layers()
    file(READ "${compile_commands}" json)
    string(JSON count LENGTH "${json}")
    if(count EQUAL 0)
        message(FATAL_ERROR "${compile_commands} lists no file")
    endif()
    math(EXPR last "${count} - 1")
    set(wrong)
    set(seen)
    foreach(index RANGE ${last})
        string(JSON file GET "${json}" ${index} file)
        string(JSON command GET "${json}" ${index} command)
        cmake_path(IS_PREFIX build_dir "${file}" NORMALIZE made)
        cmake_path(IS_PREFIX root "${file}" NORMALIZE ours)
        if(made OR NOT ours)
            continue()
        endif()
        file(RELATIVE_PATH name "${root}" "${file}")
        get_filename_component(folder "${name}" DIRECTORY)
        if(NOT folder IN_LIST glcdterm_layer_folders)
            continue()
        endif()
        if(command MATCHES "/QtWidgets( |$)")
            set(kind widgets)
        else()
            set(kind core)
        endif()
        if(NOT kind STREQUAL glcdterm_layer_kind_${folder})
            string(APPEND wrong "\n  ${name} is built as ${kind} in ${glcdterm_layer_kind_${folder}} ${folder}/")
        endif()
        list(APPEND seen ${folder})
    endforeach()
    foreach(folder IN LISTS glcdterm_layer_folders)
        if(NOT folder IN_LIST seen)
            string(APPEND wrong "\n  no file of ${folder}/ is built")
        endif()
    endforeach()
    if(wrong)
        message(FATAL_ERROR "A folder's files are not built as its layer says (cmake/Layers.cmake):${wrong}")
    endif()
endfunction()

# As a script: cmake -DCHECK=tree|layer|circles|widgets -DROOT=<tree> [-DFOLDER=<folder>]
# [-DCOMPILE_COMMANDS=<file> -DBUILD_DIR=<dir>] -P cmake/Layers.cmake
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    if(CHECK STREQUAL "tree")
        glcdterm_check_tree("${ROOT}")
    elseif(CHECK STREQUAL "layer")
        glcdterm_check_layer("${ROOT}" "${FOLDER}")
    elseif(CHECK STREQUAL "circles")
        glcdterm_check_circles("${ROOT}")
    elseif(CHECK STREQUAL "widgets")
        glcdterm_check_widget_folders("${ROOT}" "${COMPILE_COMMANDS}" "${BUILD_DIR}")
    else()
        message(FATAL_ERROR "CHECK is tree, layer, circles or widgets, not \"${CHECK}\"")
    endif()
    message(STATUS "${CHECK}: no fault")
endif()
