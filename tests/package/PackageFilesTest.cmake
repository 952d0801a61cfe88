# cmake -DVERSION=<project version> -DSOURCE=<tree> -P PackageFilesTest.cmake
cmake_minimum_required(VERSION 3.25)
set(failures "")

# The newest release of the metainfo and the newest entry of debian/changelog are this version.
file(READ ${SOURCE}/data/org.parlo.Parlo.metainfo.xml metainfo)
string(REGEX MATCH "<release version=\"([^\"]+)\"" _ "${metainfo}")
if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
  string(APPEND failures "the metainfo's newest release is '${CMAKE_MATCH_1}', not ${VERSION}\n")
endif()
file(STRINGS ${SOURCE}/debian/changelog first LIMIT_COUNT 1)
string(REGEX MATCH "^parlo \\(([^)]+)\\)" _ "${first}")
if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
  string(APPEND failures "debian/changelog's newest entry is '${CMAKE_MATCH_1}', not ${VERSION}\n")
endif()

# The package names of one field of debian/control, without versions and substitutions.
function(control_field field out)
  file(READ ${SOURCE}/debian/control control)
  string(REGEX MATCH "\n${field}:([^\n]*(\n[ \t][^\n]*)*)" _ "${control}")
  string(REGEX REPLACE "\\([^)]*\\)|\\$\\{[^}]*\\}|[ \t\n]" "" names "${CMAKE_MATCH_1}")
  string(REPLACE "," ";" names "${names}")
  list(REMOVE_ITEM names "")
  list(SORT names)
  set(${out} ${names} PARENT_SCOPE)
endfunction()

function(package_list name out)
  file(STRINGS ${SOURCE}/scripts/debian-packages-${name}.txt lines REGEX "^[^#]")
  list(TRANSFORM lines STRIP)
  list(REMOVE_ITEM lines "")
  list(SORT lines)
  set(${out} ${lines} PARENT_SCOPE)
endfunction()

control_field(Build-Depends build_depends)
list(REMOVE_ITEM build_depends "debhelper-compat")
package_list(build build)
# The compiler comes with build-essential, which Debian's builders have; the compiler cache
# only speeds up building.
list(REMOVE_ITEM build "g++" "ccache")
if(NOT build_depends STREQUAL build)
  string(APPEND failures "Build-Depends (${build_depends}) differ from the build list (${build})\n")
endif()

control_field(Depends depends)
package_list(run run)
if(NOT depends STREQUAL run)
  string(APPEND failures "Depends (${depends}) differ from the run list (${run})\n")
endif()

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
