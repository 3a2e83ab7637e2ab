# Where vozareZOZA goes on a system: `cmake --install build --prefix P`, and the packages
# CPack makes from the same rules (cmake/Package.cmake). Plugins go where hosts look:
# P/lib/lv2 and P/lib/vst3, never a multiarch library folder.

include(GNUInstallDirs)

set(VOZ_APP_ID org.vozarezoza.vozareZOZA)
set(VOZ_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/vozarezoza)

# Manual pages and the changelog are installed compressed, as Debian expects (-n: no name or
# time in the header, so the packages are reproducible).
set(voz_compressed)
function(voz_compressed_file source output)
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/doc/${output}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/doc
        COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/${source} > ${CMAKE_BINARY_DIR}/doc/${output}
        DEPENDS ${source}
        COMMENT "Compressing ${source}")
    set(voz_compressed ${voz_compressed} ${CMAKE_BINARY_DIR}/doc/${output} PARENT_SCOPE)
endfunction()
voz_compressed_file(resources/man/vozarezoza-render.1 vozarezoza-render.1.gz)
voz_compressed_file(resources/man/vozareZOZA.1 vozareZOZA.1.gz)
voz_compressed_file(resources/linux/changelog changelog.Debian.gz)
add_custom_target(vozarezoza_doc ALL DEPENDS ${voz_compressed})

install(TARGETS vozarezoza-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT main)
install(FILES ${CMAKE_BINARY_DIR}/doc/vozarezoza-render.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT main)

if(VOZ_BUILD_PLUGIN)
    install(TARGETS vozareZOZA_Standalone RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT main)
    install(FILES ${CMAKE_BINARY_DIR}/doc/vozareZOZA.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT main)

    # The bundles as the build lays them out; the plugin binaries through install(TARGETS),
    # so that stripping (cmake --install --strip, CPack) reaches them.
    install(TARGETS vozareZOZA_LV2 LIBRARY DESTINATION lib/lv2/vozareZOZA.lv2 COMPONENT main)
    install(FILES ${VOZ_LV2_BUNDLE}/manifest.ttl ${VOZ_LV2_BUNDLE}/vozareZOZA.ttl ${VOZ_LV2_BUNDLE}/presets.ttl
            DESTINATION lib/lv2/vozareZOZA.lv2 COMPONENT main)
    install(TARGETS vozareZOZA_VST3
            LIBRARY DESTINATION lib/vst3/vozareZOZA.vst3/Contents/${CMAKE_SYSTEM_PROCESSOR}-linux COMPONENT main)

    # The desktop's menu entry, icons and software-centre description.
    install(FILES resources/linux/${VOZ_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT main)
    install(FILES resources/linux/${VOZ_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT main)
    foreach(size 48 128 256)
        install(FILES resources/icons/vozareZOZA-${size}.png
                DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
                RENAME ${VOZ_APP_ID}.png COMPONENT main)
    endforeach()
    install(FILES resources/icons/vozareZOZA.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
            RENAME ${VOZ_APP_ID}.svg COMPONENT main)
endif()

# The manual, where scripts/build-manual.sh puts it (scripts/package.sh builds it first).
install(DIRECTORY ${CMAKE_BINARY_DIR}/manual/ DESTINATION ${VOZ_DOC_DIR}/manual COMPONENT main OPTIONAL)

# The licence statement and the changelog.
install(FILES resources/linux/copyright ${CMAKE_BINARY_DIR}/doc/changelog.Debian.gz DESTINATION ${VOZ_DOC_DIR} COMPONENT main)

# Only in the portable archive: the full licence text (Debian systems have it in
# /usr/share/common-licenses) and the scripts that install from the unpacked archive.
install(FILES LICENSE DESTINATION . COMPONENT portable)
install(PROGRAMS resources/portable/install.sh resources/portable/uninstall.sh DESTINATION . COMPONENT portable)
