#!/usr/bin/python3
"""The page (web/index.html and its script) in a real browser, against the
native command line.

In headless Chromium through Selenium: a classic suitcase (an empty file
with its ._ companion) picked through the page's file input, with no
options and with every output chosen, must show a link for each output the
command line writes, with the command line's bytes, and its --list lines;
every .ttf must have a preview with ink; "download all" must give a zip
Python's zipfile opens (CRCs checked) with every output in it. A text file
must show its error line. A zip made as a Mac makes one (folders, a
__MACOSX tree of ._ companions, stored and deflated entries), dropped on
the page, must give what its files picked one by one give, and the drop
must revoke the links of the one before. Zips the page cannot read must
say why beside them, and damaged copies of one must fail only with the
reader's own errors. At 200% zoom the page must not
scroll sideways, every control must have a label and be reached by Tab.

usage: check_page.py GLYPHWAIN WEBDIR [SCREENSHOT.png]
"""
import base64
import hashlib
import io
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.normpath(os.path.join(here, "..", ".."))
sys.path.insert(0, here)
for d in ("container", "classic"):
    sys.path.insert(0, os.path.join(root, "tests", d))
import page  # noqa: E402
import mkcont  # noqa: E402
import mkclassic  # noqa: E402

ALL = ["-be", "--bdf", "--outline", "--all-faces"]
CHECKBOX = {"-be": "opt-be", "--bdf": "opt-bdf", "--outline": "opt-outline", "--all-faces": "opt-all"}

# What the page shows, read from its DOM: each input's section with its
# list lines, errors, links (each link's bytes hashed, fetched from its
# object URL) and previews (the ink on each canvas), and the "download
# all" zip in base64.
COLLECT = r"""
const done = arguments[0];
const hex = (b) => Array.from(new Uint8Array(b), (x) => x.toString(16).padStart(2, "0")).join("");
(async () => {
  const inputs = [];
  for (const s of document.querySelectorAll("#results section.input")) {
    const outputs = [];
    for (const a of s.querySelectorAll(".outputs a")) {
      const b = await (await fetch(a.href)).arrayBuffer();
      outputs.push({name: a.download, href: a.href, size: b.byteLength,
                    shown: +a.parentNode.querySelector(".size").dataset.bytes,
                    sha: hex(await crypto.subtle.digest("SHA-256", b))});
    }
    const previews = [];
    for (const f of s.querySelectorAll(".previews figure")) {
      const c = f.querySelector("canvas");
      let ink = 0;
      if (c && c.width && c.height) {
        const px = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
        for (let i = 3; i < px.length; i += 4) if (px[i]) ink++;
      }
      previews.push({caption: f.querySelector("figcaption").textContent, state: f.dataset.state || "", ink});
    }
    const list = s.querySelector("pre.list");
    const errors = s.querySelector(".errors");
    const withc = s.querySelector(".with");
    inputs.push({name: s.dataset.input, list: list ? list.textContent.split("\n") : [],
                 errors: errors ? errors.textContent : "", companion: withc ? withc.textContent : "",
                 outputs, previews});
  }
  const z = document.getElementById("zip");
  let zip = null;
  if (z) {
    const b = new Uint8Array(await (await fetch(z.href)).arrayBuffer());
    let s = "";
    for (let i = 0; i < b.length; i += 0x8000) s += String.fromCharCode.apply(null, b.subarray(i, i + 0x8000));
    zip = btoa(s);
  }
  done({inputs, zip, state: document.getElementById("state").textContent});
})().catch((e) => done({error: String(e && e.stack || e)}));
"""

# Drops the files fetched from the server on the page as a user's drop
# would: a DataTransfer of File objects in a DragEvent.
DROP = r"""
const [names, urls, done] = arguments;
(async () => {
  const dt = new DataTransfer();
  for (let i = 0; i < names.length; i++)
    dt.items.add(new File([await (await fetch(urls[i])).arrayBuffer()], names[i]));
  document.body.dispatchEvent(new DragEvent("drop", {dataTransfer: dt, bubbles: true, cancelable: true}));
  done(null);
})().catch((e) => done(String(e)));
"""

