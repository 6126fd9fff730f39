"""The Python module against the command line: every fixed input of the
golden runs converted by glyphwain.convert gives the command line's status,
lines, diagnostics and files byte for byte, and the faces gw_results
prints; the options as strings, and the ones refused; list_faces;
convert_file with a companion; fontTools opening a result from memory; and
a loose check that a conversion lets other threads run.

usage: check.py GLYPHWAIN GW_RESULTS    (with a Python that imports glyphwain)
"""
import ast
import hashlib
import io
import json
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest

import glyphwain
from fontTools.ttLib import TTFont

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.normpath(os.path.join(here, "..", ".."))
sys.path.insert(0, os.path.join(root, "tests", "golden"))
sys.path.insert(0, os.path.join(root, "tests", "fuzz"))
import outhash  # noqa: E402
import mkcorpus  # noqa: E402

GW = GW_RESULTS = None
work = None
INPUTS = {}   # name: path, as the golden runs make them
UMING = "real-uming"


def setUpModule():
    global work
    work = tempfile.mkdtemp(dir=os.environ.get("GW_TMP"))
    INPUTS.update(outhash.inputs(work))


def tearDownModule():
    shutil.rmtree(work)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def sha(b):
    return hashlib.sha256(b).hexdigest()[:16]


def cli(opts, path, *extra):
    """What the command line does in a folder of its own: status, standard
    output, standard error and {file: sha} of what it leaves."""
    out = tempfile.mkdtemp(dir=work)
    r = subprocess.run([GW] + list(opts) + [path] + list(extra), cwd=out, capture_output=True)
    files = {f: sha(read(os.path.join(out, f))) for f in os.listdir(out)}
    shutil.rmtree(out)
    return r.returncode, r.stdout, r.stderr, files


def of_module(r):
    enc = lambda s: s.encode("utf-8", "surrogateescape")
    return r.status, enc(r.lines), enc(r.diagnostics), {o.name: sha(o.data) for o in r.outputs}


def kind(k):
    return k.name.replace("_", " ")


def faces_of(r):
    """The result as gw_results prints it."""
    return {"status": r.status, "error": kind(r.error), "lines": r.lines,
            "outputs": [o.name for o in r.outputs],
            "faces": [{"number": f.number, "name": f.name, "status": f.status.name,
                       "error": kind(f.error), "message": f.message, "outputs": f.outputs}
                      for f in r.faces]}


class same_as_cli(unittest.TestCase):
    def test_golden_inputs(self):
        """Every fixed input in every mode of the golden runs."""
        for name, path in INPUTS.items():
            data = read(path)
            for mode, opts in outhash.MODES.items():
                with self.subTest(input=name, mode=mode):
                    r = glyphwain.convert(data, opts, "o")
                    self.assertEqual(of_module(r), cli(opts, path, "o"))
                    lib = subprocess.run([GW_RESULTS] + opts + [path], cwd=work,
                                         capture_output=True, text=True, check=True)
                    self.assertEqual(faces_of(r), json.loads(lib.stdout))

    def test_options(self):
        """Each option reaches its field: a table of option sets on inputs
        of one face, several faces and a classic family beside an sfnt."""
        cases = [("--all-faces",), ("--all-faces", "-be", "--bdf"), ("--all-tables",),
                 ("--outline",), ("--face=2",), ("--face=9",), ("--jobs=1", "-be"),
                 ("--jobs=3", "--bdf"), ("--list",), ("-be", "--all-tables", "--face=1")]
        for name in ("sample", "seed-ttc", "seed-sfnt_and_classic"):
            data = read(INPUTS[name])
            for opts in cases:
                with self.subTest(input=name, options=opts):
                    r = glyphwain.convert(data, opts, "o")
                    extra = () if "--list" in opts else ("o",)
                    self.assertEqual(of_module(r), cli(opts, INPUTS[name], *extra))

    def test_outputname(self):
        r = glyphwain.convert(read(INPUTS["sample"]), ("-be",), outputname="dir/Sample")
        self.assertEqual([o.name for o in r.outputs],
                         ["dir/Sample.ttf", "dir/Sample_8", "dir/Sample_16", "dir/Sample_24"])
        self.assertEqual([o.mime for o in r.outputs],
                         ["application/x-truetype"] + ["application/x-vnd.Be-bitmap-font"] * 3)
        self.assertEqual(r.faces[0].outputs, [o.name for o in r.outputs])

    def test_buffers(self):
        """bytes, a bytearray (copied before the run) and a memoryview."""
        data = read(INPUTS["sample"])
        want = of_module(glyphwain.convert(data, ("-be",)))
        for buf in (bytearray(data), memoryview(data), memoryview(bytearray(data))):
            with self.subTest(type=type(buf).__name__):
                self.assertEqual(of_module(glyphwain.convert(buf, ("-be",))), want)


