# One precompiled Qt header shared by every Qt target that asks for it.
add_library(lumaro_pch STATIC ${CMAKE_CURRENT_LIST_DIR}/pch_anchor.cpp)
target_link_libraries(lumaro_pch PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Xml)
target_precompile_headers(lumaro_pch PRIVATE
  <QtCore/QtCore>
  <QtGui/QtGui>
  <QtWidgets/QtWidgets>
  <vector> <string> <memory> <mutex> <atomic> <functional>)

# Call on a target that links Qt Core, Gui and Widgets.
function(lumaro_use_pch target)
  if(NOT LUMARO_SANITIZE)
    target_precompile_headers(${target} REUSE_FROM lumaro_pch)
  endif()
endfunction()
