cmake_minimum_required(VERSION 3.25)

# Runs the include check on a tree of planted faults and fails unless the check fails and names
# every one of them, and none of the allowed includes beside them.
execute_process(COMMAND ${CMAKE_COMMAND} -DSRC=${SRC} -DRIGHTS=${RIGHTS} -P ${CHECK}
                RESULT_VARIABLE result ERROR_VARIABLE output OUTPUT_VARIABLE output_out)
string(APPEND output "${output_out}")
if(result EQUAL 0)
    message(FATAL_ERROR "the check passed a tree with planted faults:\n${output}")
endif()
set(expected
    "model/Leak.h: #include \"engine/MainFrameEngine.h\" needs layer:engine"
    "model/Leak.h: #include \"device/IcKX41Vx.h\" needs layer:device"
    "engine/Widget.cpp: #include <QWidget> needs qt:Widgets"
    "engine/Widget.cpp: #include \"pages/Skin.h\" needs layer:pages"
    "device/Direct.cpp: #include <hidapi.h> needs lib:hidapi"
    "stray/Orphan.cpp: the folder stray is no layer library"
    "6 include\\(s\\) cross the layers' links")
foreach(line ${expected})
    if(NOT output MATCHES "${line}")
        message(FATAL_ERROR "the check did not report: ${line}\n${output}")
    endif()
endforeach()
foreach(allowed "<QString>" "platform/HidBackend.h")
    if(output MATCHES "${allowed}")
        message(FATAL_ERROR "the check refused an allowed include ${allowed}:\n${output}")
    endif()
endforeach()
