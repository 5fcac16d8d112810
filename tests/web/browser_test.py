#!/usr/bin/env python3
"""The browser build's test: the page in a headless Chromium, served from
127.0.0.1 only, against the native program.

  browser_test.py WEB_BUILD NATIVE_BUILD [--figures [--before OTHER_WEB_BUILD]]

1. Each script of tests/web/scripts/ is played natively (--headless, over a
   fresh sample disk, with the page's drives) and in the page (?script=): the
   same pictures, pixel for pixel, the same exit code, the expected answer.
   The one place they may differ is the free-memory figure of the panel: the
   heap's records hold pointers, which take 4 bytes in the browser and 8 here.
2. The page is driven live through the browser's own input events: mouse
   clicks enter \\DOCS and a double click picks LETTER.TXT (fdialog-answer).
3. MkDir (Alt+M and typed keys) and Rename change the in-memory disk, and the
   listing shows it as the native program's does.
4. Delete refuses the read-only COMMAND.COM with the native program's message.
Settings from the page's address are checked along the way; a wrong one, a
script line that cannot be parsed and a missing script end the page with
exit code 2.
--figures prints the figures of docs/performance.md instead, the idle page's
beside pages that only show its picture (still, and with the caret blinking),
and with --before beside the page of another web build (the build before),
in the same rounds.
A mismatch leaves both pictures in WEB_BUILD/browser-test/."""

import functools
import gzip
import http.server
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import base64
import json
import statistics

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support'))
import devtools  # noqa: E402
import pngread  # noqa: E402

SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), '..', '..'))
SCRIPTS = os.path.join(SOURCE, 'tests', 'web', 'scripts')
# The page's in-memory disk reports 4 GiB, all of it free
# (platform/host/backends/web/library.js); the native runs declare the same figures,
# whatever the host's disk holds.
PAGE_DISK = ',size=4G,free=4G'
PAGE_FILES = ['fdialog.html', 'fdialog-page.js', 'fdialog-worker.js', 'fdialog.js', 'fdialog.wasm', 'fdialog.data']

# Screen rectangles (left, top, right, bottom; right and bottom excluded).
MEMORY_FIGURE = (214, 122, 252, 130)  # the six digits after "Memory:"
LISTING = (97, 20, 164, 183)          # the list box
MESSAGE = (100, 83, 222, 116)         # the "System Message" box over the dialog
SUBDIALOG_TITLE = (141, 101, 215, 108)  # the title line of the MkDir, Rename and Delete boxes

# The script runs: script, the page's settings, the same as native settings,
# the answer the page must show (the path on the sample disk; '' for none).
RUNS = [
    ('pick.txt', '', [], '/GAMES/CHESS.EXE'),
    ('changes.txt', '', [], ''),
    ('settings.txt', '&title=Save&pattern=*.TXT&start=DOCS', ['--title', 'Save', '--pattern', '*.TXT', '--start',
                                                             'disk/DOCS'], '/DOCS/NOTES.TXT'),
    ('runout.txt', '', [], ''),
]

failures = []


def check(ok, what):
    print(('ok    ' if ok else 'FAIL  ') + what, flush=True)
    if not ok:
        failures.append(what)
    return ok


class Server:
    """The page's files and the scripts, served from 127.0.0.1 on a free port."""

    def __init__(self, web_build, before=None):
        self.root = tempfile.mkdtemp(prefix='fdialog-page-')
        for f in PAGE_FILES:
            shutil.copy(os.path.join(web_build, f), self.root)
        if before:  # another build's page, in before/
            os.mkdir(os.path.join(self.root, 'before'))
            for f in PAGE_FILES:
                if os.path.exists(os.path.join(before, f)):
                    shutil.copy(os.path.join(before, f), os.path.join(self.root, 'before'))
        for f in os.listdir(SCRIPTS):
            shutil.copy(os.path.join(SCRIPTS, f), self.root)

        class Quiet(http.server.SimpleHTTPRequestHandler):
            def log_message(self, *args):
                pass

        handler = functools.partial(Quiet, directory=self.root)
        self.httpd = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)
        self.url = self.address('fdialog.html')
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def address(self, name):
        """The address of a file the server serves (name relative to its top)."""
        return f'http://127.0.0.1:{self.httpd.server_address[1]}/{name}'

    def close(self):
        self.httpd.shutdown()
        shutil.rmtree(self.root, ignore_errors=True)


