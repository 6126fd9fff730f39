#include "run/walk.h"
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace {
struct walker {
    walk_out &w;
    logbuf &log;
    bool skip_on = false;
    file_id skip{};
    std::vector<file_id> above;   // the folders the walk is inside
};

bool exists(const std::string &p)
{
    struct stat st;
    return lstat(p.c_str(), &st) == 0;
}

file_id id_of(const struct stat &st)
{
    return {st.st_dev, st.st_ino};
}

// The entries of a folder but . and .., in byte order; false when it
// cannot be read.
bool entries(const std::string &dir, std::vector<std::string> &names)
{
    DIR *d = opendir(dir.c_str());
    if (!d)
        return false;
    while (const dirent *e = readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            names.emplace_back(e->d_name);
    closedir(d);
    std::sort(names.begin(), names.end());
    return true;
}

// Where a folder lies in the walk: its path, its path below the folder
// argument, and what its files are companions of.
struct place {
    std::string path, rel;
    // The folder of the main files when this one is .AppleDouble, or lies
    // under __MACOSX (its counterpart in the tree above); empty else.
    std::string main;
    bool macosx = false;   // under __MACOSX: only ._X files are companions
};

void walk_dir(walker &k, const place &at);

// A file of at that is a companion of a main file that is there.
bool companion(const place &at, const std::string &name)
{
    if (!at.main.empty() && !at.macosx)   // .AppleDouble/X, .Parent for the folder itself
        return name == ".Parent" || exists(path_join(at.main, name));
    if (name.size() <= 2 || name.compare(0, 2, "._") != 0)
        return false;
    const std::string dir = at.macosx ? at.main : at.path;
    return exists(path_join(dir, name.substr(2)));
}

void walk_entry(walker &k, const place &at, const std::string &name)
{
    const std::string p = path_join(at.path, name);
    const std::string rel = at.rel.empty() ? name : at.rel + "/" + name;
    struct stat st;
    if (lstat(p.c_str(), &st) != 0) {
        k.w.files.push_back({p, rel});   // gone since it was listed: its run says so
        return;
    }
    if (S_ISDIR(st.st_mode)) {
        if (k.skip_on && id_of(st) == k.skip)
            return;
        if (std::find(k.above.begin(), k.above.end(), id_of(st)) != k.above.end()) {
            ldiag(k.log, "%s: a folder inside itself, not walked again", p.c_str());
            return;
        }
        place sub{p, rel, {}, at.macosx};
        if (at.macosx)
            sub.main = path_join(at.main, name);
        else if (name == ".AppleDouble")
            sub.main = at.path;
        else if (name == "__MACOSX")
            sub = place{p, rel, at.path, true};
        k.above.push_back(id_of(st));
        walk_dir(k, sub);
        k.above.pop_back();
        return;
    }
    if (S_ISLNK(st.st_mode)) {
        struct stat to;
        const bool there = stat(p.c_str(), &to) == 0;
        if (there && S_ISDIR(to.st_mode)) {
            ldiag(k.log, "%s: a symbolic link to a folder, not walked", p.c_str());
            return;
        }
        if (there)
            k.w.seen.insert(id_of(to));
    } else if (!S_ISREG(st.st_mode)) {
        ldiag(k.log, "%s: not a regular file, passed over", p.c_str());
        return;
    } else {
        k.w.seen.insert(id_of(st));
    }
    if (!companion(at, name))
        k.w.files.push_back({p, rel});
}

void walk_dir(walker &k, const place &at)
{
    std::vector<std::string> names;
    if (!entries(at.path, names)) {
        // Its run tells why it cannot be read, and counts it failed.
        k.w.files.push_back({at.path, at.rel});
        return;
    }
    for (const std::string &n : names)
        walk_entry(k, at, n);
}

std::string base_name(const std::string &p)
{
    const size_t s = p.rfind('/');
    return s == std::string::npos ? p : p.substr(s + 1);
}
}

std::string path_join(const std::string &a, const std::string &b)
{
    if (a.empty())
        return b;
    return a.back() == '/' ? a + b : a + "/" + b;
}

void walk_inputs(const std::vector<std::string> &args, const std::string &skip, walk_out &w,
                 logbuf &log)
{
    walker k{w, log, false, {}, {}};
    struct stat st;
    if (!skip.empty() && stat(skip.c_str(), &st) == 0) {
        k.skip_on = true;
        k.skip = id_of(st);
    }
    for (const std::string &a : args) {
        if (stat(a.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            k.above.assign(1, id_of(st));
            walk_dir(k, place{a, "", {}, false});
            continue;
        }
        // A file named on the command line: its companions are guarded too.
        if (stat(a.c_str(), &st) == 0)
            w.seen.insert(id_of(st));
        std::string s = a;
        while (s.size() > 1 && s.back() == '/')
            s.pop_back();
        const std::string b = base_name(s);
        const std::string dir = s.substr(0, s.size() - b.size());
        for (const std::string &cp : {dir + "._" + b, dir + ".AppleDouble/" + b})
            if (stat(cp.c_str(), &st) == 0)
                w.seen.insert(id_of(st));
        const place at{dir, "", {}, false};
        if (!b.empty() && companion(at, b) && exists(a)) {
            ldiag(log, "%s: the companion of %s, read with it", a.c_str(), b.substr(2).c_str());
            continue;
        }
        w.files.push_back({a, b});
    }
}
