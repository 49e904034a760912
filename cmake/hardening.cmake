# The hardening that Debian builds its packages with (dpkg-buildflags
# hardening=+all): position-independent executables, the stack protector,
# format checks, fortified C library calls, and a relocation table that is
# read-only once bound at start-up. The sanitizer and fuzz builds bring
# checks of their own and leave fortify out; fortify needs an optimized build.
option(TASKHERD_HARDENING "Build with the hardening flags of Debian's packages" ON)
if(TASKHERD_HARDENING)
  include(CheckPIESupported)
  check_pie_supported()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
# Fortify is for the code that ships (CMakeLists.txt turns it on around the
# product's directories): the tests and benchmarks leave results unused that
# the fortified declarations mark (system, pread).
set(TASKHERD_FORTIFY_OPTIONS)
if(TASKHERD_HARDENING AND NOT TASKHERD_SANITIZE AND NOT TASKHERD_FUZZ)
  set(TASKHERD_FORTIFY_OPTIONS $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
endif()