class refused(unittest.TestCase):
    def test_arguments(self):
        data = read(INPUTS["sample"])
        cases = [
            (("--BE",), {}, ValueError, "--BE: unknown option"),
            (("-h",), {}, ValueError, "-h: unknown option"),
            (("macttf",), {}, ValueError, "macttf: unknown option"),
            (("--jobs=0",), {}, ValueError, "--jobs=0: N must be a positive number"),
            (("--jobs=2x",), {}, ValueError, "--jobs=2x: N must be a positive number"),
            (("--jobs",), {}, ValueError, "--jobs: needs a value, as in --jobs=N"),
            (("--face=",), {}, ValueError, "--face=: needs a value, as in --face=N"),
            (("--facet",), {}, ValueError, "--facet: unknown option"),
            (("--face=1", "--all-faces"), {}, ValueError, "--face and --all-faces: one or the other"),
            ("-be", {}, TypeError, "options: a sequence of str"),
            ((b"-be",), {}, TypeError, "options: a sequence of str"),
            ((), {"outputname": b"o"}, TypeError, "outputname: a str"),
        ]
        for opts, kw, exc, msg in cases:
            with self.subTest(options=opts, kw=kw):
                with self.assertRaises(exc) as e:
                    glyphwain.convert(data, opts, **kw)
                self.assertIn(msg, str(e.exception))
        # Not a buffer: refused without quoting the arguments back.
        with self.assertRaises(TypeError) as e:
            glyphwain.convert("a str", ("-be",) * 1000)
        self.assertLess(len(str(e.exception)), 200)


class faces(unittest.TestCase):
    def test_list_faces(self):
        for name in ("sample", "seed-ttc", "seed-sfnt_and_classic", UMING):
            if name not in INPUTS:
                continue
            with self.subTest(input=name):
                status, out, _, _ = cli(("--list",), INPUTS[name])
                self.assertEqual(status, 0)
                self.assertEqual(glyphwain.list_faces(read(INPUTS[name])),
                                 out.decode("utf-8", "surrogateescape").splitlines())
        with self.assertRaises(ValueError) as e:
            glyphwain.list_faces(b"not a font")
        self.assertEqual(str(e.exception), "file is not macttf")

    def test_fonttools_opens_results(self):
        """A .ttf from memory, checksums held, every table read, as many
        glyphs as --list says."""
        for name in ("sample", UMING):
            if name not in INPUTS:
                continue
            with self.subTest(input=name):
                data = read(INPUTS[name])
                glyphs = int(re.search(r"(\d+) glyphs", glyphwain.list_faces(data)[0]).group(1))
                r = glyphwain.convert(data, ("-be",))
                f = TTFont(io.BytesIO(r.outputs[0].data), checkChecksums=2)
                for tag in f.keys():
                    f[tag]
                self.assertEqual(f["maxp"].numGlyphs, glyphs)
                self.assertEqual(len(f.getGlyphOrder()), glyphs)


