# `cmake --install`: the two programs, the desktop entry, the icon in the hicolor theme (every
# size the icon generator makes) and the manual pages.
include(GNUInstallDirs)

install(TARGETS vesk2002 vesk-capture RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/data/desktop/vesk2002.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
file(GLOB icon_files ${PROJECT_SOURCE_DIR}/data/icons/vesk2002-*.png)
foreach(icon ${icon_files})
  string(REGEX REPLACE ".*vesk2002-([0-9]+)\\.png$" "\\1" size ${icon})
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME vesk2002.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/docs/man/vesk2002.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${PROJECT_SOURCE_DIR}/docs/man/vesk-capture.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
