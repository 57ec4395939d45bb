# The Qt program: its sheet, pages and dialogs in a library (linked by the tests too) and the
# executable tunedeck.

set(CMAKE_AUTOMOC ON)
q7_library(editor_ui
  CEditorPlatform.h
  CQtEditorPlatform.cpp
  CPreferences.cpp
  CSpinEdit.cpp
  CSettingsPage.cpp
  CPerformance.cpp
  CSound.cpp
  CLighting.cpp
  CGame.cpp
  KeymapRow.cpp
  KeyboardLayout.cpp
  CKeyDefinitionDlg.cpp
  CKeymapPage.cpp
  RequiredKeys.cpp
  Presets.cpp
  FolderFiles.cpp
  GroupedLayout.cpp
  EditorArt.cpp
  CLinkLabel.cpp
  CAboutBox.cpp
  CStartupSplash.cpp
  CInputSplash.cpp
  CSetupSheet.cpp
  CSetupApp.cpp
)
target_link_libraries(editor_ui PUBLIC editor_files Qt6::Widgets)

# The display modes of an X screen come from XRandR where it is available.
find_package(X11 QUIET)
target_sources(editor_ui PRIVATE XrandrModes.cpp)
if(X11_FOUND AND X11_Xrandr_FOUND)
  target_compile_definitions(editor_ui PRIVATE TUNEDECK_XRANDR)
  target_link_libraries(editor_ui PRIVATE X11::X11 X11::Xrandr)
endif()

add_executable(tunedeck main.cpp)
q7_target_settings(tunedeck)
target_link_libraries(tunedeck PRIVATE editor_ui)
