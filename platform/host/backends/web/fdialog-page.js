// The page of fdialog: reads the settings from the page's address, fetches
// the script it names, and starts the program in a worker
// (fdialog-worker.js, which runs fdialog.js) with the sample disk as C: and
// the program's own directory (its font) as Y:. The worker draws on the
// canvas itself (transferControlToOffscreen), so that the page's main
// thread has nothing to do while the dialog waits; this thread keeps the
// page's text and the input events, which it posts to the worker.
//   ?title=CAPTION  ?pattern=PAT  as on the command line
//   ?start=PATH  a directory or file of the sample disk (DOCS, DOCS/LETTER.TXT)
//   ?script=NAME a script beside the page, played headless on the virtual clock
// At the end the page holds <output id="fdialog-exit">CODE</output>.
// fdialogFs(EXPRESSION) evaluates an expression over the worker's Module
// (Module.FS: the in-memory disk), a Promise of its value.
(function () {
  'use strict';
  var canvas = document.getElementById('fdialog-canvas');
  var status = document.getElementById('fdialog-status');
  var log = document.getElementById('fdialog-log');
  var exit = document.getElementById('fdialog-exit');

  function note(line) {
    log.textContent += line + '\n';
  }

  function finish(code, why) {
    if (exit.textContent !== '') return;
    canvas.hidden = true;
    status.textContent = why + ' Reload the page to start afresh over a new disk.';
    exit.textContent = String(code);
  }

  // The command line the page stands for.
  var args = ['--mount', 'C:=/disk,label=SAMPLES', '--mount', 'Y:=/fdialog,ro', '--mount', 'Z:=none'];
  var params = new URLSearchParams(location.search), script = null, refused = null;
  params.forEach(function (value, name) {
    if (name === 'title' || name === 'pattern') {
      args.push('--' + name, value);
    } else if (name === 'start') {
      args.push('--start', '/disk/' + value.replace(/^\/+/, ''));
    } else if (name === 'script') {
      if (!/^[A-Za-z0-9_][A-Za-z0-9._-]*$/.test(value)) refused = 'the script must be a file beside the page, not "' + value + '"';
      script = value;
    } else {
      refused = 'unknown setting "' + name + '" (the page knows title, pattern, start and script)';
    }
  });
  if (refused !== null) {
    note('fdialog: ' + refused);
    finish(2, 'The page\'s address holds a setting it cannot use.');
    return;
  }
  if (script !== null) args.push('--headless', '--script', script);

  canvas.addEventListener('mousedown', function () { canvas.focus(); });
  canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });

  var worker = new Worker('fdialog-worker.js');
  // The canvas goes to the worker; where the browser cannot hand it over,
  // the worker posts the changed rows, drawn here.
  var offscreen = canvas.transferControlToOffscreen ? canvas.transferControlToOffscreen() : null;
  var context = offscreen ? null : canvas.getContext('2d');

  function rect() {
    var r = canvas.getBoundingClientRect();
    return [r.left, r.top, r.width, r.height];
  }

  // The page's input while the program takes it (web.cpp, fdialog_web_mouse,
  // _wheel and _key): presses on the canvas, releases and moves anywhere.
  // What the browser does not also get is decided here, as it must be before
  // the event has gone: a press of a button the driver has (0 to 2: left,
  // middle, right), every wheel movement over the canvas, and the keys of the
  // worker's lists (KeptKeys of web_keys.cpp) or with Alt.
  var kept = [new Set(), new Set()];  // without and with Ctrl (or Meta)
  var MouseTypes = { mousedown: 0, mouseup: 1, mousemove: 2 };
  function onMouse(e) {
    worker.postMessage({ mouse: MouseTypes[e.type], x: e.clientX, y: e.clientY, button: e.button,
                         buttons: e.buttons, rect: rect() });
    if (e.type === 'mousedown' && e.button >= 0 && e.button <= 2) e.preventDefault();
  }
  function onWheel(e) {
    worker.postMessage({ wheel: e.deltaY, mode: e.deltaMode, x: e.clientX, y: e.clientY, rect: rect() });
    e.preventDefault();
  }
  function onKey(e) {
    var ctrl = e.ctrlKey || e.metaKey;
    worker.postMessage({ key: e.key, code: e.code,
                         mods: (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) | (e.metaKey ? 8 : 0) });
    if (e.altKey || kept[ctrl ? 1 : 0].has(e.key)) e.preventDefault();
  }
  function listen(on) {
    var change = on ? 'addEventListener' : 'removeEventListener';
    canvas[change]('mousedown', onMouse, true);
    document[change]('mouseup', onMouse, true);
    document[change]('mousemove', onMouse, true);
    canvas[change]('wheel', onWheel, { capture: true, passive: false });
    canvas[change]('keydown', onKey, true);
  }
  function keyList(lines) {
    return new Set(lines.split('\n').slice(0, -1));
  }

  var firstPicture = true, questions = new Map(), asked = 0;
  window.fdialogFs = function (expression) {
    return new Promise(function (resolve, reject) {
      questions.set(++asked, { resolve: resolve, reject: reject });
      worker.postMessage({ fs: asked, expression: String(expression) });
    });
  };

  worker.onmessage = function (e) {
    var m = e.data;
    if (m.log !== undefined) {
      note(m.log);
    } else if (m.drawn) {
      if (m.pixels) context.putImageData(new ImageData(new Uint8ClampedArray(m.pixels), 320, m.rows), 0, m.first);
      if (!firstPicture) return;
      firstPicture = false;
      // From the page's request to the first picture (docs/performance.md).
      document.body.dataset.firstPictureMs = String(Math.round(performance.now()));
    } else if (m.show !== undefined) {
      canvas.hidden = !m.show;
      if (m.show) {
        status.textContent = script !== null ? 'Playing ' + script + ' on the virtual clock…' :
            'Click the picture to give it the keyboard; the disk lives in this page only.';
        if (script === null) canvas.focus();
      }
    } else if (m.listen !== undefined) {
      if (m.listen) kept = [keyList(m.kept), keyList(m.keptWithCtrl)];
      listen(m.listen);
    } else if (m.shot !== undefined) {
      var bytes = new Uint8Array(m.png), text = '';
      for (var at = 0; at < bytes.length; at += 0x8000)
        text += String.fromCharCode.apply(null, bytes.subarray(at, at + 0x8000));
      var img = document.createElement('img');
      img.className = 'fdialog-shot';
      img.dataset.name = img.alt = img.title = m.shot;
      img.src = 'data:image/png;base64,' + btoa(text);
      document.getElementById('fdialog-shots').appendChild(img);
    } else if (m.answer !== undefined) {
      var out = document.getElementById('fdialog-answer');
      out.dataset.dos = m.answer;
      out.dataset.path = m.path;
      out.textContent = m.answer === '' ? '' : m.path === '' ? m.answer : m.answer + ' ' + m.path;
    } else if (m.fsAnswer !== undefined) {
      var q = questions.get(m.fsAnswer);
      questions.delete(m.fsAnswer);
      if (m.error !== undefined) q.reject(new Error(m.error));
      else q.resolve(m.value);
    } else if (m.exit !== undefined) {
      finish(m.exit, 'fdialog ended with exit code ' + m.exit + '.');
    } else if (m.abort !== undefined) {
      note('fdialog: aborted: ' + m.abort);
      finish('abort', 'fdialog stopped on a fault.');
    }
  };
  worker.onerror = function (e) {
    note('fdialog: ' + e.message);
    finish('abort', 'fdialog stopped on a fault.');
  };

  function start(scriptFile) {
    worker.postMessage({ start: { args: args, script: scriptFile, canvas: offscreen } }, offscreen ? [offscreen] : []);
  }

  if (script === null) {
    start(null);
    return;
  }
  fetch(script).then(function (r) {
    if (!r.ok) throw new Error(r.status + ' ' + r.statusText);
    return r.arrayBuffer();
  }).then(function (bytes) {
    start({ name: script, text: new Uint8Array(bytes) });
  }).catch(function (e) {
    note('fdialog: cannot read the script ' + script + ': ' + e.message);
    finish(2, 'The script could not be fetched.');
  });
})();
