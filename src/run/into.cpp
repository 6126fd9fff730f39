#include "run/into.h"
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <mutex>
#include <shared_mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include "outline/sfnt_px.h"
#include "run/err_kind.h"
#include "run/face_name.h"
#include "run/file_in.h"
#include "run/progress.h"
#include "run/report.h"
#include "run/walk.h"
#include "sfnt_in/locate.h"
#include "sfnt_in/tbl.h"
#include "sink/tmp_reg.h"

namespace {
constexpr char no_font_line[] = "no font";
constexpr char empty_line[] = "empty fork";
// Files a worker may run ahead of the one whose lines print next, per job:
// those done keep their lines until their turn.
constexpr size_t ahead_per_job = 4;

// What the files' sinks share. Files are made, and a file's outputs kept
// or dropped, under the gate held shared; a signal that ends the run holds
// it alone, so that no file is then half kept, and none is made after the
// temporary files are removed.
struct made_state {
    std::shared_mutex gate;
    std::set<file_id> inputs;          // no output may replace one of these; fixed at the start
    std::mutex mu;                     // what follows
    std::set<std::string> dirs;        // folders known to be there
    std::vector<std::string> made;     // those the run made, in order
};

// Makes the folders name lies in, as far as they are not there.
bool make_dirs(made_state &m, const std::string &name)
{
    std::lock_guard<std::mutex> l(m.mu);
    const size_t slash = name.rfind('/');
    if (slash == std::string::npos || slash == 0 || m.dirs.count(name.substr(0, slash)))
        return true;
    for (size_t at = name.find('/', 1); at != std::string::npos && at <= slash;
         at = name.find('/', at + 1)) {
        const std::string p = name.substr(0, at);
        if (m.dirs.count(p))
            continue;
        if (mkdir(p.c_str(), 0777) == 0)
            m.made.push_back(p);
        else if (errno != EEXIST)
            return false;
        m.dirs.insert(p);
    }
    return true;
}

// Takes back the folders the run made that nothing was written into.
void drop_made(made_state &m)
{
    for (auto it = m.made.rbegin(); it != m.made.rend(); ++it)
        rmdir(it->c_str());
    m.made.clear();
}

// A file's outputs: its folders made first, and none that is an input of
// the run (the file sink itself guards the file's own input and companion).
struct into_sink : glyphwain::file_sink {
    explicit into_sink(made_state &m) : m(m) {}
    made_state &m;
    int create(const std::string &name, const char *mime) override
    {
        std::shared_lock<std::shared_mutex> g(m.gate);
        struct stat st;
        if (stat(name.c_str(), &st) == 0 && m.inputs.count({st.st_dev, st.st_ino}))
            return glyphwain::sink_is_input;
        if (!make_dirs(m, name))
            return -1;
        return file_sink::create(name, mime);
    }
};

// One file of the run.
struct job {
    walk_file f;
    std::string ofn;                  // DIR/<rel>
    std::vector<std::string> names;   // its faces', settled with every file's
    bool done = false;
    std::string lines, diags;         // until they are printed
    file_rep rep;
    size_t faces = 0;                 // converted
};

struct into_run {
    run_opts fopt;   // each file's options
    made_state m;
    std::vector<job> jobs;
    std::mutex mu;   // what follows, and each file's end (its outputs kept or dropped)
    std::condition_variable done_cv, room_cv;
    size_t next = 0, printed = 0, window = 0;
    file_count n;
    bar_state bs;
    bool over = false;   // the run's end is written: a signal has nothing left to do
};

const char *face_kind(all_faces &af, size_t n)
{
    if (n >= af.sfnt.size())
        return "classic";
    const uint32_t v = af.sfnt[n].version;
    if (v != tag4("true") && v != 0x00010000)
        return "other";
    try {
        return has_outlines(face_at(af, n)->font) ? "TrueType" : "bitmap-only";
    } catch (const quit_sig &) {
        return "damaged";
    } catch (const std::bad_alloc &) {
        return "damaged";
    }
}

// The file's kind from its faces': the first of TrueType, bitmap-only,
// classic and other that one of them is.
std::string file_kind(const std::vector<face_rep> &faces)
{
    for (const char *k : {"TrueType", "bitmap-only", "classic", "other"})
        for (const face_rep &f : faces)
            if (f.kind == k)
                return k;
    return "";
}

std::vector<std::string> split_lines(const std::string &t)
{
    std::vector<std::string> v;
    for (size_t at = 0; at < t.size();) {
        const size_t e = t.find('\n', at);
        v.push_back(t.substr(at, e == std::string::npos ? e : e - at));
        at = e == std::string::npos ? t.size() : e + 1;
    }
    return v;
}

// Each face's last line, from the lines of its file: the line before the
// next face's first (its "face N: name", or its "skipped: face N" line),
// or before the file's own last line.
void face_lines(const std::vector<std::string> &ls, std::vector<face_rep> &faces)
{
    std::vector<size_t> head;
    size_t at = 0;
    for (const face_rep &f : faces) {
        const std::string n = std::to_string(f.number);
        const std::string tried = "face " + n + ": " + f.name;
        const std::string stub = "skipped: face " + n + " (" + f.name + ")";
        while (at < ls.size() && ls[at] != tried && ls[at].compare(0, stub.size(), stub) != 0)
            at++;
        head.push_back(at);
    }
    for (size_t k = 0; k < faces.size(); k++) {
        const size_t end = k + 1 < faces.size() ? head[k + 1] : ls.empty() ? 0 : ls.size() - 1;
        if (head[k] < end && end <= ls.size())
            faces[k].line = ls[end - 1];
    }
}

const char *status_name(glyphwain::face_status s)
{
    return s == glyphwain::face_status::converted ? "converted"
           : s == glyphwain::face_status::failed  ? "failed"
                                                  : "skipped";
}

// Converts file i, as a run of --all-faces, and keeps its lines and report
// for their turn.
void convert_one(into_run &r, size_t i)
{
    job &j = r.jobs[i];
    logbuf log;
    std::vector<glyphwain::face_result> faces;
    into_sink sink(r.m);
    run_ctx c{.opt = r.fopt, .file_fd = {}, .file = {}, .found = {}, .faces = {}, .log = log,
              .sink = sink, .results = &faces, .names = &j.names};
    c.opt.ifn = j.f.path;
    c.opt.ofn = j.ofn;
    const run_end e = *run_caught([&c] { return convert_path(c); });
    file_rep rep{.rel = j.f.rel, .path = j.f.path, .kind = {}, .status = {}, .line = {}, .faces = {}};
    for (const glyphwain::face_result &f : faces)
        rep.faces.push_back({.number = f.number, .name = f.name,
                             .kind = face_kind(c.faces, size_t(f.number - 1)),
                             .status = status_name(f.status), .error = kind_name(f.error),
                             .line = {}, .outputs = {}});
    const bool none = e.msg == not_macttf;
    std::shared_lock<std::shared_mutex> g(r.m.gate);
    file_count n;
    if (none) {
        // Nothing to convert: no failure, and nothing written.
        std::string failed;
        sink.finish(false, failed);
        rep.kind = rep.status = rep.line = c.file.size == 0 ? empty_line : no_font_line;
        lprintf(log, "%s\n", rep.line.c_str());
        if (!e.diag.empty())
            ldiag(log, "%s", e.diag.c_str());
        (c.file.size == 0 ? n.empty : n.no_font)++;
    } else {
        const int st = end_conv(c, e);
        const std::vector<std::string> ls = split_lines(log.text);
        face_lines(ls, rep.faces);
        rep.line = ls.empty() ? "" : ls.back();
        bool any = false;
        for (size_t k = 0; k < faces.size(); k++) {
            // What a file that failed wrote is gone, but for the faces it keeps.
            if (st == 0 || e.keep)
                rep.faces[k].outputs = faces[k].outputs;
            if (faces[k].status == glyphwain::face_status::converted) {
                j.faces++;
                any = true;
            }
        }
        rep.kind = file_kind(rep.faces);
        const bool partly = st != 0 && !e.msg.empty() && e.keep && any &&
                            kind_of(e.msg) == glyphwain::error_kind::faces_failed;
        rep.status = st == 0 ? "converted" : partly ? "partly" : "failed";
        (st == 0 ? n.converted : partly ? n.partly : n.failed)++;
        if (partly)
            n.converted++;
        if (!partly && st != 0) {
            j.faces = 0;
            for (face_rep &f : rep.faces)
                f.outputs.clear();
        }
    }
    drop_faces(c.found);
    std::lock_guard<std::mutex> l(r.mu);
    for (auto [to, k] : {std::pair{&r.n.converted, n.converted}, {&r.n.partly, n.partly},
                         {&r.n.empty, n.empty}, {&r.n.no_font, n.no_font}, {&r.n.failed, n.failed}})
        *to += k;
    j.lines = std::move(log.text);
    j.diags = std::move(log.err_text);
    j.rep = std::move(rep);
    j.done = true;
    r.bs.done++;
    r.bs.faces += j.faces;
    r.bs.failed += j.rep.status == "failed" || j.rep.status == "partly";
    r.done_cv.notify_all();
}

void worker(into_run &r)
{
    for (;;) {
        size_t i;
        {
            std::unique_lock<std::mutex> l(r.mu);
            r.room_cv.wait(l, [&r] { return r.next >= r.jobs.size() || r.next < r.printed + r.window; });
            if (r.next >= r.jobs.size())
                return;
            i = r.next++;
            r.bs.current = r.jobs[i].f.rel;
        }
        convert_one(r, i);
    }
}

// Runs f(i) for every i below n on up to jobs threads, in turn.
template <class F> void each_file(size_t n, int jobs, F f)
{
    std::atomic<size_t> next{0};
    auto go = [&] {
        for (size_t i; (i = next.fetch_add(1)) < n;)
            f(i);
    };
    std::vector<std::thread> ts;
    for (int k = 1; k < jobs && size_t(k) < n; k++)
        ts.emplace_back(go);
    go();
    for (std::thread &t : ts)
        t.join();
}

// Each file's faces named as its --all-faces run names them, every file
// settled after those before it, before anything is written.
void settle(into_run &r, int jobs, const std::string &report)
{
    std::vector<std::vector<face_stem>> stems(r.jobs.size());
    each_file(r.jobs.size(), jobs, [&](size_t i) {
        logbuf quiet;
        glyphwain::mem_sink none;
        run_ctx c{.opt = r.fopt, .file_fd = {}, .file = {}, .found = {}, .faces = {}, .log = quiet,
                  .sink = none};
        c.opt.ifn = r.jobs[i].f.path;
        // One that cannot be read names nothing, and says why in its turn.
        run_caught([&] {
            open_inp(c);
            stems[i] = face_stems(c.faces);
            return std::optional<run_end>();
        });
        drop_faces(c.found);
    });
    names_taken t;
    t.files.insert(report);
    for (size_t i = 0; i < r.jobs.size(); i++)
        r.jobs[i].names = settle_names(stems[i], r.jobs[i].ofn, t);
}

// "file <rel>" with the name's control characters as '?', as the lines
// show names.
std::string file_line(const std::string &rel)
{
    std::string s = "file ";
    for (char ch : rel)
        s += static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F ? '?' : ch;
    return s + "\n";
}

void put_diags(logbuf &log, const std::string &d)
{
    if (d.empty())
        return;
    if (log.err) {
        std::fputs(d.c_str(), log.err);
        std::fflush(log.err);
    } else {
        log.err_text += d;
    }
}

void put_lines(logbuf &log, const std::string &t)
{
    if (log.to) {
        std::fputs(t.c_str(), log.to);
        std::fflush(log.to);
    } else {
        log.text += t;
    }
}

std::string report_of(const into_run &r, const char *ended)
{
    std::vector<const file_rep *> done;
    for (const job &j : r.jobs)
        if (j.done)
            done.push_back(&j.rep);
    file_count n = r.n;
    n.total = r.jobs.size();
    return report_json(done, n, ended);
}

// A signal that ends the run (SIGINT, SIGTERM, SIGHUP) is handed, through
// this pipe, to a thread that may take locks: a handler may not. The
// handler can reach nothing but a global.
std::atomic<int> sig_pipe_w{-1};

extern "C" void on_stop(int sig)
{
    const int saved = errno;
    const unsigned char b = static_cast<unsigned char>(sig);
    if (write(sig_pipe_w, &b, 1) < 0) {
        // A full pipe holds a signal already.
    }
    errno = saved;
}

struct stop_watch {
    int rd = -1;
    std::vector<std::pair<int, struct sigaction>> old;   // the actions the run put aside
    std::thread t;
};

// What the run leaves when a signal ends it: the files done keep their
// outputs, and the report lists them; those being converted leave nothing.
// bar_fd: the terminal the bar is on, else -1; the bar is erased by hand,
// as the thread that draws it may be in the midst of a line.
[[noreturn]] void stop_run(into_run &r, int bar_fd, const std::string &report, mode_t mode, int sig)
{
    // Never let go: the process ends here.
    r.m.gate.lock();
    std::lock_guard<std::mutex> l(r.mu);
    if (!r.over) {
        constexpr char erase[] = "\r\033[K";
        if (bar_fd >= 0 && write(bar_fd, erase, sizeof erase - 1) < 0) {
            // nothing more to do for a terminal that is gone
        }
        if (!report.empty())
            write_report(report, report_of(r, "interrupted"), mode);
        tmp_reg_clear();
        drop_made(r.m);
    }
    signal(sig, SIG_DFL);
    sigset_t s;
    sigemptyset(&s);
    sigaddset(&s, sig);
    pthread_sigmask(SIG_UNBLOCK, &s, nullptr);
    raise(sig);
    _exit(128 + sig);
}

void watch_signals(stop_watch &w, into_run &r, int bar_fd, const std::string &report, mode_t mode)
{
    int fd[2];
    if (pipe2(fd, O_CLOEXEC) != 0)
        return;   // the signals keep the handler that removes temporary files
    w.rd = fd[0];
    sig_pipe_w = fd[1];
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction old;
        if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN)
            continue;
        struct sigaction sa {};
        sa.sa_handler = on_stop;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        sigaction(sig, &sa, nullptr);
        w.old.emplace_back(sig, old);
    }
    w.t = std::thread([&w, &r, bar_fd, report, mode] {
        unsigned char sig = 0;
        for (;;) {
            const ssize_t n = read(w.rd, &sig, 1);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0 || sig == 0)
                return;
            stop_run(r, bar_fd, report, mode, sig);
        }
    });
}

