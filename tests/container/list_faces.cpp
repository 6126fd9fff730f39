// Prints what find_faces makes of a file, one line a face, fork and
// resource, for check_cont.py to hold against independent readers.
//   list_faces FILE [--stream OUT]   (OUT: a copy of the stream the offsets refer to)
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include "base/quit.h"
#include "container/face.h"
#include "container/res_fork.h"

namespace {
// Names may hold spaces, newlines or any other byte, so each byte becomes two hex digits and a
// line stays easy to split: "A b" gives 412062. An empty name gives "-", which fills the column
// and stays distinct from the "none" that main prints for an unnamed resource.
std::string hex_of(const std::string &s)
{
    std::string h;
    char b[3];
    // Unsigned, because a negative char would widen to ffffffxx and the three-byte buffer would
    // keep only its first two digits.
    for (unsigned char c : s) {
        std::snprintf(b, sizeof b, "%02x", c);
        h += b;
    }
    return h.empty() ? "-" : h;
}

// Copies 64 KiB at a time, so 70000 bytes go as 65536 and 4464. On failure the part already
// written stays at path.
bool copy_stream(const inp_file &in, const char *path)
{
    FILE *o = std::fopen(path, "wb");
    if (!o)
        return false;
    std::vector<unsigned char> buf(1 << 16);
    for (uint64_t at = 0; at < in.size;) {
        const size_t n = size_t(std::min<uint64_t>(buf.size(), in.size - at));
        if (!inp_read(in, at, n, buf.data()) || std::fwrite(buf.data(), 1, n, o) != n) {
            std::fclose(o);
            return false;
        }
        at += n;
    }
    // Buffered bytes may be written out only now, so a failed close counts as a failed copy.
    return std::fclose(o) == 0;
}
}

int main(int argc, char **argv)
{
    if (argc != 2 && !(argc == 4 && std::strcmp(argv[2], "--stream") == 0)) {
        std::fprintf(stderr, "usage: list_faces FILE [--stream OUT]\n");
        return 2;
    }
    const int fd = open(argv[1], O_RDONLY);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) {
        std::perror(argv[1]);
        return 2;
    }
    const inp_file f{fd, uint64_t(st.st_size)};
    face_set s;
    try {
        find_faces(f, s);
    } catch (const quit_sig &q) {
        // A quit is a result to compare, so it goes to stdout with status 0; status 2 is for usage
        // and I/O errors.
        std::printf("quit %s\n", q.msg.c_str());
        return 0;
    }
    std::printf("recognised %d\nwhat %s\n", int(s.recognised), s.what.c_str());
    for (const face &fc : s.faces)
        std::printf("face %llu %llu %08x %s\n", (unsigned long long)fc.dir_off,
                    (unsigned long long)fc.base, fc.version, fc.place.c_str());
    for (size_t i = 0; i < s.forks.size(); i++) {
        const res_fork_at &k = s.forks[i];
        std::printf("fork %llu %llu %s\n", (unsigned long long)k.off, (unsigned long long)k.len,
                    k.place.c_str());
        for (const res_ent &e : k.rf->ents)
            std::printf("res %zu %08x %d %u %llu %u %s\n", i, e.type, e.id, e.attr,
                        (unsigned long long)e.off, e.len, e.named ? hex_of(e.name).c_str() : "none");
    }
    // The offsets printed above count in s.in, so that is copied rather than f, and before s goes
    // to drop_faces.
    if (argc == 4 && !copy_stream(s.in, argv[3])) {
        std::perror(argv[3]);
        return 2;
    }
    drop_faces(s);
    close(fd);
    return 0;
}
