# pellox_embed_resources(TARGET NAME1 FILE1 [NAME2 FILE2 ...])
# Embeds each file into TARGET as a named binary resource, found at run time
# with FindResource(NAME) (names are matched without regard to case). The
# generated file also defines `void PelloxResources_<TARGET>()`: code in a
# static library calls it so that the linker keeps the resources.
function(pellox_embed_resources target)
  set(args ${ARGN})
  list(LENGTH args n)
  math(EXPR last "${n} - 1")
  set(gen "${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp")
  set(pairs "")
  set(deps "")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET args ${i} rname)
    list(GET args ${j} rfile)
    get_filename_component(rfile "${rfile}" ABSOLUTE)
    list(APPEND pairs "${rname}=${rfile}")
    list(APPEND deps "${rfile}")
  endforeach()
  # The pairs travel as one argument, joined by "|" (a ";" would split it).
  string(REPLACE ";" "|" pairs "${pairs}")
  add_custom_command(
    OUTPUT "${gen}"
    COMMAND ${CMAKE_COMMAND} -DOUT=${gen} -DID=${target} "-DPAIRS=${pairs}" -P ${PROJECT_SOURCE_DIR}/cmake/EmbedResources.cmake
    DEPENDS ${deps} ${PROJECT_SOURCE_DIR}/cmake/EmbedResources.cmake
    COMMENT "Embedding resources into ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE "${gen}")
endfunction()

# pellox_library(NAME [DEPS dep...]): a static library of every .cpp file in
# the current source folder (an interface library while it has none yet).
function(pellox_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# pellox_test(NAME source... [DEPS dep...]): a GoogleTest program registered with CTest.
function(pellox_test name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "PELLOX_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data")
endfunction()

# pellox_embed_layouts(TARGET NAME1 FILE1 [NAME2 FILE2 ...] [RESOURCES NAME FILE ...])
# Converts each layout FILE (text or binary form) to the binary form with
# layoutconv at build time and embeds it into TARGET as the resource NAME
# ("TFORM1"). Files after RESOURCES are embedded as they are, in the same
# generated file. Call it in the folder that defines TARGET.
function(pellox_embed_layouts target)
  cmake_parse_arguments(ARG "" "" "RESOURCES" ${ARGN})
  set(args ${ARG_UNPARSED_ARGUMENTS})
  list(LENGTH args n)
  math(EXPR odd "${n} % 2")
  if(n EQUAL 0 OR odd)
    message(FATAL_ERROR "pellox_embed_layouts: NAME FILE pairs expected")
  endif()
  math(EXPR last "${n} - 1")
  set(resources "")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET args ${i} lname)
    list(GET args ${j} lfile)
    get_filename_component(lfile "${lfile}" ABSOLUTE)
    set(out "${CMAKE_CURRENT_BINARY_DIR}/${target}_layouts/${lname}.plf")
    add_custom_command(
      OUTPUT "${out}"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_CURRENT_BINARY_DIR}/${target}_layouts"
      COMMAND layoutconv --binary "${lfile}" "${out}"
      DEPENDS layoutconv "${lfile}"
      COMMENT "Converting layout ${lname}"
      VERBATIM)
    list(APPEND resources ${lname} "${out}")
  endforeach()
  pellox_embed_resources(${target} ${resources} ${ARG_RESOURCES})
endfunction()
