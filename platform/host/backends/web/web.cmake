# The browser build's program and page (included by app/CMakeLists.txt
# under emcmake): fdialog.js and fdialog.wasm, fdialog.data (the sample disk,
# its modes and times, and the font, for the in-memory file system), the
# page fdialog.html, its script fdialog-page.js and the worker that runs the
# program, fdialog-worker.js, all in the build's top directory.
set(web_dir ${CMAKE_SOURCE_DIR}/platform/host/backends/web)
set(samples ${CMAKE_BINARY_DIR}/samples)
add_custom_command(
  OUTPUT ${samples}/disk.lst
  COMMAND bash ${web_dir}/pack-samples.sh ${samples}
  DEPENDS ${web_dir}/pack-samples.sh ${CMAKE_SOURCE_DIR}/tools/make-samples.sh
  COMMENT "Making the sample disk for the page")
add_custom_target(fdialog_samples DEPENDS ${samples}/disk.lst)
add_dependencies(fdialog fdialog_samples)

# The program runs in the page's worker. Asyncify lets its loops sleep (every
# frame gives the worker's messages their turn); the runtime's exit reaches
# the worker's onExit; the file system is open to post.js and, through the
# worker (fdialogFs), to the browser test (Module.FS), stringToUTF8 to the
# worker's key events. No ports,
# and no HTML step: the page is our own.
set_target_properties(fdialog PROPERTIES SUFFIX ".js"
  LINK_DEPENDS "${web_dir}/library.js;${web_dir}/post.js;${samples}/disk.lst")
target_link_options(fdialog PRIVATE
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
  -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=worker -sEXPORTED_RUNTIME_METHODS=FS,stringToUTF8
  --js-library ${web_dir}/library.js --post-js ${web_dir}/post.js
  "SHELL:--preload-file ${samples}/disk@/disk"
  "SHELL:--preload-file ${samples}/disk.lst@/disk.lst"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/data/5x7font.DAT@/fdialog/5x7font.DAT")
foreach(f fdialog.html fdialog-page.js fdialog-worker.js)
  configure_file(${web_dir}/${f} ${CMAKE_BINARY_DIR}/${f} COPYONLY)
endforeach()
