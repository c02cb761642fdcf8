# Configures the product file by file in a build folder of its own, then reads
# its compile_commands.json: each layer's files must be built as the layer
# says, with or without Qt Widgets. The same check must then fail once a file
# of the widget-free terminal/ is built with the widgets' headers, as a widget
# put there would be.
# usage: cmake -DSOURCE_DIR=<tree> -DBUILD_DIR=<scratch folder> -P widget_folders.cmake
cmake_minimum_required(VERSION 3.20)
set(layers ${SOURCE_DIR}/cmake/Layers.cmake)

file(REMOVE_RECURSE ${BUILD_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BUILD_DIR} -G Ninja
                        -DCMAKE_UNITY_BUILD=OFF -DBUILD_TESTING=OFF
                RESULT_VARIABLE failed OUTPUT_QUIET ERROR_VARIABLE errors)
if(failed)
    message(FATAL_ERROR "The configure failed: ${errors}")
endif()

function(check compile_commands out_failed out_output)
    execute_process(COMMAND ${CMAKE_COMMAND} -DCHECK=widgets -DROOT=${SOURCE_DIR}
                            -DCOMPILE_COMMANDS=${compile_commands} -DBUILD_DIR=${BUILD_DIR} -P ${layers}
                    RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
    set(${out_failed} ${failed} PARENT_SCOPE)
    set(${out_output} "${output}" PARENT_SCOPE)
endfunction()

check(${BUILD_DIR}/compile_commands.json failed output)
if(failed)
    message(FATAL_ERROR "The tree as built: ${output}")
endif()

file(READ ${BUILD_DIR}/compile_commands.json json)
string(JSON count LENGTH "${json}")
math(EXPR last "${count} - 1")
foreach(index RANGE ${last})
    string(JSON command GET "${json}" ${index} command)
    if(command MATCHES "-isystem [^ ]*/QtWidgets( |$)")
        set(widgets_headers "${CMAKE_MATCH_0}")
        break()
    endif()
endforeach()
foreach(index RANGE ${last})
    string(JSON file GET "${json}" ${index} file)
    if(file MATCHES "^${SOURCE_DIR}/terminal/[^/]+\\.cpp$")
        string(JSON command GET "${json}" ${index} command)
        string(JSON json SET "${json}" ${index} command "\"${command} ${widgets_headers}\"")
        set(planted ${file})
        break()
    endif()
endforeach()
if(NOT widgets_headers OR NOT planted)
    message(FATAL_ERROR "No widget file's headers, or no file of terminal/, to plant them in")
endif()
file(WRITE ${BUILD_DIR}/planted_compile_commands.json "${json}")
check(${BUILD_DIR}/planted_compile_commands.json failed output)
file(RELATIVE_PATH name ${SOURCE_DIR} ${planted})
if(NOT failed OR NOT output MATCHES "${name} is built as widgets in core terminal/")
    message(FATAL_ERROR "A widget file in terminal/ went through: ${output}")
endif()
message(STATUS "Each folder is built as its layer says; ${name} built with widgets is refused")