def run_native(native_build, script, settings):
    """Plays a script headless over a fresh sample disk with the page's drives
    (C: the disk, Y: the program's directory, nothing else): exit code and
    pictures by name."""
    work = tempfile.mkdtemp(prefix='fdialog-native-')
    try:
        subprocess.run([os.path.join(SOURCE, 'tools', 'make-samples.sh'), work], check=True,
                       stderr=subprocess.DEVNULL)
        r = subprocess.run([os.path.join(native_build, 'fdialog'), '--headless', '--script',
                            os.path.join(SCRIPTS, script), '--mount', f'C:=disk,label=SAMPLES{PAGE_DISK}', '--mount',
                            f'Y:={native_build},ro', '--mount', 'Z:=none', *settings],
                           cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        shots = {f: open(os.path.join(work, f), 'rb').read() for f in os.listdir(work) if f.endswith('.png')}
        return r.returncode, shots
    finally:
        shutil.rmtree(work, ignore_errors=True)


class Page:
    """The page in the browser, and the person in front of it."""

    def __init__(self, browser, url):
        self.b = browser
        self.b.navigate(url)

    def value(self, expression):
        return self.b.evaluate(expression)

    def first_picture_ms(self):
        """Waits for the page's first picture: the milliseconds from the request to it."""
        return self.b.wait_for('document.body.dataset.firstPictureMs', timeout=30)

    def wait_exit(self, timeout=60):
        return self.b.wait_for("document.getElementById('fdialog-exit').textContent", timeout=timeout)

    def answer(self):
        return self.value("document.getElementById('fdialog-answer').dataset.path || ''")

    def log(self):
        return self.value("document.getElementById('fdialog-log').textContent")

    def shots(self):
        pairs = self.value("[...document.querySelectorAll('img.fdialog-shot')].map(i => [i.dataset.name, i.src])")
        return {name: base64.b64decode(src.split(',', 1)[1]) for name, src in pairs}

    def canvas(self):
        src = self.value("document.getElementById('fdialog-canvas').toDataURL('image/png')")
        return pngread.read_png(base64.b64decode(src.split(',', 1)[1]))

    # Input through the browser's own events, at the middle of a screen pixel.
    def _at(self, x, y):
        left, top, w, h = self.value("(() => { const r = document.getElementById('fdialog-canvas')"
                                     ".getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; })()")
        return left + (x + 0.5) * w / 320, top + (y + 0.5) * h / 200

    def click(self, x, y, count=1):
        px, py = self._at(x, y)
        self.b.call('Input.dispatchMouseEvent', type='mouseMoved', x=px, y=py)
        for n in range(1, count + 1):
            self.b.call('Input.dispatchMouseEvent', type='mousePressed', x=px, y=py, button='left', buttons=1,
                        clickCount=n)
            self.b.call('Input.dispatchMouseEvent', type='mouseReleased', x=px, y=py, button='left', buttons=0,
                        clickCount=n)

    NAMED = {'Enter': 13, 'Escape': 27, 'Backspace': 8, 'End': 35, 'Home': 36, 'Tab': 9}

    def wheel(self, x, y, delta_y):
        px, py = self._at(x, y)
        self.b.call('Input.dispatchMouseEvent', type='mouseMoved', x=px, y=py)
        self.b.call('Input.dispatchMouseEvent', type='mouseWheel', x=px, y=py, deltaX=0, deltaY=delta_y)

    def key(self, key, alt=False):
        """One key press: a name of NAMED, or one character."""
        if key in self.NAMED:
            code, vk = key, self.NAMED[key]
        else:
            code = ('Key' + key.upper() if key.isalpha() else 'Digit' + key if key.isdigit()
                    else {'.': 'Period', '*': 'NumpadMultiply'}[key])
            vk = ord(key.upper()) if key.isalnum() else 0
        self.press(key, code, 1 if alt else 0, windowsVirtualKeyCode=vk)
        time.sleep(0.03)  # a quick typist: the BIOS buffer holds 15 keys, and drops the rest

    def press(self, key, code, modifiers=0, **more):
        """A key press as the browser names it (key, code; modifiers: 1 Alt, 2 Ctrl, 8 Shift), with a
        character's text where it types one."""
        params = dict(key=key, code=code, modifiers=modifiers, **more)
        if len(key) == 1 and not modifiers & 3:
            params['text'] = key
        self.b.call('Input.dispatchKeyEvent', type='keyDown', **params)
        params.pop('text', None)
        self.b.call('Input.dispatchKeyEvent', type='keyUp', **params)

    def type(self, text):
        for c in text:
            self.key(c)

    def wait_region(self, box, want, what, out_dir, timeout=15):
        """Polls the canvas until box shows what the native picture shows there."""
        expected = pngread.crop(pngread.read_png(want), box)
        deadline = time.monotonic() + timeout
        while True:
            got = self.canvas()
            diff = pngread.difference(expected, pngread.crop(got, box))
            if not diff:
                return check(True, what)
            if time.monotonic() > deadline:
                keep(out_dir, what, got, pngread.read_png(want))
                return check(False, f'{what}: {diff}')
            time.sleep(0.1)

    def fs(self, expression):
        """The value of an expression over the program's Module (Module.FS:
        the in-memory disk), evaluated in the page's worker; None when it fails."""
        return self.value(self.fs_expression(expression))

    @staticmethod
    def fs_expression(expression):
        return f'fdialogFs({json.dumps(expression)}).catch(() => null)'


def keep(out_dir, name, web, native):
    os.makedirs(out_dir, exist_ok=True)
    stem = name.replace('/', '-').rsplit('.', 1)[0]
    pngread.write_png(os.path.join(out_dir, stem + '-web.png'), web)
    pngread.write_png(os.path.join(out_dir, stem + '-native.png'), native)


def test_scripts(browser, server, native_build, out_dir):
    """The same scripts natively and in the page."""
    natives = {}
    for script, query, settings, answer in RUNS:
        code, native = run_native(native_build, script, settings)
        natives[script] = native
        page = Page(browser, f'{server.url}?script={script}{query}')
        page_code = page.wait_exit()
        check(page_code == str(code), f'{script}: exit code {page_code} in the page, {code} natively')
        check(page.answer() == answer, f'{script}: the answer is "{page.answer()}", want "{answer}"')
        web = page.shots()
        check(sorted(web) == sorted(native) and native,
              f'{script}: pictures {", ".join(sorted(web))} in the page, {", ".join(sorted(native))} natively')
        for name in sorted(set(web) & set(native)):
            w, n = pngread.read_png(web[name]), pngread.read_png(native[name])
            diff = pngread.difference(pngread.blank(n, MEMORY_FIGURE), pngread.blank(w, MEMORY_FIGURE))
            if diff:
                keep(out_dir, name, w, n)
            same = not pngread.difference(pngread.crop(n, MEMORY_FIGURE), pngread.crop(w, MEMORY_FIGURE))
            check(not diff, f'{script}: {name} pixel-identical' +
                  (f': {diff}' if diff else '' if same else ' but for the free-memory figure'))
    return natives


def test_settings(browser, server):
    page = Page(browser, f'{server.url}?pattern=a.b.c')
    code = page.wait_exit(timeout=30)
    check(code == '2' and '--pattern wants' in page.log(),
          f'?pattern=a.b.c is refused as on the command line: exit code {code}, "{page.log().strip()}"')
    page = Page(browser, f'{server.url}?colour=red')
    code = page.wait_exit(timeout=30)
    check(code == '2', f'an unknown setting of the address ends the page with exit code {code}')
    page = Page(browser, f'{server.url}?script=broken.txt')
    code = page.wait_exit(timeout=30)
    check(code == '2' and 'script broken.txt, line 3: unknown command' in page.log(),
          f'a script line that cannot be parsed ends the page with exit code {code}: "{page.log().strip()}"')
    page = Page(browser, f'{server.url}?script=missing.txt')
    code = page.wait_exit(timeout=30)
    check(code == '2', f'a script that is not beside the page ends it with exit code {code}')


def open_live(browser, server):
    """The page without settings, once it shows its first picture."""
    page = Page(browser, server.url)
    page.first_picture_ms()
    return page


def command_on_row(page, button, row, want, what, out_dir):
    """A click on a command's button (Rename, Delete), then on the row it acts on: its sub-dialog opens."""
    page.click(*button)
    time.sleep(0.3)
    page.click(*row)
    page.wait_region(SUBDIALOG_TITLE, want, what, out_dir)


def test_live(browser, server, natives, out_dir):
    """The page driven by the browser's own mouse and key events."""
    pick = natives['pick.txt']
    changes = natives['changes.txt']

    # Mouse: \DOCS, then a double click on LETTER.TXT.
    page = open_live(browser, server)
    page.click(120, 24)
    page.wait_region(LISTING, pick['pick-docs.png'], 'live: the listing of \\DOCS', out_dir)
    page.click(120, 31, count=2)
    code = page.wait_exit(timeout=15)
    check(code == '0' and page.answer() == '/DOCS/LETTER.TXT',
          f'live: a double click on LETTER.TXT picks it: exit code {code}, answer "{page.answer()}"')

    # A browser that cannot hand the canvas to the worker: the page draws
    # the rows the worker posts, and the mouse works as before.
    old = browser.call('Page.addScriptToEvaluateOnNewDocument',
                       source='delete HTMLCanvasElement.prototype.transferControlToOffscreen;')['identifier']
    try:
        page = open_live(browser, server)
        check(page.value("typeof HTMLCanvasElement.prototype.transferControlToOffscreen") == 'undefined',
              'live, no OffscreenCanvas: the page has no transferControlToOffscreen')
        page.click(120, 24)
        page.wait_region(LISTING, pick['pick-docs.png'], 'live, no OffscreenCanvas: the listing of \\DOCS', out_dir)
    finally:
        browser.call('Page.removeScriptToEvaluateOnNewDocument', identifier=old)

    # The wheel: \GAMES, then two notches (200 pixels) over the list.
    page = open_live(browser, server)
    page.click(120, 31)
    page.wait_region(LISTING, pick['pick-games.png'], 'live: the listing of \\GAMES', out_dir)
    page.wheel(120, 100, 200)
    page.wait_region(LISTING, pick['pick-wheel.png'], 'live: two notches of the wheel scroll the list', out_dir)
    page.key('c', alt=True)
    code = page.wait_exit(timeout=15)
    check(code == '0', f'live: Cancel after the wheel: exit code {code}')

    # Which presses the browser does not also get: decided on the page's
    # main thread from the worker's lists, as KeepFromBrowser decides
    # (web_keys_test.cpp checks the lists against it).
    page = open_live(browser, server)
    page.value("window.kept = []; document.addEventListener('keydown', e => kept.push(e.defaultPrevented))")
    presses = [('Tab', 'Tab', 0, True), (' ', 'Space', 0, True), ('\u00e9', 'KeyE', 0, True),
               ('\u20ac', 'KeyE', 0, False), ('F1', 'F1', 0, False), ('b', 'KeyB', 2, False),
               ('ArrowDown', 'ArrowDown', 2, True), ('-', 'Minus', 1, True), ('Shift', 'ShiftLeft', 8, False)]
    for key, code, modifiers, _ in presses:
        page.press(key, code, modifiers)
    kept = page.value('kept')
    want = [k for *_, k in presses]
    check(kept == want, 'live: the page keeps from the browser the presses that give keys, and Alt\'s' +
          ('' if kept == want else f': {kept}, want {want}'))

    # MkDir and Rename through keys and clicks; a reload starts from a new disk.
    page = open_live(browser, server)
    check(page.fs("Module.FS.analyzePath('/disk/newdir').exists") is False, 'live: a reload starts afresh')
    time.sleep(0.3)
    page.key('m', alt=True)
    # A key typed before the sub-dialog is up goes to the dialog below it.
    page.wait_region(SUBDIALOG_TITLE, changes['changes-mkdir.png'], 'live: Alt+M opens MkDir', out_dir)
    page.type('newdir')
    page.key('Enter')
    browser.wait_for(page.fs_expression("Module.FS.analyzePath('/disk/newdir').exists"), timeout=15)
    check(page.fs("Module.FS.isDir(Module.FS.stat('/disk/newdir').mode)"),
          'live: MkDir makes /disk/newdir in the in-memory disk')
    page.wait_region(LISTING, changes['changes-made.png'], 'live: the listing shows NEWDIR', out_dir)
    command_on_row(page, (79, 34), (120, 73), changes['changes-rename.png'],
                   'live: a click on Readme.txt opens Rename', out_dir)
    page.key('End')
    for _ in range(10):
        page.key('Backspace')
    page.type('notes.txt')
    page.key('Enter')
    browser.wait_for(page.fs_expression("Module.FS.analyzePath('/disk/notes.txt').exists"), timeout=15)
    check(page.fs("!Module.FS.analyzePath('/disk/README.TXT').exists"),
          'live: Rename turns README.TXT into notes.txt on the in-memory disk')
    page.wait_region(LISTING, changes['changes-renamed.png'], 'live: the listing shows Notes.txt', out_dir)

    # Delete refuses the read-only file.
    command_on_row(page, (79, 45), (120, 59), changes['changes-delete.png'],
                   'live: a click on Command.com opens Delete', out_dir)
    page.key('Enter')
    page.wait_region(MESSAGE, changes['changes-refused.png'], 'live: Delete of COMMAND.COM: the message', out_dir)
    mode = page.fs("Module.FS.stat('/disk/COMMAND.COM').mode & 0o777")
    check(mode == 0o444, f'live: COMMAND.COM stays, read-only (mode {oct(mode) if mode is not None else "gone"})')
    page.key('Enter')
    time.sleep(0.3)
    page.key('c', alt=True)
    time.sleep(0.3)
    page.key('c', alt=True)
    code = page.wait_exit(timeout=15)
    check(code == '0' and page.answer() == '', f'live: Cancel ends the page with exit code {code}, no answer')


def figures(browser, server, web_build, before=False):
    """The figures of docs/performance.md."""
    total = total_gz = 0
    for f in PAGE_FILES:
        data = open(os.path.join(web_build, f), 'rb').read()
        gz = len(gzip.compress(data, 9))
        total, total_gz = total + len(data), total_gz + gz
        print(f'{f:18} {len(data):>9,} bytes, {gz:>9,} gzip -9')
    print(f'{"together":18} {total:>9,} bytes, {total_gz:>9,} gzip -9')
    pages = {'': server.url}
    if before:  # loaded in turn with this build's
        pages[', the build before'] = server.address('before/fdialog.html')
    times = {name: [] for name in pages}
    for _ in range(7):
        for name, url in pages.items():
            times[name].append(int(Page(browser, url).first_picture_ms()))
    for name, t in times.items():
        t.sort()
        print(f'request to first picture{name}: median {t[len(t) // 2]} ms (of {t})', flush=True)
    idle_figures(browser, server, before)


IDLE_ROUNDS, IDLE_SETTLE_S, IDLE_S = 4, 3, 15
STILL_PICTURE = 'still.png'
# The caret's rows (those the idle dialog's canvas redraws) and how often
# they change: on for two BIOS ticks, off for two.
CARET_ROWS, CARET_PHASE_MS = (11, 7), 2 * 65536 * 1000 / 1193182
# Beside fdialog's page, drawn once with its idle picture: still.html, and
# blink.html, which after that only puts the caret's rows back on the canvas
# in turn with their inverse as often as the caret changes; what a page that
# shows this picture costs the browser, without and with the blink.
REFERENCES = {
    'still': '',
    'blink': ("    var ctx = canvas.getContext('2d'), shown = ctx.getImageData(0, 0, 320, 200);\n"
              "    var other = new ImageData(new Uint8ClampedArray(shown.data), 320, 200), on = false;\n"
              f"    for (var i = {CARET_ROWS[0]} * 1280; i < {sum(CARET_ROWS)} * 1280; ++i) if (i % 4 !== 3) other.data[i] ^= 255;\n"
              "    setInterval(function () {\n"
              "      on = !on;\n"
              f"      ctx.putImageData(on ? other : shown, 0, 0, 0, {CARET_ROWS[0]}, 320, {CARET_ROWS[1]});\n"
              f"    }}, {CARET_PHASE_MS:.2f});\n"),
}


def write_reference_pages(server, browser):
    """The reference pages: the same document and style as fdialog's, the
    canvas of the same size shown as large, with the picture the idle dialog
    shows drawn on it once; their addresses by name."""
    page = open_live(browser, server)
    time.sleep(1)
    src = page.value("document.getElementById('fdialog-canvas').toDataURL('image/png')")
    status = page.value("document.getElementById('fdialog-status').textContent")
    with open(os.path.join(server.root, STILL_PICTURE), 'wb') as f:
        f.write(base64.b64decode(src.split(',', 1)[1]))
    with open(os.path.join(server.root, 'fdialog.html')) as f:
        html = f.read()
    tag = '<script src="fdialog-page.js"></script>'
    assert tag in html, 'fdialog.html no longer loads fdialog-page.js as the reference pages expect'
    urls = {}
    for name, after in REFERENCES.items():
        draw = ('<script>\n'
                '(function () {\n'
                "  var canvas = document.getElementById('fdialog-canvas'), picture = new Image();\n"
                f"  document.getElementById('fdialog-status').textContent = {json.dumps(status)};\n"
                '  picture.onload = function () {\n'
                "    canvas.getContext('2d').drawImage(picture, 0, 0);\n"
                '    canvas.hidden = false;\n'
                '    canvas.focus();\n'
                f'{after}'
                '    document.body.dataset.firstPictureMs = String(Math.round(performance.now()));\n'
                '  };\n'
                f"  picture.src = '{STILL_PICTURE}';\n"
                '})();\n'
                '</script>')
        with open(os.path.join(server.root, name + '.html'), 'w') as f:
            f.write(html.replace(tag, draw))
        urls[name] = server.address(name + '.html')
    return urls


def idle_once(browser, url):
    """One page loaded afresh and left alone: after IDLE_SETTLE_S, over
    IDLE_S, the share of the time its main thread was busy (the renderer's
    task time, DevTools Performance.getMetrics), the processor time of
    every process of this Chromium and that of its workers' threads, % of
    a core."""
    Page(browser, url).first_picture_ms()
    browser.call('Performance.enable')
    time.sleep(IDLE_SETTLE_S)

    def busy():
        m = {x['name']: x['value'] for x in browser.call('Performance.getMetrics')['metrics']}
        ticks, workers = chromium_ticks(browser.process.pid)
        return m['TaskDuration'], ticks, workers, time.monotonic()

    (t0, c0, k0, w0), hz = busy(), os.sysconf('SC_CLK_TCK')
    time.sleep(IDLE_S)
    (t1, c1, k1, w1) = busy()
    browser.call('Performance.disable')
    worker = sum(k1[t] - k0[t] for t in k1.keys() & k0.keys())  # the threads alive throughout
    return 100 * (t1 - t0) / (w1 - w0), 100 * (c1 - c0) / hz / (w1 - w0), 100 * worker / hz / (w1 - w0)


def idle_figures(browser, server, before=False):
    """fdialog's idle page against the reference pages (and the page of the
    build before) in the same browser, as many loads of each, the order
    turned round every round (fdialog, still, blink, then blink, still,
    fdialog, ...)."""
    urls = {'fdialog': server.url}
    if before:
        urls['before'] = server.address('before/fdialog.html')
    urls.update(write_reference_pages(server, browser))
    names = list(urls)
    runs = {name: [] for name in names}
    for r in range(IDLE_ROUNDS):
        for name in names if r % 2 == 0 else names[::-1]:
            runs[name].append(idle_once(browser, urls[name]))
    print(f'idle, {IDLE_ROUNDS} loads of each page, in turn, {IDLE_S} s each after {IDLE_SETTLE_S} s: the tab\'s '
          'main thread busy, % of the time (of a core); every process of this Chromium together, and its '
          'workers\' threads, % of a core')
    labels = {'fdialog': 'fdialog\'s page (caret blinking)', 'before': 'the page of the build before',
              'still': 'still: its picture drawn once', 'blink': 'blink: the same, the caret\'s rows redrawn'}
    med = {}
    for name in names:
        med[name] = tuple(statistics.median(r[k] for r in runs[name]) for k in (0, 1, 2))
        print(f'  {labels[name]:42} main thread {", ".join(f"{r[0]:.2f}" for r in runs[name])} '
              f'(median {med[name][0]:.2f}); Chromium {", ".join(f"{r[1]:.2f}" for r in runs[name])} '
              f'(median {med[name][1]:.2f}); workers {", ".join(f"{r[2]:.2f}" for r in runs[name])} '
              f'(median {med[name][2]:.2f})')
    for ref in [n for n in names if n != 'fdialog']:
        print(f'  fdialog\'s page less {ref}: main thread {med["fdialog"][0] - med[ref][0]:+.2f} % of a core; '
              f'Chromium {med["fdialog"][1] - med[ref][1]:+.2f} %')
    print(f'  the aim, within +0.20 of still: {"met" if med["fdialog"][0] - med["still"][0] <= 0.2 else "not met"}')


def chromium_ticks(pid):
    """Processor time (utime + stime, in clock ticks) of a process and all of
    its descendants; and that of their workers' threads (DedicatedWorker), by
    thread."""
    children = {}
    for d in os.listdir('/proc'):
        if d.isdigit():
            try:
                with open(f'/proc/{d}/stat') as f:
                    fields = f.read().rsplit(')', 1)[1].split()
                children.setdefault(int(fields[1]), []).append((int(d), int(fields[11]) + int(fields[12])))
            except OSError:
                pass
    total, todo, processes = 0, [pid], [pid]
    with open(f'/proc/{pid}/stat') as f:
        fields = f.read().rsplit(')', 1)[1].split()
        total += int(fields[11]) + int(fields[12])
    while todo:
        for child, ticks in children.get(todo.pop(), []):
            total += ticks
            todo.append(child)
            processes.append(child)
    workers = {}
    for p in processes:
        try:
            for t in os.listdir(f'/proc/{p}/task'):
                with open(f'/proc/{p}/task/{t}/stat') as f:
                    name, fields = f.read().split('(', 1)[1].rsplit(')', 1)
                if name.startswith('DedicatedWorker'):
                    fields = fields.split()
                    workers[int(t)] = int(fields[11]) + int(fields[12])
        except OSError:
            pass
    return total, workers


def main():
    before = sys.argv[sys.argv.index('--before') + 1] if '--before' in sys.argv[:-1] else None
    args = [a for a in sys.argv[1:] if not a.startswith('--') and a != before]
    if len(args) != 2 or (before and '--figures' not in sys.argv):
        print(__doc__, file=sys.stderr)
        return 2
    web_build, native_build = (os.path.abspath(a) for a in args)
    out_dir = os.path.join(web_build, 'browser-test')
    shutil.rmtree(out_dir, ignore_errors=True)
    server = Server(web_build, before)
    browser = devtools.Browser()
    try:
        if '--figures' in sys.argv:
            figures(browser, server, web_build, before is not None)
            return 0
        natives = test_scripts(browser, server, native_build, out_dir)
        test_settings(browser, server)
        test_live(browser, server, natives, out_dir)
    finally:
        browser.close()
        server.close()
    print(f'browser test: {len(failures)} failed' if failures else 'browser test: all passed')
    if failures:
        print(f'pictures of the mismatches: {out_dir}')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
