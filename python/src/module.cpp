// glyphwain for Python: convert, convert_file and list_faces over the
// library, each run into a memory sink with the GIL released, so that
// threads convert side by side. The options are the command line's
// strings, read here into glyphwain::options.
#include "py_sink.h"
#include <algorithm>
#include <glyphwain/convert.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace py = pybind11;
using glyphwain::error_kind;
using glyphwain::face_status;

namespace
{

// What Python gets of a run: texts as str, each output's bytes as bytes.
struct py_output {
    py::str name, mime;
    py::bytes data;
};

struct py_face {
    int number;
    py::str name;
    face_status status;
    error_kind error;
    py::str message;
    py::list outputs;
};

struct py_result {
    int status;
    py::str lines, diagnostics;
    error_kind error;
    py::list faces, outputs;
};

// A run's text as str. A font's name may bring bytes that are not UTF-8;
// they become surrogates, so that encoding with "surrogateescape" gives
// back the bytes the command line prints.
py::str text(const std::string &s)
{
    PyObject *o = PyUnicode_DecodeUTF8(s.data(), py::ssize_t(s.size()), "surrogateescape");
    if (!o)
        throw py::error_already_set();
    return py::reinterpret_steal<py::str>(o);
}

// The options without a value, each with the field it sets.
struct flag {
    std::string_view name;
    bool glyphwain::options::*field;
};
constexpr flag flags[] = {
    {"-be", &glyphwain::options::be},
    {"--bdf", &glyphwain::options::bdf},
    {"--all-tables", &glyphwain::options::all_tables},
    {"--all-faces", &glyphwain::options::all_faces},
    {"--outline", &glyphwain::options::outline},
    {"--list", &glyphwain::options::list},
};

// The value of --name=value in a; false when a is not that option. As on
// the command line, the option without its value is a mistake.
bool opt_value(std::string_view a, std::string_view name, std::string &v)
{
    if (!a.starts_with(name) || (a.size() > name.size() && a[name.size()] != '='))
        return false;
    if (a.size() <= name.size() + 1)
        throw py::value_error(std::string(a) + ": needs a value, as in " + std::string(name) +
                              "=N");
    v = a.substr(name.size() + 1);
    return true;
}

// N of --jobs=N: a positive decimal number, or 0. The library caps it; the
// cap here only keeps the sum from overflowing.
int jobs_of(const std::string &v)
{
    long n = 0;
    for (const char ch : v) {
        if (ch < '0' || ch > '9')
            return 0;
        n = std::min(n * 10 + (ch - '0'), 1L << 20);
    }
    return int(n);
}

glyphwain::options opts_of(const std::vector<std::string> &args, const std::string &outputname)
{
    glyphwain::options o;
    o.output = outputname;
    for (const std::string &a : args) {
        const auto f = std::find_if(std::begin(flags), std::end(flags),
                                    [&a](const flag &x) { return x.name == a; });
        std::string v;
        if (f != std::end(flags)) {
            o.*(f->field) = true;
        } else if (opt_value(a, "--face", v)) {
            o.face = v;
        } else if (opt_value(a, "--jobs", v)) {
            o.jobs = jobs_of(v);
            if (o.jobs == 0)
                throw py::value_error(a + ": N must be a positive number");
        } else {
            throw py::value_error(a + ": unknown option");
        }
    }
    if (o.all_faces && !o.face.empty())
        throw py::value_error("--face and --all-faces: one or the other");
    return o;
}

py_result to_py(const glyphwain::result &r, py_sink &s)
{
    if (!s.cut_kept())
        throw std::bad_alloc();
    py_result p{r.status, text(r.lines), text(r.diagnostics), r.error, py::list(), py::list()};
    for (const glyphwain::face_result &f : r.faces) {
        py::list outs;
        for (const std::string &n : f.outputs)
            outs.append(text(n));
        p.faces.append(py_face{f.number, text(f.name), f.status, f.error, text(f.message), outs});
    }
    for (py_out &o : s.kept)
        p.outputs.append(
            py_output{text(o.name), text(o.mime),
                      py::reinterpret_steal<py::bytes>(std::exchange(o.data, nullptr))});
    return p;
}

// The bytes of a buffer, held for the run. A writable one is copied first:
// another thread could change it while the run, without the GIL, reads it.
struct input {
    Py_buffer view{};
    std::vector<unsigned char> copy;
    explicit input(const py::object &b)
    {
        if (PyObject_GetBuffer(b.ptr(), &view, PyBUF_SIMPLE) != 0)
            throw py::error_already_set();
        if (!view.readonly) {
            const auto *p = static_cast<const unsigned char *>(view.buf);
            copy.assign(p, p + view.len);
        }
    }
    ~input() { PyBuffer_Release(&view); }
    input(const input &) = delete;
    input &operator=(const input &) = delete;
    const void *data() const { return view.readonly ? view.buf : copy.data(); }
    size_t size() const { return size_t(view.len); }
};

// The arguments as Python gives them. They are read here rather than by
// pybind11, whose refusal of a wrong type would quote every argument, a
// font's bytes and all.
std::vector<std::string> options_of(const py::object &o)
{
    const char *want = "options: a sequence of str, as (\"-be\", \"--bdf\")";
    if (py::isinstance<py::str>(o) || !py::isinstance<py::sequence>(o))
        throw py::type_error(want);
    std::vector<std::string> v;
    for (const py::handle h : o) {
        if (!py::isinstance<py::str>(h))
            throw py::type_error(want);
        v.push_back(h.cast<std::string>());
    }
    return v;
}

std::string outputname_of(const py::object &o)
{
    if (!py::isinstance<py::str>(o))
        throw py::type_error("outputname: a str");
    return o.cast<std::string>();
}

// A str, bytes or path-like as the file system spells it.
std::string path_of(const py::object &p)
{
    PyObject *b = nullptr;
    if (!PyUnicode_FSConverter(p.ptr(), &b))
        throw py::error_already_set();
    return py::reinterpret_steal<py::bytes>(b).cast<std::string>();
}

// Objects made ready for a run's outputs before it lets the GIL go: a .ttf
// and a face's strikes, as most fonts have them. A run of more takes the
// GIL for each one past these.
constexpr size_t stock_n = 8;

// A run of the library, the GIL let go for its length.
template <class F> glyphwain::result without_gil(F &&run)
{
    py::gil_scoped_release nogil;
    return run();
}

py_result convert(const py::object &data, const py::object &options, const py::object &outputname)
{
    const glyphwain::options o = opts_of(options_of(options), outputname_of(outputname));
    const input in(data);
    py_sink sink;
    sink.stock(stock_n);
    const glyphwain::result r =
        without_gil([&] { return glyphwain::convert(in.data(), in.size(), o, sink); });
    return to_py(r, sink);
}

py_result convert_file(const py::object &path, const py::object &options,
                       const py::object &outputname)
{
    const std::string p = path_of(path);
    const glyphwain::options o = opts_of(options_of(options), outputname_of(outputname));
    py_sink sink;
    sink.stock(stock_n);
    const glyphwain::result r = without_gil([&] { return glyphwain::convert_file(p, o, sink); });
    return to_py(r, sink);
}

// The lines --list prints, one a face; a run that ends with an error line
// raises it.
py::list list_faces(const py::object &data)
{
    glyphwain::options o;
    o.list = true;
    const input in(data);
    py_sink sink;
    const glyphwain::result r =
        without_gil([&] { return glyphwain::convert(in.data(), in.size(), o, sink); });
    const std::string &t = r.lines;
    if (r.status) {
        constexpr std::string_view head = "error : ";
        const size_t at = t.rfind(head);
        const size_t from = at == std::string::npos ? 0 : at + head.size();
        throw py::value_error(t.substr(from, t.find('\n', from) - from));
    }
    return text(t).attr("splitlines")();
}

std::string py_text(const py::str &s)
{
    return py::repr(s).cast<std::string>();
}
} // namespace