void unwatch(stop_watch &w)
{
    if (w.rd < 0)
        return;
    for (const auto &[sig, old] : w.old)
        sigaction(sig, &old, nullptr);
    const unsigned char end = 0;
    if (write(sig_pipe_w, &end, 1) == 1)
        w.t.join();
    else
        w.t.detach();
    close(w.rd);
    close(sig_pipe_w);
    sig_pipe_w = -1;
}

mode_t report_mode()
{
    const mode_t m = umask(0);
    umask(m);
    return 0666 & ~m;
}

// Prints the lines of every file done in its turn, with the bar between,
// until the last.
void print_files(into_run &r, logbuf &log, bar &b)
{
    std::unique_lock<std::mutex> l(r.mu);
    while (r.printed < r.jobs.size()) {
        const auto ready = [&r] { return r.jobs[r.printed].done; };
        if (b.to)
            r.done_cv.wait_for(l, std::chrono::milliseconds(100), ready);
        else
            r.done_cv.wait(l, ready);
        std::string out, err;
        for (; r.printed < r.jobs.size() && r.jobs[r.printed].done; r.printed++) {
            job &j = r.jobs[r.printed];
            out += file_line(j.f.rel);
            if (r.fopt.quiet)
                out += j.rep.line + "\n";
            else
                out += j.lines;
            err += j.diags;
            std::string().swap(j.lines);
            std::string().swap(j.diags);
        }
        const bar_state bs = r.bs;
        l.unlock();
        r.room_cv.notify_all();
        if (!out.empty() || !err.empty()) {
            bar_erase(b);
            put_lines(log, out);
            put_diags(log, err);
        }
        bar_draw(b, bs);
        l.lock();
    }
}
}

