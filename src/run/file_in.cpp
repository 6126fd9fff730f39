#include "run/file_in.h"
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include "run/inp_find.h"

namespace {
// Opens path if it is a regular file; none otherwise, and why in err. The
// open does not wait: a FIFO would block it until a writer came.
inp_got try_open(const std::string &path, int &err)
{
    inp_got in;
    unique_fd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd) {
        // ENXIO: a socket, or a device without its driver.
        err = errno == ENXIO ? not_regular : errno;
        return in;
    }
    struct stat st{};
    int fl = 0;
    if (fstat(fd.get(), &st) != 0)
        err = errno;
    else if (!S_ISREG(st.st_mode))
        err = S_ISDIR(st.st_mode) ? EISDIR : not_regular;
    else if ((fl = fcntl(fd.get(), F_GETFL)) < 0 ||
             fcntl(fd.get(), F_SETFL, fl & ~O_NONBLOCK) != 0)
        err = errno;
    else
        err = 0;
    if (err != 0)
        return in;
    in.found = true;
    in.file = inp_file{fd.get(), static_cast<uint64_t>(st.st_size)};
    in.fd = std::move(fd);
    return in;
}

// The input's real path, for the companions a Mac zip keeps above it.
std::string real_path(const std::string &path)
{
    char *rp = realpath(path.c_str(), nullptr);
    if (!rp)
        return "";
    const std::string real(rp);
    std::free(rp);
    return real;
}
}

void open_inp(run_ctx &c)
{
    find_inp(c, inp_store{try_open, real_path(c.opt.ifn)});
}

std::optional<run_end> convert_path(run_ctx &c)
{
    // No output may replace the input, or the companion read for it.
    auto *files = dynamic_cast<glyphwain::file_sink *>(&c.sink);
    if (files)
        files->guard(c.opt.ifn);
    open_inp(c);
    if (files)
        files->guard(c.file.fd);
    return convert_faces(c);
}

namespace glyphwain {

result convert_file(const std::string &path, const options &o, sink &s)
{
    logbuf log;
    std::vector<face_result> faces;
    run_ctx c{.opt = opts_of(o), .file_fd = {}, .file = {}, .found = {}, .faces = {}, .log = log,
              .sink = s, .results = &faces};
    c.opt.ifn = path;
    return run_result(c, run_caught([&c] { return convert_path(c); }));
}

}
