# The template desktop: no libraries, built always (and tested), in no probe
# order. A new family's NAME.cmake lists its sources and libraries the same way.
target_sources(taskherd_platform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/unsupported_desktop.cpp)