# Damaged copies of a zip read by the page's reader: bytes of it set at
# random (the directory and headers most often) and cuts of it. Each must
# read or fail with the reader's own Error; a RangeError or TypeError would
# be a read out of bounds or an unchecked field.
ZIP_DAMAGE = r"""
const [u, n, done] = arguments;
(async () => {
  const good = new Uint8Array(await (await fetch(u)).arrayBuffer());
  let seed = 38;
  const rnd = (k) => { seed = (seed * 1103515245 + 12345) >>> 0; return seed % k; };
  const bad = [];
  let read = 0;
  for (let t = 0; t < n; t++) {
    let b = good.slice();
    if (t % 10 === 0) {
      b = b.slice(0, rnd(b.length));
    } else {
      for (let k = 1 + rnd(4); k > 0; k--) {
        const at = rnd(3) ? b.length - 1 - rnd(Math.min(b.length, 400)) : rnd(b.length);
        b[at] = rnd(4) ? rnd(256) : 0xff;
      }
    }
    try {
      await zipRead(b);
      read++;
    } catch (e) {
      if (e.constructor !== Error || !e.message)
        bad.push(t + ": " + e.constructor.name + ": " + e.message);
    }
  }
  done({bad: bad.slice(0, 5), nbad: bad.length, read});
})().catch((e) => done({bad: [String(e)], nbad: 1, read: 0}));
"""

