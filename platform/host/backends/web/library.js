// The worker's side of the browser back end (platform/host/backends/web.cpp
// and png_web.cpp), linked into fdialog.js with --js-library. The program
// runs in the page's worker (fdialog-worker.js): it draws on the canvas the
// page handed it (Module.fdialogCanvas, an OffscreenCanvas), and posts to
// the page's main thread (fdialog-page.js) what only the page can do.
mergeInto(LibraryManager.library, {
  // The canvas's 2D context, found once.
  $fdialogContext: null,
  // The picture over the program's memory, made again only when the memory
  // grows (a new buffer) or the picture moves.
  $fdialogPicture: null,
  // No picture drawn yet: the first draw tells the page (its figures).
  $fdialogFirst: true,

  fdialog_web_show: function (on) {
    postMessage({ show: !!on });
  },

  fdialog_web_listen: function (on, kept, keptWithCtrl) {
    postMessage({ listen: !!on, kept: UTF8ToString(kept), keptWithCtrl: UTF8ToString(keptWithCtrl) });
  },

  // Rows first .. first + rows - 1 of the 320 x 200 RGBA picture at rgba: on
  // the OffscreenCanvas, whose changes go to the page's compositor, or where
  // the browser cannot hand a canvas to a worker, as a copy of the rows
  // posted to the page, which draws them.
  fdialog_web_draw__deps: ['$fdialogContext', '$fdialogPicture', '$fdialogFirst'],
  fdialog_web_draw: function (rgba, first, rows) {
    var canvas = Module['fdialogCanvas'];
    if (canvas) {
      if (!fdialogContext) fdialogContext = canvas.getContext('2d');
      var data = fdialogPicture && fdialogPicture.data;
      if (!data || data.buffer !== HEAPU8.buffer || data.byteOffset !== rgba)
        fdialogPicture = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, 320 * 200 * 4), 320, 200);
      fdialogContext.putImageData(fdialogPicture, 0, 0, 0, first, 320, rows);
      if (fdialogFirst) postMessage({ drawn: true });
    } else {
      var pixels = HEAPU8.slice(rgba + first * 1280, rgba + (first + rows) * 1280);
      postMessage({ drawn: true, first: first, rows: rows, pixels: pixels.buffer }, [pixels.buffer]);
    }
    fdialogFirst = false;
  },

  // A screenshot of the script, for the page's <img class="fdialog-shot">.
  fdialog_web_shot: function (name, png, size) {
    var bytes = HEAPU8.slice(png, png + size);
    postMessage({ shot: UTF8ToString(name), png: bytes.buffer }, [bytes.buffer]);
  },

  // The dialog's answer: its DOS name and the path of the file on the
  // sample disk (the host path without /disk; empty when it names none).
  fdialog_web_answer: function (dosName, hostPath) {
    var dos = UTF8ToString(dosName), host = UTF8ToString(hostPath);
    postMessage({ answer: dos, path: host.indexOf('/disk/') === 0 ? host.substring(5) : '' });
  },

  // The in-memory disk tells its size as a large disk does: 4 GiB, all of
  // it free, which the DOS figures show as their 2 GB limit, the same as
  // the native program on a large host disk. Not read-only.
  __syscall_statfs64: function (path, size, buf) {
    {{{ makeSetValue('buf', C_STRUCTS.statfs.f_bsize, '4096', 'i32') }}};
    {{{ makeSetValue('buf', C_STRUCTS.statfs.f_frsize, '4096', 'i32') }}};
    {{{ makeSetValue('buf', C_STRUCTS.statfs.f_blocks, '1048576', 'i32') }}};
    {{{ makeSetValue('buf', C_STRUCTS.statfs.f_bfree, '1048576', 'i32') }}};
    {{{ makeSetValue('buf', C_STRUCTS.statfs.f_bavail, '1048576', 'i32') }}};
    {{{ makeSetValue('buf', C_STRUCTS.statfs.f_files, 'FS.nextInode', 'i32') }}};
    {{{ makeSetValue('buf', C_STRUCTS.statfs.f_ffree, '1000000', 'i32') }}};
    {{{ makeSetValue('buf', C_STRUCTS.statfs.f_fsid, '42', 'i32') }}};
    {{{ makeSetValue('buf', C_STRUCTS.statfs.f_flags, '0', 'i32') }}};
    {{{ makeSetValue('buf', C_STRUCTS.statfs.f_namelen, '255', 'i32') }}};
    return 0;
  },
});
