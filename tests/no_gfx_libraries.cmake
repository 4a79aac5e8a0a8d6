# Checks of how the nivro program (NIVRO) reaches the window libraries: they
# are no dependencies of its own (CHECK=needed: no GTK, GDK, Cairo, Pango,
# GLib, GObject or their helpers among its DT_NEEDED entries), and a line-mode
# run with a forced exit, where a display is named, loads neither the layer's
# module nor any of them (CHECK=forced-exit, by the loader's LD_DEBUG=files log).
set(gfx_libraries "lib(gtk|gdk|gdk_pixbuf|cairo|pango|glib|gobject|gio|gmodule|atk|harfbuzz|fontconfig|freetype|pixman|X11|xcb)[-.0-9]*\\.so|nivro_gfx\\.so")

if(CHECK STREQUAL "needed")
  execute_process(COMMAND readelf -d "${NIVRO}" RESULT_VARIABLE rc OUTPUT_VARIABLE dynamic
                  ERROR_VARIABLE errors)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "readelf -d ${NIVRO} failed: ${errors}")
  endif()
  string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*" needed "${dynamic}")
  if(NOT needed MATCHES "libc\\.so")
    message(FATAL_ERROR "no DT_NEEDED entries read from ${NIVRO}:\n${dynamic}")
  endif()
  foreach(entry IN LISTS needed)
    if(entry MATCHES "${gfx_libraries}")
      message(FATAL_ERROR "nivro links a window library: ${entry}")
    endif()
  endforeach()
elseif(CHECK STREQUAL "forced-exit")
  string(RANDOM LENGTH 12 tag)
  set(dir "${WORK}/forced-exit-${tag}")
  file(REMOVE_RECURSE "${dir}")
  file(MAKE_DIRECTORY "${dir}")
  file(WRITE "${dir}/RUN.JNL" "NOFILE\n")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DISPLAY=:97 LD_DEBUG=files
            "${NIVRO}" /INTERFACE=LINE /COMMAND-FILE=RUN /FORCED-EXIT
    WORKING_DIRECTORY "${dir}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE log)
  file(REMOVE_RECURSE "${dir}")
  # The loader's log must be there (it names libc) for its silence to count.
  if(NOT log MATCHES "file=libc\\.so")
    message(FATAL_ERROR "no LD_DEBUG=files log from the run (status ${rc}):\n${log}")
  endif()
  string(REGEX MATCHALL "file=[^ \n]*" loaded "${log}")
  foreach(file IN LISTS loaded)
    if(file MATCHES "${gfx_libraries}")
      message(FATAL_ERROR "the forced-exit run loaded ${file}")
    endif()
  endforeach()
else()
  message(FATAL_ERROR "CHECK must be needed or forced-exit")
endif()