# Whether a URL still gives bytes: a revoked object URL refuses.
ALIVE = r"""
const [u, done] = arguments;
fetch(u).then(() => done(true), () => done(false));
"""


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def fixtures(d):
    """The inputs under d: the suitcase, a text file, the Mac zip and the
    zip's files laid out loose, each companion beside its file."""
    name, res = mkclassic.own_suitcases()[0]
    ad = mkcont.apple(True, [(9, 50, mkcont.FINDER_INFO), (2, 82, mkclassic.res_fork(res))])
    with open(os.path.join(root, "samples", "gwsample.mac"), "rb") as f:
        sample = f.read()
    text = b"not a font at all\n"
    for base in ("suit", "loose"):
        write(os.path.join(d, base, "Gwtest"), b"")
        write(os.path.join(d, base, "._Gwtest"), ad)
    write(os.path.join(d, "text", "notes.txt"), text)
    write(os.path.join(d, "loose", "gwsample.mac"), sample)
    write(os.path.join(d, "loose", "notes.txt"), text)
    # As the Finder's "Compress" writes it: folder entries, the forks in
    # __MACOSX; deflated, with one entry stored.
    with zipfile.ZipFile(os.path.join(d, "Fonts.zip"), "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("Fonts/", b"")
        z.writestr("Fonts/Gwtest", b"")
        z.writestr("Fonts/gwsample.mac", sample)
        z.writestr("Fonts/notes.txt", text, compress_type=zipfile.ZIP_STORED)
        z.writestr("__MACOSX/", b"")
        z.writestr("__MACOSX/Fonts/", b"")
        z.writestr("__MACOSX/Fonts/._Gwtest", ad)
    # Zips the page refuses, each with why: another compression method,
    # and one cut short.
    with zipfile.ZipFile(os.path.join(d, "bzip2.zip"), "w", zipfile.ZIP_BZIP2) as z:
        z.writestr("Fonts/gwsample.mac", sample)
    with open(os.path.join(d, "Fonts.zip"), "rb") as f:
        write(os.path.join(d, "cut.zip"), f.read()[:-30])


def native(binary, folder, inp, opts, work):
    """The command line's list lines (its faces), error lines and outputs
    {name: sha} on inp in a copy of folder, named as the page names them:
    the input's name without a short extension."""
    d = tempfile.mkdtemp(dir=work)
    shutil.copytree(folder, d, dirs_exist_ok=True)
    lst = subprocess.run([binary, "--list", inp], cwd=d, capture_output=True, text=True)
    before = set(os.listdir(d))
    out = re.sub(r"\.[A-Za-z0-9]{1,6}$", "", os.path.basename(inp))
    r = subprocess.run([binary] + opts + [inp, out], cwd=d, capture_output=True, text=True)
    outs = {}
    for n in sorted(set(os.listdir(d)) - before):
        with open(os.path.join(d, n), "rb") as f:
            outs[n] = hashlib.sha256(f.read()).hexdigest()
    # The command line prints its errors on standard output.
    errors = [ln for ln in r.stdout.split("\n") if ln.startswith("error : ")]
    faces = [ln for ln in lst.stdout.split("\n")[:-1] if not ln.startswith("error : ")]
    return {"list": faces, "errors": errors, "outputs": outs}


def collect(d):
    r = d.execute_async_script(COLLECT)
    if "error" in r:
        raise SystemExit("the page failed: " + r["error"])
    return r


def wait_runs(d, n):
    from selenium.webdriver.support.ui import WebDriverWait
    WebDriverWait(d, 600).until(lambda d: d.execute_script("return document.body.dataset.runs") == str(n))


def choose(d, opts):
    for opt, box in CHECKBOX.items():
        e = d.find_element("id", box)
        if e.is_selected() != (opt in opts):
            e.click()


def pick(d, paths, n):
    """Picks paths through the page's file input; waits for drop n."""
    d.find_element("id", "files").send_keys("\n".join(paths))
    wait_runs(d, n)
    return collect(d)


def check_input(what, want, got, faults):
    if got["list"] != want["list"]:
        faults.append("%s: list %r, native %r" % (what, got["list"], want["list"]))
    outs = {o["name"]: o["sha"] for o in got["outputs"]}
    if outs != want["outputs"]:
        faults.append("%s: links %s, native %s (or their bytes differ)" %
                      (what, sorted(outs), sorted(want["outputs"])))
    for o in got["outputs"]:
        if o["shown"] != o["size"]:
            faults.append("%s: %s shown as %d bytes, is %d" % (what, o["name"], o["shown"], o["size"]))
    for e in want["errors"]:
        if e not in got["errors"]:
            faults.append("%s: error line %r not shown (shown: %r)" % (what, e, got["errors"]))
    ttfs = [n for n in outs if n.endswith(".ttf")]
    if len(got["previews"]) != len(ttfs):
        faults.append("%s: %d previews for %d .ttf" % (what, len(got["previews"]), len(ttfs)))
    for p in got["previews"]:
        if p["state"] != "drawn" or p["ink"] == 0:
            faults.append("%s: preview %r is %r with %d pixels of ink" %
                          (what, p["caption"], p["state"], p["ink"]))


def check_zip(what, got, faults):
    """The "download all" zip: it opens, its CRCs hold and it has every
    output, each with its link's bytes."""
    want = {}
    for i in got["inputs"]:
        folder = i["name"].rpartition("/")[0]
        for o in i["outputs"]:
            want[(folder + "/" if folder else "") + o["name"]] = o["sha"]
    if not want:
        return
    if got["zip"] is None:
        faults.append("%s: no download all" % what)
        return
    try:
        z = zipfile.ZipFile(io.BytesIO(base64.b64decode(got["zip"])))
        bad = z.testzip()
        have = {n: hashlib.sha256(z.read(n)).hexdigest() for n in z.namelist()}
    except (zipfile.BadZipFile, OSError) as e:
        faults.append("%s: download all is no zip: %s" % (what, e))
        return
    if bad is not None:
        faults.append("%s: download all: bad CRC in %s" % (what, bad))
    if have != want:
        faults.append("%s: download all holds %s, outputs %s" % (what, sorted(have), sorted(want)))


def check_access(d, faults):
    """At 200% zoom (a 640-pixel-wide window at twice the pixels): no
    sideways scroll, a label for every control, each reached by Tab."""
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.keys import Keys
    d.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                      {"width": 640, "height": 900, "deviceScaleFactor": 2, "mobile": False})
    try:
        over = d.execute_script("const e = document.documentElement; return e.scrollWidth - e.clientWidth;")
        if over > 0:
            faults.append("at 200%% zoom the page scrolls %d pixels sideways" % over)
        bare = d.execute_script(
            "return Array.from(document.querySelectorAll('input'))"
            ".filter((i) => !i.labels || !i.labels.length).map((i) => i.outerHTML);")
        if bare:
            faults.append("controls without a label: %s" % bare)
        want = d.execute_script(
            "return Array.from(document.querySelectorAll('input:not([disabled]), a[href]'))"
            ".map((e) => e.id || e.download);")
        d.execute_script("document.activeElement.blur(); window.scrollTo(0, 0);")
        seen = []
        for _ in range(len(want) * 2 + 10):
            ActionChains(d).send_keys(Keys.TAB).perform()
            seen.append(d.execute_script("const e = document.activeElement; return e.id || e.download || '';"))
        missed = [w for w in want if w not in seen]
        if missed:
            faults.append("not reached by Tab: %s" % missed)
    finally:
        d.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})