PYBIND11_MODULE(_core, m)
{
    m.doc() = "Mac fonts to TrueType, bmf and BDF in memory; see help(glyphwain).";
    m.attr("__version__") = glyphwain::version();

    py::enum_<error_kind>(m, "ErrorKind", "Why a run, or a face, failed.")
        .value("none", error_kind::none)
        .value("usage", error_kind::usage)
        .value("input_unreadable", error_kind::input_unreadable)
        .value("not_a_font", error_kind::not_a_font)
        .value("no_such_face", error_kind::no_such_face)
        .value("damaged", error_kind::damaged)
        .value("unsupported", error_kind::unsupported)
        .value("no_bitmaps", error_kind::no_bitmaps)
        .value("output_refused", error_kind::output_refused)
        .value("out_of_memory", error_kind::out_of_memory)
        .value("faces_failed", error_kind::faces_failed);
    py::enum_<face_status>(m, "FaceStatus", "How a face of the input ended.")
        .value("converted", face_status::converted)
        .value("failed", face_status::failed)
        .value("skipped", face_status::skipped);

    py::class_<py_output>(m, "Output", "One file a run wrote, in memory.")
        .def_readonly("name", &py_output::name)
        .def_readonly("mime", &py_output::mime)
        .def_readonly("data", &py_output::data)
        .def("__repr__", [](const py_output &o) {
            return "<Output " + py_text(o.name) + " " + py_text(o.mime) + ", " +
                   std::to_string(py::len(o.data)) + " bytes>";
        });
    py::class_<py_face>(m, "Face", "One face of the input as the run left it.")
        .def_readonly("number", &py_face::number)
        .def_readonly("name", &py_face::name)
        .def_readonly("status", &py_face::status)
        .def_readonly("error", &py_face::error)
        .def_readonly("message", &py_face::message)
        .def_readonly("outputs", &py_face::outputs)
        .def("__repr__", [](const py_face &f) {
            return "<Face " + std::to_string(f.number) + " " + py_text(f.name) + " " +
                   py::str(py::cast(f.status)).cast<std::string>() + ">";
        });
    py::class_<py_result>(m, "Result", "What a run printed, how it ended, what it wrote.")
        .def_readonly("status", &py_result::status)
        .def_readonly("lines", &py_result::lines)
        .def_readonly("diagnostics", &py_result::diagnostics)
        .def_readonly("error", &py_result::error)
        .def_readonly("faces", &py_result::faces)
        .def_readonly("outputs", &py_result::outputs)
        .def("__repr__", [](const py_result &r) {
            return "<Result status " + std::to_string(r.status) + ", " +
                   std::to_string(py::len(r.outputs)) + " outputs>";
        });

    // The signatures as the stubs write them, not as pybind11 sees them.
    py::options no_sigs;
    no_sigs.disable_function_signatures();
    m.def("convert", &convert, py::arg("data"), py::arg("options") = py::tuple(),
          py::arg("outputname") = "out",
          "convert(data: bytes, options: Sequence[str] = (), outputname: str = 'out') -> Result\n\n"
          "Converts the Mac font file held in data as `glyphwain [options] macttf\n"
          "outputname` would, into memory.");
    m.def("convert_file", &convert_file, py::arg("path"), py::arg("options") = py::tuple(),
          py::arg("outputname") = "out",
          "convert_file(path, options: Sequence[str] = (), outputname: str = 'out') -> Result\n\n"
          "Converts the font file at path, or, when it is empty or holds no font, the\n"
          "AppleDouble companion that keeps its fork (._name, .AppleDouble/name,\n"
          "__MACOSX/.../._name), into memory.");
    m.def("list_faces", &list_faces, py::arg("data"),
          "list_faces(data: bytes) -> list[str]\n\n"
          "The lines `glyphwain --list` prints of the file held in data, one a face;\n"
          "ValueError with the error line when it holds none.");
}
