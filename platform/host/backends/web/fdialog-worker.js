// The page's worker: runs the program (fdialog.js) with what the page's
// main thread (fdialog-page.js) sends in its first message: the command
// line, the script and the canvas (an OffscreenCanvas, or none where the
// browser cannot hand one over). Later messages are the page's input, for
// the program's queue (web.cpp), and questions about the in-memory disk.
// What the program shows goes back as messages (library.js).
'use strict';

function begin(start) {
  function note(line) {
    postMessage({ log: line });
  }
  self.Module = {
    arguments: start.args,
    print: note,
    printErr: note,
    stdin: function () { return null; },  // no terminal: a key wait in text mode has no keys to wait for
    fdialogCanvas: start.canvas,
    fdialogScript: start.script,
    onExit: function (code) {
      postMessage({ exit: code });
    },
    onAbort: function (what) {
      postMessage({ abort: String(what) });
    },
  };
  importScripts('fdialog.js');
}

// The canvas's rectangle comes with each event: the worker cannot ask.
function input(m) {
  var r = m.rect;
  if (m.mouse !== undefined) {
    Module['_fdialog_web_mouse'](m.mouse, m.x, m.y, m.button, m.buttons, r[0], r[1], r[2], r[3]);
  } else if (m.wheel !== undefined) {
    Module['_fdialog_web_wheel'](m.wheel, m.mode, m.x, m.y, r[0], r[1], r[2], r[3]);
  } else if (m.key !== undefined) {
    // Straight into the program's buffer: ccall would take the program's
    // sleep for this call's own and wait for it.
    var text = Module['_fdialog_web_key_text'](), room = Module['_fdialog_web_key_text_bytes']();
    Module['stringToUTF8'](m.key, text, room);
    Module['stringToUTF8'](m.code, text + room, room);
    Module['_fdialog_web_key'](m.mods);
  }
}

// An expression over the program's globals (Module.FS: the in-memory
// disk), evaluated here for the page's fdialogFs; its value, or the error.
function answer(m) {
  try {
    postMessage({ fsAnswer: m.fs, value: (0, eval)(m.expression) });
  } catch (e) {
    postMessage({ fsAnswer: m.fs, error: String(e) });
  }
}

self.onmessage = function (e) {
  var m = e.data;
  if (m.start) begin(m.start);
  else if (m.fs !== undefined) answer(m);
  else input(m);
};
