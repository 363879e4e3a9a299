# The .deb: the two programs, the desktop entry, icons and metainfo. Library dependencies
# are computed by dpkg-shlibdeps; libcurl is named by hand, as the programs load it by
# name when the first request is made.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME milianfang)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "觅链坊 developers <dev@milianfang.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop search tool for magnet links")
set(CPACK_PACKAGE_DESCRIPTION "觅链坊 fetches the result page of a magnet-link search site, \
lists its entries and hands a chosen link to the torrent program. milianfang-cli runs the \
same search from the command line.")
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcurl4 (>= 7.88)")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, qt6-translations-l10n")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_SOURCE_DIR}/dist)
set(CPACK_OUTPUT_FILE_PREFIX ${PROJECT_SOURCE_DIR}/dist)
include(CPack)
