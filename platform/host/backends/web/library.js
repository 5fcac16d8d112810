// The page's side of the browser back end (platform/host/backends/web.cpp and
// png_web.cpp), linked into fdialog.js with --js-library.
mergeInto(LibraryManager.library, {
  // The canvas's 2D context, found once.
  $fdialogContext: null,
  // The picture over the program's memory, made again only when the memory
  // grows (a new buffer) or the picture moves.
  $fdialogPicture: null,

  fdialog_web_show: function (on) {
    document.getElementById('fdialog-canvas').hidden = !on;
    if (typeof Module['fdialogShown'] === 'function') Module['fdialogShown'](!!on);
  },

  fdialog_web_canvas_rect: function (rect) {
    var r = document.getElementById('fdialog-canvas').getBoundingClientRect();
    HEAPF64[(rect >> 3) + 0] = r.left;
    HEAPF64[(rect >> 3) + 1] = r.top;
    HEAPF64[(rect >> 3) + 2] = r.width;
    HEAPF64[(rect >> 3) + 3] = r.height;
  },

  // Rows first .. first + rows - 1 of the 320 x 200 RGBA picture at rgba.
  fdialog_web_draw__deps: ['$fdialogContext', '$fdialogPicture'],
  fdialog_web_draw: function (rgba, first, rows) {
    if (!fdialogContext) fdialogContext = document.getElementById('fdialog-canvas').getContext('2d');
    var data = fdialogPicture && fdialogPicture.data;
    if (!data || data.buffer !== HEAPU8.buffer || data.byteOffset !== rgba)
      fdialogPicture = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, 320 * 200 * 4), 320, 200);
    fdialogContext.putImageData(fdialogPicture, 0, 0, 0, first, 320, rows);
    if (typeof Module['fdialogDrawn'] === 'function') Module['fdialogDrawn']();
  },

  // A screenshot of the script: <img class="fdialog-shot" data-name=NAME>.
  fdialog_web_shot: function (name, png, size) {
    var bytes = HEAPU8.subarray(png, png + size), text = '';
    for (var at = 0; at < bytes.length; at += 0x8000)
      text += String.fromCharCode.apply(null, bytes.subarray(at, at + 0x8000));
    var img = document.createElement('img');
    img.className = 'fdialog-shot';
    img.dataset.name = UTF8ToString(name);
    img.alt = img.title = img.dataset.name;
    img.src = 'data:image/png;base64,' + btoa(text);
    document.getElementById('fdialog-shots').appendChild(img);
  },

  // The dialog's answer: its DOS name and the path of the file on the
  // sample disk (the host path without /disk; empty when it names none).
  fdialog_web_answer: function (dosName, hostPath) {
    var out = document.getElementById('fdialog-answer');
    var dos = UTF8ToString(dosName), host = UTF8ToString(hostPath);
    var onDisk = host.indexOf('/disk/') === 0 ? host.substring(5) : '';
    out.dataset.dos = dos;
    out.dataset.path = onDisk;
    out.textContent = dos === '' ? '' : onDisk === '' ? dos : dos + ' ' + onDisk;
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
