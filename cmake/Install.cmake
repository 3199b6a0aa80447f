# cmake --install: the program in bin/, the sound, secret-store, charts and office modules in
# lib/quillwright/modules/ (a folder of its own below lib/: they are loaded by path, never through the
# linker's cache, so the package calls no ldconfig),
# the files an application folder starts with in share/quillwright/ (laid out as in the folder, copied
# into the user's own folder on the first start), and what the desktop needs to list and show the
# program.
include(GNUInstallDirs)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(QW_APP_ID io.github.quillwright.Quillwright)
set(QW_SHIPPED_DIR share/quillwright)

install(TARGETS quillwright RUNTIME DESTINATION bin)
install(TARGETS qw_sound_module LIBRARY DESTINATION lib/quillwright/modules)
install(TARGETS qw_secret_module LIBRARY DESTINATION lib/quillwright/modules)
install(TARGETS qw_charts_module LIBRARY DESTINATION lib/quillwright/modules)
if(TARGET qw_office_module)
  install(TARGETS qw_office_module LIBRARY DESTINATION lib/quillwright/modules)
endif()

foreach(entry ${QW_RESOURCE_MAP})
  string(REPLACE "=" ";" pair ${entry})
  list(GET pair 0 src)
  list(GET pair 1 dst)
  get_filename_component(dst_dir ${dst} DIRECTORY)
  get_filename_component(dst_name ${dst} NAME)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/${src}
          DESTINATION ${QW_SHIPPED_DIR}/${dst_dir} RENAME ${dst_name})
endforeach()

install(FILES ${PROJECT_SOURCE_DIR}/packaging/${QW_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/${QW_APP_ID}.metainfo.xml DESTINATION share/metainfo)
install(FILES ${QW_ICON_SVG} DESTINATION share/icons/hicolor/scalable/apps)
foreach(size IN LISTS QW_ICON_SIZES)
  install(FILES ${QW_ICON_DIR}/${size}x${size}/${QW_ICON_NAME}.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()

# The manual page and the change log, compressed as Debian wants them (no time stamp in the header).
find_program(QW_GZIP gzip REQUIRED)
set(QW_DOC_BUILD ${CMAKE_BINARY_DIR}/doc)
set(_qw_docs)
foreach(pair "quillwright.1;quillwright.1.gz" "changelog;changelog.gz")
  list(GET pair 0 src)
  list(GET pair 1 out)
  add_custom_command(OUTPUT ${QW_DOC_BUILD}/${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QW_DOC_BUILD}
    COMMAND ${QW_GZIP} -9nc ${PROJECT_SOURCE_DIR}/packaging/${src} > ${QW_DOC_BUILD}/${out}
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/${src})
  list(APPEND _qw_docs ${QW_DOC_BUILD}/${out})
endforeach()
add_custom_target(qw_docs ALL DEPENDS ${_qw_docs})
install(FILES ${QW_DOC_BUILD}/quillwright.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${QW_DOC_BUILD}/changelog.gz ${PROJECT_SOURCE_DIR}/packaging/copyright
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/quillwright)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides
        DESTINATION share/lintian/overrides RENAME quillwright)
