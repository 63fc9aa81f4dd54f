# The screens' translations: po/<lang>.po (gettext catalogues keyed by the Chinese
# texts) made into <lang>/LC_MESSAGES/islepavers.mo by msgfmt, in the build's locale/
# folder for a development run and in share/locale when installed.
find_program(MSGFMT msgfmt REQUIRED)  # gettext (scripts/setup installs it)
file(STRINGS ${CMAKE_SOURCE_DIR}/po/LINGUAS ISLE_LINGUAS REGEX "^[^#]")
set(ISLE_LOCALE_BUILD_DIR ${CMAKE_BINARY_DIR}/locale)
# The installed locale folder relative to the installed program's folder.
file(RELATIVE_PATH ISLE_LOCALE_FROM_EXE "/${ISLE_INSTALL_BINDIR}" "/${CMAKE_INSTALL_LOCALEDIR}")
set(ISLE_CATALOGUES "")
foreach(lang IN LISTS ISLE_LINGUAS)
  set(po ${CMAKE_SOURCE_DIR}/po/${lang}.po)
  set(mo ${ISLE_LOCALE_BUILD_DIR}/${lang}/LC_MESSAGES/islepavers.mo)
  add_custom_command(OUTPUT ${mo}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ISLE_LOCALE_BUILD_DIR}/${lang}/LC_MESSAGES
    COMMAND ${MSGFMT} --check -o ${mo} ${po}
    DEPENDS ${po}
    COMMENT "Making the ${lang} message catalogue"
    VERBATIM)
  list(APPEND ISLE_CATALOGUES ${mo})
  install(FILES ${mo} DESTINATION ${CMAKE_INSTALL_LOCALEDIR}/${lang}/LC_MESSAGES)
endforeach()
add_custom_target(islepavers_translations ALL DEPENDS ${ISLE_CATALOGUES})
