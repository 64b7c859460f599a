# What `cmake --install` puts where, and the Debian package CPack builds from it.
# Installed, the programs live in <prefix>/bin and find their data in
# <prefix>/share/quorvel (help book) and <prefix>/share/locale (catalogs).
include(GNUInstallDirs)

install(TARGETS quorvel-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/res/desktop/quorvel-cli.bash
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME quorvel-cli)
# The schema of quorvel-cli --format=jsonl, for the programs that read the report.
install(FILES ${CMAKE_SOURCE_DIR}/docs/quorvel-report.schema.json DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quorvel)

# Man pages: written as POD, turned into troff by pod2man.
find_program(QV_POD2MAN pod2man)
if(QV_POD2MAN)
  set(QV_MAN_PAGES)
  foreach(page quorvel quorvel-cli)
    set(out ${CMAKE_BINARY_DIR}/man/${page}.1.gz)
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
      COMMAND ${QV_POD2MAN} --section=1 --center=Quorvel --release=${PROJECT_VERSION}
              ${CMAKE_SOURCE_DIR}/res/man/${page}.pod ${CMAKE_BINARY_DIR}/man/${page}.1
      COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/man/${page}.1
      DEPENDS ${CMAKE_SOURCE_DIR}/res/man/${page}.pod
      COMMENT "Writing the ${page} man page")
    list(APPEND QV_MAN_PAGES ${out})
  endforeach()
  add_custom_target(qv_man ALL DEPENDS ${QV_MAN_PAGES})
  install(FILES ${QV_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  message(STATUS "pod2man not found: no man pages")
endif()

if(QV_BUILD_GUI)
  install(TARGETS quorvel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/res/help/ DESTINATION ${CMAKE_INSTALL_DATADIR}/quorvel/help)
  file(GLOB QV_PO_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/res/lang/*.po)
  foreach(po ${QV_PO_FILES})
    get_filename_component(lang ${po} NAME_WE)
    install(FILES ${CMAKE_BINARY_DIR}/src/app/lang/${lang}/qvlang.mo
      DESTINATION ${CMAKE_INSTALL_LOCALEDIR}/${lang}/LC_MESSAGES)
  endforeach()
  foreach(size 16 32 48)
    install(FILES ${CMAKE_SOURCE_DIR}/res/images/quorvel${size}.png
      DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME quorvel.png)
  endforeach()
  install(FILES ${CMAKE_SOURCE_DIR}/res/desktop/quorvel.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  install(FILES ${CMAKE_SOURCE_DIR}/res/desktop/quorvel.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${CMAKE_SOURCE_DIR}/res/desktop/quorvel-mime.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME quorvel.xml)
endif()

# `cpack -G DEB` in the build folder.
set(CPACK_PACKAGE_NAME quorvel)
set(CPACK_PACKAGE_VENDOR "Tallowby Software Inc.")
set(CPACK_PACKAGE_CONTACT "Quorvel developers <quorvel@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "check, repair, search and replace Windows shortcut files")
set(CPACK_PACKAGE_DESCRIPTION
  "Quorvel finds Windows shortcut files (.lnk shell links, .url Internet shortcuts)
under a path, checks that their targets, working folders and icons still exist,
and searches and replaces path strings inside them.  It sees the file system
through a Windows path namespace (Wine prefix drives, CIFS shares).")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "shared-mime-info, desktop-file-utils, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
  ${CMAKE_SOURCE_DIR}/res/desktop/postinst ${CMAKE_SOURCE_DIR}/res/desktop/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
