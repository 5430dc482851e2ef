#!/usr/bin/python3
"""The web page in a real browser: Debian's chromium, headless, driven through its DevTools
protocol. The page is served from 127.0.0.1, clicked to start, given Space and the arrow
keys; the canvas is read back from screenshots.

Checks: the world draws at the canvas's size; the sound waits for the first click and
starts with it; the start screen is drawn; Space leaves it for level 0; the gnome walks
(the picture changes while an arrow is held, and the view follows him); frames keep
coming (the page's own counter); the console shows no error; Left Alt with Escape ends
the world and Play again starts it anew. Then a world named in the address (?world=), one
without its first level's sound and with a type name misspelt: the warning reaches the
console as the log is written, the logs to download hold it, and the checker's finding is
listed beside the world; a zip dropped onto the page starts at the level shown; the
tutorial's world folder dropped plays. With --desktop-capture, the page's capture
(?seed=...) is compared with the desktop capture tool's of the same world and options.

Usage: page_test.py WEB_FOLDER [--desktop-capture PATH_OF_TESSARA_CAPTURE]
(WEB_FOLDER built by tools/tessara.sh web)"""
import base64
import functools
import http.server
import json
import os
import shutil
import socketserver
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse
import urllib.request
import zipfile

import websocket  # Debian's python3-websocket

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from png_pixels import decode  # noqa: E402

WIDTH, HEIGHT = 1024, 768


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def serve(folder):
    handler = functools.partial(Quiet, directory=folder)
    server = socketserver.ThreadingTCPServer(("127.0.0.1", 0), handler)
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


