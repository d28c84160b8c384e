# The map from above (map_picture.*, drawn on picture.*), a library of its own: besides
# raycast-render --map and the explainer's figures, the browser build's page draws the
# same picture live beside the render window, so both link this one drawing.
add_library(raycast_map_picture STATIC ${CMAKE_CURRENT_LIST_DIR}/map_picture.cpp ${CMAKE_CURRENT_LIST_DIR}/picture.cpp)
target_include_directories(raycast_map_picture PUBLIC ${PROJECT_SOURCE_DIR})
# The same picture on every build: the lines' end points are worked out as written.
target_link_libraries(raycast_map_picture PUBLIC raycast_core PRIVATE raycast_exact_maths raycast_warnings)
