"""The web build in a real browser: a local http.server over a folder, and
Debian's Chromium, headless, driven through Selenium; a call of the page's
API that fetches its files from the server and answers with the run's
status, lines and the SHA-256 of each output. Used by check_web.py and
bench/web.py."""
import contextlib
import os
import shutil
import socket
import subprocess
import sys
import time
import urllib.request


@contextlib.contextmanager
def served(web, work):
    """The page's files of web (all it holds: the module, index.html and
    the page's script and style) copied into work/www and served; yields
    the page's URL and the folder under it for the inputs."""
    www = os.path.join(work, "www")
    os.makedirs(os.path.join(www, "in"))
    for f in os.listdir(web):
        if os.path.isfile(os.path.join(web, f)):
            shutil.copy(os.path.join(web, f), www)
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        port = s.getsockname()[1]
    srv = subprocess.Popen([sys.executable, "-m", "http.server", "--bind", "127.0.0.1", str(port),
                            "-d", www], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    url = "http://127.0.0.1:%d/" % port
    try:
        for _ in range(100):
            try:
                urllib.request.urlopen(url + "index.html", timeout=1).read()
                break
            except OSError:
                time.sleep(0.1)
        else:
            raise SystemExit("http.server did not answer")
        yield url, os.path.join(www, "in")
    finally:
        srv.terminate()
        srv.wait()


def driver_service(path="/usr/bin/chromedriver"):
    """chromedriver's service, reached at 127.0.0.1: Selenium asks for
    "localhost", which a fresh minimal root (no /etc/hosts) cannot resolve."""
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common import utils

    class local(Service):
        @property
        def service_url(self):
            return "http://127.0.0.1:%d" % self.port

        def is_connectable(self):
            return utils.is_connectable(self.port, "127.0.0.1")
    return local(path)


@contextlib.contextmanager
def browser():
    from selenium import webdriver
    opts = webdriver.ChromeOptions()
    opts.binary_location = "/usr/bin/chromium"
    for a in ("--headless", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage"):
        opts.add_argument(a)
    d = webdriver.Chrome(service=driver_service(), options=opts)
    d.set_script_timeout(600)
    try:
        yield d
    finally:
        d.quit()


def open_page(d, url):
    """Loads the page afresh, with a module of its own, once it is ready."""
    d.get(url + "index.html")
    err = d.execute_async_script(
        "const done = arguments[0];"
        "glyphwain.ready.then(() => done(null), (e) => done(String(e)));")
    if err:
        raise SystemExit("the module did not load: " + err)


# Runs the API on files fetched from the server: arguments names, urls (one
# a name), options, outputname (null: list()), as File objects or not, and
# how many times in a row. Answers the last run, with each output's hash,
# the time of each run and the module's heap after each.
CALL = r"""
const [names, urls, opts, out, asFile, times, done] = arguments;
const hex = (b) => Array.from(new Uint8Array(b), (x) => x.toString(16).padStart(2, "0")).join("");
(async () => {
  const files = await Promise.all(names.map(async (n, i) => {
    const data = new Uint8Array(await (await fetch(urls[i])).arrayBuffer());
    return asFile ? new File([data], n) : {name: n, data};
  }));
  const ms = [], heap = [];
  let r;
  for (let k = 0; k < times; k++) {
    const t0 = performance.now();
    r = out === null ? {lines: await glyphwain.list(files)} : await glyphwain.convert(files, opts, out);
    ms.push(performance.now() - t0);
    heap.push(glyphwain.module.HEAP8.length);
  }
  const outputs = [];
  for (const o of r.outputs || [])
    outputs.push({name: o.name, type: o.type, size: o.data.length,
                  sha: hex(await crypto.subtle.digest("SHA-256", o.data))});
  done({status: r.status, lines: r.lines, diagnostics: r.diagnostics, outputs, ms, heap});
})().catch((e) => done({error: String(e && e.stack || e)}));
"""


def call(d, url, files, opts, out, as_file=False, times=1):
    """files: [(name, path under the inputs' folder)]."""
    r = d.execute_async_script(CALL, [n for n, _ in files], [url + "in/" + p for _, p in files],
                               opts, out, as_file, times)
    if "error" in r:
        raise SystemExit("the page failed: " + r["error"])
    return r