int run_into(const run_opts &o, logbuf &log)
{
    // Each file's windows and tables from its thread's heap, kept for the
    // next file: glibc would map and unmap each of a few hundred KiB, and in
    // a process of several threads every unmapping stops the others' CPUs.
    // What a file frees is reused, so the peak stays that of N files.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    into_run r;
    r.fopt = o;
    r.fopt.inputs.clear();
    r.fopt.jobs = 1;   // one thread a file
    r.window = ahead_per_job * size_t(o.jobs);
    const mode_t mode = report_mode();
    bar b;
    if (log.err && isatty(fileno(log.err)))
        b.to = log.err;
    stop_watch w;
    watch_signals(w, r, b.to ? fileno(b.to) : -1, o.report, mode);

    walk_out wo;
    walk_inputs(o.inputs, o.into, wo, log);
    r.m.inputs = std::move(wo.seen);
    std::string dir = o.into;
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    for (walk_file &f : wo.files) {
        std::string ofn = path_join(dir, f.rel);
        r.jobs.push_back({.f = std::move(f), .ofn = std::move(ofn), .names = {}, .done = false,
                          .lines = {}, .diags = {}, .rep = {}, .faces = 0});
    }
    int status = 0;
    struct stat st;
    if (!o.report.empty() && stat(o.report.c_str(), &st) == 0 &&
        r.m.inputs.count({st.st_dev, st.st_ino})) {
        say_error("out-file(report) is the inp-file", o.report + ": is an input file, not overwritten",
                  log);
        unwatch(w);
        return 1;
    }
    settle(r, o.jobs, o.report);
    r.bs.total = r.jobs.size();
    std::vector<std::thread> ts;
    for (int k = 0; k < o.jobs && size_t(k) < r.jobs.size(); k++)
        ts.emplace_back(worker, std::ref(r));
    print_files(r, log, b);
    for (std::thread &t : ts)
        t.join();

    {
        std::unique_lock<std::shared_mutex> g(r.m.gate);
        std::lock_guard<std::mutex> l(r.mu);
        bar_erase(b);
        file_count &n = r.n;
        n.total = r.jobs.size();
        const size_t bad = n.partly + n.failed;
        std::string end = "converted " + std::to_string(n.converted) + " of " +
                          std::to_string(n.total) + " files (" + std::to_string(n.partly) +
                          " partly, " + std::to_string(n.empty) + " empty forks, " +
                          std::to_string(n.no_font) + " with no font, " +
                          std::to_string(n.failed) + " failed)\n";
        put_lines(log, end);
        run_end q;
        if (bad)
            q.msg = std::to_string(bad) + " of " + std::to_string(n.total) +
                    " files failed or converted partly";
        if (!o.report.empty() && !write_report(o.report, report_of(r, bad ? "error" : "complete"), mode))
            q = run_end{"cannot write out-file(report)", o.report + ": " + std::strerror(errno)};
        drop_made(r.m);
        status = end_run(q, log);
        r.over = true;
    }
    unwatch(w);
    return status;
}
