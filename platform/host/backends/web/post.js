// Runs inside fdialog.js, after the packaged files are in the in-memory file
// system and before main: the sample disk gets the modes and times that
// tools/make-samples.sh gave it (the packager keeps neither), the program
// its directory (/fdialog, with the font: drive Y:), and the page's script
// its place (/page, the start directory).
addOnPreMain(function () {
  var list = FS.readFile('/disk.lst', { encoding: 'utf8' });
  list.split('\n').forEach(function (line) {
    // "MODE YYYY-MM-DD HH:MM:SS.fraction ZONE ./PATH", a local time.
    var m = /^([0-7]+) (\d+)-(\d+)-(\d+) (\d+):(\d+):(\d+)\S* \S+ \.\/?(.*)$/.exec(line);
    if (!m) return;
    var path = m[8] === '' ? '/disk' : '/disk/' + m[8];
    var when = new Date(+m[2], +m[3] - 1, +m[4], +m[5], +m[6], +m[7]).getTime();
    FS.chmod(path, parseInt(m[1], 8));
    FS.utime(path, when, when);
  });
  FS.writeFile('/fdialog/fdialog', '');  // the program's own file: argument 0
  FS.symlink('/fdialog/fdialog', '/proc/self/exe');
  FS.mkdir('/page');
  var script = Module['fdialogScript'];
  if (script) FS.writeFile('/page/' + script.name, script.text);
  FS.chdir('/page');
});