def main():
    if len(sys.argv) not in (3, 4):
        raise SystemExit(__doc__)
    binary, web = os.path.abspath(sys.argv[1]), sys.argv[2]
    shot = os.path.abspath(sys.argv[3]) if len(sys.argv) == 4 else None
    faults = []
    with tempfile.TemporaryDirectory() as work, page.served(web, work) as (url, indir), \
            page.browser() as d:
        fixtures(indir)
        runs = 0

        # The suitcase through the file input, plain and with every output.
        for opts in ([], ALL):
            page.open_page(d, url)
            runs = 0
            choose(d, opts)
            got = pick(d, [os.path.join(indir, "suit", n) for n in ("Gwtest", "._Gwtest")], 1)
            want = native(binary, os.path.join(indir, "suit"), "Gwtest", opts, work)
            what = "suitcase %s" % (" ".join(opts) or "plain")
            if [i["name"] for i in got["inputs"]] != ["Gwtest"]:
                faults.append("%s: inputs %s" % (what, [i["name"] for i in got["inputs"]]))
                continue
            check_input(what, want, got["inputs"][0], faults)
            if "._Gwtest" not in got["inputs"][0]["companion"]:
                faults.append("%s: its companion not shown" % what)
            check_zip(what, got, faults)
        print("the suitcase picked: %d outputs with every option" % len(got["inputs"][0]["outputs"]))

        # A text file: its error line beside it.
        got = pick(d, [os.path.join(indir, "text", "notes.txt")], 2)
        want = native(binary, os.path.join(indir, "text"), "notes.txt", [], work)
        check_input("text file", want, got["inputs"][0], faults)
        if not want["errors"]:
            faults.append("text file: the command line gave no error line")

        # The zip's files picked one by one against the command line, then
        # the zip dropped whole against them.
        page.open_page(d, url)
        choose(d, ["-be", "--bdf"])
        loose = os.path.join(indir, "loose")
        one = {}
        runs = 0
        for files in (["Gwtest", "._Gwtest"], ["gwsample.mac"], ["notes.txt"]):
            runs += 1
            got = pick(d, [os.path.join(loose, n) for n in files], runs)
            want = native(binary, loose, files[0], ["-be", "--bdf"], work)
            check_input("loose " + files[0], want, got["inputs"][0], faults)
            one[files[0]] = got["inputs"][0]
        old = [o["href"] for o in got["inputs"][0]["outputs"]] + [o["href"] for o in one["Gwtest"]["outputs"]]
        err = d.execute_async_script(DROP, ["Fonts.zip"], [url + "in/Fonts.zip"])
        if err:
            raise SystemExit("the drop failed: " + err)
        runs += 1
        wait_runs(d, runs)
        got = collect(d)
        names = [i["name"] for i in got["inputs"]]
        if sorted(names) != ["Fonts/Gwtest", "Fonts/gwsample.mac", "Fonts/notes.txt"]:
            faults.append("the zip: inputs %s" % names)
        for i in got["inputs"]:
            base = i["name"].rpartition("/")[2]
            if base not in one:
                continue
            o = one[base]
            for k in ("list", "errors"):
                if i[k] != o[k]:
                    faults.append("the zip's %s: %s %r, picked alone %r" % (base, k, i[k], o[k]))
            a = {x["name"]: x["sha"] for x in i["outputs"]}
            b = {x["name"]: x["sha"] for x in o["outputs"]}
            if a != b:
                faults.append("the zip's %s: outputs %s, picked alone %s (or bytes differ)" %
                              (base, sorted(a), sorted(b)))
            if base == "Gwtest" and "__MACOSX/Fonts/._Gwtest" not in i["companion"]:
                faults.append("the zip's Gwtest: companion shown as %r" % i["companion"])
        check_zip("the zip", got, faults)
        alive = [u for u in old if d.execute_async_script(ALIVE, u)]
        if alive:
            faults.append("a new drop left %d of the last one's links alive" % len(alive))
        print("the zip dropped: %d inputs, %d outputs" % (len(got["inputs"]),
                                                          sum(len(i["outputs"]) for i in got["inputs"])))
        if shot:
            # The page after a conversion: the zip's three inputs.
            d.set_window_size(1100, 2600)
            d.save_screenshot(shot)
            print("screenshot: " + shot)
        # Zips the page cannot read: an error beside each, in its words.
        err = d.execute_async_script(DROP, ["bzip2.zip", "cut.zip"], [url + "in/bzip2.zip", url + "in/cut.zip"])
        if err:
            raise SystemExit("the drop failed: " + err)
        runs += 1
        wait_runs(d, runs)
        bad = {i["name"]: i["errors"] for i in collect(d)["inputs"]}
        for name, why in (("bzip2.zip", "compression method 12"), ("cut.zip", "not a zip")):
            if why not in bad.get(name, ""):
                faults.append("%s: error %r, not one that says %r" % (name, bad.get(name), why))
        r = d.execute_async_script(ZIP_DAMAGE, url + "in/Fonts.zip", 3000)
        if r["nbad"]:
            faults.append("the zip reader failed %d of 3000 damaged zips out of bounds: %s" %
                          (r["nbad"], r["bad"]))
        print("damaged zips: %d of 3000 still read" % r["read"])
        check_access(d, faults)
    for f in faults:
        print("FAIL " + f)
    if faults:
        sys.exit(1)
    print("ok")


if __name__ == "__main__":
    main()
