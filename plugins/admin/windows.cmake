# The administration windows, a static library so their tests link them; the plug-in adds its
# client and exports.
add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/logic ${CMAKE_CURRENT_BINARY_DIR}/admin-logic)

add_library(tarvix_admin_forms STATIC
  ${CMAKE_CURRENT_LIST_DIR}/adminconnection.h ${CMAKE_CURRENT_LIST_DIR}/adminconnection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/admintrees.h ${CMAKE_CURRENT_LIST_DIR}/admintrees.cpp
  ${CMAKE_CURRENT_LIST_DIR}/groupdialog.h ${CMAKE_CURRENT_LIST_DIR}/groupdialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/usermanageform.h ${CMAKE_CURRENT_LIST_DIR}/usermanageform.cpp
  ${CMAKE_CURRENT_LIST_DIR}/menurightsform.h ${CMAKE_CURRENT_LIST_DIR}/menurightsform.cpp)
target_include_directories(tarvix_admin_forms PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(tarvix_admin_forms PUBLIC tarvix_admin_logic tarvix_plugin_base Zaru Qt6::Widgets)
set_target_properties(tarvix_admin_forms PROPERTIES
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON)
tarvix_qt_pch(tarvix_admin_forms)

add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/tests ${CMAKE_CURRENT_BINARY_DIR}/admin-tests)
