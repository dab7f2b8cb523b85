# Pieces shared by the setup programs: the version resource and the message-box helper.
include_guard(GLOBAL)

# setup_use_shared(target): adds the shared folder to the target's C++ and resource include path.
function(setup_use_shared target)
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
endfunction()

if(CMAKE_SYSTEM_NAME STREQUAL "Windows" AND NOT TARGET setup_message)
  add_library(setup_message STATIC ${CMAKE_CURRENT_LIST_DIR}/SetupMessage.cpp)
  target_include_directories(setup_message PUBLIC ${CMAKE_CURRENT_LIST_DIR})
endif()
