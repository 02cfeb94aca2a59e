# torrent_dump on a file that the resize shim truncates, and then one that it extends, right
# after the program's fstat of it: neither may give a link, and both say why.
#   cmake -DDUMP=<torrent_dump> -DSHIM=<resize_shim.so> -DWORK=<scratch folder> -P check_resize_shim.cmake
# The document leaves its containers open at the end, so that a zero-filled or shortened read
# would still decode.
file(MAKE_DIRECTORY ${WORK})
set(document "d4:infod6:lengthi1e4:name1:a6:pieces20:abcdefghijklmnopqrst")
foreach(size 53 200)
  set(target ${WORK}/resized_${size}.torrent)
  file(WRITE ${target} "${document}")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env LD_PRELOAD=${SHIM} RESIZE_SHIM_PATH=${target} RESIZE_SHIM_SIZE=${size}
            ${DUMP} --json ${target}
    OUTPUT_VARIABLE actual
    RESULT_VARIABLE result)
  file(SIZE ${target} resized)
  if(NOT resized EQUAL size)
    message(FATAL_ERROR "the shim did not resize the file to ${size} bytes (${resized})")
  endif()
  if(NOT actual MATCHES "^magnet:\\?xt=urn:btih:\n.*\"failure\":\"changed-while-read\",\"warnings\":\\[\\]}\n$")
    message(FATAL_ERROR "a file resized to ${size} bytes while read gave:\n${actual}")
  endif()
endforeach()
