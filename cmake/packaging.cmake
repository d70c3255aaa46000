# What `cmake --install` puts beside the program. On Linux: the manual pages, the copyright and
# the changelog, unless QUADRATIC_INSTALL_DOCS is off (debian/rules turns it off: there the
# debhelper tools install them). For Windows: the README, the licence and the notebook's launcher
# beside quadratic.exe, and the exe's manifest and version resource. scripts/package makes the
# Debian packages from debian/ and the Windows zip from this install.

set(quadratic_copyright "Copyright (c) 2026 The quadratic developers")

if(WIN32)
  # Notepad and cmd.exe's `type` expect CR LF, whatever the line ends of the checkout that built
  # the files. The README is UTF-8 with a byte-order mark: without one, Notepad may take its
  # Russian for the ANSI code page.
  string(ASCII 239 187 191 utf8_bom)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/README.txt.in
    ${PROJECT_BINARY_DIR}/packaging/README.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_BINARY_DIR}/packaging/LICENSE.txt @ONLY
    NEWLINE_STYLE CRLF)
  # What a double click starts the notebook with; cmd.exe reads a batch file's lines by CR LF.
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/notebook.cmd
    ${PROJECT_BINARY_DIR}/packaging/notebook.cmd @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/README.txt
    ${PROJECT_BINARY_DIR}/packaging/LICENSE.txt ${PROJECT_BINARY_DIR}/packaging/notebook.cmd
    DESTINATION .)

  # The version resource takes four numbers; the parts the project's version leaves out are 0.
  set(rc_version)
  foreach(part MAJOR MINOR PATCH TWEAK)
    if("${PROJECT_VERSION_${part}}" STREQUAL "")
      list(APPEND rc_version 0)
    else()
      list(APPEND rc_version ${PROJECT_VERSION_${part}})
    endif()
  endforeach()
  string(REPLACE ";" "." rc_version_dotted "${rc_version}")
  string(REPLACE ";" "," rc_version "${rc_version}")
  set(rc_manifest ${PROJECT_BINARY_DIR}/packaging/quadratic.manifest)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/quadratic.manifest.in ${rc_manifest}
    @ONLY)
  # src/CMakeLists.txt adds it to quadratic.exe.
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/quadratic.rc.in
    ${PROJECT_BINARY_DIR}/packaging/quadratic.rc @ONLY)
  # windres reads the manifest, which CMake does not see in the script.
  set_source_files_properties(${PROJECT_BINARY_DIR}/packaging/quadratic.rc
    DIRECTORY ${PROJECT_SOURCE_DIR}/src PROPERTIES OBJECT_DEPENDS ${rc_manifest})
else()
  option(QUADRATIC_INSTALL_DOCS
    "Install the manual pages, the copyright and the changelog with the program" ON)
endif()

if(QUADRATIC_INSTALL_DOCS)
  # Manual pages and the changelog go out compressed, as Debian ships them: -9 for the smallest
  # file, -n so that no name or time stamp makes two builds of one source differ.
  find_program(GZIP_PROGRAM gzip REQUIRED)
  set(compressed_dir ${PROJECT_BINARY_DIR}/packaging)
  set(compressed)
  foreach(pair IN ITEMS
      "doc/quadratic.1|man1/quadratic.1.gz"
      "doc/quadratic.ru.1|ru/man1/quadratic.1.gz"
      "debian/changelog|changelog.gz")
    string(REPLACE "|" ";" pair "${pair}")
    list(GET pair 0 source)
    list(GET pair 1 target)
    get_filename_component(target_dir ${compressed_dir}/${target} DIRECTORY)
    add_custom_command(
      OUTPUT ${compressed_dir}/${target}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${target_dir}
      COMMAND sh -c "\"$1\" -9n <\"$2\" >\"$3\"" sh ${GZIP_PROGRAM} ${PROJECT_SOURCE_DIR}/${source}
        ${compressed_dir}/${target}
      DEPENDS ${PROJECT_SOURCE_DIR}/${source}
      COMMENT "Compressing ${source}"
      VERBATIM)
    list(APPEND compressed ${compressed_dir}/${target})
  endforeach()
  add_custom_target(compressed_docs ALL DEPENDS ${compressed})

  install(FILES ${compressed_dir}/man1/quadratic.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${compressed_dir}/ru/man1/quadratic.1.gz
    DESTINATION ${CMAKE_INSTALL_MANDIR}/ru/man1)
  install(FILES ${PROJECT_SOURCE_DIR}/debian/copyright ${compressed_dir}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
