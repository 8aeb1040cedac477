# The Debian package: `cpack -G DEB` in the build directory makes
# spectrum-frames_VERSION_ARCH.deb of what the install rules install (the
# programs and their manual pages), its dependencies found by
# dpkg-shlibdeps from the libraries the programs link: libsndfile1 and
# libfftw3-double3 for frames among them.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME spectrum-frames)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tools for spectrum frames of big-endian float32 values")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Small programs for the packed spectra of blocks of a real signal,\n"
       "stored as big-endian float32 values with no header: frames (the frames of\n"
       "a recording, through libsndfile and FFTW), modulus (magnitudes), decibel\n"
       "(levels in dB), subtract (the bin-by-bin magnitude difference), average\n"
       "(the average of frames), listdump (a frame as a named text list, or a\n"
       "table of its bins) and dbplot (a decibel plot in an X11 window).")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER
    "Spectrum frame tools maintainers <maintainers@users.noreply.c-seed-70da6b16.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Debian's policy: programs stripped, manual pages compressed with gzip -9.
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/gzip_man.cmake)
include(CPack)