class convert_file(unittest.TestCase):
    def test_companion(self):
        """An empty file whose fork is in ._name beside it, by every kind of
        path; the same bytes alone in memory hold no font."""
        d = tempfile.mkdtemp(dir=work)
        path = os.path.join(d, "Times")
        open(path, "wb").close()
        with open(os.path.join(d, "._Times"), "wb") as f:
            f.write(mkcorpus.seeds()["appledouble"])
        want = cli(("-be",), path, "o")
        self.assertEqual(want[0], 0)
        for p in (path, pathlib.Path(path), os.fsencode(path)):
            with self.subTest(path=type(p).__name__):
                self.assertEqual(of_module(glyphwain.convert_file(p, ("-be",), "o")), want)
        r = glyphwain.convert(b"", ("-be",))
        self.assertEqual((r.status, r.error), (1, glyphwain.ErrorKind.not_a_font))

    def test_missing(self):
        r = glyphwain.convert_file(os.path.join(work, "nothing here"))
        self.assertEqual((r.status, r.error, r.outputs), (1, glyphwain.ErrorKind.input_unreadable, []))


class stubs(unittest.TestCase):
    def test_stubs_name_the_module(self):
        """The installed stubs declare what the module has, class by class,
        and it has nothing public they leave out."""
        pkg = os.path.dirname(glyphwain.__file__)
        self.assertTrue(os.path.exists(os.path.join(pkg, "py.typed")))
        with open(os.path.join(pkg, "__init__.pyi")) as f:
            tree = ast.parse(f.read())
        top = {}
        for n in tree.body:
            if isinstance(n, ast.ClassDef):
                top[n.name] = {m.name if isinstance(m, ast.FunctionDef) else m.targets[0].id
                               for m in n.body if isinstance(m, (ast.FunctionDef, ast.Assign))}
            elif isinstance(n, ast.FunctionDef):
                top[n.name] = None
            elif isinstance(n, ast.AnnAssign) and not n.target.id.startswith("_"):
                top[n.target.id] = None
        top["__version__"] = None
        self.assertEqual(set(top), set(glyphwain.__all__))
        for name, members in top.items():
            obj = getattr(glyphwain, name)
            if members is None:
                continue
            with self.subTest(cls=name):
                public = {m for m in vars(obj) if not m.startswith("_")}
                if hasattr(obj, "__members__"):
                    public = set(obj.__members__)
                self.assertEqual(members, public)


class readme(unittest.TestCase):
    def test_python_example(self):
        """The README's Python example, run on the sample font."""
        with open(os.path.join(root, "README.md")) as f:
            code = re.search(r"```python\n(.*?)```", f.read(), re.S).group(1)
        ex = os.path.join(work, "example.py")
        with open(ex, "w") as f:
            f.write(code)
        r = subprocess.run([sys.executable, ex, INPUTS["sample"]], capture_output=True,
                           text=True)
        self.assertEqual(r.returncode, 0, r.stderr)
        want = glyphwain.convert(read(INPUTS["sample"]), ("-be",), "out")
        outs = ["%s %s %d" % (o.name, o.mime, len(o.data)) for o in want.outputs]
        self.assertEqual(r.stdout.splitlines()[:-1], want.lines.splitlines() + outs)
        self.assertRegex(r.stdout.splitlines()[-1], r" 96 glyphs$")


class gil(unittest.TestCase):
    def test_other_threads_run(self):
        """While a thread converts, this one keeps running: of the time the
        conversions take, it spends little stalled. A conversion that held
        the GIL would stall it for the whole of each. Loose, for a loaded
        machine; bench/python.sh gives the figure of 4 threads."""
        if UMING not in INPUTS:
            self.skipTest("fonts-arphic-uming is not installed")
        data = read(INPUTS[UMING])
        spans = []

        def work_():
            for _ in range(4):
                t = time.perf_counter()
                glyphwain.convert(data, ("-be", "--jobs=1"))
                spans.append(time.perf_counter() - t)
        th = threading.Thread(target=work_)
        stalled = 0.0
        th.start()
        last = time.perf_counter()
        while th.is_alive():
            now = time.perf_counter()
            if now - last > 0.002:
                stalled += now - last
            last = now
        th.join()
        # A conversion holding the GIL stalls it for all of each: 0.9 leaves
        # room for a loaded machine's scheduling, not for that.
        self.assertLess(stalled, 0.9 * sum(spans), "stalled %.3f s of %.3f s" % (stalled, sum(spans)))


if __name__ == "__main__":
    GW, GW_RESULTS = sys.argv[1:3]
    unittest.main(argv=sys.argv[:1], verbosity=1)