class Browser:
    """One page of a headless chromium, and the DevTools messages it sent."""

    def __init__(self, profile):
        self.process = subprocess.Popen(
            ["chromium", "--headless=new", "--no-sandbox", "--remote-debugging-port=0",
             f"--user-data-dir={profile}", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
             "--autoplay-policy=document-user-activation-required", f"--window-size={WIDTH},{HEIGHT}",
             "--no-first-run", "--no-default-browser-check", "about:blank"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        port_file = os.path.join(profile, "DevToolsActivePort")
        for _ in range(300):
            if os.path.exists(port_file) and open(port_file).read().count("\n") >= 1:
                break
            time.sleep(0.1)
        else:
            fail("chromium did not start")
        port = open(port_file).read().split("\n")[0]
        targets = json.load(urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list"))
        page = next(t for t in targets if t["type"] == "page")
        self.socket = websocket.create_connection(page["webSocketDebuggerUrl"], timeout=60)
        self.next_id = 0
        self.errors = []
        self.warnings = []
        for domain in ("Page", "Runtime", "Log"):
            self.call(domain + ".enable")

    def call(self, method, **params):
        self.next_id += 1
        ask = self.next_id
        self.socket.send(json.dumps({"id": ask, "method": method, "params": params}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get("id") == ask:
                if "error" in message:
                    fail(f"{method}: {message['error']}")
                return message.get("result", {})
            self.note(message)

    def note(self, message):
        method, params = message.get("method"), message.get("params", {})
        if method == "Runtime.consoleAPICalled" and params.get("type") in ("error", "warning"):
            text = " ".join(str(a.get("value", a.get("description", ""))) for a in params["args"])
            (self.errors if params["type"] == "error" else self.warnings).append(text)
        elif method == "Runtime.exceptionThrown":
            details = params["exceptionDetails"]
            self.errors.append(details.get("exception", {}).get("description", details.get("text", "")))
        elif method == "Log.entryAdded" and params["entry"]["level"] == "error":
            entry = params["entry"]
            # The page asks for no icon; the browser's own request for one is no fault of it.
            if "favicon.ico" not in entry.get("url", ""):
                self.errors.append(entry["text"] + " " + entry.get("url", ""))

    def value(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True)
        if "exceptionDetails" in result:
            fail(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def wait_for(self, expression, seconds, what):
        end = time.monotonic() + seconds
        # The page may still be loading: what it has not defined yet is not there yet.
        guarded = f"(() => {{ try {{ return !!({expression}); }} catch (e) {{ return false; }} }})()"
        while time.monotonic() < end:
            if self.value(guarded):
                return
            time.sleep(0.2)
        fail(f"{what} (waited {seconds} s for {expression})")

    def key(self, kind, key, code, keycode, **more):
        self.call("Input.dispatchKeyEvent", type=kind, key=key, code=code, windowsVirtualKeyCode=keycode,
                  nativeVirtualKeyCode=keycode, **more)

    def press(self, key, code, keycode, hold=0.15):
        self.key("keyDown", key, code, keycode)
        time.sleep(hold)
        self.key("keyUp", key, code, keycode)

    def drop(self, path):
        """Drags a file or folder of this machine onto the middle of the page and lets go."""
        for kind in ("dragEnter", "dragOver", "drop"):
            self.call("Input.dispatchDragEvent", type=kind, x=WIDTH // 2, y=HEIGHT // 2,
                      data={"items": [], "files": [os.path.abspath(path)], "dragOperationsMask": 1})

    def no_errors(self):
        if self.errors:
            fail("the console showed errors:\n  " + "\n  ".join(self.errors))

    def checked_clean(self, what):
        """Waits for the checker to have read the world, and fails on any finding."""
        self.wait_for("page.checked", 60, f"the checker did not read {what}")
        if self.value("document.getElementById('findings').hidden") is not True:
            fail(f"the checker found problems in {what}: "
                 + self.value("document.getElementById('findings').textContent"))

    def click(self, x, y):
        for kind in ("mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left", clickCount=1)

    def shot(self, folder, name):
        data = base64.b64decode(self.call("Page.captureScreenshot", format="png")["data"])
        path = os.path.join(folder, name + ".png")
        open(path, "wb").write(data)
        return decode(path)

    def close(self):
        try:
            self.socket.close()
        finally:
            self.process.kill()
            self.process.wait()


def differing(a, b):
    """How many pixels differ between two screenshots of the same size."""
    (w, h, ra), (_, _, rb) = a, b
    count = 0
    for y in range(0, h, 2):
        if ra[y] == rb[y]:
            continue
        for x in range(0, w, 2):
            if ra[y][3 * x:3 * x + 3] != rb[y][3 * x:3 * x + 3]:
                count += 1
    return count


def colours(image):
    """How many different colours a screenshot has, over a coarse grid of its pixels."""
    w, h, rows = image
    return len({rows[y][3 * x:3 * x + 3] for y in range(0, h, 8) for x in range(0, w, 8)})


# The capture both sides run: the start screen, Space, level 0 walked through.
CAPTURE = {"size": "640x480", "seed": "11", "frames": "150", "shot": "30,100,149", "key": ["40:Space", "90:Right:40"]}


def capture_arguments():
    args = []
    for name, value in CAPTURE.items():
        for one in value if isinstance(value, list) else [value]:
            args += ["--" + name, one]
    return args


def deterministic_frames(browser, url, folder, desktop_capture, work):
    """The page's capture (?seed=...) against the desktop capture tool's of the same world,
    options and frames: what share of pixels differ, shot by shot."""
    world = os.path.join(work, "capture-world")
    with zipfile.ZipFile(os.path.join(folder, "demo.zip")) as demo:
        demo.extractall(world)
    desktop = os.path.join(work, "desktop-shots")
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    subprocess.run([desktop_capture, world] + capture_arguments() + ["--out", desktop, "--quiet"], env=env,
                   check=True, stdout=subprocess.DEVNULL)
    query = "&".join(f"{name}={urllib.parse.quote(one)}" for name, value in CAPTURE.items()
                     for one in (value if isinstance(value, list) else [value]))
    browser.call("Page.navigate", url=f"{url}?{query}")
    browser.wait_for("page.captured !== null", 300, "the page's capture did not end")
    if browser.value("page.captured") != 0:
        fail(f"the page's capture ended with {browser.value('page.captured')}")
    shots = browser.value("Object.fromEntries(Object.entries(page.shots).map(([name, bytes]) => "
                          "{ let text = ''; for (const b of bytes) text += String.fromCharCode(b); "
                          "return [name, btoa(text)]; }))")
    expected = sorted(name for name in os.listdir(desktop) if name.endswith(".png"))
    if sorted(shots) != expected:
        fail(f"the page captured {sorted(shots)}, the desktop {expected}")
    shares = {}
    for name in expected:
        path = os.path.join(work, "page-" + name)
        open(path, "wb").write(base64.b64decode(shots[name]))
        (w, h, page_rows), (dw, dh, desk_rows) = decode(path), decode(os.path.join(desktop, name))
        if (w, h) != (dw, dh):
            fail(f"{name}: the page's is {w} x {h}, the desktop's {dw} x {dh}")
        apart = far = 0
        for y in range(h):
            if page_rows[y] == desk_rows[y]:
                continue
            for x in range(0, 3 * w, 3):
                a, b = page_rows[y][x:x + 3], desk_rows[y][x:x + 3]
                if a != b:
                    apart += 1
                    far += max(abs(a[i] - b[i]) for i in range(3)) > 2
        shares[name] = (apart / (w * h), far / (w * h))
    return shares


def main():
    arguments = sys.argv[1:]
    desktop_capture = None
    if len(arguments) == 3 and arguments[1] == "--desktop-capture":
        desktop_capture = os.path.abspath(arguments[2])
        arguments = arguments[:1]
    if len(arguments) != 1 or not os.path.isfile(os.path.join(arguments[0], "index.html")):
        fail("give a folder built by tools/tessara.sh web [--desktop-capture PATH_OF_TESSARA_CAPTURE]")
    folder = os.path.abspath(arguments[0])
    work = tempfile.mkdtemp(prefix="tessara-web-")
    server = serve(folder)
    browser = None
    try:
        browser = Browser(os.path.join(work, "profile"))
        url = f"http://127.0.0.1:{server.server_address[1]}/index.html"
        browser.call("Page.navigate", url=url)
        browser.wait_for("Module.tessaraFrames > 60", 120, "the world did not start drawing")
        # The world draws at the canvas's own size, the window's at the display's pixel ratio.
        size = browser.value("[canvas.width, canvas.height, Math.round(innerWidth * devicePixelRatio),"
                             " Math.round(innerHeight * devicePixelRatio)]")
        if size[:2] != size[2:]:
            fail(f"the world draws {size[0]} x {size[1]} pixels on a canvas shown at {size[2]} x {size[3]}")
        # The sound waits for the first click, as browsers require, and starts with it.
        sound = "Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none'"
        if browser.value(sound) != "suspended":
            fail(f"before any click the sound is {browser.value(sound)!r}, not waiting")
        browser.click(WIDTH // 2, HEIGHT // 2)
        browser.wait_for(f"({sound}) === 'running'", 10, "the sound did not start with the first click")
        start = browser.shot(work, "start")
        if colours(start) < 8:
            fail(f"the start screen is not drawn ({colours(start)} colours)")
        if browser.value("document.getElementById('note').hidden") is not True:
            fail("the note asking for a click stayed after the click")

        frames = browser.value("Module.tessaraFrames")
        began = time.monotonic()
        browser.press(" ", "Space", 32)
        # The level loads behind the loading picture; the meadow is many colours, all over.
        for _ in range(120):
            time.sleep(0.5)
            level = browser.shot(work, "level0")
            if differing(start, level) > 20000 and colours(level) >= 24:
                break
        else:
            fail(f"Space did not leave the start screen for level 0 ({colours(level)} colours)")
        loaded = time.monotonic() - began
        time.sleep(3.0)  # the level's first picture may still be fading in

        # The gnome walks while an arrow is held, and the view travels with him.
        # (A key without text is a "raw" key down to the protocol, as a browser sends it.)
        still = browser.shot(work, "still")
        browser.key("rawKeyDown", "ArrowRight", "ArrowRight", 39)
        time.sleep(2.0)
        browser.key("keyUp", "ArrowRight", "ArrowRight", 39)
        walked = browser.shot(work, "walked")
        if differing(still, walked) < 10000:
            fail(f"the view did not travel while the right arrow was held ({differing(still, walked)} pixels changed)")
        # A window of another shape after the start (resized, or full screen) shows the
        # picture whole: here twice as wide as high, so black bars beside it, not a stretch.
        browser.call("Emulation.setDeviceMetricsOverride", width=WIDTH, height=WIDTH // 2, deviceScaleFactor=1,
                     mobile=False)
        time.sleep(1.0)
        wide = browser.shot(work, "wide")
        # The canvas's box is the picture's, so the engine maps a pointer over the picture
        # to where it points (it maps through the box, not through a picture fitted in it).
        box = browser.value("(() => { const r = canvas.getBoundingClientRect();"
                            " return [r.left, r.top, r.width, r.height, canvas.width, canvas.height]; })()")
        browser.call("Emulation.clearDeviceMetricsOverride")
        left, top, bw, bh, cw, ch = box
        if abs(bw / bh - cw / ch) > 0.01 or abs(top) > 1 or abs(left - (WIDTH - bw) / 2) > 1:
            fail(f"the canvas's box is {bw:.0f}x{bh:.0f} at {left:.0f},{top:.0f} in a {WIDTH}x{WIDTH // 2} window,"
                 f" for a {cw}x{ch} picture")
        w, h, rows = wide
        bar = max(1, w // 20)  # the bars are near 90 pixels wide here
        # (Below the page's buttons, which sit at the top right.)
        beside = {rows[y][3 * x:3 * x + 3] for y in range(h // 4, h, 4)
                  for x in list(range(bar)) + list(range(w - bar, w))}
        if beside != {b"\0\0\0"} or colours(wide) < 24:
            fail(f"a wider window stretched the picture ({len(beside)} colours beside it, {colours(wide)} in all)")
        later = browser.value("Module.tessaraFrames")
        seconds = time.monotonic() - began
        if later - frames < 10 * seconds:
            fail(f"only {later - frames} frames came in {seconds:.1f} s")

        browser.no_errors()
        browser.checked_clean("the demo world")

        # Left Alt with Escape ends the world; the page offers to play again.
        browser.key("rawKeyDown", "Alt", "AltLeft", 18, location=1, modifiers=1)
        browser.key("rawKeyDown", "Escape", "Escape", 27, modifiers=1)
        browser.wait_for("!document.getElementById('panel').hidden", 30, "Left Alt with Escape did not end the world")
        for kind, key, code, keycode in (("keyUp", "Escape", "Escape", 27), ("keyUp", "Alt", "AltLeft", 18)):
            browser.key(kind, key, code, keycode)
        said = browser.value("document.getElementById('ended').textContent")
        if said != "The world has ended.":
            fail(f"the world ended saying {said!r}")
        stopped = browser.value("Module.tessaraFrames")
        time.sleep(1.0)
        if browser.value("Module.tessaraFrames") != stopped:
            fail("frames kept coming after the world ended")
        browser.value("document.getElementById('again').click(), 1")
        browser.wait_for("Module.tessaraFrames > 60", 120, "Play again did not start the world again")
        print(f"PASS: {later} frames; the start screen, level 0 {loaded:.1f} s after Space, the gnome walked, "
              "Left Alt with Escape ended the world and it played again")

        # A world from the address: one without its first level's sound warns in the console
        # as the log is written, and the logs to download hold the warning; a type name
        # misspelt in its first level is the checker's finding beside the world.
        served = os.path.join(work, "served")
        shutil.copytree(folder, served)
        with zipfile.ZipFile(os.path.join(folder, "demo.zip")) as demo, \
                zipfile.ZipFile(os.path.join(served, "quiet.zip"), "w") as quiet:
            for item in demo.infolist():
                data = demo.read(item)
                if item.filename == "LEVELS/LVL0.dll":
                    data = data.replace(b"GROUND_MEADOW\r\n", b"GROUND_MEDOW\r\n", 1)
                if item.filename != "SOUND/#L0.ogg":
                    quiet.writestr(item, data)
        other = serve(served)
        try:
            browser.warnings.clear()
            browser.call("Page.navigate",
                         url=f"http://127.0.0.1:{other.server_address[1]}/index.html?world=quiet.zip")
            browser.wait_for("Module.tessaraFrames > 60", 120, "the world from the address did not start drawing")
            browser.click(WIDTH // 2, HEIGHT // 2)
            browser.press(" ", "Space", 32)
            end = time.monotonic() + 60
            while not any("COULD NOT FIND SOUND:" in w for w in browser.warnings) and time.monotonic() < end:
                browser.value("1")
                time.sleep(0.5)
            if not any("COULD NOT FIND SOUND:" in w for w in browser.warnings):
                fail("the missing level sound's warning did not reach the console:\n  " + "\n  ".join(browser.warnings))
            if "COULD NOT FIND SOUND:" not in browser.value("logsText()"):
                fail("the logs to download do not hold the warning")
            finding = "LEVELS/LVL0.dll:12: error: no type is named 'GROUND_MEDOW'"
            browser.wait_for(f"document.getElementById('findings').textContent.includes({json.dumps(finding)})", 60,
                             "the checker's finding is not listed beside the world")

            # A zip dropped onto the page replaces the world and starts at the level shown,
            # here level 0, without the start screen's Space.
            browser.wait_for("Module._TessaraLevelShown() === 0", 60, "level 0 is not shown before the drop")
            browser.drop(os.path.join(served, "demo.zip"))
            browser.wait_for("location.search === '?dropped' && Module.tessaraFrames > 30", 120,
                             "the dropped world did not start")
            browser.wait_for("Module._TessaraLevelShown() === 0", 60,
                             "the dropped world did not start at the level that was shown")

            # The tutorial's world folder dropped as a folder plays in its turn.
            tutorial = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples", "first-world")
            browser.drop(tutorial)
            browser.wait_for("page.world === '/world/first-world' && Module.tessaraFrames > 30", 120,
                             "the dropped tutorial folder did not start")
            browser.checked_clean("the tutorial's world")
        finally:
            other.shutdown()
        browser.no_errors()
        print("PASS: a world named in the address loaded, its warning reached the console and the logs, a"
              " world dropped onto it started at the level shown, and the tutorial's folder dropped played")

        # Deterministic frames: the page's capture and the desktop's of the same world and
        # options. The two rasterisers (chromium's SwiftShader, Mesa's llvmpipe) round some
        # blended colours one step apart, and may differ at the edge pixels of a scaled
        # picture; beyond that the pictures are the same.
        if desktop_capture:
            shares = deterministic_frames(browser, url, folder, desktop_capture, work)
            for name, (apart, far) in sorted(shares.items()):
                if apart > 0.02 or far > 0.001:
                    fail(f"{name}: {apart:.2%} of the pixels differ from the desktop's capture, "
                         f"{far:.2%} by more than 2 steps")
            browser.no_errors()
            print("PASS: the page's capture matches the desktop's: " + ", ".join(
                f"{name} {apart:.2%} of the pixels differ, {far:.3%} by more than 2 steps"
                for name, (apart, far) in sorted(shares.items())))
        else:
            print("SKIP: the deterministic frames (no --desktop-capture given)")
    finally:
        if browser:
            browser.close()
        server.shutdown()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
