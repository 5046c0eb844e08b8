# The Debian package (`cpack -G DEB`, run by scripts/package): the programs, the desktop files
# of data/ and, under share/doc/kelvo, the copyright file and the compressed changelog that
# Debian asks of every package.

# The maintainer's address lives on the project's web domain and follows it.
string(REGEX REPLACE "^[a-z]+://([^/:]+).*$" "\\1" kelvo_web_host "${PROJECT_HOMEPAGE_URL}")
set(KELVO_MAINTAINER "The Kelvo developers <developers@${kelvo_web_host}>")

set(kelvo_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/kelvo)
set(kelvo_package_dir ${CMAKE_BINARY_DIR}/packaging)
configure_file(packaging/copyright.in ${kelvo_package_dir}/copyright @ONLY)
configure_file(packaging/changelog.in ${kelvo_package_dir}/changelog @ONLY)

# The newest changelog entry names the version being packaged; a release that forgot to add
# its entry would otherwise ship the previous one's notes under its own number.
file(READ ${kelvo_package_dir}/changelog kelvo_changelog)
string(REGEX MATCH "^[^\n]*" kelvo_changelog_head "${kelvo_changelog}")
if(NOT kelvo_changelog_head MATCHES "^kelvo \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog.in starts with '${kelvo_changelog_head}', "
                      "but the version is ${PROJECT_VERSION}: add an entry for it")
endif()

# Debian wants the changelog compressed at the highest level, without the name and time
# gzip would otherwise record (the package stays the same from one build to the next).
find_program(GZIP gzip REQUIRED)
execute_process(COMMAND ${GZIP} -9 -n -c ${kelvo_package_dir}/changelog
                OUTPUT_FILE ${kelvo_package_dir}/changelog.gz COMMAND_ERROR_IS_FATAL ANY)
install(FILES ${kelvo_package_dir}/copyright ${kelvo_package_dir}/changelog.gz DESTINATION ${kelvo_doc_dir})

# Directories made by the install get the usual modes whatever the umask of the build.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Kelvo developers")
set(CPACK_PACKAGE_CONTACT "${KELVO_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "renamer for the video files of TV series")
# The body below the synopsis. It has no double quotes: CPack escapes them for XML installers,
# and Debian would show them as "&quot;".
set(CPACK_PACKAGE_DESCRIPTION_FILE ${CMAKE_SOURCE_DIR}/packaging/description.txt)
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KELVO_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PROJECT_HOMEPAGE_URL}")
# The libraries the programs link, as dpkg-shlibdeps finds them; ffprobe and ffmpeg run as
# child processes only when present (codec details and metadata), so they are recommended.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libcurl is loaded at run time, when the first catalogue is asked, so dpkg-shlibdeps does not
# see it; 7.85 brought the protocol lists the transport sets.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcurl4 (>= 7.85.0)")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS ffmpeg)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
