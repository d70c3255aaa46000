# What `cmake --install` puts beside the program, and how CPack packs it: a Debian package
# (`cpack -G DEB` in a Release build directory) and, for the mingw-w64 build, a zip of
# quadratic.exe with a README (`cpack -G ZIP` in build/windows). scripts/package makes both.

set(packaging_dir ${PROJECT_SOURCE_DIR}/packaging)
set(packaging_contact "The quadratic developers <quadratic@example.org>")

if(WIN32)
  # The README goes beside quadratic.exe. Notepad and cmd.exe's `type` expect CR LF, whatever
  # the line ends of the checkout that built it.
  configure_file(${packaging_dir}/windows/README.txt.in ${PROJECT_BINARY_DIR}/README.txt @ONLY
    NEWLINE_STYLE CRLF)
  install(FILES ${PROJECT_BINARY_DIR}/README.txt DESTINATION .)
else()
  # Manual pages and the changelog go out compressed, as Debian ships them: -9 for the smallest
  # file, -n so that no name or time stamp makes two builds of one source differ.
  find_program(GZIP_PROGRAM gzip REQUIRED)
  set(compressed_dir ${PROJECT_BINARY_DIR}/packaging)
  set(compressed)
  foreach(pair IN ITEMS
      "doc/quadratic.1|man1/quadratic.1.gz"
      "doc/quadratic.ru.1|ru/man1/quadratic.1.gz"
      "packaging/debian/changelog|changelog.gz")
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
  install(FILES ${packaging_dir}/debian/copyright ${compressed_dir}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

set(CPACK_PACKAGE_NAME quadratic)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The quadratic developers")
set(CPACK_PACKAGE_CONTACT "${packaging_contact}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "solve quadratic equations through the discriminant")
set(CPACK_PACKAGE_DESCRIPTION [=[
quadratic is an interactive console program that solves quadratic
equations a*x^2 + b*x + c = 0. It reads the three coefficients and writes
the discriminant and the real roots, either as a bare answer or as a worked
solution that shows the root formula with the numbers put in.

Its texts are Russian: a terminal shows them in its own codeset, and pipes
and files get Windows-1251 bytes.]=])
# The installed program carries no symbols; the manual page says how to use it.
set(CPACK_STRIP_FILES ON)
# Directories that the package creates are rwxr-xr-x whatever the umask of the build.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  # CPack names a mingw-w64 build win32 (it knows 64 bits only from MSVC); this one is 64-bit.
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(CPACK_SYSTEM_NAME win64)
  endif()
else()
  set(CPACK_GENERATOR DEB)
  # quadratic_<version>_<arch>.deb, Debian's own naming.
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${packaging_contact}")
  set(CPACK_DEBIAN_PACKAGE_SECTION math)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # The libraries the program links (libc6, libstdc++6, libgcc-s1) and their versions, as
  # dpkg-shlibdeps finds them in the binary.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # lintian (scripts/test-package runs it) reports no error and no warning on the package that
  # scripts/package builds. With --display-info one tag stays:
  #   I: binary-has-unneeded-section .comment: the compiler's version string, which the crt
  #   objects of the C library bring in too. CPack strips with plain `strip`, which keeps it;
  #   it costs some 40 bytes and changes nothing in what the program does.
  # A Release build without scripts/package's Debian build flags also gets the info tags
  # hardening-no-bindnow and hardening-no-fortify-functions.
endif()

include(CPack)
