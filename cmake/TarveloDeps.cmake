# Every third-party library and tool the build uses is found here or through these helpers, and a
# missing one stops the configuration with one line that names the Debian package to install
# (the same names as tools/deps.sh, whose check keeps the two in step).

function(tarvelo_missing what debian_package)
  # The leading blank keeps CMake from wrapping the line.
  message(FATAL_ERROR " ${what} not found: install the Debian package ${debian_package}"
                      " (apt-get install ${debian_package})")
endfunction()

# A macro, so that the package's variables and imported targets land where it is called.
macro(tarvelo_find_package name debian_package)
  find_package(${name} ${ARGN} QUIET)
  if(NOT ${name}_FOUND)
    set(_tarvelo_what ${name} ${ARGN})
    list(REMOVE_ITEM _tarvelo_what CONFIG COMPONENTS)
    list(JOIN _tarvelo_what " " _tarvelo_what)
    tarvelo_missing("${_tarvelo_what}" ${debian_package})
  endif()
endmacro()

# Called before project(): the fuzz presets name clang++-14 as the compiler, and CMake's own
# failure when it or its runtime is absent names neither package.
function(tarvelo_check_fuzz_toolchain)
  if(NOT CMAKE_CXX_COMPILER)
    return()
  endif()
  find_program(TARVELO_FUZZ_CXX NAMES ${CMAKE_CXX_COMPILER})
  if(NOT TARVELO_FUZZ_CXX)
    tarvelo_missing("${CMAKE_CXX_COMPILER}" clang-14)
  endif()
  # The libFuzzer driver and the sanitizers' runtimes ship together, apart from the compiler.
  execute_process(COMMAND ${TARVELO_FUZZ_CXX} -print-file-name=libclang_rt.fuzzer-x86_64.a
                  OUTPUT_VARIABLE runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${runtime}" OR NOT EXISTS "${runtime}")
    tarvelo_missing("The libFuzzer runtime of ${CMAKE_CXX_COMPILER}" libclang-rt-14-dev)
  endif()
endfunction()
