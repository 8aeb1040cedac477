# frames reads recordings with libsndfile and transforms them with FFTW in
# double precision, both found through pkg-config. Without them the other
# programs are built, and this says so: a "not found" is checked again on
# the next run of cmake, so installing them later picks them up.
if(CMAKE_CROSSCOMPILING)
  message(STATUS "frames: not built in a cross build")
  return()
endif()
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
  pkg_check_modules(SNDFILE QUIET IMPORTED_TARGET sndfile)
  pkg_check_modules(FFTW QUIET IMPORTED_TARGET fftw3)
endif()
if(SNDFILE_FOUND AND FFTW_FOUND)
  message(STATUS "frames: libsndfile ${SNDFILE_VERSION} and FFTW ${FFTW_VERSION} found; frames is built")
  list(APPEND programs frames)
else()
  message(STATUS "frames: not built: libsndfile and FFTW were not found through pkg-config "
                 "(pkg-config, libsndfile1-dev, libfftw3-dev); install them and run cmake again")
endif()
