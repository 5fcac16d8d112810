// The page of fdialog: reads the settings from the page's address, fetches
// the script it names, and starts the program (fdialog.js) with the sample
// disk as C: and the program's own directory (its font) as Y:.
//   ?title=CAPTION  ?pattern=PAT  as on the command line
//   ?start=PATH  a directory or file of the sample disk (DOCS, DOCS/LETTER.TXT)
//   ?script=NAME a script beside the page, played headless on the virtual clock
// At the end the page holds <output id="fdialog-exit">CODE</output>.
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

  var firstPicture = true;
  window.Module = {
    arguments: args,
    print: note,
    printErr: note,
    stdin: function () { return null; },  // no terminal: a key wait in text mode has no keys to wait for
    fdialogDrawn: function () {
      if (!firstPicture) return;
      firstPicture = false;
      // From the page's request to the first picture (docs/performance.md).
      document.body.dataset.firstPictureMs = String(Math.round(performance.now()));
    },
    fdialogShown: function (on) {
      if (on) {
        status.textContent = script !== null ? 'Playing ' + script + ' on the virtual clock…' :
            'Click the picture to give it the keyboard; the disk lives in this page only.';
        if (script === null) canvas.focus();
      }
    },
    onExit: function (code) {
      finish(code, 'fdialog ended with exit code ' + code + '.');
    },
    onAbort: function (what) {
      note('fdialog: aborted: ' + what);
      finish('abort', 'fdialog stopped on a fault.');
    },
  };

  function start() {
    var tag = document.createElement('script');
    tag.src = 'fdialog.js';
    document.body.appendChild(tag);
  }

  if (script === null) {
    start();
    return;
  }
  fetch(script).then(function (r) {
    if (!r.ok) throw new Error(r.status + ' ' + r.statusText);
    return r.arrayBuffer();
  }).then(function (bytes) {
    window.Module.fdialogScript = { name: script, text: new Uint8Array(bytes) };
    start();
  }).catch(function (e) {
    note('fdialog: cannot read the script ' + script + ': ' + e.message);
    finish(2, 'The script could not be fetched.');
  });
})();
