# Run by cpack (CPACK_PRE_BUILD_SCRIPTS) on the files it staged for the
# Debian package: the programs of a package in the games section go to
# /usr/games, and the desktop entry starts the game from there. A plain
# `cmake --install` keeps them in bin/.
set(usr "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
file(GLOB programs "${usr}/bin/*")
if(NOT programs)
  message(FATAL_ERROR "no programs staged in ${usr}/bin")
endif()
file(MAKE_DIRECTORY "${usr}/games")
foreach(program ${programs})
  get_filename_component(name "${program}" NAME)
  file(RENAME "${program}" "${usr}/games/${name}")
endforeach()
file(REMOVE_RECURSE "${usr}/bin")

set(entry "${usr}/share/applications/cubeshore.desktop")
file(READ "${entry}" text)
string(REPLACE "${CPACK_PACKAGING_INSTALL_PREFIX}/bin/" "${CPACK_PACKAGING_INSTALL_PREFIX}/games/" text "${text}")
file(WRITE "${entry}" "${text}")
